// The configuration button of the real main program: on a program folder made of
// the delivered files, one record of each model on a bus of simulated meters;
// the button opens the configuration window, which reads the selected meter in
// the chosen language, and closing it shows the main window again, at once even
// while a programming goes on to its end. That programming keeps to its own
// record whatever the main window then shows, the main window starts no other
// exchange until it has ended (and says why), and closing the main window
// meanwhile ends the program once it has ended. Also: every text the window
// uses is worded in the six delivered languages.
#include "app/program_hooks.h"
#include "comms/meter_link.h"
#include "config/config_window.h"
#include "config/config_window_fixture.h"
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
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

using namespace quelvo;

namespace {

// The program's clock runs this many times faster: pauses shrink, and so does
// the answer time-out (9000 ms in the folder's settings), which must still leave
// a loaded machine room to answer without a retry, since the tests count the
// requests the meter saw.
constexpr double kEscalaTiempo = 10;

}  // namespace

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
    platform::setTimeScale(kEscalaTiempo);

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

// The real program on a folder whose records "Meter 1" and "Meter 2" are the
// 7315 meters at addresses 1 and 2 of one simulated meter, the configuration
// window of the first opened from the main window.
class ConfigurationProgramOnOneMeter : public testing::Test {
protected:
    static constexpr int kCom = 7;

    // The folder with the records and the meter's port; the test may add to its
    // settings before the program starts.
    void PrepararCarpeta()
    {
        meter.addAddress(2, 7315);
        ASSERT_TRUE(bd.ok()) << bd.error().toStdString();
        for (int n : {1, 2}) {
            test::SetConfigurationRegisters(meter, 7315, n);
            core::TipoEquipo e = test::BaseDatosPrueba::equipo(QStringLiteral("Meter %1").arg(n));
            e.Modelo = 1;
            e.Direccion = QString::number(n);
            e.Puerto = kCom;
            ASSERT_EQ(bd.anadirEquipo(e, n), n);
        }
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
        platform::setTimeScale(kEscalaTiempo);
        principal = test::VentanaAbierta<records::FrmFichas>();
        ASSERT_NE(principal, nullptr);
        ASSERT_TRUE(principal->MostrarFicha(QStringLiteral("1")));
        principal->CmdFichaEquipo.at(3)->click();
        ventana = test::VentanaAbierta<config::FrmConfig>();
        ASSERT_NE(ventana, nullptr);
        ASSERT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QStringLiteral(" | ")).toStdString();
    }

    // The user's click on the list row of record `id` in the main window.
    void ElegirEnLaLista(const QString& id)
    {
        for (int i = 0; i < principal->ListView1->topLevelItemCount(); ++i) {
            QTreeWidgetItem* fila = principal->ListView1->topLevelItem(i);
            if (fila->text(0).trimmed() == id)
                principal->ListView1_ItemClick(fila);
        }
    }

    // The stored address of record `id`.
    static QString DireccionGuardada(qint64 id)
    {
        for (const core::TipoEquipo& e : core::baseDatos().Equipos())
            if (e.IdEquipo == id)
                return e.Direccion;
        return {};
    }

    // The main window's commands, each as its button's click does it.
    static std::vector<int> ComandosPrincipales()
    {
        std::vector<int> c;
        for (const records::BotonFichas& b : records::kBotonesFichas)
            if (b.comando)
                c.push_back(b.indice);
        return c;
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

// The new address of a programming closed on goes to the record the window was
// opened for, though the user picked another record in the main window shown
// meanwhile; the other record keeps its address.
TEST_F(ConfigurationProgramOnOneMeter, ANewAddressClosedOnGoesToItsOwnRecordWhateverTheListShows)
{
    ASSERT_NO_FATAL_FAILURE(PrepararCarpeta());
    ASSERT_NO_FATAL_FAILURE(AbrirConfiguracion());
    ventana->Txt[1]->setText(QStringLiteral("9"));

    meter.clearLog();
    bool elegida = false;
    QObject::connect(&meter, &test::SimulatedMeter::requestReceived, principal, [&] {
        if (elegida || !ventana)
            return;
        test::CerrarConLaBarra(ventana);
        ElegirEnLaLista(QStringLiteral("2"));
        elegida = principal->LblIdEquip->text().trimmed() == QStringLiteral("2");
    });
    ventana->CmdFichaEquipo_Click(config::FrmConfig::kBotonDireccion);
    ASSERT_TRUE(elegida) << "the list takes a click while the run goes on";

    const auto escritas = meter.writes();
    ASSERT_EQ(escritas.size(), 2);
    EXPECT_EQ(escritas[1].start, 528);
    EXPECT_EQ(test::Direcciones(meter), (QList<int>{1, 1}));
    EXPECT_TRUE(meter.addresses().contains(9));
    EXPECT_FALSE(meter.addresses().contains(1));
    EXPECT_EQ(dialogs.texts(), (QStringList{core::TextoIdioma(200), core::TextoIdioma(202)}));
    EXPECT_EQ(DireccionGuardada(1), QStringLiteral("9"));
    EXPECT_EQ(DireccionGuardada(2), QStringLiteral("2"));
    // The rewritten record is shown again, as after any change of the records.
    EXPECT_EQ(principal->LblIdEquip->text().trimmed(), QStringLiteral("1"));
    EXPECT_EQ(principal->TxtFichaEquipoDireccion->text(), QStringLiteral("9"));

    principal->close();
    test::TerminarPrograma();
}

// While a day-table programming goes on behind its closed window, every command
// of the main window is refused with the reason, so no second exchange shares
// the line: each table and month goes out once, and the programming ends well.
// Once it has ended the commands work again.
TEST_F(ConfigurationProgramOnOneMeter, ADayTableProgrammingClosedOnLetsNoOtherExchangeStart)
{
    ASSERT_NO_FATAL_FAILURE(PrepararCarpeta());
    ASSERT_NO_FATAL_FAILURE(AbrirConfiguracion());

    meter.clearLog();
    const std::vector<int> comandos = ComandosPrincipales();
    bool probados = false;
    // The user closes the window during the second frame and tries everything
    // in the main window during the fourth.
    const auto usuario = [&] {
        if (meter.requestCount() == 2 && ventana)
            test::CerrarConLaBarra(ventana);
        if (meter.requestCount() != 4 || probados)
            return;
        probados = true;
        ASSERT_TRUE(principal->isVisible());
        ElegirEnLaLista(QStringLiteral("2"));
        for (int i : comandos)
            principal->CmdFichaEquipo_Click(i);
    };
    const QMetaObject::Connection conexion = QObject::connect(&meter, &test::SimulatedMeter::requestReceived, principal,
                                                              usuario);
    ventana->CmdFichaEquipo_Click(config::FrmConfig::kBotonProgramarTablas);
    QObject::disconnect(conexion);
    ASSERT_TRUE(probados);

    const auto escritas = meter.writes();
    ASSERT_EQ(escritas.size(), 21) << "the enable row, 8 day tables and 12 months";
    std::set<int> registros;
    for (const auto& w : escritas)
        registros.insert(w.start);
    EXPECT_EQ(registros.size(), 21u) << "each once";
    EXPECT_EQ(meter.requestCount(), 21) << "nothing else asked of the meter";
    EXPECT_EQ(test::Direcciones(meter), QList<int>(21, 1));
    const QStringList cajas = dialogs.texts();
    EXPECT_EQ(cajas.count(core::TextoIdioma(670)), static_cast<int>(comandos.size()));
    EXPECT_EQ(dialogs.notices.count(core::TextoIdioma(670)), static_cast<int>(comandos.size()))
        << "none of them holds the programming up";
    EXPECT_EQ(cajas.last(), core::TextoIdioma(227));
    EXPECT_FALSE(cajas.contains(core::TextoIdioma(65)));
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && w != principal) << w->objectName().toStdString();

    // The run has returned: the configuration button opens the window again.
    dialogs.messages.clear();
    meter.clearLog();
    principal->CmdFichaEquipo.at(3)->click();
    EXPECT_TRUE(ventana->isVisible());
    EXPECT_EQ(ventana->windowTitle(), QStringLiteral("  Configuration Meter 2"));
    EXPECT_GT(meter.requestCount(), 1);
    EXPECT_FALSE(dialogs.texts().contains(core::TextoIdioma(670)));

    ventana->CmdFichaEquipo_Click(1);
    principal->close();
    test::TerminarPrograma();
}

