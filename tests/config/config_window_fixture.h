#pragma once
// The configuration window against the simulated meter on a pseudo-terminal
// (COM 7): the window's link to the program is the fixture's, texts are
// "Tnnn", the clock is compressed and the boxes are answered by a script.
#include "config/config_window.h"

#include "comms/meter_link.h"
#include "configuration_registers.h"
#include "core/language.h"
#include "core/meter_kinds.h"
#include "core/program_state.h"
#include "core/settings.h"
#include "platform/clock.h"
#include "simulated_meter.h"
#include "support/fixtures/test_database.h"
#include "support/program_meter.h"
#include "support/scripted_dialogs.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace quelvo::test {

// Address byte of each request the meter saw.
inline QList<int> Direcciones(const SimulatedMeter& m)
{
    QList<int> d;
    for (const QByteArray& r : m.requests())
        d << static_cast<quint8>(r.at(0));
    return d;
}

class VentanaConfigFixture : public ::testing::Test {
protected:
    static constexpr int kCom = 7;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        auto& p = core::programa();
        anterior = p;
        ASSERT_TRUE(ProgramaConMedidorEnCom(dir, meter, kCom));
        // A loaded machine must not turn a slow answer into a retry: the tests
        // count the requests the meter saw.
        p.Configuracion.ASDU0 = 9000;
        p.Configuracion.TCP1 = 9000;
        p.ModoFabricante = false;
        QStringList t;
        for (int n = 0; n <= core::kUltimoTextoIdioma; ++n)
            t << QStringLiteral("T%1").arg(n, 3, 10, QChar('0'));
        p.TextosIdioma = t;
        comms::enlace().setTraza([](const QByteArray&, int, int) {});
        comms::enlace().CerrarSerie();
        // Twenty times faster: the 9000 ms answer wait still lasts 450 ms of real
        // time, so a loaded machine's slow answer is not taken for silence and
        // asked again among the requests the tests count.
        platform::setTimeScale(20);

        ahora = QDateTime(QDate(2024, 5, 6), QTime(10, 0, 0));
        equipo.IdEquipo = QStringLiteral("5");
        equipo.Descripcion = QStringLiteral("Meter 5");
        equipo.Direccion = QStringLiteral("1");
        equipo.Conexion = core::NumeroConexion(core::TipoConexion::Serie);
        equipo.Puerto = QString::number(kCom);
        equipo.Velopar = QStringLiteral("9600,N,8,1");
        equipo.Lineas = {QStringLiteral("Pump"), QStringLiteral("Fan"), QStringLiteral("Light")};
        modelo(core::Modelo::TresPorUno8421);
    }

    void TearDown() override
    {
        ventana.reset();
        comms::enlace().CerrarSerie();
        comms::enlace().CerrarSocket();
        comms::enlace().setTraza({});
        platform::setTimeScale(1);
        core::programa() = anterior;
    }

    // The record's model, and a meter of that model with its registers.
    void modelo(core::Modelo m)
    {
        equipo.Modelo = core::IndiceModelo(m);
        codigo = static_cast<quint16>(core::ModeloPorIndice(m)->codigo);
        SetConfigurationRegisters(meter, codigo);
    }

    config::EnlaceConfig enlace()
    {
        config::EnlaceConfig e;
        e.programa.equipo = [this] { return equipo; };
        e.guardarEquipo = [this](const core::TipoEquipo& f) {
            guardadas.push_back(f);
            return guardar ? guardar(f) : f.IdEquipo;
        };
        e.recargarYMostrar = [this](const QString& id) { recargados.push_back(id); };
        e.programa.mostrarPrincipal = [this] { ++principalMostrado; };
        e.ocultarPrincipal = [this] { ++principalOculto; };
        e.programa.mostrarTraza = [this] { ++trazas; };
        e.programa.modoFabricante = [] { return core::programa().ModoFabricante; };
        e.ficheroCatalogo = [] { return CarpetaFuentes() + QStringLiteral("/data/LANG/DISPLAY01.TXT"); };
        e.programa.ahora = [this] { return ahora; };
        e.programa.textos = textos;
        e.programa.titulo = QStringLiteral("quelvo");
        e.servicios = comms::ServiciosEnvio::Programa();
        e.consultaDns = [this](QString& host, int& puerto, QString& respuesta) {
            ++consultas;
            return consulta ? consulta(host, puerto, respuesta) : 1;
        };
        e.tablas = &tablas;
        e.festivos = &festivos;
        return e;
    }

    config::FrmConfig& crear()
    {
        ventana = std::make_unique<config::FrmConfig>(enlace());
        return *ventana;
    }

    // Opens the window (creating it first) and reads the meter.
    config::FrmConfig& abrir()
    {
        if (!ventana)
            crear();
        ventana->Abrir(QString(), QStringLiteral("Model description"));
        return *ventana;
    }

    static QString T(int n) { return core::TextoIdioma(n); }

    QTemporaryDir dir;
    core::Programa anterior;
    SimulatedMeter meter{1};
    quint16 codigo = 0;
    core::EquipoMostrado equipo;
    QDateTime ahora;
    config::Textos textos = [](int n) { return core::TextoIdioma(n); };
    core::TablasDia tablas;
    core::Festivos festivos;
    std::unique_ptr<config::FrmConfig> ventana;

    std::vector<core::TipoEquipo> guardadas;
    std::function<qint64(const core::TipoEquipo&)> guardar;
    QStringList recargados;
    int principalMostrado = 0;
    int principalOculto = 0;
    int trazas = 0;
    int consultas = 0;
    comms::FuncionConsultaDns consulta;
};

}  // namespace quelvo::test
