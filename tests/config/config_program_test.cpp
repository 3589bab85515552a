// The configuration button of the real main program: on a program folder made of
// the delivered files, one record of each model on a bus of simulated meters;
// the button opens the configuration window, which reads the selected meter in
// the chosen language, and closing it shows the main window again, at once even
// while a programming goes on to its end; closing the main window then ends the
// program without sending anything more. Also: every text the window uses is
// worded in the six delivered languages.
#include "app/program_hooks.h"
#include "comms/meter_link.h"
#include "config/config_window.h"
#include "config/window_checks.h"
#include "configuration_registers.h"
#include "core/database.h"
#include "core/language.h"
#include "core/meter_kinds.h"
#include "core/program_state.h"
#include "core/settings.h"
#include "core/startup.h"
#include "platform/clock.h"
#include "platform/ini_file.h"
#include "platform/serial_port_cause.h"
#include "records/main_window.h"
#include "simulated_meter.h"
#include "support/fixtures/program_folder.h"
#include "support/program_run.h"
#include "support/fixtures/test_database.h"
#include "support/language_files.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>
#include <set>

using namespace quelvo;

TEST(ConfigurationProgram, TheButtonOpensAndReadsEveryModel)
{
    constexpr int kCom = 7;
    test::SimulatedMeter meter(1, 7315);
    test::BaseDatosPrueba bd;
    ASSERT_TRUE(bd.ok()) << bd.error().toStdString();
    for (const core::ModeloMedidor& m : core::kModelos) {
        if (m.indice != 1)
            meter.addAddress(m.indice, static_cast<quint16>(m.codigo));
        test::SetConfigurationRegisters(meter, static_cast<quint16>(m.codigo), m.indice);
        core::TipoEquipo e = test::BaseDatosPrueba::equipo(QStringLiteral("Meter %1").arg(m.indice));
        e.Modelo = m.indice;
        e.Direccion = QString::number(m.indice);
        e.Puerto = kCom;
        ASSERT_EQ(bd.anadirEquipo(e, m.indice), m.indice);
    }
    test::CarpetaPrograma carpeta(bd.fichero(), {QStringLiteral("IDIOMA01.TXT"), QStringLiteral("DISPLAY01.TXT")});
    ASSERT_TRUE(carpeta.ok()) << carpeta.error().toStdString();
    ASSERT_TRUE(carpeta.AjustesConMedidor(meter.openPty(), kCom));

    test::ScriptedDialogs dialogs;
    ASSERT_TRUE(test::ArrancarPrograma(carpeta.raiz()))
        << dialogs.texts().join(QStringLiteral(" | ")).toStdString();
    platform::setTimeScale(50);

    auto* principal = test::VentanaAbierta<records::FrmFichas>();
    ASSERT_NE(principal, nullptr);
    ASSERT_TRUE(principal->CmdFichaEquipo.at(3)->isEnabled());
    for (const core::ModeloMedidor& m : core::kModelos) {
        SCOPED_TRACE(m.indice);
        ASSERT_TRUE(principal->MostrarFicha(QString::number(m.indice)));
        meter.clearLog();
        principal->CmdFichaEquipo.at(3)->click();
        auto* ventana = test::VentanaAbierta<config::FrmConfig>();
        ASSERT_NE(ventana, nullptr);
        EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(ventana->isVisible());
        EXPECT_FALSE(principal->isVisible());
        EXPECT_EQ(ventana->windowTitle(), QStringLiteral("  Configuration Meter %1").arg(m.indice));
        EXPECT_EQ(ventana->Txt[10]->text(), QString::number(m.codigo));
        EXPECT_EQ(ventana->Txt[1]->text(), QString::number(m.indice));
        EXPECT_EQ(meter.requestCount(),
                  1 + static_cast<int>(config::PlanLecturaConfig(m.codigo, [](int) { return QString(); }).size()));
        EXPECT_EQ(core::programa().TablasTou[0][0], QStringLiteral("00:00 - T3"));
        EXPECT_EQ(ventana->CmdFichaEquipo[0]->text(), QStringLiteral("Read configuration"));
        ventana->CmdFichaEquipo_Click(1);
        EXPECT_FALSE(ventana->isVisible());
        EXPECT_TRUE(principal->isVisible());
    }

    principal->close();
    test::TerminarPrograma();
}

