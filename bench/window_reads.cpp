// Reads through the real windows, timed as the user waits for them: the simulated
// meter in its own process answers at the pace of a 9600 bit/s 8N1 line on a
// pseudo-terminal, the pauses are real, the windows are shown (offscreen).
//
//   energies       the energy window's read command: model check, 13 blocks
//   configuration  the configuration window's read: identity, the model's plan
//   load curve     the load-curve window's read of 1000 samples by dates (header,
//                  40 blocks), its chart page loaded
//
// Each read runs once untimed, then five times (the curve three times), each timed
// from the command until its last state is painted. For each window it prints the
// median wall time, the floor (the pauses between the rows of
// each run, none before a run's first row, plus the wire time of every request and
// answer byte) and their ratio, with where the time beyond the floor went (the
// exchanges, the pauses, our own time, the painting, the store of the energies);
// the last line is "ratio <worst of the three>". Target: 1.03 or less. With
// --hidden the windows read hidden, to show what painting costs. The database is
// in the temporary folder (TMPDIR), opened as the program opens its own: its
// commits sync to that disk.
#include "comms/meter_link.h"
#include "comms/request_runner.h"
#include "config/config_window.h"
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
#include "readings/curve_plans.h"
#include "readings/curve_window.h"
#include "readings/energy_window.h"
#include "support/fixtures/test_database.h"
#include "support/scripted_dialogs.h"
#include "web/web_window.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace quelvo;

namespace {

constexpr int kCom = 7;
constexpr int kVueltas = 5;
constexpr int kVueltasCurva = 3;
constexpr int kMuestras = 9000;   // in the meter's curve
constexpr int kLeidas = 1000;     // read by dates
constexpr int kPausaEnergias = 10;
constexpr int kPausaConfig = 10;
constexpr int kPausaCurva = 100;
constexpr double kMsPorByte = 10.0 * 1000.0 / 9600.0;  // start, 8 data bits, stop

using bench::Medidas;
using bench::ms;

// The application with its windows' paints timed: each update request is a pass of
// the window's painting; those made outside any wait hold up the run.
class Aplicacion : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receptor, QEvent* evento) override
    {
        if (evento->type() != QEvent::UpdateRequest || !receptor->isWidgetType())
            return QApplication::notify(receptor, evento);
        QElapsedTimer t;
        t.start();
        const bool r = QApplication::notify(receptor, evento);
        pintado += t.nsecsElapsed();
        if (platform::waitDepth() == 0)
            fuera += t.nsecsElapsed();
        return r;
    }
    qint64 pintado = 0;  // time in paint passes
    qint64 fuera = 0;    // of which outside any wait
};

comms::ServiciosEnvio ServiciosMedidos(comms::ServiciosEnvio s, const core::EquipoMostrado& equipo, Medidas& m)
{
    s.enviar = bench::EnvioMedido(s.enviar, m);
    s.pausa = bench::PausaMedida(s.pausa, m);
    s.conexion = [equipo] { return comms::ConexionDeEquipo(equipo); };
    s.titulo = QStringLiteral("Bench");
    return s;
}

