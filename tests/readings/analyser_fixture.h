#pragma once
// The analysers against the simulated meter: the sender's fixture (a settings
// file that maps COM 7 to the meter's pseudo-terminal, a compressed clock) with the
// program's own link, and language texts "T000" to "T699" so each is told apart.
#include "core/language.h"
#include "comms/sender_fixture.h"
#include "core/database.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

namespace quelvo::test {

// CRC-16/MODBUS written out here, apart from the program's codec.
inline QByteArray ConCrc(QByteArray trama)
{
    quint16 crc = 0xFFFF;
    for (char c : trama) {
        crc ^= static_cast<quint8>(c);
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? static_cast<quint16>((crc >> 1) ^ 0xA001) : static_cast<quint16>(crc >> 1);
    }
    trama.append(static_cast<char>(crc & 0xFF));
    trama.append(static_cast<char>(crc >> 8));
    return trama;
}

// A function-4 request frame to address 1.
inline QByteArray Lectura(int registro, int cuenta)
{
    const char b[] = {1, 4, static_cast<char>(registro >> 8), static_cast<char>(registro & 0xFF),
                      static_cast<char>(cuenta >> 8), static_cast<char>(cuenta & 0xFF)};
    return ConCrc(QByteArray(b, sizeof b));
}

inline QString Texto(int n) { return QStringLiteral("T%1").arg(n, 3, 10, QChar('0')); }

class AnalyserFixture : public SenderFixture {
protected:
    void SetUp() override
    {
        SenderFixture::SetUp();
        auto& p = core::programa();
        p.TituloPrograma = QStringLiteral("Quelvo ");
        QStringList t;
        for (int n = 0; n <= core::kUltimoTextoIdioma; ++n)
            t << Texto(n);
        p.TextosIdioma = t;
        // The analysers use the program's link.
        comms::enlace().setTraza([](const QByteArray&, int, int) {});
        QObject::connect(&meter, &SimulatedMeter::requestReceived, [this](const QByteArray&) {
            llegadas.push_back(platform::tickCount());
            if (alPedir)
                alPedir(meter.requestCount());
        });
    }

    void TearDown() override
    {
        comms::enlace().CerrarSerie();
        comms::enlace().CerrarSocket();
        SenderFixture::TearDown();
    }

    // A record on the meter's serial line.
    static core::EquipoMostrado Equipo(int modelo)
    {
        core::EquipoMostrado e;
        e.IdEquipo = QStringLiteral("1");
        e.Descripcion = QStringLiteral("Contador de prueba");
        e.Direccion = QStringLiteral("1");
        e.Modelo = modelo;
        e.Conexion = 1;
        e.Puerto = QString::number(kCom);
        e.Velopar = QStringLiteral("9600,N,8,1");
        return e;
    }

    ScriptedDialogs dialogos;
    std::vector<qint64> llegadas;          // program ms at which each request arrived
    std::function<void(int)> alPedir;      // called with the count of requests seen
};

}  // namespace quelvo::test
