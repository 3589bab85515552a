// quelvorele: reads and switches the three relays of one 3x1 meter, from its
// window or unattended from its command line.
#include "relaytool/command_line.h"
#include "relaytool/relay_program.h"

#include <QApplication>
#include <QProcessEnvironment>

int main(int argc, char** argv)
{
    // An unattended run started from a scheduler or a remote shell has no display:
    // it runs on the offscreen platform, chosen before the application exists.
    QStringList dados;
    for (int i = 1; i < argc; ++i)
        dados << QString::fromLocal8Bit(argv[i]);
    const bool sinPantalla = quelvo::relaytool::SinPantalla(dados, QProcessEnvironment::systemEnvironment());
    if (sinPantalla)
        qputenv("QT_QPA_PLATFORM", "offscreen");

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
    if (!programa.Main(argumentos, sinPantalla))
        return programa.CodigoSalida();
    const int r = app.exec();
    return r != 0 ? r : programa.CodigoSalida();
}
