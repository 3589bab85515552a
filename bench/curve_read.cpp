// Load-curve reads through the window, against the simulated meter in its own
// process. Prints figures and never fails.
//
// (a) A whole curve of 9000 samples read by dates over TCP loopback with the
//     program's clock compressed: header, 360 blocks of 25, decode, list, sort,
//     store, then the order-6 answer. Our own time is the wall time less the time
//     spent inside the exchanges and the pauses; it is printed per sample and by
//     part. Target: under 1 s for the whole curve.
// (b) 1000 samples read by dates with real pauses from the meter paced at 9600
//     8N1 over a pseudo-terminal. The floor is the specified pauses (100 ms before
//     every row but the first of a run) plus the wire time of every request and
//     answer; the last line is "ratio <wall/floor>". Target: 1.03 or less.
#include "comms/request_runner.h"
#include "core/database.h"
#include "core/meter_kinds.h"
#include "core/program_state.h"
#include "core/settings.h"
#include "core/stores.h"
#include "bench_database.h"
#include "measured_services.h"
#include "meter_process.h"
#include "platform/clock.h"
#include "readings/curve_export.h"
#include "readings/curve_plans.h"
#include "readings/curve_window.h"
#include "support/fixtures/test_database.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace quelvo;
using namespace quelvo::readings;

