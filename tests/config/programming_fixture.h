#pragma once
// A configuration window opened on the simulated meter, for the programming
// commands: the meter's log starts empty after the opening read, and the tests
// read back what the meter saw as writes and reads.
#include "config_window_fixture.h"

#include "core/numbers.h"
#include "reference_frames.h"

#include <quelvo_deploy.h>

#include <QFile>
#include <QVector>

#include <utility>
#include <vector>

namespace quelvo::test {

class ProgramacionVentana : public VentanaConfigFixture {
protected:
    // Opens the window for a meter of model `m` and forgets the opening read.
    config::FrmConfig& abrirModelo(core::Modelo m)
    {
        modelo(m);
        config::FrmConfig& v = abrir();
        meter.clearLog();
        return v;
    }

    // Start register of each request, writes and reads alike, in order.
    std::vector<std::pair<int, int>> peticiones() const
    {
        std::vector<std::pair<int, int>> p;
        for (const QByteArray& f : meter.requests())
            p.emplace_back(static_cast<quint8>(f[1]), static_cast<quint8>(f[2]) * 256 + static_cast<quint8>(f[3]));
        return p;
    }
    // Start registers of the function-4 requests, in order.
    std::vector<int> lecturas() const
    {
        std::vector<int> r;
        for (const auto& [funcion, registro] : peticiones())
            if (funcion == 4)
                r.push_back(registro);
        return r;
    }
    // Start register and values of each write, in order.
    std::vector<std::pair<int, QVector<quint16>>> escrituras() const
    {
        std::vector<std::pair<int, QVector<quint16>>> w;
        for (const auto& e : meter.writes())
            w.emplace_back(e.start, e.values);
        return w;
    }
    // The enable write as it leaves for address 1, built apart from the program.
    static QByteArray tramaDesbloqueo()
    {
        return ConCrc({1, 16, 0x02, 0x01, 0, 1, 2, deploy::kWriteKey >> 8, deploy::kWriteKey & 0xFF});
    }
    static std::pair<int, QVector<quint16>> desbloqueo() { return {513, {deploy::kWriteKey}}; }

    static QByteArray leerFichero(const QString& ruta)
    {
        QFile f(ruta);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

}  // namespace quelvo::test
