// The main program as its own process for the ending-signal test: started on the
// program folder given first (no browser, the XML service on a free port), it
// opens serial port COM 7 at the first turn of its event loop, prints "READY" and
// then rests (mode "rest") or waits inside an exchange's pause (mode "wait").
#include "app/program_hooks.h"
#include "comms/meter_link.h"
#include "platform/clock.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    quelvo::app::PrepararAplicacion();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const QString carpeta = QString::fromLocal8Bit(argv[1]);
    const bool esperando = QByteArray(argv[2]) == "wait";
    quelvo::app::OpcionesPrograma opciones;
    opciones.puertoXml = 0;
    opciones.conNavegador = false;
    quelvo::core::StartupHooks hooks = quelvo::app::HooksPrograma({QStringLiteral("quelvo"), QStringLiteral("x")},
                                                                  opciones);
    hooks.rutaApp = carpeta;
    hooks.nombreInstancia = QStringLiteral("quelvo_signal_%1").arg(QCoreApplication::applicationPid());
    return quelvo::app::EjecutarPrograma(hooks, [esperando] {
        const bool abierto = quelvo::comms::enlace().ABRE_PUERTO_Serie(7, QStringLiteral("9600,N,8,1"));
        std::printf("%s\n", abierto ? "READY" : "NOT OPEN");
        std::fflush(stdout);
        if (esperando)
            QTimer::singleShot(0, [] { quelvo::platform::pause(600000); });
    });
}
