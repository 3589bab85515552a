#pragma once
// The requests to end that reach a program from outside its windows: the desktop
// at logout (SIGTERM), Ctrl+C in its terminal (SIGINT) and a closed terminal
// (SIGHUP). Left to their default, they kill the program where it stands, and a
// port it holds keeps its exclusive mode and lock. Here a signal is only noted
// where it arrives; what the program does about it runs from the event loop.
#include <functional>

namespace quelvo::platform {

// From now on those three signals call `ending` with the signal's number from the
// event loop (a QApplication must exist). A second one that arrives before the
// program has ended kills it at once, so a program that cannot end is still
// ended.
void onEndingSignals(std::function<void(int)> ending);

// The signal that asked the program to end (0: none).
int endingSignal();

// Ends the program now, as the signal `signal` would have by default (the caller
// has let go of what it holds), so a parent process sees how it ended.
[[noreturn]] void endBySignal(int signal);

}  // namespace quelvo::platform
