// Automatic runs against the simulated meter in its own process. Prints figures
// and never fails.
//
// (a) 50 meters on one TCP loopback link (RTU framing) with the program's clock
//     compressed: for each meter the model check, two energy blocks of one
//     magnitude, the store and the log lines. Our own time is the wall time less
//     the time spent inside the exchanges and the pauses; it is printed per meter,
//     with the store and the log writes timed again alone.
// (b) 3 meters on one serial line paced at 9600 8N1 over a pseudo-terminal, with
//     real pauses. The floor is the specified pauses (1500 ms between two ticked
//     meters) plus the wire time of every request and answer. Target: 1.03 or less.
// (c) The same 3 meters with one energy and the four load curves ticked, each
//     curve of 100 samples. The requests are counted against those the run needs
//     (the model check, the energy blocks, the daylight-saving table once a
//     meter, each curve's header and sample blocks); the floor is the pauses plus
//     the wire time of the needed requests and answers, so a table asked for
//     again costs the run its wire time. Target: 1.03 or less.
// The last line is "ratio <wall/floor>", the larger of (b) and (c).
#include "autoread/auto_run.h"
#include "comms/meter_link.h"
#include "comms/sender.h"
#include "core/database.h"
#include "core/meter_kinds.h"
#include "core/program_state.h"
#include "core/settings.h"
#include "core/stores.h"
#include "measured_services.h"
#include "meter_process.h"
#include "platform/clock.h"
#include "readings/curve_plans.h"
#include "support/fixtures/test_database.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace quelvo;
using namespace quelvo::autoread;

