// The simulated meter as its own process, for benchmarks and manual trials:
//   quelvo_sim_meter_app pty | tcp-rtu | modbus-tcp  [address ...] [--pace=BAUD] [--filled]
//                        [--curve=N] [--model=CODE [--configuration]]
// prints "PTY <device>" or "PORT <n>" on its first line, then serves until killed.
// --pace paces the answers at that line speed, 8N1; --filled fills registers
// 0..124 with r x 257 (the default register map stays otherwise); --curve gives
// the meter a load curve of N quarter-hour samples in each of its four banks, the
// newest at 27/10/24 03:15 (just after a change to winter time), with the
// European daylight-saving table from 2020; --model sets the model code (537) of
// every address, and with --configuration every configuration register of that
// model (configuration_registers.h; a curve given with --curve keeps its header).
#include "configuration_registers.h"
#include "simulated_meter.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args;
    int pace = 0;
    int curve = 0;
    int model = 0;
    bool filled = false;
    bool configuration = false;
    for (const QString& a : app.arguments()) {
        if (a.startsWith(QLatin1String("--pace=")))
            pace = a.mid(7).toInt();
        else if (a.startsWith(QLatin1String("--curve=")))
            curve = a.mid(8).toInt();
        else if (a.startsWith(QLatin1String("--model=")))
            model = a.mid(8).toInt();
        else if (a == QLatin1String("--filled"))
            filled = true;
        else if (a == QLatin1String("--configuration"))
            configuration = true;
        else
            args << a;
    }
    const QString mode = args.value(1, QStringLiteral("modbus-tcp"));
    quelvo::test::SimulatedMeter meter(args.size() > 2 ? args.at(2).toInt() : 1);
    for (int i = 3; i < args.size(); ++i)
        meter.addAddress(args.at(i).toInt());
    if (filled)
        for (int r = 0; r < 125; ++r)
            meter.setRegister(r, static_cast<quint16>(r * 257));
    if (model > 0)
        for (int address : meter.addresses()) {
            if (configuration)
                quelvo::test::SetConfigurationRegisters(meter, static_cast<quint16>(model), address);
            meter.setRegister(537, static_cast<quint16>(model), address);
        }
    if (curve > 0) {
        using quelvo::test::SimulatedMeter;
        meter.setCurveHeader(15, SimulatedMeter::kCurveBankSize, curve, {24, 10, 27, 3, 15, 0});
        meter.setDaylightSaving(2020, SimulatedMeter::europeanDaylightSaving(2020));
        for (int bank = 0; bank < 4; ++bank) {
            QVector<quint16> samples;
            samples.reserve(curve);
            for (int i = 0; i < curve; ++i)
                samples << static_cast<quint16>(i % 97 == 0 ? SimulatedMeter::kMissingSample : (i * 7 + bank) % 5000);
            meter.setCurveBank(bank, samples);
        }
    }
    meter.setLinePace(pace);
    QTextStream out(stdout);
    if (mode == QLatin1String("pty"))
        out << "PTY " << meter.openPty() << Qt::endl;
    else if (mode == QLatin1String("tcp-rtu"))
        out << "PORT " << meter.listenTcpRtu() << Qt::endl;
    else
        out << "PORT " << meter.listenModbusTcp() << Qt::endl;
    std::fflush(stdout);
    return app.exec();
}
