// Round trip of one read request: our sender against libmodbus's
// modbus_read_input_registers, both asking the same simulated meter (a separate
// process) over TCP loopback (gateway framing) and over a pseudo-terminal (RTU),
// 1000 requests each. Prints both medians per link, the processor share of an idle
// answer wait, and last the worse of the two ratios as "ratio <ours/libmodbus>".
#include "comms/enlace.h"
#include "comms/enviador.h"
#include "comms/modbus_codec.h"
#include "core/program.h"
#include "core/settings.h"
#include "platform/clock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <modbus.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace quelvo;

namespace {

constexpr int kPeticiones = 1000;
constexpr int kRegistro = 10;
constexpr int kCuenta = 10;

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The simulated meter in its own process; its first line names the port or device.
struct Medidor {
    QProcess proceso;
    QString direccion;
    bool arrancar(const char* modo)
    {
        proceso.start(QStringLiteral(QUELVO_SIM_METER_APP), {QString::fromLatin1(modo), "1"});
        if (!proceso.waitForStarted(5000) || !proceso.waitForReadyRead(5000))
            return false;
        direccion = QString::fromLocal8Bit(proceso.readLine()).trimmed().section(' ', 1);
        return !direccion.isEmpty();
    }
    ~Medidor()
    {
        proceso.kill();
        proceso.waitForFinished(3000);
    }
};

template <typename F>
std::vector<double> medir(F&& unaPeticion, int& fallos)
{
    std::vector<double> t;
    t.reserve(kPeticiones);
    QElapsedTimer reloj;
    for (int i = 0; i < kPeticiones; ++i) {
        reloj.start();
        if (!unaPeticion())
            ++fallos;
        t.push_back(reloj.nsecsElapsed() / 1000.0);
    }
    return t;
}

double libmodbus(modbus_t* ctx, int& fallos)
{
    modbus_set_slave(ctx, 1);
    modbus_set_response_timeout(ctx, 2, 0);
    if (modbus_connect(ctx) != 0) {
        fallos = kPeticiones;
        return 0;
    }
    uint16_t r[kCuenta];
    const double m = mediana(medir([&] { return modbus_read_input_registers(ctx, kRegistro, kCuenta, r) == kCuenta; },
                                   fallos));
    modbus_close(ctx);
    modbus_free(ctx);
    return m;
}

double nuestro(int tipo, int puerto, const QString& ip, int& fallos)
{
    const QByteArray datos = comms::DatosLectura(kRegistro, kCuenta);
    const double m = mediana(medir(
        [&] {
            QByteArray recibido;
            QString texto;
            return comms::Enviador(1, 4, datos, puerto, QStringLiteral("9600,N,8,1"), tipo, 0, ip, recibido, texto) ==
                       0 &&
                   recibido.size() == 2 * kCuenta;
        },
        fallos));
    return m;
}

double cpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    core::programa().FicheroIni = dir.filePath("quelvo.INI");

    // Warm-up requests are left out of the figures.
    double ratioPeor = 0;

    {
        Medidor m;
        if (!m.arrancar("modbus-tcp")) {
            std::printf("simulated meter did not start\n");
            return 0;
        }
        const int puerto = m.direccion.toInt();
        int fallosNuestro = 0, fallosLib = 0;
        QByteArray r;
        QString t;
        comms::Enviador(1, 4, comms::DatosLectura(0, 1), puerto, {}, 4, 0, "127.0.0.1", r, t);
        const double ours = nuestro(4, puerto, "127.0.0.1", fallosNuestro);
        comms::enlace().CerrarSocket();
        const double lib = libmodbus(modbus_new_tcp("127.0.0.1", puerto), fallosLib);
        std::printf("tcp  ours median %.1f us (%d failed)  libmodbus median %.1f us (%d failed)  ratio %.2f\n", ours,
                    fallosNuestro, lib, fallosLib, lib > 0 ? ours / lib : 0);
        ratioPeor = std::max(ratioPeor, lib > 0 ? ours / lib : 0);
    }
    {
        Medidor m;
        if (!m.arrancar("pty")) {
            std::printf("simulated meter did not start\n");
            return 0;
        }
        core::EscribirIni("PUERTOS", "COM1", m.direccion);
        int fallosNuestro = 0, fallosLib = 0;
        QByteArray r;
        QString t;
        comms::Enviador(1, 4, comms::DatosLectura(0, 1), 1, "9600,N,8,1", 1, 0, {}, r, t);
        const double ours = nuestro(1, 1, {}, fallosNuestro);

        // Idle wait: an attempt that nobody answers (address 9), 2 s of waiting.
        core::programa().Configuracion.ASDU0 = 2000;
        core::programa().Configuracion.ASDU2 = 1;
        const double antes = cpuMs();
        QElapsedTimer reloj;
        reloj.start();
        comms::Enviador(9, 4, comms::DatosLectura(0, 1), 1, "9600,N,8,1", 1, 0, {}, r, t);
        const double ocupado = 100.0 * (cpuMs() - antes) / std::max<qint64>(1, reloj.elapsed());
        comms::enlace().CerrarSerie();

        const double lib = libmodbus(modbus_new_rtu(m.direccion.toLocal8Bit().constData(), 9600, 'N', 8, 1), fallosLib);
        std::printf("pty  ours median %.1f us (%d failed)  libmodbus median %.1f us (%d failed)  ratio %.2f\n", ours,
                    fallosNuestro, lib, fallosLib, lib > 0 ? ours / lib : 0);
        std::printf("idle wait cpu %.2f %% of one core\n", ocupado);
        ratioPeor = std::max(ratioPeor, lib > 0 ? ours / lib : 0);
    }
    std::printf("ratio %.2f\n", ratioPeor);
    return 0;
}
