// The energy window's read against an independent libmodbus client with the same
// plan and pauses, side by side on one simulated meter in its own process that
// answers at the pace of a 9600 bit/s 8N1 line on a pseudo-terminal.
//
//   ours       the window's read command (shown, offscreen): the model check
//              (537, three registers), then the 13 blocks of the current
//              magnitude with 10 ms before every block but the first, decoded
//              into the list and stored; timed until its last state is painted,
//              less the time of the database's store (printed apart: it syncs
//              to the disk of the temporary folder, which the client never does)
//   libmodbus  modbus_read_input_registers for 537 and its check, then the same
//              13 blocks with the same 10 ms sleeps
//
// Each side opens the line before its read and closes it after, outside the
// timing; the sides take turns, the first turn of each round going to each side
// in alternation, after one untimed read each. For both it prints the median wall
// time and where it went: from the command to the first request, from the model
// check's answer to the first block's request, the mean gap between a block's
// answer and the next request beyond the pause, and from the last answer to the
// end. The last line is "ratio <ours / libmodbus>" of the medians.
// An argument sets the number of timed reads of each side (default 15).
#include "comms/meter_link.h"
#include "comms/request_runner.h"
#include "core/database.h"
#include "core/language.h"
#include "core/meter_kinds.h"
#include "core/program_state.h"
#include "core/settings.h"
#include "core/stores.h"
#include "bench_database.h"
#include "measured_services.h"
#include "meter_process.h"
#include "platform/clock.h"
#include "readings/energy_registers.h"
#include "readings/energy_window.h"
#include "support/fixtures/test_database.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <modbus.h>
#include <sys/prctl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

using namespace quelvo;

namespace {

constexpr int kCom = 7;
constexpr quint16 kModelo = 8423;
constexpr int kPausa = 10;  // ms before every block but the first

using bench::ms;

// The instants (ns from the start of a read) at which each request went and its
// answer came, and the read's end.
struct Marcas {
    QElapsedTimer reloj;
    std::vector<std::pair<qint64, qint64>> envios;
    qint64 fin = 0;      // the read's end, less the store
    qint64 almacen = 0;  // the store of the 13 rows

    void empezar()
    {
        envios.clear();
        almacen = 0;
        reloj.start();
    }
};

// Where a read's time went, in ms.
struct Reparto {
    double pared = 0;
    double hastaPrimera = 0;   // command to the first request
    double modeloABloque = 0;  // model check's answer to the first block's request
    double entreBloques = 0;   // mean gap between a block's answer and the next request, less the pause
    double tras = 0;           // last answer to the end, less the store
    double almacen = 0;        // the store
    double intercambio = 0;    // mean time of an exchange, request to answer
};

Reparto Repartir(const Marcas& m)
{
    Reparto r;
    r.pared = ms(m.fin);
    r.almacen = ms(m.almacen);
    if (m.envios.size() < 2)
        return r;
    r.hastaPrimera = ms(m.envios.front().first);
    r.modeloABloque = ms(m.envios[1].first - m.envios[0].second);
    double gaps = 0;
    for (std::size_t i = 2; i < m.envios.size(); ++i)
        gaps += ms(m.envios[i].first - m.envios[i - 1].second) - kPausa;
    r.entreBloques = m.envios.size() > 2 ? gaps / static_cast<double>(m.envios.size() - 2) : 0;
    r.tras = ms(m.fin - m.envios.back().second);
    double intercambios = 0;
    for (const auto& [desde, hasta] : m.envios)
        intercambios += ms(hasta - desde);
    r.intercambio = intercambios / static_cast<double>(m.envios.size());
    return r;
}

struct Lado {
    const char* nombre;
    std::vector<Reparto> lecturas;
    int fallos = 0;
};

double MedianaDe(const std::vector<Reparto>& v, double Reparto::*campo)
{
    std::vector<double> x;
    for (const Reparto& r : v)
        x.push_back(r.*campo);
    return bench::Mediana(x);
}

void Informe(const Lado& l)
{
    std::printf(
        "%-9s wall median %.2f ms (%zu reads, %d failed); medians: an exchange %.3f ms, to the first request %.3f ms, "
        "model answer to the first block %.3f ms, between blocks %.3f ms beyond the pause, "
        "after the last answer %.3f ms (less the store)\n",
        l.nombre, MedianaDe(l.lecturas, &Reparto::pared), l.lecturas.size(), l.fallos,
        MedianaDe(l.lecturas, &Reparto::intercambio), MedianaDe(l.lecturas, &Reparto::hastaPrimera),
        MedianaDe(l.lecturas, &Reparto::modeloABloque), MedianaDe(l.lecturas, &Reparto::entreBloques),
        MedianaDe(l.lecturas, &Reparto::tras));
}

// The client's pause: the thread sleeps the whole time.
void Dormir(int milisegundos)
{
    timespec t{0, milisegundos * 1000000L};
    while (::nanosleep(&t, &t) != 0 && errno == EINTR) {}
}

// One read by libmodbus: the model check, then the 13 blocks of magnitude 0.
bool LeerLibmodbus(modbus_t* ctx, Marcas& m)
{
    uint16_t r[readings::kRegistrosBloqueEnergia];
    const auto pedir = [&](int registro, int cuenta) {
        const qint64 t0 = m.reloj.nsecsElapsed();
        const bool ok = modbus_read_input_registers(ctx, registro, cuenta, r) == cuenta;
        m.envios.emplace_back(t0, m.reloj.nsecsElapsed());
        return ok;
    };
    m.empezar();
    if (!pedir(readings::kRegistroModelo, readings::kRegistrosModelo) || r[0] != kModelo)
        return false;
    for (int mes = 0; mes < readings::kMesesEnergia; ++mes) {
        if (mes > 0)
            Dormir(kPausa);
        if (!pedir(readings::RegistroBloqueEnergia(0, readings::kEquipoCompleto, mes),
                   readings::kRegistrosBloqueEnergia))
            return false;
    }
    m.fin = m.reloj.nsecsElapsed();
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const int lecturas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    bench::PrepararPrograma(dir.path());
    comms::enlace().setTraza([](const QByteArray&, int, int) {});
    platform::setTimeScale(1);
    // The thread's timer slack (how late the kernel may end a sleep) is the same
    // for both sides: one microsecond, as the program's own short sleeps set it.
    ::prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL);
    test::ScriptedDialogs cajas;  // a box in a read is a failed read

