// The factory button of the real main program: on a program folder made of the
// delivered files, in manufacturer mode the button shows the factory window in
// place of the main window and closing it shows the main window again; the
// configuration window's day-table editor hands its weekday tables to the
// factory window, loading it hidden. Also: every text the window uses is worded
// in the six delivered languages.
#include "app/program_hooks.h"
#include "comms/meter_link.h"
#include "config/config_window.h"
#include "config/day_tables_dialog.h"
#include "configuration_registers.h"
#include "core/database.h"
#include "core/meter_kinds.h"
#include "core/program_state.h"
#include "core/settings.h"
#include "core/startup.h"
#include "factory/factory_tables_panel.h"
#include "factory/factory_window.h"
#include "factory/read_plan.h"
#include "factory/write_plan.h"
#include "platform/clock.h"
#include "records/main_window.h"
#include "simulated_meter.h"
#include "support/fixtures/program_folder.h"
#include "support/program_run.h"
#include "support/language_files.h"
#include "support/fixtures/test_database.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <set>

using namespace quelvo;

TEST(FactoryProgram, TheButtonShowsTheFactoryWindowAndTheEditorHandsItsTablesOver)
{
    constexpr int kCom = 7;
    test::SimulatedMeter meter(1, 8423);
    test::SetConfigurationRegisters(meter, 8423);
    test::BaseDatosPrueba bd;
    ASSERT_TRUE(bd.ok()) << bd.error().toStdString();
    core::TipoEquipo e = test::BaseDatosPrueba::equipo(QStringLiteral("Meter 2"));
    e.Modelo = 2;
    e.Direccion = QStringLiteral("1");
    e.Puerto = kCom;
    ASSERT_EQ(bd.anadirEquipo(e, 2), 2);
    test::CarpetaPrograma carpeta(bd.fichero(), {QStringLiteral("IDIOMA01.TXT"), QStringLiteral("DISPLAY01.TXT")});
    ASSERT_TRUE(carpeta.ok()) << carpeta.error().toStdString();
    const QString ini = carpeta.ini();
    ASSERT_TRUE(carpeta.AjustesConMedidor(meter.openPty(), kCom));
    ASSERT_TRUE(core::EscribirIniFichero(QStringLiteral("PRODUCCION"), QStringLiteral("MODELO"), QStringLiteral("2"), ini));

    test::ScriptedDialogs dialogs;
    ASSERT_TRUE(test::ArrancarPrograma(carpeta.raiz()))
        << dialogs.texts().join(QStringLiteral(" | ")).toStdString();
    platform::setTimeScale(50);

    auto* principal = test::VentanaAbierta<records::FrmFichas>();
    ASSERT_NE(principal, nullptr);
    // Outside manufacturer mode the button is off; the manufacturer keyword turns it on.
    EXPECT_FALSE(principal->CmdFichaEquipo.at(7)->isEnabled());
    ASSERT_EQ(principal->AlternarFabrica(), std::optional<bool>(true));
    principal->CmdFichaEquipo.at(7)->click();
    QPointer<factory::FrmFabrica> fabrica = test::VentanaAbierta<factory::FrmFabrica>();
    ASSERT_FALSE(fabrica.isNull());
    EXPECT_TRUE(fabrica->isVisible());
    EXPECT_FALSE(principal->isVisible());
    EXPECT_EQ(fabrica->windowTitle(), QStringLiteral(" Factory programming"));
    EXPECT_EQ(fabrica->CboFichaEquipoModelos->currentIndex(), 2) << "the model kept in PRODUCCION";
    EXPECT_EQ(fabrica->CboFichaEquipoModelos->count(), 8);
    fabrica->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(fabrica.isNull()) << "unloaded when it closes";
    EXPECT_TRUE(principal->isVisible());
    EXPECT_EQ(core::LeerIniFichero(QStringLiteral("PRODUCCION"), QStringLiteral("DIRECCION"), ini), QStringLiteral("2"));

    // The configuration window's editor: its accept loads the factory window
    // hidden and fills its two-table lists with the weekday tables.
    ASSERT_TRUE(principal->MostrarFicha(QStringLiteral("2")));
    principal->CmdFichaEquipo.at(3)->click();
    auto* config = test::VentanaAbierta<config::FrmConfig>();
    ASSERT_NE(config, nullptr);
    ASSERT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QStringLiteral(" | ")).toStdString();
    config::FrmTablasDias& editor = config->TablasDias();
    QTimer::singleShot(0, &editor, [&editor] { editor.Cmd[3]->click(); });
    config->CmdTonto_Click(config::FrmConfig::kTontoTablas);
    fabrica = test::VentanaAbierta<factory::FrmFabrica>();
    ASSERT_FALSE(fabrica.isNull());
    EXPECT_FALSE(fabrica->isVisible());
    const auto listas = fabrica->PanelTablas().Listas();
    EXPECT_EQ(listas[0].value(0), core::programa().TablasTou[0][0]);
    EXPECT_EQ(listas[1].value(0), core::programa().TablasTou[1][0]);
    EXPECT_FALSE(listas[0].isEmpty());
    config->CmdFichaEquipo_Click(1);
    EXPECT_TRUE(principal->isVisible());

    principal->close();
    test::TerminarPrograma();
}

TEST(FactoryProgram, EveryTextOfTheWindowIsWordedInEveryLanguage)
{
    // The keys the window asks for: its captions and tooltips, its messages and
    // the status texts of its reads for every model.
    std::set<int> claves = {13, 65, 77, 78, 79, 80, 81, 82, 84, 85, 86, 87, 93, 94, 242, 243, 244, 642, 643, 644,
                            318, 319, 320, 321, 408, 432, 433, 438, 645};
    factory::EnlaceFabrica e;
    e.programa.textos = [&claves](int n) {
        claves.insert(n);
        return QStringLiteral("x");
    };
    auto anotar = [&claves](int n) {
        claves.insert(n);
        return QString();
    };
    { factory::FrmFabrica ventana(e); }
    factory::SeleccionLectura todo;
    todo.fill(true);
    for (const core::ModeloMedidor& m : core::kModelos)
        factory::PlanLecturaFabrica(todo, m.indice, anotar);
    factory::TablaModelo(anotar);
    // The status texts of every write row (the tables' are the read plan's).
    for (int modelo : {1, 2}) {
        factory::ValoresProgramacion v;
        v.indiceModelo = modelo;
        v.marcas.fill(true);
        v.LstTipoCurva = 1;
        factory::Reprogramar(v, factory::VerificacionProgramacion{}, anotar);
    }
    ASSERT_GT(claves.size(), 80u);
    EXPECT_EQ(test::ClavesSinTexto(claves), QStringList());
}