namespace {

// The real program on a folder whose one record is a 7315 meter on a simulated
// meter at address 1, its configuration window opened from the main window.
class ConfigurationProgramOnOneMeter : public testing::Test {
protected:
    static constexpr int kCom = 7;

    // The folder with the record and the meter's port; the test may add to its
    // settings before the program starts.
    void PrepararCarpeta()
    {
        test::SetConfigurationRegisters(meter, 7315, 1);
        ASSERT_TRUE(bd.ok()) << bd.error().toStdString();
        core::TipoEquipo e = test::BaseDatosPrueba::equipo(QStringLiteral("Meter 1"));
        e.Modelo = 1;
        e.Puerto = kCom;
        ASSERT_EQ(bd.anadirEquipo(e, 1), 1);
        carpeta = std::make_unique<test::CarpetaPrograma>(
            bd.fichero(), QStringList{QStringLiteral("IDIOMA01.TXT"), QStringLiteral("DISPLAY01.TXT")});
        ASSERT_TRUE(carpeta->ok()) << carpeta->error().toStdString();
        pty = meter.openPty();
        ASSERT_TRUE(carpeta->AjustesConMedidor(pty, kCom));
    }

    // Starts the program and opens the record's configuration window, which
    // reads the meter without a box.
    void AbrirConfiguracion()
    {
        ASSERT_TRUE(test::ArrancarPrograma(carpeta->raiz()))
            << dialogs.texts().join(QStringLiteral(" | ")).toStdString();
        platform::setTimeScale(50);
        principal = test::VentanaAbierta<records::FrmFichas>();
        ASSERT_NE(principal, nullptr);
        ASSERT_TRUE(principal->MostrarFicha(QStringLiteral("1")));
        principal->CmdFichaEquipo.at(3)->click();
        ventana = test::VentanaAbierta<config::FrmConfig>();
        ASSERT_NE(ventana, nullptr);
        ASSERT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QStringLiteral(" | ")).toStdString();
    }

    test::SimulatedMeter meter{1, 7315};
    test::BaseDatosPrueba bd;
    std::unique_ptr<test::CarpetaPrograma> carpeta;
    test::ScriptedDialogs dialogs;
    QString pty;
    records::FrmFichas* principal = nullptr;
    QPointer<config::FrmConfig> ventana;
};

}  // namespace

TEST_F(ConfigurationProgramOnOneMeter, ClosedWhileTheClockIsProgrammedTheMainWindowShowsAndTheRunEnds)
{
    ASSERT_NO_FATAL_FAILURE(PrepararCarpeta());
    ASSERT_NO_FATAL_FAILURE(AbrirConfiguracion());
    ASSERT_TRUE(ventana->isVisible());
    ASSERT_FALSE(principal->isVisible());

    // The title bar's close right after the enable row.
    meter.clearLog();
    bool principalAlCerrar = false;
    QObject::connect(&meter, &test::SimulatedMeter::requestReceived, [&] {
        if (meter.requestCount() != 1 || !ventana)
            return;
        test::CerrarConLaBarra(ventana);
        principalAlCerrar = principal->isVisible() && !ventana->isVisible();
    });
    ventana->CmdFichaEquipo_Click(config::FrmConfig::kBotonReloj);
    ASSERT_TRUE(ventana);
    EXPECT_TRUE(principalAlCerrar) << "the main window shows at once";
    const auto escritas = meter.writes();
    ASSERT_EQ(escritas.size(), 2);
    EXPECT_EQ(escritas[0].start, 513);
    EXPECT_EQ(escritas[1].start, 544);
    EXPECT_EQ(meter.registerValues(544, 3), escritas[1].values);
    ASSERT_EQ(meter.requestCount(), 3);
    EXPECT_EQ(meter.requests()[2].mid(1, 5), QByteArray::fromHex("0402200003"));
    ASSERT_EQ(dialogs.texts(), (QStringList{core::TextoIdioma(193), core::TextoIdioma(194)}));
    EXPECT_EQ(dialogs.parents.at(1), nullptr) << "shown on its own: its window is hidden";
    EXPECT_FALSE(ventana->isVisible());
    EXPECT_TRUE(principal->isVisible());

    principal->close();
    test::TerminarPrograma();
}

