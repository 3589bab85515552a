#include "platform/clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>

#include <sys/prctl.h>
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
    double realBase = 0;     // real ms at the last scale change
    double virtualBase = 0;  // program ms at the last scale change
    std::vector<Level*> levels;   // by nesting depth
    std::size_t running = 0;      // waits running (the first `running` levels)
    int passes = 0;               // event passes of the program's own code running
    std::vector<std::pair<int, std::function<void()>>> startHooks;
    int lastHook = 0;

    ClockState() { real.start(); }
};

ClockState& state()
{
    static ClockState s;
    return s;
}

// The program's clock in milliseconds, with their fraction.
double exactTick(const ClockState& s)
{
    return s.virtualBase + (s.real.nsecsElapsed() / 1e6 - s.realBase) * s.scale;
}

}  // namespace

qint64 tickCount()
{
    return static_cast<qint64>(std::floor(exactTick(state())));
}

void setTimeScale(double speedup)
{
    auto& s = state();
    s.virtualBase = exactTick(s);
    s.realBase = s.real.nsecsElapsed() / 1e6;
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

int addWaitStartHook(std::function<void()> hook)
{
    auto& s = state();
    s.startHooks.emplace_back(++s.lastHook, std::move(hook));
    return s.lastHook;
}

void removeWaitStartHook(int id)
{
    auto& h = state().startHooks;
    h.erase(std::remove_if(h.begin(), h.end(), [id](const auto& e) { return e.first == id; }), h.end());
}

int eventPassDepth() { return state().passes; }

EventPass::EventPass() { ++state().passes; }

EventPass::~EventPass() { --state().passes; }

void processEvents()
{
    const EventPass pass;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

namespace {

// Runs the event loop until done() holds or turn() gives 0, in turns that last
// until wakeWaits() or the real milliseconds turn() gives at the start of each.
bool wait(const std::function<bool()>& done, const std::function<qint64()>& turn)
{
    auto& s = state();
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
    const EventPass pass;
    // A hook may add or remove hooks.
    for (const auto& [id, hook] : std::vector(s.startHooks))
        hook();
    bool ok = false;
    for (;;) {
        ok = done();
        if (ok)
            break;
        const qint64 left = turn();
        if (left <= 0)
            break;
        level.tick.start(static_cast<int>(std::min<qint64>(left, 1 << 30)));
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
    // without waking every 50 ms. The event loop's timers wake on whole
    // milliseconds and up to one late, so the loop runs while a whole real
    // millisecond is left and the fraction after it is slept without events: the
    // pause ends when asked, not up to a millisecond later. Events run at least once.
    auto& s = state();
    const double end = exactTick(s) + ms;
    const auto left = [&s, end] { return (end - exactTick(s)) / s.scale; };  // real ms
    if (left() < 1.0)
        processEvents();
    else
        wait([&left] { return left() < 1.0; }, [&left] { return static_cast<qint64>(left()); });
    if (const double fraction = left(); fraction > 0)
        sleepPrecisely(static_cast<qint64>(fraction * 1e6));
}

void sleepPrecisely(qint64 ns)
{
    if (ns <= 0)
        return;
    // One microsecond of slack for the calling thread (the one that runs the
    // windows and the link), set once.
    static const bool slack = ::prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL) == 0;
    (void)slack;
    timespec t{static_cast<time_t>(ns / 1000000000LL), static_cast<long>(ns % 1000000000LL)};
    while (::nanosleep(&t, &t) != 0 && errno == EINTR) {}
}

bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    if (done())
        return true;
    if (timeoutMs == 0) {
        processEvents();
        return done();
    }
    // done() is looked at every 50 ms of real time at least.
    static constexpr qint64 kTurn = 50;
    const qint64 end = timeoutMs > 0 ? tickCount() + timeoutMs : -1;
    return wait(done, [end] {
        if (end < 0)
            return kTurn;
        const qint64 remaining = end - tickCount();
        if (remaining <= 0)
            return qint64{0};
        return std::min<qint64>(realMs(static_cast<int>(std::min<qint64>(remaining, 1 << 30))), kTurn);
    });
}

void wakeWaits()
{
    auto& s = state();
    for (std::size_t i = 0; i < s.running; ++i)
        s.levels[i]->loop.quit();
}

}  // namespace quelvo::platform
