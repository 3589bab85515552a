// Timing of our request-table runner and of the analysers' polling loop against
// the physical limit of the line: the simulated meter (a separate process) on a
// pseudo-terminal answers at the pace of a 9600 bit/s 8N1 line, and the pauses are
// real. For each run it prints the wall time, the floor (the specified pauses plus
// the wire time of every request and answer) and their ratio; last the largest
// ratio as "ratio <wall/floor>". The table runs three times and counts with its
// median wall time.
//
//   1. A configuration-like table: 30 reads of settings, day tables, holidays and
//      daylight-saving rows, then a programming command (enable, clock write with
//      its wait, password write, read-back).
//   2. Ten polling cycles of the three-phase analyser (70-78, 79-98).
#include "measured_services.h"
#include "meter_process.h"

#include "comms/meter_link.h"
#include "comms/modbus_codec.h"
#include "comms/request_runner.h"
#include "core/program_state.h"
#include "core/settings.h"
#include "platform/clock.h"
#include "readings/analyser_poll.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace quelvo;

namespace {

constexpr int kBaudios = 9600;
constexpr int kBitsPorByte = 10;  // 8N1: start, 8 data, stop
constexpr int kCom = 1;
constexpr int kCiclos = 10;
constexpr int kRepeticionesTabla = 3;

double TiempoLineaMs(int bytes) { return 1000.0 * bytes * kBitsPorByte / kBaudios; }

// Bytes on the wire of a request and its answer (RTU).
int BytesIntercambio(const comms::FilaPeticion& f)
{
    const int registros = comms::RegistrosPedidos(f.datos);
    if (f.funcion == comms::kFuncionLectura)
        return (6 + 2) + (3 + 2 * registros + 2);
    return (1 + 1 + f.datos.size() + 2) + 8;
}

comms::TablaPeticiones TablaRepresentativa()
{
    using comms::FilaEscritura;
    using comms::FilaLectura;
    comms::TablaPeticiones t;
    int id = 1;
    t.push_back(FilaLectura(537, 3, id++));    // model check
    t.push_back(FilaLectura(528, 10, id++));   // address, speed, frame, wiring...
    t.push_back(FilaLectura(544, 3, id++));    // clock
    t.push_back(FilaLectura(526, 2, id++));    // serial number
    t.push_back(FilaLectura(539, 2, id++));    // ratios
    t.push_back(FilaLectura(627, 9, id++));    // relay block
    t.push_back(FilaLectura(16384, 6, id++));  // load-curve header
    for (int tabla : {592, 608, 656, 672, 688, 704, 720, 736})
        t.push_back(FilaLectura(tabla, 12, id++));  // day tables
    for (int mes = 1; mes <= 12; ++mes)
        t.push_back(FilaLectura(2048 + 32 * (mes - 1), 25, id++));  // holidays
    t.push_back(FilaLectura(767, 1, id++));  // first daylight-saving year
    for (int r : {768, 788})
        t.push_back(FilaLectura(r, 20, id++));  // daylight-saving rows
    // A programming command: enable, clock (the meter needs its wait), password,
    // read-back.
    t.push_back(FilaEscritura(513, QByteArray("\x5A\x3C", 2)));
    t.push_back(FilaEscritura(544, QByteArray("\x18\x03\x0F\x0C\x1E\x00", 6), comms::kIdRespuestaEspera));
    t.push_back(FilaEscritura(514, QByteArray("\x04\xD2", 2)));
    t.push_back(FilaLectura(544, 3, id++));
    t.push_back(FilaLectura(514, 1, id++));
    return t;
}

// The floor of a table run: the pause before every row but the first, the wait
// of a tag-98 row, the wire time of every exchange.
double SueloTabla(const comms::TablaPeticiones& t, const comms::ParametrosEnvio& p)
{
    double ms = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (i > 0)
            ms += t[i].funcion == comms::kFuncionEscritura ? p.PausaEscritura : p.PausaLectura;
        if (t[i].IdRespuesta == comms::kIdRespuestaEspera)
            ms += comms::kEsperaIdRespuesta;
        ms += TiempoLineaMs(BytesIntercambio(t[i]));
    }
    return ms;
}

struct VistaVacia : comms::VistaEnvio {
    int decodificadas = 0;
    void Progreso(int, int, bool) override {}
    void mensa(const QString&) override {}
    bool presenta_Datos(int, const QByteArray&) override
    {
        ++decodificadas;
        return true;
    }
};