// The main window closed while the hidden configuration window's day-table
// programming waits for a slow meter's answer: the close says the program ends
// once the programming has finished, the programming goes on to its end (every
// frame once, its result box), and then the program ends as its own close ends
// it, with its settings written and the line let go.
TEST_F(ConfigurationProgramOnOneMeter, TheMainWindowClosedDuringAHiddenProgrammingEndsTheProgramOnceItHasEnded)
{
    ASSERT_NO_FATAL_FAILURE(PrepararCarpeta());
    ASSERT_TRUE(platform::iniWrite(carpeta->ini(), QStringLiteral("TARIFASP"), QStringLiteral("T1"),
                                   QStringLiteral("0.125")));
    ASSERT_NO_FATAL_FAILURE(AbrirConfiguracion());

    // The meter takes its time over the enable row: while it waits, the user
    // closes the configuration window (it hides, the run goes on), then the main
    // window, twice.
    meter.clearLog();
    meter.pushFault(test::Fault::delayed(3000));
    bool cerrado = false;
    bool principalTrasCerrar = false;
    QObject::connect(&meter, &test::SimulatedMeter::requestReceived, principal, [&] {
        if (cerrado || !ventana)
            return;
        cerrado = true;
        test::CerrarConLaBarra(ventana);
        ASSERT_TRUE(principal->isVisible());
        test::CerrarConLaBarra(principal);
        principal->close();
        principalTrasCerrar = principal->isVisible() && core::programa().Saliendo == 0;
    });
    ventana->CmdFichaEquipo_Click(config::FrmConfig::kBotonProgramarTablas);
    ASSERT_TRUE(cerrado);
    EXPECT_TRUE(principalTrasCerrar) << "the main window stays while the programming runs";

    ASSERT_EQ(meter.writes().size(), 21);
    EXPECT_EQ(meter.requestCount(), 21) << "every frame once";
    const QStringList cajas = dialogs.texts();
    ASSERT_EQ(cajas.size(), 4) << cajas.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(cajas[1], core::TextoIdioma(671));
    EXPECT_EQ(cajas[2], core::TextoIdioma(671));
    EXPECT_EQ(cajas[3], core::TextoIdioma(227));
    EXPECT_EQ(dialogs.notices, (QStringList{core::TextoIdioma(671), core::TextoIdioma(671)}))
        << "the programming goes on whether or not the user has read them";

    // The program ends from the event loop once the programming has returned.
    platform::pause(200);
    EXPECT_EQ(core::programa().Saliendo, 1);
    EXPECT_FALSE(principal->isVisible());
    EXPECT_EQ(meter.requestCount(), 21);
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
