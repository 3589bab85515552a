#pragma once
// A link of its own with settings of its own, the simulated meter on a
// pseudo-terminal (COM 7) and on TCP, a settings file that maps COM 7 to the
// meter (also the program's, for the program-wide forms), and a compressed clock.
#include "comms/meter_link.h"
#include "comms/request_runner.h"
#include "comms/sender.h"
#include "core/program_state.h"
#include "core/settings.h"
#include "platform/clock.h"
#include "simulated_meter.h"
#include "support/program_meter.h"

#include <QTemporaryDir>
#include <QStringList>
#include <gtest/gtest.h>

namespace quelvo::test {

struct LineaTrazada {
    QByteArray bytes;
    int sentido;
    int pasarela;
};

class SenderFixture : public ::testing::Test {
protected:
    static constexpr int kCom = 7;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        auto& p = core::programa();
        anterior = p;
        ASSERT_TRUE(ProgramaConMedidorEnCom(dir, meter, kCom));
        ajustes.ficheroPuertos = p.FicheroIni;
        platform::setTimeScale(20);
        enlace.setTraza([this](const QByteArray& a, int s, int g) { traza.push_back({a, s, g}); });
    }

    void TearDown() override
    {
        platform::setTimeScale(1);
        core::programa() = anterior;
    }

    // One request over the fixture's link with its timings.
    comms::ResultadoEnvio Enviar(int eq, int ord, const QByteArray& datos, core::TipoConexion tipo, int puerto,
                                 const QString& ip = {}, const QString& config = QStringLiteral("9600,N,8,1"))
    {
        return comms::EnviarPor(enlace, tiempos, eq, ord, datos, {tipo, puerto, config, ip});
    }
    comms::ResultadoEnvio EnviarSerie(int eq, int ord, const QByteArray& datos)
    {
        return Enviar(eq, ord, datos, core::TipoConexion::Serie, kCom);
    }
    // A runner's request sender over the fixture's link.
    comms::FuncionEnvio EnvioFixture()
    {
        return [this](const comms::PeticionMedidor& p) {
            const comms::ConexionMedidor& c = p.conexion;
            return Enviar(c.direccion, p.funcion, p.datos, core::ConexionDe(c.conexion), c.puerto, c.host, c.config);
        };
    }

    QTemporaryDir dir;
    core::Programa anterior;
    SimulatedMeter meter{1};
    comms::AjustesEnlace ajustes;
    comms::TiemposEnlace tiempos;
    comms::Enlace enlace{[this] { return ajustes; }};
    std::vector<LineaTrazada> traza;
};

}  // namespace quelvo::test