// Stops the loop once it has shown kCiclos complete cycles.
struct VistaSondeo : readings::VistaAnalizador {
    readings::SondeoAnalizador* sondeo = nullptr;
    int lecturas = 0;
    void mensa(const QString&) override {}
    void Indicador(readings::ColorIndicador) override {}
    void Mostrar(const readings::ValoresAnalizador&) override
    {
        // The first show is the reset of the fields.
        if (++lecturas == 2 * kCiclos + 1)
            sondeo->Detener();
    }
};

double Informe(const char* nombre, double pared, double suelo)
{
    const double ratio = suelo > 0 ? pared / suelo : 0;
    std::printf("%-10s wall %9.1f ms  floor %9.1f ms  ratio %.4f\n", nombre, pared, suelo, ratio);
    return ratio;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    core::programa().FicheroIni = dir.filePath("quelvo.INI");
    comms::enlace().setTraza([](const QByteArray&, int, int) {});

    bench::Medidor medidor;
    if (!bench::MedidorEnCom(medidor, {"pty", "1", "--pace=" + std::to_string(kBaudios)}, kCom))
        return 0;
    const comms::ConexionMedidor conexion{2, 1, kCom, 1, QString(), QStringLiteral("9600,N,8,1")};

    // The line is opened once, outside the timing.
    comms::ResultadoEnvio apertura = comms::Enviar(1, comms::kFuncionLectura, comms::DatosLectura(537, 1), kCom,
                                                   conexion.config, core::ConexionDe(conexion.conexion), {});
    if (apertura.codigo != comms::kResultadoExito) {
        std::printf("the simulated meter does not answer: %s\n", qPrintable(apertura.TxtRespuesta));
        return 0;
    }

    // 1. The table through the runner, with the configuration window's pauses.
    VistaVacia vista;
    comms::ParametrosEnvio parametros;  // 10 ms before a read, 1000 ms before a write
    comms::ServiciosEnvio servicios = comms::ServiciosEnvio::Programa();
    servicios.conexion = [conexion] { return conexion; };
    comms::EjecutorPeticiones ejecutor(parametros, vista, servicios);
    const comms::TablaPeticiones tabla = TablaRepresentativa();
    const double sueloTabla = SueloTabla(tabla, parametros);
    // Three runs, the median taken: a shared machine's load falls on one run
    // more than on the others.
    std::vector<double> paredes;
    QElapsedTimer reloj;
    for (int vez = 1; vez <= kRepeticionesTabla; ++vez) {
        reloj.start();
        const bool completa = ejecutor.Enviando(tabla);
        paredes.push_back(reloj.nsecsElapsed() / 1e6);
        if (!completa)
            std::printf("the table failed\n");
        Informe(("table #" + std::to_string(vez)).c_str(), paredes.back(), sueloTabla);
    }
    double peor = Informe("table", bench::Mediana(paredes), sueloTabla);

    // 2. Ten cycles of the three-phase analyser.
    core::EquipoMostrado equipo;
    equipo.Modelo = 2;
    equipo.Direccion = QStringLiteral("1");
    equipo.Conexion = 1;
    equipo.Puerto = QString::number(kCom);
    equipo.Velopar = conexion.config;
    readings::ServiciosAnalizador sa = readings::ServiciosAnalizador::Programa();
    sa.programa.equipo = [equipo] { return equipo; };
    sa.guardarRelacion = [](qint32) {};
    VistaSondeo vistaSondeo;
    readings::SondeoAnalizador sondeo(readings::TipoAnalizador::Trifasico, vistaSondeo, sa);
    vistaSondeo.sondeo = &sondeo;
    reloj.restart();
    sondeo.Pidiendo();
    const double paredSondeo = reloj.nsecsElapsed() / 1e6;
    const double cicloLinea = TiempoLineaMs(8 + 3 + 2 * readings::kCuentaTensiones + 2) +
                              TiempoLineaMs(8 + 3 + 2 * readings::kCuentaPotencias + 2);
    const double sueloSondeo = kCiclos * (cicloLinea + readings::kPausaEntreLecturas) +
                               (kCiclos - 1) * readings::kPausaEntreCiclos;
    if (vistaSondeo.lecturas != 2 * kCiclos + 1)
        std::printf("the analyser stopped after %d reads\n", vistaSondeo.lecturas - 1);
    peor = std::max(peor, Informe("analyser", paredSondeo, sueloSondeo));

    comms::enlace().CerrarSerie();
    std::printf("ratio %.3f\n", peor);
    return 0;
}
