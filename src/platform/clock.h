#pragma once
// Tick count and waits of the one GUI thread. Every wait runs a local event loop,
// so windows, serial and socket events and timers keep running while it waits, and
// an idle wait costs no processor time.
//
// Tests may compress time: with a scale of 10, a 1000 ms wait lasts 100 ms of real
// time and tickCount() advances ten times as fast. Code never needs to know.
#include <QtGlobal>

#include <functional>

namespace quelvo::platform {

// Milliseconds on the program's clock (monotonic, starts near 0).
qint64 tickCount();

// Speed-up of the clock for tests (1 = real time). Values below 1 are taken as 1.
void setTimeScale(double speedup);
double timeScale();

// Real milliseconds that a span of the program's clock lasts (at least 1 for ms > 0).
int realMs(int ms);

// Waits (pause, waitFor) running now, nested ones counted: 0 outside any wait.
int waitDepth();

// Passes over events that the program's own code runs (processEvents, the waits,
// and any other pass marked with an EventPass), nested ones counted: 0 while only
// the application's event loop runs events, so something that arrives then finds
// nothing of the program's half-done beneath it.
int eventPassDepth();

// Marks a pass over events that the program's code runs itself, for as long as it lives.
class EventPass {
public:
    EventPass();
    ~EventPass();
    EventPass(const EventPass&) = delete;
    EventPass& operator=(const EventPass&) = delete;
};

// `hook` runs at the start of every wait, before the wait's events, until
// removeWaitStartHook() with the number this gives.
int addWaitStartHook(std::function<void()> hook);
void removeWaitStartHook(int id);

// One pass over pending events.
void processEvents();

// Waits ms on the program's clock while events run; it wakes at its end (or on
// wakeWaits()), not in between.
void pause(int ms);

// Sleeps a short real time (nanoseconds) without events and without the kernel's
// default 50 microseconds of timer slack, which would end it late.
void sleepPrecisely(qint64 ns);

// Waits until done() holds or timeoutMs pass on the program's clock; done() is
// checked at the start, after every wakeWaits() and at least every 50 ms of real
// time. Returns done() at the end. A timeout below 0 waits without limit.
bool waitFor(const std::function<bool()>& done, int timeoutMs);

// Makes every running waitFor check its condition now; event handlers that change
// what a wait watches (bytes received, a flag set) call it.
void wakeWaits();

}  // namespace quelvo::platform
