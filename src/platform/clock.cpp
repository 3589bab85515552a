#include "platform/clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <vector>

namespace quelvo::platform {
namespace {

// The event loop and timer of one running wait. They are made once per nesting
// depth and reused by every later wait at that depth, so a wait costs no object
// construction; they live until the program ends.
struct Level {
    QEventLoop loop;
    QTimer tick;

    Level()
    {
        tick.setSingleShot(true);
        tick.setTimerType(Qt::PreciseTimer);  // a coarse timer may fire early
        QObject::connect(&tick, &QTimer::timeout, &loop, &QEventLoop::quit);
    }
};

struct ClockState {
    QElapsedTimer real;
    double scale = 1.0;
    qint64 realBase = 0;     // real ms at the last scale change
    double virtualBase = 0;  // program ms at the last scale change
    std::vector<Level*> levels;   // by nesting depth
    std::size_t running = 0;      // waits running (the first `running` levels)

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

int waitDepth() { return static_cast<int>(state().running); }

void processEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

namespace {

// Runs the event loop until done() holds or timeoutMs pass, checking done() at
// least every `slice` ms of real time (0: only when woken or at the deadline).
bool wait(const std::function<bool()>& done, int timeoutMs, qint64 slice)
{
    if (done())
        return true;
    if (timeoutMs == 0) {
        processEvents();
        return done();
    }
    auto& s = state();
    const qint64 end = timeoutMs > 0 ? tickCount() + timeoutMs : -1;
    if (s.running == s.levels.size())
        s.levels.push_back(new Level);
    Level& level = *s.levels[s.running];
    // The level is given back however the wait ends (done() may throw).
    struct Taken {
        ClockState& s;
        Level& level;
        explicit Taken(ClockState& st, Level& n) : s(st), level(n) { ++s.running; }
        ~Taken()
        {
            level.tick.stop();
            --s.running;
        }
    } taken(s, level);
    bool ok = false;
    for (;;) {
        ok = done();
        if (ok)
            break;
        qint64 left = slice;
        if (end >= 0) {
            const qint64 remaining = end - tickCount();
            if (remaining <= 0)
                break;
            const qint64 real = realMs(static_cast<int>(std::min<qint64>(remaining, 1 << 30)));
            left = slice > 0 ? std::min(real, slice) : real;
        }
        level.tick.start(static_cast<int>(std::max<qint64>(1, left)));
        level.loop.exec(QEventLoop::AllEvents);
    }
    return ok;
}

}  // namespace

void pause(int ms)
{
    if (ms <= 0) {
        processEvents();
        return;
    }
    // Only the clock ends a pause: it sleeps until its end (or a wakeWaits()),
    // without waking every 50 ms.
    const qint64 end = tickCount() + ms;
    wait([end] { return tickCount() >= end; }, ms, 0);
}

bool waitFor(const std::function<bool()>& done, int timeoutMs) { return wait(done, timeoutMs, 50); }

void wakeWaits()
{
    auto& s = state();
    for (std::size_t i = 0; i < s.running; ++i)
        s.levels[i]->loop.quit();
}

}  // namespace quelvo::platform
