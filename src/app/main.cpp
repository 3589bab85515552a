// The main program: start-up wires the windows of the subsystems, then the
// program lives in its windows until SalirPrograma ends it.
#include "app/program_hooks.h"
#include "platform/ending_signals.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // A signal ignored by whoever started the program stays ignored (`nohup`).
    quelvo::platform::noteSignalsIgnoredAtStart();
    quelvo::platform::keepStandardStreamsHarmless();
    quelvo::app::PrepararAplicacion();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quelvo"));
    // The program ends only through SalirPrograma (closing the main window), never
    // because the last visible window went away while another is about to show.
    QApplication::setQuitOnLastWindowClosed(false);
    return quelvo::app::EjecutarPrograma(quelvo::app::HooksPrograma(QApplication::arguments()));
}
