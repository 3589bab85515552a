// The simulated meter as its own process, for benchmarks and manual trials:
//   quelvo_sim_meter_app pty | tcp-rtu | modbus-tcp  [address ...] [--pace=BAUD] [--filled]
//                        [--curve=N] [--model=CODE [--configuration]]
// prints "PTY <device>" or "PORT <n>" on its first line, then serves until killed.
// --pace paces the answers at that line speed, 8N1; --filled fills registers
// 0..124 with r x 257 (the default register map stays otherwise); --curve gives
// every address a load curve of N quarter-hour samples in each of its four banks, the
// newest at 27/10/24 03:15 (just after a change to winter time), with the
// European daylight-saving table from 2020; --model sets the model code (537) of
// every address, and with --configuration every configuration register of that
// model (configuration_registers.h; a curve given with --curve keeps its header).
// --help prints the usage; any other argument is refused with it (exit status 2).
#include "configuration_registers.h"
#include "simulated_meter.h"

#include <QCoreApplication>
#include <QTextStream>

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

constexpr std::array<int, 7> kModelos{7315, 8423, 20417, 8422, 8421, 917, 4906};

const char* const kUso =
    "Usage: quelvo_sim_meter_app LINK [ADDRESS ...] [OPTION ...]\n"
    "Serves a simulated meter until stopped (Ctrl+C).\n"
    "\n"
    "LINK        pty         a pseudo-terminal, RTU frames (prints \"PTY <device>\")\n"
    "            tcp-rtu     TCP on a free port, RTU frames (prints \"PORT <n>\")\n"
    "            modbus-tcp  TCP on a free port, Modbus TCP frames: a gateway (prints \"PORT <n>\")\n"
    "ADDRESS     the Modbus addresses it answers, 1-247 (default 1)\n"
    "\n"
    "--model=CODE      the model code every address reports: 7315, 8423, 20417, 8422,\n"
    "                  8421, 917 or 4906 (default 8421, a 3x1 meter)\n"
    "--configuration   with --model: every configuration register of that model\n"
    "--curve=N         at every address a load curve of N quarter-hour samples (1-9000) in\n"
    "                  each of its four banks, the newest at 27/10/24 03:15, with a\n"
    "                  daylight-saving table\n"
    "--pace=BAUD       answers paced as on a line of that speed, 8N1 (e.g. 9600)\n"
    "--filled          registers 0 to 124 filled with test values\n"
    "--help            this text\n";

// What the command line asks for; error holds why it was refused.
struct Opciones {
    QString enlace;
    QList<int> direcciones;
    int pace = 0;
    int curve = 0;
    int model = 0;
    bool filled = false;
    bool configuration = false;
    bool ayuda = false;
    QString error;
};

// The whole number after "--name=" within [minimo, maximo], else -1.
int Valor(const QString& a, qsizetype desde, int minimo, int maximo)
{
    bool ok = false;
    const int v = a.mid(desde).toInt(&ok);
    return ok && v >= minimo && v <= maximo ? v : -1;
}

Opciones Leer(const QStringList& argumentos)
{
    Opciones o;
    auto rechazo = [&o](const QString& a) { o.error = QStringLiteral("not a valid argument: '%1'").arg(a); };
    for (const QString& a : argumentos) {
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            o.ayuda = true;
        } else if (a.startsWith(QLatin1String("--pace="))) {
            if ((o.pace = Valor(a, 7, 1, 10'000'000)) < 0)
                rechazo(a);
        } else if (a.startsWith(QLatin1String("--curve="))) {
            if ((o.curve = Valor(a, 8, 1, quelvo::test::SimulatedMeter::kCurveBankSize)) < 0)
                rechazo(a);
        } else if (a.startsWith(QLatin1String("--model="))) {
            o.model = Valor(a, 8, 1, 65535);
            if (std::find(kModelos.begin(), kModelos.end(), o.model) == kModelos.end())
                rechazo(a);
        } else if (a == QLatin1String("--filled")) {
            o.filled = true;
        } else if (a == QLatin1String("--configuration")) {
            o.configuration = true;
        } else if (a.startsWith(QLatin1Char('-'))) {
            rechazo(a);
        } else if (o.enlace.isEmpty()) {
            if (a != QLatin1String("pty") && a != QLatin1String("tcp-rtu") && a != QLatin1String("modbus-tcp"))
                rechazo(a);
            o.enlace = a;
        } else {
            const int d = Valor(a, 0, 1, 247);
            if (d < 0)
                rechazo(a);
            o.direcciones << d;
        }
        if (!o.error.isEmpty())
            return o;
    }
    if (o.ayuda)
        return o;
    if (o.enlace.isEmpty())
        o.error = QStringLiteral("no link given");
    else if (o.configuration && o.model == 0)
        o.error = QStringLiteral("--configuration needs --model");
    if (o.direcciones.isEmpty())
        o.direcciones << 1;
    return o;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList argumentos = app.arguments();
    argumentos.removeFirst();
    const Opciones o = Leer(argumentos);
    if (o.ayuda && o.error.isEmpty()) {
        std::fputs(kUso, stdout);
        return 0;
    }
    if (!o.error.isEmpty()) {
        std::fprintf(stderr, "quelvo_sim_meter_app: %s\n\n%s", qPrintable(o.error), kUso);
        return 2;
    }
    quelvo::test::SimulatedMeter meter(o.direcciones.first());
    for (qsizetype i = 1; i < o.direcciones.size(); ++i)
        meter.addAddress(o.direcciones.at(i));
    if (o.filled)
        for (int r = 0; r < 125; ++r)
            meter.setRegister(r, static_cast<quint16>(r * 257));
    if (o.model > 0)
        for (int address : meter.addresses()) {
            if (o.configuration)
                quelvo::test::SetConfigurationRegisters(meter, static_cast<quint16>(o.model), address);
            meter.setRegister(537, static_cast<quint16>(o.model), address);
        }
    if (o.curve > 0) {
        using quelvo::test::SimulatedMeter;
        for (int address : meter.addresses()) {
            meter.setCurveHeader(15, SimulatedMeter::kCurveBankSize, o.curve, {24, 10, 27, 3, 15, 0}, address);
            meter.setDaylightSaving(2020, SimulatedMeter::europeanDaylightSaving(2020), address);
            for (int bank = 0; bank < 4; ++bank) {
                QVector<quint16> samples;
                samples.reserve(o.curve);
                for (int i = 0; i < o.curve; ++i)
                    samples << SimulatedMeter::testCurveSample(i, bank);
                meter.setCurveBank(bank, samples, address);
            }
        }
    }
    meter.setLinePace(o.pace);
    QTextStream out(stdout);
    if (o.enlace == QLatin1String("pty"))
        out << "PTY " << meter.openPty() << Qt::endl;
    else if (o.enlace == QLatin1String("tcp-rtu"))
        out << "PORT " << meter.listenTcpRtu() << Qt::endl;
    else
        out << "PORT " << meter.listenModbusTcp() << Qt::endl;
    std::fflush(stdout);
    return app.exec();
}