    bench::Medidor medidor;
    if (!bench::MedidorEnCom(medidor, {"pty", "1", "--model=" + std::to_string(kModelo), "--pace=9600"}, kCom))
        return 0;

    test::BaseDatosPrueba bd;
    core::BaseDatosEquipos base(QStringLiteral("energy_read_bench"));
    if (!bench::BaseBench(bd, base)) {
        std::printf("cannot create the database\n");
        return 0;
    }
    constexpr qint64 id = 1;  // the record of the benchmarks' meter
    const core::EquipoMostrado equipo = bench::EquipoBench(kCom);

    Marcas marcas;  // of the read in progress
    readings::ServiciosEnergias s = readings::ServiciosEnergias::Programa();
    s.envio.enviar = [&marcas, enviar = s.envio.enviar](const comms::PeticionMedidor& p) {
        const qint64 t0 = marcas.reloj.nsecsElapsed();
        comms::ResultadoEnvio r = enviar(p);
        marcas.envios.emplace_back(t0, marcas.reloj.nsecsElapsed());
        return r;
    };
    s.envio.conexion = [equipo] { return comms::ConexionDeEquipo(equipo); };
    s.envio.titulo = QStringLiteral("Bench");
    s.programa.equipo = [equipo] { return equipo; };
    s.guardarRelacion = [](qint64) {};
    // The store's time is the database's: it is timed apart and left out of the
    // comparison (the client stores nothing). What the window paints before it is
    // painted first, counted as the read's.
    qint64 almacen = 0;
    s.guardarAcumulados = [&base, id, &almacen](int codigo, const QVector<core::FilaAcumulados>& filas) {
        QCoreApplication::processEvents();
        QElapsedTimer t;
        t.start();
        const core::ResultadoBaseDatos r = core::GuardarAcumulados(base.db(), id, codigo, filas);
        almacen = t.nsecsElapsed();
        return r;
    };
    s.programa.ahora = [] { return QDateTime(QDate(2025, 1, 20), QTime(12, 0)); };
    s.configuracion = [] { return core::ConfiguracionComunicaciones{}; };
    s.programa.modoFabricante = [] { return false; };
    s.programa.mostrarTraza = [] {};
    s.programa.mostrarPrincipal = [] {};
    s.saliendo = [] { return false; };
    readings::FrmEnergias w(s);
    w.Abrir();

    const QString config = QStringLiteral("9600,N,8,1");
    const auto leerNuestro = [&] {
        comms::enlace().ABRE_PUERTO_Serie(kCom, config);
        QCoreApplication::processEvents();
        almacen = 0;
        marcas.empezar();
        w.Intro();
        // The read ends for the user once its last state is on the screen.
        QCoreApplication::processEvents();
        marcas.fin = marcas.reloj.nsecsElapsed() - almacen;
        marcas.almacen = almacen;
        comms::enlace().CerrarSerie();
        return w.Filas().size() == readings::kMesesEnergia && !w.Leyendo() && cajas.messages.empty() &&
               marcas.envios.size() == 1 + readings::kMesesEnergia;
    };
    modbus_t* ctx = modbus_new_rtu(medidor.direccion.toLocal8Bit().constData(), 9600, 'N', 8, 1);
    modbus_set_slave(ctx, 1);
    modbus_set_response_timeout(ctx, 2, 0);
    const auto leerLibmodbus = [&] {
        if (modbus_connect(ctx) != 0)
            return false;
        const bool ok = LeerLibmodbus(ctx, marcas);
        modbus_close(ctx);
        return ok;
    };

    std::printf("load average at start: %s\n", qPrintable(bench::CargaMedia()));
    if (!leerNuestro() || !leerLibmodbus()) {
        std::printf("the untimed reads failed %s\n", qPrintable(cajas.texts().join(u'|')));
        modbus_free(ctx);
        return 0;
    }
    Lado nuestro{"ours", {}, 0};
    Lado lib{"libmodbus", {}, 0};
    const auto turno = [&](Lado& l, const auto& leer) {
        if (leer())
            l.lecturas.push_back(Repartir(marcas));
        else
            ++l.fallos;
    };
    for (int i = 0; i < lecturas; ++i) {
        if (i % 2 == 0) {
            turno(nuestro, leerNuestro);
            turno(lib, leerLibmodbus);
        } else {
            turno(lib, leerLibmodbus);
            turno(nuestro, leerNuestro);
        }
    }
    modbus_free(ctx);
    Informe(nuestro);
    Informe(lib);
    const double a = MedianaDe(nuestro.lecturas, &Reparto::pared);
    const double b = MedianaDe(lib.lecturas, &Reparto::pared);
    const double almacenes = MedianaDe(nuestro.lecturas, &Reparto::almacen);
    std::printf("the store of the 13 rows (left out above): median %.2f ms; ours with it / libmodbus %.4f\n", almacenes,
                b > 0 ? (a + almacenes) / b : 0);
    std::printf("load average at end: %s\n", qPrintable(bench::CargaMedia()));
    std::printf("ratio %.4f\n", b > 0 ? a / b : 0);
    return 0;
}
