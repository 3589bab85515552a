// quelvorele: reads and switches the three relays of one 3x1 meter, from its
// window or unattended from its command line.
#include "platform/display_probe.h"
#include "platform/ending_signals.h"
#include "relaytool/command_line.h"
#include "relaytool/relay_program.h"

#include <QApplication>
#include <QProcessEnvironment>

int main(int argc, char** argv)
{
    // A signal ignored by whoever started the tool stays ignored: `nohup quelvorele
    // ...` from a remote shell that then closes runs its plan to the end.
    quelvo::platform::noteSignalsIgnoredAtStart();
    // A calling script that stops reading its output early never cuts a run short.
    quelvo::platform::keepStandardStreamsHarmless();
    // An unattended run started from a scheduler or a remote shell may have no
    // display, or one that has gone, and may inherit a window platform named by a
    // desktop: the window platform, chosen before the application exists, then
    // falls back to one that needs none, as the window platform would end the
    // program on one that cannot start.
    QStringList dados;
    for (int i = 1; i < argc; ++i)
        dados << QString::fromLocal8Bit(argv[i]);
    const QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    const bool desatendido = quelvo::relaytool::ArranqueDesatendido(dados);
    const quelvo::relaytool::PlataformaNombrada nombrada = quelvo::relaytool::PlataformaDeArranque(dados, entorno);
    QByteArray plataformas;  // also the -platform value handed to the window platform
    if (desatendido) {
        const quelvo::relaytool::Pantallas pantallas{
            [&entorno] { return quelvo::platform::x11DisplayReach(entorno.value(QStringLiteral("DISPLAY"))); },
            [&entorno] {
                return quelvo::platform::waylandDisplayReach(entorno.value(QStringLiteral("WAYLAND_DISPLAY")),
                                                             entorno.value(QStringLiteral("XDG_RUNTIME_DIR")));
            }};
        plataformas = quelvo::relaytool::PlataformasDesatendidas(nombrada.lista, pantallas).toLocal8Bit();
        if (!plataformas.isEmpty()) {
            qputenv("QT_QPA_PLATFORM", plataformas);
            if (nombrada.valor >= 0)
                argv[nombrada.valor + 1] = plataformas.data();
        }
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quelvorele"));
    const bool sinPantalla = desatendido &&
                             quelvo::relaytool::SinPantalla(nombrada.lista, QGuiApplication::platformName());
    // The window's unloading decides when the program ends, also while a run
    // inside the window still unwinds.
    QApplication::setQuitOnLastWindowClosed(false);
    QStringList argumentos = QCoreApplication::arguments();
    if (!argumentos.isEmpty())
        argumentos.removeFirst();
    quelvo::relaytool::Programa programa;
    // Ended from outside (SIGTERM, Ctrl+C, a closed terminal), during a run too: the
    // line is let go first, so the next program gets it, and the run ends there.
    const auto soltarLinea = [&programa] {
        if (auto* ventana = programa.Ventana())
            ventana->Enlace().Cerrar();
    };
    quelvo::platform::onEndingSignals([soltarLinea](int senal) {
        soltarLinea();
        quelvo::platform::endBySignal(senal);
    });
    // Ended by exit() while it runs (its display gone): the line is let go there too.
    quelvo::platform::onExitWhileRunning(soltarLinea);
    QObject::connect(&programa, &quelvo::relaytool::Programa::terminado, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // A failed unattended run ends with a non-zero status, for the caller's script.
    if (!programa.Main(argumentos, sinPantalla))
        return programa.CodigoSalida();
    const int r = app.exec();
    return r != 0 ? r : programa.CodigoSalida();
}
