// The ending signals as the desktop sends them at logout: SIGTERM and, at once,
// SIGHUP. Each case runs in a child process of its own, whose handlers and
// signal state the test process never sees.
#include "platform/ending_signals.h"
#include "support/child_process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <unistd.h>

using quelvo::test::ChildResult;

namespace {

// In the child: the handlers set, `primera` raised and its ending run from the
// event loop; then `segunda` after `tras` ms. True when the child is still
// alive after both, with `ending` called once, for the first.
bool DosSenales(int primera, int segunda, int tras, std::string& dicho)
{
    int llamadas = 0;
    int vista = 0;
    quelvo::platform::onEndingSignals([&](int s) {
        ++llamadas;
        vista = s;
    });
    ::raise(primera);
    QElapsedTimer t;
    t.start();
    while (llamadas == 0 && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (llamadas != 1) {
        dicho = "the first signal's ending did not run";
        return false;
    }
    const timespec pausa{tras / 1000, (tras % 1000) * 1'000'000L};
    ::nanosleep(&pausa, nullptr);
    ::raise(segunda);  // default action: the child dies here
    QCoreApplication::processEvents();
    dicho = "ending called " + std::to_string(llamadas) + " times, for signal " + std::to_string(vista);
    return llamadas == 1 && vista == primera && quelvo::platform::endingSignal() == primera;
}

}  // namespace

// The second signal of the pair comes only once the program has begun to end
// by the first (a loaded machine): it is part of the same ending, which goes on
// in order; only one that comes more than two seconds later ends the program
// where it stands.
TEST(EndingSignals, ASecondSignalWhileTheFirstsEndingGoesOnIsPartOfIt)
{
    struct Fila { int primera; int segunda; int tras; ChildResult esperado; };
    const Fila filas[] = {
        {SIGTERM, SIGHUP, 0, ChildResult::True},
        {SIGTERM, SIGHUP, 300, ChildResult::True},
        {SIGINT, SIGTERM, 0, ChildResult::True},
        {SIGTERM, SIGHUP, 2300, ChildResult::Crashed},  // a program that cannot end is still ended
    };
    for (const Fila& f : filas) {
        SCOPED_TRACE(std::to_string(f.primera) + " then " + std::to_string(f.segunda) + " after " +
                     std::to_string(f.tras) + " ms");
        std::string dicho;
        EXPECT_EQ(quelvo::test::runInChild([] { ::alarm(20); return true; },
                                           [&f](std::string& d) { return DosSenales(f.primera, f.segunda, f.tras, d); },
                                           &dicho),
                  f.esperado)
            << dicho;
    }
}