// One window's reads: `leer` runs one read and answers whether it was whole;
// `antes`, when given, runs untimed before each. `corridas` is the number of
// request tables a read runs: no pause before the first row of each.
double Medir(const char* nombre, int vueltas, int corridas, int pausa, Medidas& m, const test::ScriptedDialogs& cajas,
             const std::function<bool()>& leer, const std::function<void()>& antes = {})
{
    auto& app = static_cast<Aplicacion&>(*QCoreApplication::instance());
    m = Medidas{};
    if (antes)
        antes();
    if (!leer() || !cajas.messages.empty()) {
        std::printf("%s: the untimed read failed %s\n", nombre, qPrintable(cajas.texts().join(u'|')));
        return 0;
    }
    std::vector<double> paredes;
    std::vector<double> propias;  // wall time less the exchanges and the pauses
    double suelo = 0;
    double pausas = 0;
    double cable = 0;
    Medidas ultima;
    std::vector<double> pintado;
    std::vector<double> fuera;
    for (int v = 0; v < vueltas; ++v) {
        if (antes)
            antes();
        m = Medidas{};
        app.pintado = app.fuera = 0;
        QElapsedTimer reloj;
        reloj.start();
        const bool entera = leer();
        // The read ends for the user once its last state is on the screen.
        QCoreApplication::processEvents();
        const qint64 pared = reloj.nsecsElapsed();
        if (!entera || !cajas.messages.empty()) {
            std::printf("%s: read %d failed %s\n", nombre, v + 1, qPrintable(cajas.texts().join(u'|')));
            return 0;
        }
        pausas = static_cast<double>(pausa) * (m.peticiones - corridas);
        cable = m.bytes * kMsPorByte;
        suelo = pausas + cable;
        paredes.push_back(ms(pared));
        propias.push_back(ms(pared - m.envios - m.pausas));
        pintado.push_back(ms(app.pintado));
        fuera.push_back(ms(app.fuera));
        ultima = m;
    }
    const double pared = bench::Mediana(paredes);
    std::string lista;
    for (double p : paredes)
        lista += (lista.empty() ? "" : " ") + std::to_string(static_cast<int>(p + 0.5));
    std::printf("%s: %d exchanges, wall median %.1f ms (runs %s), floor %.1f ms (pauses %.0f + wire %.1f for %d bytes), "
                "ratio %.3f\n    last run: exchanges %.1f ms more than the wire, pauses %.1f ms more than asked; "
                "medians: own time %.1f ms, painting %.1f ms (%.1f ms outside the waits)\n",
                nombre, ultima.peticiones, pared, lista.c_str(), suelo, pausas, cable, ultima.bytes, pared / suelo,
                ms(ultima.envios) - cable, ms(ultima.pausas) - pausas, bench::Mediana(propias),
                bench::Mediana(pintado), bench::Mediana(fuera));
    return pared / suelo;
}

}  // namespace

