#pragma once
// What the benchmarks set up and time of a run: the time spent inside the request sender
// and inside the pauses, the number of requests and the bytes their RTU frames
// put on the wire. The wrappers below time a sender and a pause.
#include "comms/request_runner.h"
#include "core/database.h"
#include "core/meter_kinds.h"
#include "core/program_state.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <functional>
#include <vector>

namespace quelvo::bench {

// Nanoseconds as milliseconds, for the printed figures.
inline double ms(qint64 ns) { return ns / 1e6; }

// The median of a benchmark's runs (the mean of the middle two for an even
// count): the figure it reports, never the best run.
inline double Mediana(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The machine's load averages over 1, 5 and 15 minutes, printed beside the figures.
inline QString CargaMedia()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(f.readLine()).section(QLatin1Char(' '), 0, 2);
}

// The program's settings file in `carpeta` and language texts that name their
// key ("L065").
inline void PrepararPrograma(const QString& carpeta)
{
    auto& p = core::programa();
    p.FicheroIni = carpeta + QStringLiteral("/quelvo.INI");
    p.TextosIdioma.clear();
    for (int i = 0; i <= 590; ++i)
        p.TextosIdioma << QStringLiteral("L%1").arg(i, 3, 10, QLatin1Char('0'));
}

// The benchmarks' meter as the main window shows it: record 1, "Bench", address 1,
// a three-phase 8423 on serial port COM `com` at 9600,N,8,1.
inline core::EquipoMostrado EquipoBench(int com)
{
    core::EquipoMostrado e;
    e.IdEquipo = QStringLiteral("1");
    e.Descripcion = QStringLiteral("Bench");
    e.Direccion = QStringLiteral("1");
    e.Modelo = core::IndiceModelo(core::Modelo::Trifasico8423);
    e.Conexion = core::NumeroConexion(core::TipoConexion::Serie);
    e.Puerto = QString::number(com);
    e.Velopar = QStringLiteral("9600,N,8,1");
    return e;
}

struct Medidas {
    qint64 envios = 0;
    qint64 pausas = 0;
    int peticiones = 0;
    int bytes = 0;  // request and answer bytes of RTU frames
};

inline comms::FuncionEnvio EnvioMedido(comms::FuncionEnvio enviar, Medidas& m)
{
    return [&m, enviar = std::move(enviar)](const comms::PeticionMedidor& p) {
        QElapsedTimer t;
        t.start();
        comms::ResultadoEnvio r = enviar(p);
        m.envios += t.nsecsElapsed();
        ++m.peticiones;
        // RTU: address, function, data, CRC; the answer adds the byte count.
        m.bytes += 2 + p.datos.size() + 2 + 3 + r.DatosRecib.size() + 2;
        return r;
    };
}

inline std::function<void(int)> PausaMedida(std::function<void(int)> pausa, Medidas& m)
{
    return [&m, pausa = std::move(pausa)](int ms) {
        QElapsedTimer t;
        t.start();
        pausa(ms);
        m.pausas += t.nsecsElapsed();
    };
}

}  // namespace quelvo::bench
