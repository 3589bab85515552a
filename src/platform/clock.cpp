#include "platform/clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <vector>

namespace quelvo::platform {
namespace {

struct ClockState {
    QElapsedTimer real;
    double scale = 1.0;
    qint64 realBase = 0;     // real ms at the last scale change
    double virtualBase = 0;  // program ms at the last scale change
    std::vector<QPointer<QEventLoop>> loops;

    ClockState() { real.start(); }
};

ClockState& state()
{
    static ClockState s;
    return s;
}

}  // namespace

qint64 tickCount()
{
    auto& s = state();
    const qint64 now = s.real.elapsed();
    return static_cast<qint64>(s.virtualBase + (now - s.realBase) * s.scale);
}

void setTimeScale(double speedup)
{
    auto& s = state();
    const qint64 now = s.real.elapsed();
    s.virtualBase = s.virtualBase + (now - s.realBase) * s.scale;
    s.realBase = now;
    s.scale = std::max(1.0, speedup);
}

double timeScale() { return state().scale; }

int realMs(int ms)
{
    if (ms <= 0)
        return 0;
    return std::max(1, static_cast<int>(std::lround(ms / state().scale)));
}

void processEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void pause(int ms)
{
    if (ms <= 0) {
        processEvents();
        return;
    }
    const qint64 end = tickCount() + ms;
    waitFor([end] { return tickCount() >= end; }, ms);
}

bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    if (done())
        return true;
    if (timeoutMs == 0) {
        processEvents();
        return done();
    }
    auto& s = state();
    const qint64 end = timeoutMs > 0 ? tickCount() + timeoutMs : -1;
    QEventLoop loop;
    QTimer tick;
    tick.setSingleShot(true);
    QObject::connect(&tick, &QTimer::timeout, &loop, &QEventLoop::quit);
    s.loops.push_back(&loop);
    bool ok = false;
    for (;;) {
        ok = done();
        if (ok)
            break;
        qint64 left = 50;
        if (end >= 0) {
            const qint64 remaining = end - tickCount();
            if (remaining <= 0)
                break;
            left = std::min<qint64>(realMs(static_cast<int>(std::min<qint64>(remaining, 1 << 30))), 50);
        }
        tick.start(static_cast<int>(std::max<qint64>(1, left)));
        loop.exec(QEventLoop::AllEvents);
    }
    tick.stop();
    auto& loops = state().loops;
    loops.erase(std::remove(loops.begin(), loops.end(), QPointer<QEventLoop>(&loop)), loops.end());
    return ok;
}

void wakeWaits()
{
    for (auto& l : state().loops)
        if (l)
            l->quit();
}

}  // namespace quelvo::platform