// The main window closed while the hidden configuration window's programming
// waits for a slow meter's answer: the program's end abandons that exchange, so
// the row under way is not sent again (no retry, no reopening) and nothing more
// goes to the meter; the program ends as its own close ends it, with its
// settings written, the line let go and no box.
TEST_F(ConfigurationProgramOnOneMeter, TheMainWindowClosedDuringAHiddenProgrammingSendsNothingMore)
{
    ASSERT_NO_FATAL_FAILURE(PrepararCarpeta());
    ASSERT_TRUE(platform::iniWrite(carpeta->ini(), QStringLiteral("TARIFASP"), QStringLiteral("T1"),
                                   QStringLiteral("0.125")));
    ASSERT_NO_FATAL_FAILURE(AbrirConfiguracion());

    // The meter takes its time over the enable row: while it waits, the user
    // closes the configuration window (it hides, the run goes on), then the main
    // window.
    meter.clearLog();
    meter.pushFault(test::Fault::delayed(3000));
    bool cerrado = false;
    QObject::connect(&meter, &test::SimulatedMeter::requestReceived, principal, [&] {
        if (cerrado || !ventana)
            return;
        cerrado = true;
        test::CerrarConLaBarra(ventana);
        ASSERT_TRUE(principal->isVisible());
        principal->close();
    });
    ventana->CmdFichaEquipo_Click(config::FrmConfig::kBotonReloj);
    ASSERT_TRUE(cerrado);
    EXPECT_EQ(core::programa().Saliendo, 1);
    // Longer than the answer's time-out and the pause before a retry.
    platform::pause(20000);
    ASSERT_EQ(meter.requestCount(), 1) << "the enable row went once, and nothing followed it";
    EXPECT_EQ(meter.requests()[0].mid(1, 3), QByteArray::fromHex("100201"));
    // Only the question: no failure box and no result box.
    EXPECT_EQ(dialogs.texts(), QStringList{core::TextoIdioma(193)});
    EXPECT_FALSE(comms::enlace().SerieAbierta());
    EXPECT_FALSE(QFileInfo::exists(platform::serialPortLockFile(pty)));
    EXPECT_EQ(platform::iniRead(carpeta->ini(), QStringLiteral("TARIFASP"), QStringLiteral("T1")),
              QStringLiteral("0.125000"));

    test::TerminarPrograma();
}

TEST(ConfigurationProgram, EveryTextOfTheWindowIsWordedInEveryLanguage)
{
    // The keys the window asks for: its captions, the opening of every model and
    // the read plans of every model, and its messages.
    std::set<int> claves = {65, 181, 182, 467, 468, 469, 470, 471, 474};
    config::EnlaceConfig e;
    e.programa.textos = [&claves](int n) {
        claves.insert(n);
        return QStringLiteral("x");
    };
    core::EquipoMostrado equipo;
    e.programa.equipo = [&equipo] { return equipo; };
    config::FrmConfig ventana(std::move(e));
    for (const core::ModeloMedidor& m : core::kModelos) {
        equipo.Modelo = m.indice;
        ventana.PrepararApertura(QString(), QString());
        config::PlanLecturaConfig(m.codigo, [&claves](int n) {
            claves.insert(n);
            return QString();
        });
    }
    config::PlanIdentidad([&claves](int n) {
        claves.insert(n);
        return QString();
    });
    ASSERT_GT(claves.size(), 100u);
    EXPECT_EQ(test::ClavesSinTexto(claves), QStringList());
}
