// The simulated meter as its own process, for benchmarks and manual trials:
//   quelvo_sim_meter_app pty | tcp-rtu | modbus-tcp  [address ...]
// prints "PTY <device>" or "PORT <n>" on its first line, then serves until killed.
#include "simulated_meter.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString mode = args.value(1, QStringLiteral("modbus-tcp"));
    quelvo::test::SimulatedMeter meter(args.size() > 2 ? args.at(2).toInt() : 1);
    for (int i = 3; i < args.size(); ++i)
        meter.addAddress(args.at(i).toInt());
    for (int r = 0; r < 125; ++r)
        meter.setRegister(r, static_cast<quint16>(r * 257));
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
