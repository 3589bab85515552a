#pragma once
// A program started from a test and run to its end while the test's event loop
// keeps going (a simulated meter in the test answers it meanwhile).
#include <QEventLoop>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace quelvo::test {

// Runs `programa` with `argumentos` in `p` to its end, at most `limite` ms;
// false when it did not start, or was still running and had to be killed.
inline bool Ejecutar(QProcess& p, const QString& programa, const QStringList& argumentos, int limite)
{
    QEventLoop espera;
    QObject::connect(&p, &QProcess::finished, &espera, &QEventLoop::quit);
    QTimer::singleShot(limite, &espera, &QEventLoop::quit);
    p.start(programa, argumentos);
    if (!p.waitForStarted())
        return false;
    if (p.state() != QProcess::NotRunning)
        espera.exec();
    if (p.state() == QProcess::NotRunning)
        return true;
    p.kill();
    p.waitForFinished();
    return false;
}

}  // namespace quelvo::test
