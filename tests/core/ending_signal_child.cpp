// The main program as its own process for the ending-signal test: started on the
// program folder given first (no browser, the XML service on a free port), it
// opens serial port COM 7 at the first turn of its event loop, prints "READY" and
// then rests (mode "rest"), rests with a few more threads that sleep, as the
// window platform's and the web engine's do (mode "threads"), waits inside an
// exchange's pause (mode "wait") or sends a request to the meter on COM 7 and
// waits for its answer, with long time-outs and several tries (mode "answer").
#include "app/program_hooks.h"
#include "comms/meter_link.h"
#include "comms/modbus_codec.h"
#include "comms/sender.h"
#include "platform/ending_signals.h"
#include "platform/clock.h"

#include <QApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <thread>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    quelvo::platform::noteSignalsIgnoredAtStart();
    quelvo::platform::keepStandardStreamsHarmless();
    quelvo::app::PrepararAplicacion();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const QString carpeta = QString::fromLocal8Bit(argv[1]);
    const QByteArray modo(argv[2]);
    const bool esperando = modo == "wait";
    const bool respuesta = modo == "answer";
    if (modo == "threads") {
        // A signal sent to the program may reach any of them.
        for (int n = 0; n < 4; ++n)
            std::thread([] {
                for (;;)
                    std::this_thread::sleep_for(std::chrono::hours(1));
            }).detach();
    }
    quelvo::app::OpcionesPrograma opciones;
    opciones.puertoXml = 0;
    opciones.conNavegador = false;
    quelvo::core::StartupHooks hooks = quelvo::app::HooksPrograma({QStringLiteral("quelvo"), QStringLiteral("x")},
                                                                  opciones);
    hooks.rutaApp = carpeta;
    return quelvo::app::EjecutarPrograma(hooks, [esperando, respuesta] {
        const bool abierto = quelvo::comms::enlace().ABRE_PUERTO_Serie(7, QStringLiteral("9600,N,8,1"));
        std::printf("%s\n", abierto ? "READY" : "NOT OPEN");
        std::fflush(stdout);
        if (esperando)
            QTimer::singleShot(0, [] { quelvo::platform::pause(600000); });
        if (respuesta)
            QTimer::singleShot(0, [] {
                quelvo::comms::TiemposEnlace tiempos;
                tiempos.espera = 20000;
                tiempos.pausa = 1000;
                tiempos.intentos = 5;
                quelvo::comms::DestinoEnvio destino;
                destino.puerto = 7;
                destino.ConfigPuerto = QStringLiteral("9600,N,8,1");
                quelvo::comms::EnviarPor(quelvo::comms::enlace(), tiempos, 1, 4, quelvo::comms::DatosLectura(537, 1),
                                         destino);
            });
    });
}
