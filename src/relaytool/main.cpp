// quelvorele: reads and switches the three relays of one 3x1 meter, from its
// window or unattended from its command line.
#include "relaytool/relay_program.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quelvorele"));
    // The window's unloading decides when the program ends, also while a run
    // inside the window still unwinds.
    QApplication::setQuitOnLastWindowClosed(false);
    QStringList argumentos = QCoreApplication::arguments();
    if (!argumentos.isEmpty())
        argumentos.removeFirst();
    quelvo::relaytool::Programa programa;
    QObject::connect(&programa, &quelvo::relaytool::Programa::terminado, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // A failed unattended run ends with a non-zero status, for the caller's script.
    if (!programa.Main(argumentos))
        return programa.CodigoSalida();
    const int r = app.exec();
    return r != 0 ? r : programa.CodigoSalida();
}