namespace {

constexpr int kMuestras = 9000;
constexpr int kLeidas = 1000;
constexpr int kCom = 7;

using bench::ms;
// Time spent in the window's decoder, by answer tag.
class FrmCurvaMedida : public FrmCurva {
public:
    using FrmCurva::FrmCurva;
    bool presenta_Datos(int id, const QByteArray& datos) override
    {
        QElapsedTimer t;
        t.start();
        const bool r = FrmCurva::presenta_Datos(id, datos);
        porEtiqueta[id] += t.nsecsElapsed();
        return r;
    }
    std::map<int, qint64> porEtiqueta;
};

using bench::Medidas;

ServiciosCurva servicios(core::BaseDatosEquipos& base, const core::EquipoMostrado& equipo, Medidas& m)
{
    ServiciosCurva s;
    s.base = &base;
    s.programa.equipo = [equipo] { return equipo; };
    s.conNavegador = false;
    comms::ServiciosEnvio envio = comms::ServiciosEnvio::Programa();
    envio.enviar = bench::EnvioMedido(envio.enviar, m);
    envio.pausa = bench::PausaMedida(envio.pausa, m);
    s.envio = envio;
    return s;
}

void rango(FrmCurva& w, int desde, int hasta)
{
    const auto& tiempos = w.estado().LstFechasRegistros;
    w.DTPickerFechaHora[1]->setDateTime(tiempos.Hora(desde)->FechaHora());
    w.DTPickerFechaHora[0]->setDateTime(tiempos.Hora(hasta)->FechaHora());
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTemporaryDir dir;
    bench::PrepararPrograma(dir.path());
    auto& p = core::programa();

    test::BaseDatosPrueba bd;
    core::BaseDatosEquipos base(QStringLiteral("curve_bench"));
    if (!bench::BaseBench(bd, base)) {
        std::printf("cannot create the database\n");
        return 0;
    }
    core::EquipoMostrado equipo = bench::EquipoBench(kCom);

    // ---- (a) the whole curve, clock compressed --------------------------------------
    {
        bench::Medidor medidor;
        if (!medidor.arrancar({"tcp-rtu", "1", "--curve=" + std::to_string(kMuestras), "--model=8423"})) {
            std::printf("cannot start the simulated meter\n");
            return 0;
        }
        equipo.Conexion = core::NumeroConexion(core::TipoConexion::Tcp);
        equipo.IP = QStringLiteral("127.0.0.1");
        equipo.Puerto = medidor.direccion;
        // Pauses of 100 ms last 0.1 ms; the answer time-out keeps room for a loaded machine.
        platform::setTimeScale(1000);
        p.Configuracion.TCP1 = 60000;

        std::vector<double> propios;
        for (int vuelta = 0; vuelta < 3; ++vuelta) {
            Medidas m;
            FrmCurvaMedida w(servicios(base, equipo, m));
            w.show();
            if (!w.PedirInfoCurva(true)) {
                std::printf("(a) header read failed\n");
                return 0;
            }
            rango(w, 0, kMuestras - 1);
            m = Medidas{};
            w.porEtiqueta.clear();
            QElapsedTimer reloj;
            reloj.start();
            w.Intro();
            const qint64 total = reloj.nsecsElapsed();
            if (w.estado().lista.size() != static_cast<std::size_t>(kMuestras)) {
                std::printf("(a) read %zu samples of %d\n", w.estado().lista.size(), kMuestras);
                return 0;
            }
            const qint64 propio = total - m.envios - m.pausas;
            const qint64 recorrido = w.porEtiqueta[EtiquetaNumero(EtiquetaCurva::CabeceraFechas)];
            const qint64 lista = w.porEtiqueta[EtiquetaNumero(EtiquetaCurva::MuestrasLista)];

            // Parts done again alone: the store of the list and the order-6 answer.
            QElapsedTimer t;
            t.start();
            const bool guardado =
                core::GuardarCurvaCargas(base.db(), 1, 0, MuestrasAlmacen(w.estado()).muestras).ok();
            const qint64 almacen = t.nsecsElapsed();
            t.restart();
            const QString xml = w.Web_SolicitarCurvaCargasLeida();
            const qint64 orden6 = t.nsecsElapsed();
            t.restart();
            w.estado().OrdenarPorFecha();
            w.estado().OrdenarNuevasPrimero();
            const qint64 orden = t.nsecsElapsed() / 2;

            std::printf("(a) %d samples, %d exchanges: wall %.1f ms = exchanges %.1f + pauses %.1f + ours %.1f\n",
                        kMuestras, m.peticiones, ms(total), ms(m.envios), ms(m.pausas), ms(propio));
            std::printf("    ours %.1f us a sample: time walk %.2f ms, decode and list fill %.1f ms, sort %.1f ms,"
                        " store %.1f ms%s, rest %.1f ms; order-6 answer %.1f ms (%lld characters)\n",
                        1000.0 * ms(propio) / kMuestras, ms(recorrido), ms(lista), ms(orden), ms(almacen),
                        guardado ? "" : " (failed)", ms(propio - recorrido - lista - orden - almacen), ms(orden6),
                        static_cast<long long>(xml.size()));
            propios.push_back(ms(propio + orden6));
        }
        std::printf("(a) our own time for the whole curve and its order-6 answer: median %.1f ms (target < 1000 ms)\n",
                    bench::Mediana(propios));
    }

    // ---- (b) 1000 samples, real pauses, 9600 8N1 ------------------------------------
    {
        bench::Medidor medidor;
        if (!bench::MedidorEnCom(
                medidor, {"pty", "1", "--curve=" + std::to_string(kMuestras), "--model=8423", "--pace=9600"}, kCom))
            return 0;
        equipo.Conexion = core::NumeroConexion(core::TipoConexion::Serie);
        equipo.Puerto = QString::number(kCom);
        equipo.IP.clear();
        platform::setTimeScale(1);

        Medidas m;
        FrmCurvaMedida w(servicios(base, equipo, m));
        w.show();
        if (!w.PedirInfoCurva(true)) {
            std::printf("(b) header read failed\n");
            return 0;
        }
        rango(w, kMuestras - kLeidas, kMuestras - 1);
        m = Medidas{};
        QElapsedTimer reloj;
        reloj.start();
        w.Intro();
        const double pared = ms(reloj.nsecsElapsed());
        if (w.estado().lista.size() != static_cast<std::size_t>(kLeidas)) {
            std::printf("(b) read %zu samples of %d\n", w.estado().lista.size(), kLeidas);
            return 0;
        }
        // The store of the list, done again alone: part of our time above.
        QElapsedTimer t;
        t.start();
        core::GuardarCurvaCargas(base.db(), 1, 0, MuestrasAlmacen(w.estado()).muestras);
        const double almacen = ms(t.nsecsElapsed());
        // Runs: the header alone, then the blocks; 100 ms before every row but a run's first.
        const int bloques = (kLeidas + kRegistrosPorBloque - 1) / kRegistrosPorBloque;
        const double pausas = 100.0 * (bloques - 1);
        const double cable = m.bytes * 10.0 * 1000.0 / 9600.0;
        const double suelo = pausas + cable;
        std::printf("(b) %d samples, %d exchanges at 9600 8N1: wall %.1f ms, floor %.1f ms (pauses %.0f + wire %.1f for "
                    "%d bytes)\n    beyond the floor %.1f ms: exchanges took %.1f ms more than the wire, pauses %.1f ms more than "
                    "asked, the store of the list alone takes %.1f ms\n",
                    kLeidas, m.peticiones, pared, suelo, pausas, cable, m.bytes, pared - suelo, ms(m.envios) - cable,
                    ms(m.pausas) - pausas, almacen);
        std::printf("ratio %.3f\n", pared / suelo);
    }
    return 0;
}