int main(int argc, char** argv)
{
    bool oculta = false;
    for (int i = 1; i < argc; ++i)
        oculta = oculta || std::strcmp(argv[i], "--hidden") == 0;
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qgetenv("QTWEBENGINE_DISABLE_SANDBOX").isEmpty() && ::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    web::RegistrarEsquemaWeb();
    Aplicacion app(argc, argv);
    QTemporaryDir dir;
    bench::PrepararPrograma(dir.path());
    comms::enlace().setTraza([](const QByteArray&, int, int) {});
    platform::setTimeScale(1);
    // Every box is recorded and answered: a box in a read is a failed read.
    test::ScriptedDialogs cajas;

    constexpr quint16 kModelo = 8423;
    bench::Medidor medidor;
    if (!bench::MedidorEnCom(medidor,
                             {"pty", "1", "--curve=" + std::to_string(kMuestras), "--model=" + std::to_string(kModelo),
                              "--configuration", "--pace=9600"},
                             kCom))
        return 0;

    test::BaseDatosPrueba bd;
    core::BaseDatosEquipos base(QStringLiteral("window_reads_bench"));
    if (!bench::BaseBench(bd, base)) {
        std::printf("cannot create the database\n");
        return 0;
    }
    constexpr qint64 id = 1;  // the record of the benchmarks' meter
    const core::EquipoMostrado equipo = bench::EquipoBench(kCom);

    std::printf("windows %s, load average at start: %s\n", oculta ? "hidden" : "shown",
                qPrintable(bench::CargaMedia()));
    double peor = 0;
    Medidas m;
    qint64 almacen = 0;  // time in the energy window's store, all reads

    // ---- Energies -------------------------------------------------------------------
    {
        readings::ServiciosEnergias s = readings::ServiciosEnergias::Programa();
        s.envio = ServiciosMedidos(s.envio, equipo, m);
        s.programa.equipo = [equipo] { return equipo; };
        s.guardarRelacion = [](qint64) {};
        s.guardarAcumulados = [&base, id, &almacen](int codigo, const QVector<core::FilaAcumulados>& filas) {
            QElapsedTimer t;
            t.start();
            const core::ResultadoBaseDatos r = core::GuardarAcumulados(base.db(), id, codigo, filas);
            almacen += t.nsecsElapsed();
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
        if (oculta)
            w.hide();
        peor = std::max(peor, Medir("energies", kVueltas, 2, kPausaEnergias, m, cajas, [&w] {
                            w.Intro();
                            return w.Filas().size() == 13 && !w.Leyendo();
                        }));
        std::printf("    the store of the 13 rows takes %.1f ms a read\n", ms(almacen) / (kVueltas + 1));
    }

    // ---- Configuration ---------------------------------------------------------------
    {
        core::TablasDia tablas;
        core::Festivos festivos;
        config::EnlaceConfig e;
        e.programa.mostrarPrincipal = [] {};
        e.programa.mostrarTraza = [] {};
        e.programa.modoFabricante = [] { return false; };
        e.ficheroCatalogo = [] { return QStringLiteral(QUELVO_SOURCE_DIR "/data/LANG/DISPLAY01.TXT"); };
        // The meter's clock, so that the read asks nothing.
        e.programa.ahora = [] { return QDateTime(QDate(2024, 3, 31), QTime(2, 30, 15)); };
        e.programa.textos = [](int n) { return core::TextoIdioma(n); };
        e.programa.titulo = QStringLiteral("Bench");
        e.programa.equipo = [equipo] { return equipo; };
        e.guardarEquipo = [](const core::TipoEquipo&) { return qint64{1}; };
        e.recargarYMostrar = [](const QString&) {};
        e.ocultarPrincipal = [] {};
        e.servicios = ServiciosMedidos(comms::ServiciosEnvio::Programa(), equipo, m);
        e.consultaDns = [](QString&, int&, QString&) { return 1; };
        e.tablas = &tablas;
        e.festivos = &festivos;
        config::FrmConfig v(e);
        v.PrepararApertura(QString(), QStringLiteral("Bench"));
        if (!oculta)
            v.show();
        peor = std::max(peor, Medir("configuration", kVueltas, 2, kPausaConfig, m, cajas, [&v] {
                            v.Intro();
                            return v.Leidas().Completas();
                        }));
    }

    // ---- Load curve -------------------------------------------------------------------
    {
        readings::ServiciosCurva s;
        s.base = &base;
        s.programa.equipo = [equipo] { return equipo; };
        s.envio = ServiciosMedidos(comms::ServiciosEnvio::Programa(), equipo, m);
        s.programa.mostrarPrincipal = [] {};
        s.programa.mostrarTraza = [] {};
        s.programa.ahora = [] { return QDateTime(QDate(2024, 10, 27), QTime(4, 0)); };
        s.carpeta = QStringLiteral(QUELVO_SOURCE_DIR "/data");
        readings::FrmCurva w(s);
        bool cargada = false;
        QObject::connect(&w, &readings::FrmCurva::paginaCargada, &w, [&cargada] { cargada = true; });
        if (!oculta)
            w.show();
        const auto pagina = [&cargada] {
            platform::waitFor([&cargada] { return cargada; }, 20000);
            cargada = false;
        };
        pagina();
        if (!w.PedirInfoCurva(true)) {
            std::printf("load curve: the header read failed %s\n", qPrintable(cajas.texts().join(u'|')));
            return 0;
        }
        const auto& tiempos = w.estado().LstFechasRegistros;
        w.DTPickerFechaHora[1]->setDateTime(tiempos.Hora(kMuestras - kLeidas)->FechaHora());
        w.DTPickerFechaHora[0]->setDateTime(tiempos.Hora(kMuestras - 1)->FechaHora());
        // Each read starts once the chart page of the read before has loaded.
        peor = std::max(peor, Medir(
                                  "load curve", kVueltasCurva, 2, kPausaCurva, m, cajas,
                                  [&w] {
                                      w.Intro();
                                      return w.estado().lista.size() == static_cast<std::size_t>(kLeidas);
                                  },
                                  pagina));
    }

    comms::enlace().CerrarSerie();
    std::printf("load average at end: %s\n", qPrintable(bench::CargaMedia()));
    std::printf("ratio %.3f\n", peor);
    return 0;
}