namespace {

constexpr int kMedidores = 50;
constexpr int kPausados = 3;
constexpr int kCom = 7;
constexpr int kMuestrasCurva = 100;

using bench::ms;
using bench::Medidas;

ServiciosAutomatico Servicios(core::BaseDatosEquipos& base, const QString& log, Medidas& m)
{
    ServiciosAutomatico s = ServiciosAutomatico::Programa();
    s.base = &base;
    s.ficheroLog = log;
    s.enviar = bench::EnvioMedido(comms::EnvioPrograma(), m);
    s.pausa = bench::PausaMedida(s.pausa, m);
    return s;
}

bool Preparar(test::BaseDatosPrueba& bd, core::BaseDatosEquipos& base, int n, core::TipoConexion tipo,
              const QString& puerto, const QString& ip)
{
    for (int i = 1; i <= n; ++i) {
        core::TipoEquipo e = test::BaseDatosPrueba::equipo(QStringLiteral("M%1").arg(i, 3, 10, QChar('0')));
        e.Cliente = QStringLiteral("Bench");
        e.Conexion = core::NumeroConexion(tipo);
        e.Puerto = puerto.toInt();
        e.IP = ip;
        e.Modelo = core::IndiceModelo(core::Modelo::Trifasico8423);
        e.Direccion = QString::number(i);
        e.SetPort = 0;
        if (bd.anadirEquipo(e) == 0)
            return false;
    }
    return bd.abrirYCargar(base);
}

// RTU bytes on the wire of a function-4 request for `cuenta` registers and its
// answer: address, function, data and CRC; the answer adds the byte count.
int BytesLectura(int cuenta)
{
    return (2 + 4 + 2) + (3 + 2 * cuenta + 2);
}

// The start register of a function-4 request; -1 for any other.
int RegistroPedido(const comms::PeticionMedidor& p)
{
    if (p.funcion != comms::kFuncionLectura || p.datos.size() < 4)
        return -1;
    return (quint8(p.datos[0]) << 8) | quint8(p.datos[1]);
}

int Completos(const LecturaAutomatica& l)
{
    int n = 0;
    for (const EstadoLectura& e : l.EstadosNodo())
        n += e.estado == EstadoNodo::Completo ? 1 : 0;
    return n;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTemporaryDir dir;
    bench::PrepararPrograma(dir.path());
    auto& p = core::programa();
    comms::enlace().setTraza([](const QByteArray&, int, int) {});
    DatosSolicitados datos;
    datos.acumulados[0] = true;

    // ---- (a) 50 meters over TCP, clock compressed ----------------------------------
    {
        std::vector<std::string> args{"tcp-rtu"};
        for (int i = 1; i <= kMedidores; ++i)
            args.push_back(std::to_string(i));
        args.push_back("--model=8423");
        bench::Medidor medidor;
        if (!medidor.arrancar(args)) {
            std::printf("cannot start the simulated meter\n");
            return 0;
        }
        test::BaseDatosPrueba bd;
        core::BaseDatosEquipos base(QStringLiteral("autoread_bench_a"));
        if (!bd.ok() || !Preparar(bd, base, kMedidores, core::TipoConexion::Tcp, medidor.direccion,
                                  QStringLiteral("127.0.0.1"))) {
            std::printf("cannot create the database\n");
            return 0;
        }
        // Pauses of 1500 ms last 1.5 ms; the answer time-out keeps room for a loaded machine.
        platform::setTimeScale(1000);
        p.Configuracion.TCP1 = 60000;

        std::vector<double> propios;
        for (int vuelta = 0; vuelta < 3; ++vuelta) {
            Medidas m;
            const QString log = dir.filePath(QStringLiteral("a%1.log").arg(vuelta));
            LecturaAutomatica lectura(Servicios(base, log, m));
            ArbolMedidores arbol;
            arbol.Cargar(QStringLiteral("Bench"), EquiposDelCliente(base.db(), QStringLiteral("Bench")).value_or(
                                                      QVector<core::TipoEquipo>{}));
            arbol.MarcarUsuario(0, true);
            QElapsedTimer reloj;
            reloj.start();
            lectura.IniciarAutomatizacion(arbol, datos);
            const qint64 total = reloj.nsecsElapsed();
            if (Completos(lectura) != kMedidores) {
                std::printf("(a) %d meters of %d read\n%s\n", Completos(lectura), kMedidores,
                            qPrintable(lectura.LogPantalla().right(600)));
                return 0;
            }
            const qint64 propio = total - m.envios - m.pausas;

            // The store and the log lines of the run, done again alone.
            QElapsedTimer t;
            t.start();
            for (int i = 1; i <= kMedidores; ++i)
                core::GuardarAcumulados(base.db(), base.Equipos()[i].IdEquipo, 0,
                                        readings::FilasAcumulados(lectura.Lecturas().mid(0, kMesesAutomatico)));
            const qint64 almacen = t.nsecsElapsed();
            FicheroLog otro(dir.filePath(QStringLiteral("solo.log")));
            t.restart();
            for (int i = 0; i < kMedidores * 6; ++i)
                otro.Escribir(QStringLiteral("    Conexión dispositivo OK\r\n"));
            const qint64 registro = t.nsecsElapsed();

            std::printf("(a) %d meters, %d exchanges: wall %.1f ms = exchanges %.1f + pauses %.1f + ours %.1f\n",
                        kMedidores, m.peticiones, ms(total), ms(m.envios), ms(m.pausas), ms(propio));
            std::printf("    ours %.2f ms a meter: store %.2f ms, log file %.2f ms, rest (decode, screen log, "
                        "link checks) %.2f ms\n",
                        ms(propio) / kMedidores, ms(almacen) / kMedidores, ms(registro) / kMedidores,
                        ms(propio - almacen - registro) / kMedidores);
            propios.push_back(ms(propio) / kMedidores);
        }
        std::printf("(a) our own time a meter: median %.2f ms\n", bench::Mediana(propios));
    }

    // ---- (b) 3 meters, real pauses, 9600 8N1 ------------------------------------
    double ratioPeor = 0;
    {
        bench::Medidor medidor;
        if (!bench::MedidorEnCom(medidor, {"pty", "1", "2", "3", "--model=8423", "--pace=9600"}, kCom))
            return 0;
        test::BaseDatosPrueba bd;
        core::BaseDatosEquipos base(QStringLiteral("autoread_bench_b"));
        if (!bd.ok() || !Preparar(bd, base, kPausados, core::TipoConexion::Serie, QString::number(kCom), QString())) {
            std::printf("cannot create the database\n");
            return 0;
        }
        platform::setTimeScale(1);

        Medidas m;
        LecturaAutomatica lectura(Servicios(base, dir.filePath(QStringLiteral("b.log")), m));
        ArbolMedidores arbol;
        arbol.Cargar(QStringLiteral("Bench"),
                     EquiposDelCliente(base.db(), QStringLiteral("Bench")).value_or(QVector<core::TipoEquipo>{}));
        arbol.MarcarUsuario(0, true);
        QElapsedTimer reloj;
        reloj.start();
        lectura.IniciarAutomatizacion(arbol, datos);
        const double pared = ms(reloj.nsecsElapsed());
        if (Completos(lectura) != kPausados) {
            std::printf("(b) %d meters of %d read\n%s\n", Completos(lectura), kPausados,
                        qPrintable(lectura.LogPantalla().right(600)));
            return 0;
        }
        // The stores of the run, done again alone: part of our time above (a
        // database on a disk that syncs each commit costs most of it).
        QElapsedTimer t;
        t.start();
        for (int i = 1; i <= kPausados; ++i)
            core::GuardarAcumulados(base.db(), base.Equipos()[i].IdEquipo, 0,
                                    readings::FilasAcumulados(lectura.Lecturas().mid(0, kMesesAutomatico)));
        const double almacen = ms(t.nsecsElapsed());
        const double pausas = static_cast<double>(kPausaEntreNodos) * (kPausados - 1);
        const double cable = m.bytes * 10.0 * 1000.0 / 9600.0;
        const double suelo = pausas + cable;
        std::printf("(b) %d meters, %d exchanges at 9600 8N1: wall %.1f ms, floor %.1f ms (pauses %.0f + wire %.1f for "
                    "%d bytes)\n    beyond the floor %.1f ms: exchanges took %.1f ms more than the wire, pauses %.1f ms "
                    "more than asked, the three stores alone take %.1f ms\n",
                    kPausados, m.peticiones, pared, suelo, pausas, cable, m.bytes, pared - suelo, ms(m.envios) - cable,
                    ms(m.pausas) - pausas, almacen);
        ratioPeor = pared / suelo;
        std::printf("(b) ratio %.3f\n", ratioPeor);
    }

    // ---- (c) 3 meters, one energy and four curves, real pauses, 9600 8N1 --------------
    {
        bench::Medidor medidor;
        if (!bench::MedidorEnCom(
                medidor,
                {"pty", "1", "2", "3", "--model=8423", "--curve=" + std::to_string(kMuestrasCurva), "--pace=9600"},
                kCom))
            return 0;
        test::BaseDatosPrueba bd;
        core::BaseDatosEquipos base(QStringLiteral("autoread_bench_c"));
        if (!bd.ok() || !Preparar(bd, base, kPausados, core::TipoConexion::Serie, QString::number(kCom), QString())) {
            std::printf("cannot create the database\n");
            return 0;
        }
        platform::setTimeScale(1);

        // The requests of the daylight-saving table, and their bytes.
        const comms::TablaPeticiones tabla = readings::PlanCambios();
        const int primeroTabla = readings::kRegistroAnoBase;
        const int ultimoTabla = readings::kRegistroCambios +
                                (static_cast<int>(tabla.size()) - 2) * readings::kRegistrosGrupoCambios;
        const int bytesUnaTabla = BytesLectura(1) +
                                  (static_cast<int>(tabla.size()) - 1) * BytesLectura(readings::kRegistrosGrupoCambios);
        int peticionesTabla = 0;
        int bytesTabla = 0;
        Medidas m;
        ServiciosAutomatico s = Servicios(base, dir.filePath(QStringLiteral("c.log")), m);
        s.enviar = [&, enviar = s.enviar](const comms::PeticionMedidor& p) {
            comms::ResultadoEnvio r = enviar(p);
            const int registro = RegistroPedido(p);
            if (registro >= primeroTabla && registro <= ultimoTabla) {
                ++peticionesTabla;
                bytesTabla += 2 + p.datos.size() + 2 + 3 + r.DatosRecib.size() + 2;
            }
            return r;
        };
        LecturaAutomatica lectura(std::move(s));
        ArbolMedidores arbol;
        arbol.Cargar(QStringLiteral("Bench"),
                     EquiposDelCliente(base.db(), QStringLiteral("Bench")).value_or(QVector<core::TipoEquipo>{}));
        arbol.MarcarUsuario(0, true);
        DatosSolicitados conCurvas = datos;
        conCurvas.curvas = {true, true, true, true};
        QElapsedTimer reloj;
        reloj.start();
        lectura.IniciarAutomatizacion(arbol, conCurvas);
        const double pared = ms(reloj.nsecsElapsed());
        if (Completos(lectura) != kPausados) {
            std::printf("(c) %d meters of %d read\n%s\n", Completos(lectura), kPausados,
                        qPrintable(lectura.LogPantalla().right(600)));
            return 0;
        }
        // What the run needs of each meter: the model check, two energy blocks, the
        // table once, and per curve its header and its blocks of 25 samples.
        const int bloques = (kMuestrasCurva + readings::kRegistrosPorBloque - 1) / readings::kRegistrosPorBloque;
        const int tablaNecesaria = static_cast<int>(tabla.size()) * kPausados;
        const int necesarias = kPausados * (1 + kMesesAutomatico) + tablaNecesaria +
                               kPausados * kMagnitudesCurva * (1 + bloques);
        const int bytesNecesarios = m.bytes - bytesTabla + bytesUnaTabla * kPausados;
        const double pausas = static_cast<double>(kPausaEntreNodos) * (kPausados - 1);
        const double cable = bytesNecesarios * 10.0 * 1000.0 / 9600.0;
        const double suelo = pausas + cable;
        std::printf(
            "(c) %d meters, one energy and %d curves of %d samples at 9600 8N1: %d requests for the %d needed "
            "(daylight-saving table %d for %d)\n",
            kPausados, kMagnitudesCurva, kMuestrasCurva, m.peticiones, necesarias, peticionesTabla, tablaNecesaria);
        std::printf(
            "    wall %.1f ms, floor %.1f ms (pauses %.0f + wire %.1f for the %d bytes needed; %d bytes "
            "sent and answered)\n",
            pared, suelo, pausas, cable, bytesNecesarios, m.bytes);
        std::printf("(c) ratio %.3f\n", pared / suelo);
        ratioPeor = std::max(ratioPeor, pared / suelo);
    }
    std::printf("ratio %.3f\n", ratioPeor);
    return 0;
}
