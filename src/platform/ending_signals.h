#pragma once
// The requests to end that reach a program from outside its windows: the desktop
// at logout (SIGTERM, often followed at once by SIGHUP), Ctrl+C in its terminal
// (SIGINT) and a closed terminal (SIGHUP). Left to their default, they kill the
// program where it stands, and a port it holds keeps its exclusive mode and
// lock. Here a signal is only noted where it arrives; what the program does about
// it runs from the event loop. Also the other ways a program's run is cut short
// from outside: a reader of its output that has gone, and the end of its display.
#include <functional>

namespace quelvo::platform {

// From now on those three signals call `ending` with the signal's number from the
// event loop (a QApplication must exist). Another one that arrives while the
// first is still waiting for its turn or being acted on (the desktop sends two at
// logout, the second sometimes only once the first has been handled, and the
// system may hand them to two of the program's threads at once) is taken as part
// of it; one that arrives more than two seconds after the first kills the
// program at once, so a program that cannot end is still ended. A signal that the program was started with ignored (`nohup`, a job a
// script runs in the background), as noted by noteSignalsIgnoredAtStart, or that
// is ignored now, stays ignored.
void onEndingSignals(std::function<void(int)> ending);

// To be called first in main(), before anything else may set those signals'
// handlers: notes which of them the program was started with ignored.
void noteSignalsIgnoredAtStart();

// The signal that asked the program to end (0: none).
int endingSignal();

// Ends the program now, as the signal `signal` would have by default (the caller
// has let go of what it holds), so a parent process sees how it ended.
[[noreturn]] void endBySignal(int signal);

// To be called first in main(): a standard output or error whose reader has gone
// (a script's pipe closed early) or that was closed never ends the program. Its
// writes then fail quietly instead of raising SIGPIPE, and a closed standard
// descriptor is opened on /dev/null, so no file or port the program opens later
// takes its number and receives what was meant for the terminal.
void keepStandardStreamsHarmless();

// `closing` runs when the process ends through exit() while the application
// object still exists, as the window platform ends it when the connection to its
// display breaks (a logout that takes the display first, a closed remote
// session): the program lets go of what it holds there, before its static
// objects and Qt's own go. It does not run after a program's ordinary end, which
// leaves main() first. The last call counts.
void onExitWhileRunning(std::function<void()> closing);

}  // namespace quelvo::platform
