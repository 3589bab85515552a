#pragma once
// The factory window against the simulated meter on a pseudo-terminal (COM 7):
// the window's settings file is the test's own, texts are "Tnnn", the clock is
// compressed and the boxes are answered by a script.
#include "factory/factory_window.h"

#include "comms/meter_link.h"
#include "configuration_registers.h"
#include "core/language.h"
#include "core/meter_kinds.h"
#include "core/program_state.h"
#include "core/settings.h"
#include "platform/clock.h"
#include "simulated_meter.h"
#include "support/fixtures/test_database.h"
#include "support/marked_texts.h"
#include "support/program_meter.h"
#include "support/scripted_dialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quelvo::test {

class VentanaFabricaFixture : public ::testing::Test {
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
        p.ModoFabricante = true;
        p.TextosIdioma = TextosMarcados();
        p.TituloPrograma = QStringLiteral("Q");
        comms::enlace().setTraza([](const QByteArray&, int, int) {});
        comms::enlace().CerrarSerie();
        platform::setTimeScale(50);
        ahora = QDateTime(QDate(2024, 3, 31), QTime(2, 30, 10));
        modeloMedidor(core::Modelo::Trifasico8423);
    }

    void TearDown() override
    {
        delete ventana.data();
        comms::enlace().CerrarSerie();
        comms::enlace().setTraza({});
        platform::setTimeScale(1);
        core::programa() = anterior;
    }

    // A meter of that model with its configuration registers.
    void modeloMedidor(core::Modelo m)
    {
        SetConfigurationRegisters(meter, static_cast<quint16>(core::ModeloPorIndice(m)->codigo));
    }

    static QString T(int n) { return QStringLiteral("T%1").arg(n, 3, 10, QChar('0')); }

    factory::EnlaceFabrica enlace()
    {
        factory::EnlaceFabrica e = factory::EnlaceFabrica::Programa();
        e.programa.mostrarPrincipal = [this] { ++principalMostrado; };
        e.programa.mostrarTraza = [this] { ++trazas; };
        e.programa.modoFabricante = [] { return core::programa().ModoFabricante; };
        e.ficheroCatalogo = [] { return CarpetaFuentes() + QStringLiteral("/data/LANG/DISPLAY01.TXT"); };
        e.programa.ahora = [this] { return ahora; };
        e.programa.textos = T;
        e.programa.titulo = QStringLiteral("Q");
        e.modelos = {QStringLiteral("-")};
        for (const core::ModeloMedidor& m : core::kModelos)
            e.modelos << QStringLiteral("M%1").arg(m.codigo);
        e.tablas = &tablas;
        e.festivos = &festivos;
        return e;
    }

    // Creates the window as the factory button does (it starts at once).
    factory::FrmFabrica& abrir()
    {
        ventana = new factory::FrmFabrica(enlace());
        ventana->show();
        return *ventana;
    }

    // The same with its texts from the language file loaded, in place of a window
    // opened before.
    factory::FrmFabrica& abrirConIdioma()
    {
        delete ventana.data();
        factory::EnlaceFabrica e = enlace();
        e.programa.textos = [](int n) { return core::TextoIdioma(n); };
        ventana = new factory::FrmFabrica(std::move(e));
        ventana->show();
        return *ventana;
    }

    // The connection fields of a sound run on COM 7 to the meter's address 1.
    void conectar(core::Modelo modelo)
    {
        ventana->Txt[1]->setText(QStringLiteral("1"));
        ventana->TxtFichaEquipoPuerto->setText(QString::number(kCom));
        ventana->CboFichaEquipoModelos->setCurrentIndex(core::IndiceModelo(modelo));
        ventana->CboFichaEquipoModelos_Click();
    }

    QTemporaryDir dir;
    core::Programa anterior;
    SimulatedMeter meter{1};
    QDateTime ahora;
    core::TablasDia tablas{};
    core::Festivos festivos{};
    QPointer<factory::FrmFabrica> ventana;
    ScriptedDialogs dialogos;
    int principalMostrado = 0;
    int trazas = 0;
};

}  // namespace quelvo::test
