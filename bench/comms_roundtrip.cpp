// Round trip of one read request: our sender against libmodbus's
// modbus_read_input_registers, both asking the same simulated meter (a separate
// process) over TCP loopback (gateway framing) and over a pseudo-terminal (RTU),
// 1000 requests each, in alternating blocks after a warm-up. Prints both medians per
// link, the processor share of an idle answer wait and of an idle pause, and last
// the worse of the two ratios as "ratio <ours/libmodbus>".
#include "measured_services.h"
#include "meter_process.h"

#include "comms/meter_link.h"
#include "comms/sender.h"
#include "comms/modbus_codec.h"
#include "core/program_state.h"
#include "core/settings.h"
#include "platform/clock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <modbus.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace quelvo;

namespace {

int kPeticiones = 1000;  // a second argument changes it (profiling)
constexpr int kRegistro = 10;
constexpr int kCuenta = 10;

// Times of one request each, in microseconds.
double cpuMs();

template <typename F>
void medir(F&& unaPeticion, int veces, std::vector<double>& tiempos, int& fallos, double& cpu)
{
    QElapsedTimer reloj;
    const double antes = cpuMs();
    for (int i = 0; i < veces; ++i) {
        reloj.start();
        if (!unaPeticion())
            ++fallos;
        tiempos.push_back(reloj.nsecsElapsed() / 1000.0);
    }
    cpu += cpuMs() - antes;
}

struct Resultado {
    std::vector<double> nuestro, libmodbus;
    int fallosNuestro = 0, fallosLibmodbus = 0;
    double cpuNuestro = 0, cpuLibmodbus = 0;  // ms of processor time
};

// One side of the comparison: a request, and what makes its link ready before a
// block of requests and lets it go after (both outside the timing).
struct Lado {
    std::function<bool()> peticion;
    std::function<void()> abrir = [] {};
    std::function<void()> cerrar = [] {};
};

// Ours and libmodbus take turns in blocks of 100 requests, the first turn of a
// block going to each side in alternation, so a change of processor speed or
// load during the run, or an advantage of going first, weighs on both alike.
// Each block starts with a few requests left out of the figures (warm-up).
void turnos(Resultado& r, const Lado& nuestro, const Lado& lib)
{
    constexpr int kBloque = 100;
    constexpr int kCalentar = 5;
    auto bloque = [&](const Lado& lado, std::vector<double>& tiempos, int& fallos, double& cpu) {
        lado.abrir();
        for (int i = 0; i < kCalentar; ++i)
            lado.peticion();
        medir(lado.peticion, kBloque, tiempos, fallos, cpu);
        lado.cerrar();
    };
    for (int hecho = 0, turno = 0; hecho < kPeticiones; hecho += kBloque, ++turno) {
        if (turno % 2 == 0) {
            bloque(nuestro, r.nuestro, r.fallosNuestro, r.cpuNuestro);
            bloque(lib, r.libmodbus, r.fallosLibmodbus, r.cpuLibmodbus);
        } else {
            bloque(lib, r.libmodbus, r.fallosLibmodbus, r.cpuLibmodbus);
            bloque(nuestro, r.nuestro, r.fallosNuestro, r.cpuNuestro);
        }
    }
}

bool pedirNuestro(core::TipoConexion tipo, int puerto, const QString& ip)
{
    static const QByteArray datos = comms::DatosLectura(kRegistro, kCuenta);
    const comms::ResultadoEnvio r =
        comms::Enviar(1, comms::kFuncionLectura, datos, puerto, QStringLiteral("9600,N,8,1"), tipo, ip);
    return r.exito() && r.DatosRecib.size() == 2 * kCuenta;
}

bool pedirLibmodbus(modbus_t* ctx)
{
    uint16_t r[kCuenta];
    return modbus_read_input_registers(ctx, kRegistro, kCuenta, r) == kCuenta;
}

double informe(const char* enlace, const Resultado& r)
{
    const double ours = bench::Mediana(r.nuestro);
    const double lib = bench::Mediana(r.libmodbus);
    const double ratio = lib > 0 ? ours / lib : 0;
    std::printf("%s  ours median %.1f us (%d failed, cpu %.1f us)  libmodbus median %.1f us (%d failed, cpu %.1f us)"
                "  ratio %.2f\n",
                enlace, ours, r.fallosNuestro, 1000.0 * r.cpuNuestro / std::max<size_t>(1, r.nuestro.size()), lib,
                r.fallosLibmodbus, 1000.0 * r.cpuLibmodbus / std::max<size_t>(1, r.libmodbus.size()), ratio);
    return ratio;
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

    // An argument "tcp" or "pty" runs that link alone, a second one sets the number
    // of requests (profiling).
    const QString solo = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (argc > 2)
        kPeticiones = std::max(100, std::atoi(argv[2]) / 100 * 100);
    double ratioPeor = 0;
    if (solo.isEmpty() || solo == QLatin1String("tcp")) {
        bench::Medidor m;
        if (!m.arrancar({"modbus-tcp", "1", "--filled"})) {
            std::printf("simulated meter did not start\n");
            return 0;
        }
        const int puerto = m.direccion.toInt();
        modbus_t* ctx = modbus_new_tcp("127.0.0.1", puerto);
        modbus_set_slave(ctx, 1);
        modbus_set_response_timeout(ctx, 2, 0);
        if (modbus_connect(ctx) != 0) {
            std::printf("libmodbus did not connect\n");
            return 0;
        }
        // The address text is made once, as a caller holding its settings has it
        // (libmodbus too was given it once).
        const QString ip = QStringLiteral("127.0.0.1");
        pedirNuestro(core::TipoConexion::Pasarela, puerto, ip);  // connects; left out of the figures
        Resultado r;
        // Both ask the same gateway for the same registers of the same unit over a
        // connection each keeps open.
        turnos(r, {[&] { return pedirNuestro(core::TipoConexion::Pasarela, puerto, ip); }}, {[&] { return pedirLibmodbus(ctx); }});
        modbus_close(ctx);
        modbus_free(ctx);
        comms::enlace().CerrarSocket();
        ratioPeor = std::max(ratioPeor, informe("tcp", r));
    }
    if (solo.isEmpty() || solo == QLatin1String("pty")) {
        bench::Medidor m;
        if (!m.arrancar({"pty", "1", "--filled"})) {
            std::printf("simulated meter did not start\n");
            return 0;
        }
        core::EscribirIni("PUERTOS", "COM1", m.direccion);
        modbus_t* ctx = modbus_new_rtu(m.direccion.toLocal8Bit().constData(), 9600, 'N', 8, 1);
        modbus_set_slave(ctx, 1);
        modbus_set_response_timeout(ctx, 2, 0);
        Resultado r;
        // One opener of the line at a time: each side opens it before its block
        // (our first request opens it) and closes it after.
        turnos(r, {[&] { return pedirNuestro(core::TipoConexion::Serie, 1, {}); }, [] {}, [] { comms::enlace().CerrarSerie(); }},
               {[&] { return pedirLibmodbus(ctx); }, [&] { modbus_connect(ctx); }, [&] { modbus_close(ctx); }});
        modbus_free(ctx);
        ratioPeor = std::max(ratioPeor, informe("pty", r));

        // Idle wait: an attempt that nobody answers (address 9), 2 s of waiting.
        core::programa().Configuracion.ASDU0 = 2000;
        core::programa().Configuracion.ASDU2 = 1;
        const double antes = cpuMs();
        QElapsedTimer reloj;
        reloj.start();
        comms::Enviar(9, comms::kFuncionLectura, comms::DatosLectura(0, 1), 1, QStringLiteral("9600,N,8,1"),
                      core::TipoConexion::Serie, {});
        const double ocupado = 100.0 * (cpuMs() - antes) / std::max<qint64>(1, reloj.elapsed());
        comms::enlace().CerrarSerie();
        std::printf("idle wait cpu %.2f %% of one core\n", ocupado);

        // Idle pause (between attempts, between rows of a table): 2 s.
        const double antesPausa = cpuMs();
        reloj.restart();
        platform::pause(2000);
        std::printf("idle pause cpu %.2f %% of one core\n",
                    100.0 * (cpuMs() - antesPausa) / std::max<qint64>(1, reloj.elapsed()));
    }
    std::printf("ratio %.2f\n", ratioPeor);
    return 0;
}
