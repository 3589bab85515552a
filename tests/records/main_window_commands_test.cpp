// Commands of the main window: modem refusals, the record editor's opener, the
// store through the editor and the delete command.
#include "records/record_editor.h"
#include "records/main_window.h"

#include "core/database.h"
#include "core/language.h"
#include "core/program_state.h"
#include "platform/clock.h"
#include "support/fixtures/test_database.h"
#include "support/scripted_dialogs.h"
#include "support/sha256_hex.h"

#include <QApplication>
#include <QMessageBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace quelvo;
using records::FrmEditarFicha;
using records::FrmFichas;

namespace {

// Walks the application's top-level widgets and returns the first record editor found, shown or
// hidden, or null when none exists; tests call it after a command to see whether that command
// opened the editor.
FrmEditarFicha* Editor()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<FrmEditarFicha*>(w))
            return e;
    return nullptr;
}

// Fixture: a test database holding one TCP record with id 9, loaded into the equipment store and
// shown in a main window, so every test starts with record 9 as the shown record.
class Comandos : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The time scale is set to 100 for the test and set back to 1 in TearDown, so later tests
        // run at the normal scale.
        platform::setTimeScale(100);
        ASSERT_TRUE(bd.ok()) << bd.error().toStdString();
        // Later tests read these values back: the new-record test expects the editor to open with
        // model 6, connection 2, setting 3, port 5020 and this IP, and the edit test expects
        // address 17 and the "-" line names.
        core::TipoEquipo tcp = test::BaseDatosPrueba::equipo(QStringLiteral("TCP meter"));
        tcp.Conexion = 2;
        tcp.Puerto = 5020;
        tcp.IP = QStringLiteral("10.0.0.9");
        tcp.Modelo = 6;
        tcp.SetPort = 3;
        tcp.Direccion = QStringLiteral("17");
        tcp.Telefono = QStringLiteral("-");
        tcp.L1 = QStringLiteral("-");
        tcp.L2 = QStringLiteral("-");
        tcp.L3 = QStringLiteral("-");
        // The record is added before the store is loaded, so the first record the window shows is
        // id 9, as the last assertion here checks.
        idTcp = bd.anadirEquipo(tcp, 9);
        ASSERT_TRUE(bd.abrirYCargar(base));
        principal = std::make_unique<FrmFichas>(base);
        principal->show();
        // The id label can carry padding, so it is trimmed before it is compared.
        ASSERT_EQ(principal->LblIdEquip->text().trimmed(), QStringLiteral("9"));
    }
    void TearDown() override
    {
        // The window is destroyed first. The modem flag is reset because several tests set it to
        // true and the program state outlives the fixture.
        principal.reset();
        core::programa().ModemConectado = false;
        platform::setTimeScale(1);
    }

    test::BaseDatosPrueba bd;
    core::BaseDatosEquipos base{QStringLiteral("commands_test")};
    std::unique_ptr<FrmFichas> principal;
    qint64 idTcp = 0;
};

}  // namespace

// With the modem flagged as connected, buttons 0, 1, 2 and 11 each raise exactly one critical box
// with the fixed modem text. The second loop shows that the other indexes, including ones with no
// button such as 42, raise no box.
TEST_F(Comandos, RecordCommandsAreRefusedDuringAModemCall)
{
    core::programa().ModemConectado = true;
    // Records each box the window asks for, with its icon, text and buttons, so the test can count
    // and inspect them.
    test::ScriptedDialogs dialogos;
    for (int i : {0, 1, 2, 11}) {
        SCOPED_TRACE(i);
        // Cleared for each index so that the size check counts only the box from this index's
        // click.
        dialogos.messages.clear();
        principal->CmdFichaEquipo_Click(i);
        ASSERT_EQ(dialogos.messages.size(), 1u);
        EXPECT_EQ(dialogos.messages[0].icon, platform::BoxIcon::Critical);
        EXPECT_EQ(dialogos.messages[0].text,
                  QStringLiteral("EL MODEM ESTA CONECTADO\r\nAcción no permitida con el MODEM ACTIVADO"));
    }
    // A null editor counts as not visible. This shows the refused commands 0 and 1 opened no
    // editor, and the next check shows command 2 deleted nothing.
    EXPECT_EQ(Editor() ? Editor()->isVisible() : false, false);
    EXPECT_EQ(base.NumEquipos(), 1);
    // The other buttons are not refused.
    dialogos.messages.clear();
    // Only the absence of boxes is checked here, not what these commands open.
    for (int i : {3, 4, 5, 6, 10, 12, 99, 42})
        principal->CmdFichaEquipo_Click(i);
    EXPECT_TRUE(dialogos.messages.empty());
}

// AlternarFabrica returns the new mode as optional<bool>: true on the first call and false on the
// second. Button 7 is enabled only while the mode is on.
TEST_F(Comandos, FactoryButtonFollowsManufacturerMode)
{
    // Outside manufacturer mode the factory button is off.
    EXPECT_FALSE(principal->CmdFichaEquipo[7]->isEnabled());
    // With record 9 shown, the other buttons start enabled.
    for (int i : {0, 1, 2, 3, 4, 5, 6, 11, 99}) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(principal->CmdFichaEquipo[i]->isEnabled());
    }
    // The manufacturer keyword switches the factory button on and off again.
    EXPECT_EQ(principal->AlternarFabrica(), std::optional<bool>(true));
    EXPECT_TRUE(principal->CmdFichaEquipo[7]->isEnabled());
    EXPECT_EQ(principal->AlternarFabrica(), std::optional<bool>(false));
    EXPECT_FALSE(principal->CmdFichaEquipo[7]->isEnabled());
}

// The factory opener runs while the main window is still visible, and the main window hides only
// after the opener returns.
TEST_F(Comandos, FactoryCommandShowsTheFactoryWindowInPlaceOfTheMainWindow)
{
    int aperturas = 0;
    bool visibleAlAbrir = false;
    // The lambda replaces the opener and records how often it runs and whether the main window was
    // visible at that moment.
    principal->AbrirFabrica = [&] {
        ++aperturas;
        visibleAlAbrir = principal->isVisible();
    };
    // Manufacturer mode has to be on first: button 7 is disabled otherwise, and click() on a
    // disabled button does nothing.
    principal->AlternarFabrica();
    principal->CmdFichaEquipo[7]->click();
    EXPECT_EQ(aperturas, 1);
    EXPECT_TRUE(visibleAlAbrir) << "the factory window is shown before the main window hides";
    EXPECT_FALSE(principal->isVisible());
}

// Command 6 calls AbrirCurvaCargas for models 1, 2, 5, 6 and 7, passing true only for model 5.
// Model 4 instead gets a critical box with language text 477 and nothing opens.
TEST_F(Comandos, LoadCurveCommandOpensTheWindowOfTheModel)
{
    test::ScriptedDialogs dialogos;
    QList<bool> abiertas;
    // The flag from each call is collected, so each case checks both that exactly one window
    // opened and which flag it was given.
    principal->AbrirCurvaCargas = [&](bool tresPorUno) { abiertas << tresPorUno; };
    for (auto [modelo, abre, tres] : {std::tuple{1, true, false}, {2, true, false}, {4, false, false},
                                      {5, true, true}, {6, true, false}, {7, true, false}}) {
        SCOPED_TRACE(modelo);
        abiertas.clear();
        dialogos.messages.clear();
        // Only the combo is changed, and stored record 9 stays model 6, so the refusal for model 4
        // shows that the command reads the model from the combo.
        principal->CboFichaEquipoModelos->setCurrentIndex(modelo);
        principal->CmdFichaEquipo_Click(6);
        if (abre) {
            EXPECT_EQ(abiertas, QList<bool>{tres});
            EXPECT_TRUE(dialogos.messages.empty());
        } else {
            // Model index 4 has no load curve: refused, nothing opens.
            EXPECT_TRUE(abiertas.isEmpty());
            ASSERT_EQ(dialogos.messages.size(), 1u);
            EXPECT_EQ(dialogos.messages[0].text, core::TextoIdioma(477));
            EXPECT_EQ(dialogos.messages[0].icon, platform::BoxIcon::Critical);
        }
    }
}

// Command 3 reaches AbrirConfiguracion through a real button click and through
// CmdFichaEquipo_Click, and it still does so with the modem connected.
TEST_F(Comandos, ConfigurationButtonOpensThroughTheProgramsOpener)
{
    int aperturas = 0;
    principal->AbrirConfiguracion = [&aperturas] { ++aperturas; };
    EXPECT_TRUE(principal->CmdFichaEquipo[3]->isEnabled());
    principal->CmdFichaEquipo[3]->click();
    EXPECT_EQ(aperturas, 1);
    // During a modem call it still opens: only commands 0, 1, 2 and 11 are refused.
    core::programa().ModemConectado = true;
    principal->CmdFichaEquipo_Click(3);
    EXPECT_EQ(aperturas, 2);
}

// While a window closed during its run still holds the program's turn (its
// programming goes on out of sight), no button starts its command: each tells
// why, and nothing opens, is asked of a meter or is deleted. Once the turn is
// free the commands work again.
TEST_F(Comandos, NoCommandStartsWhileAClosedWindowsRunHoldsTheTurn)
{
    // Each opener pushes its name. An empty vector shows that nothing opened while the turn was
    // held, and afterwards the vector must hold configuration and energies in that order.
    std::vector<std::string> abiertas;
    principal->AbrirConfiguracion = [&] { abiertas.push_back("configuration"); };
    principal->AbrirAnalizador = [&] { abiertas.push_back("analyser"); };
    principal->AbrirEnergias = [&] { abiertas.push_back("energies"); };
    principal->AbrirCurvaCargas = [&](bool) { abiertas.push_back("load curve"); };
    principal->AbrirFabrica = [&] { abiertas.push_back("factory"); };
    principal->AbrirAutomatico = [&] { abiertas.push_back("automatic reading"); };
    // A web window is given so the test can check that command 99 does not show it while the turn
    // is held.
    QWidget web;
    principal->EstablecerVentanaWeb(&web);

    // Tomar holds the program's turn as a running window's programming would. From here, every
    // button that has a command must be refused.
    principal->Turno()->Tomar();
    test::ScriptedDialogs dialogos;
    // Entries with no command have nothing to refuse and are skipped.
    for (const records::BotonFichas& b : records::kBotonesFichas) {
        if (!b.comando)
            continue;
        SCOPED_TRACE(b.indice);
        dialogos.messages.clear();
        principal->CmdFichaEquipo_Click(b.indice);
        ASSERT_EQ(dialogos.messages.size(), 1u) << "the settings, modem and import dialogs ask nothing either";
        EXPECT_EQ(dialogos.messages[0].icon, platform::BoxIcon::Warning);
        EXPECT_EQ(dialogos.messages[0].text, core::TextoIdioma(670));
        // notices counts the boxes shown without waiting for an answer, so equal counts mean every
        // refusal was a notice. It is cleared for each button so the comparison covers only that
        // button.
        EXPECT_EQ(dialogos.notices.size(), dialogos.messages.size()) << "the box does not hold the run up";
        dialogos.notices.clear();
        EXPECT_TRUE(principal->isVisible());
    }
    EXPECT_TRUE(abiertas.empty());
    EXPECT_FALSE(web.isVisible());
    EXPECT_FALSE(Editor() && Editor()->isVisible());
    EXPECT_EQ(base.NumEquipos(), 1) << "nothing deleted";

    // Once the run is over, the box that refused goes: it told of that run.
    EXPECT_TRUE(dialogos.withdrawn.isEmpty());
    // Releasing the turn withdraws the refusal box. withdrawn holds one text 670 even though every
    // button was refused, matching the next test, where a run's refusals show a single box.
    principal->Turno()->Dejar();
    EXPECT_EQ(dialogos.withdrawn, QStringList{core::TextoIdioma(670)});
    dialogos.messages.clear();
    // With the turn free, commands 3 and 5 reach their openers and raise no box.
    for (int i : {3, 5})
        principal->CmdFichaEquipo_Click(i);
    EXPECT_EQ(abiertas, (std::vector<std::string>{"configuration", "energies"}));
    EXPECT_TRUE(dialogos.messages.empty());
}

// The real box that refuses a command while a closed window's run holds the
// turn stays up while the run goes on and is gone once it ends; a refusal in a
// later run shows it again.
TEST_F(Comandos, TheBoxThatRefusedACommandGoesWhenTheRunEnds)
{
    // No scripted dialogs here: real QMessageBox windows are counted. The lambda counts visible
    // top-level boxes whose text is language text 670.
    int aperturas = 0;
    principal->AbrirConfiguracion = [&aperturas] { ++aperturas; };
    const auto cajas = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible() && b->text() == core::TextoIdioma(670))
                ++n;
        return n;
    };
    // Two rounds show that a box removed at the end of one run is shown again by a refusal in the
    // next run.
    for (int vuelta = 0; vuelta < 2; ++vuelta) {
        SCOPED_TRACE(vuelta);
        principal->Turno()->Tomar();
        // Two refused commands in the same run must leave only one box visible.
        principal->CmdFichaEquipo_Click(3);
        principal->CmdFichaEquipo_Click(5);
        // Events are processed so that showing or removing the box takes effect before counting.
        QApplication::processEvents();
        EXPECT_EQ(cajas(), 1) << "shown once, while the run goes on";
        principal->Turno()->Dejar();
        QApplication::processEvents();
        EXPECT_EQ(cajas(), 0);
    }
    EXPECT_EQ(aperturas, 0);
}

// With the modem connected, what is refused for it is told in a box that does
// not hold up a run going on out of sight (a closed window's programming over
// the call); with no run going on the box waits for its OK as before.
TEST_F(Comandos, ModemBoxesDoNotHoldUpARunGoingOn)
{
    // The first button flagged rechazadoConModem is used. The assertion below fails the test if
    // the table has no such button.
    core::programa().ModemConectado = true;
    const records::BotonFichas* rechazado = nullptr;
    for (const records::BotonFichas& b : records::kBotonesFichas)
        if (b.rechazadoConModem && !rechazado)
            rechazado = &b;
    ASSERT_NE(rechazado, nullptr);
    // Each round gets its own scripted dialogs, so counts start at zero. With no run, both boxes
    // wait for an answer (0 notices). With the turn held, both are notices (2).
    for (const bool enCurso : {false, true}) {
        SCOPED_TRACE(enCurso ? "a run going on" : "no run");
        test::ScriptedDialogs dialogos;
        if (enCurso)
            principal->Turno()->Tomar();
        principal->CmdFichaEquipo_Click(rechazado->indice);
        // The close is refused while the modem is connected, which gives the second box and keeps
        // the window visible for the next round.
        principal->close();
        ASSERT_EQ(dialogos.messages.size(), 2u) << dialogos.texts().join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(dialogos.messages[0].text.startsWith(QStringLiteral("EL MODEM ESTA CONECTADO")));
        EXPECT_TRUE(dialogos.messages[1].text.endsWith(QStringLiteral("Desconecte el modem antes de cerrar la aplicación")));
        EXPECT_EQ(dialogos.notices.size(), enCurso ? 2 : 0);
        EXPECT_TRUE(principal->isVisible()) << "the close is refused while the modem is connected";
        if (enCurso)
            principal->Turno()->Dejar();
    }
    core::programa().ModemConectado = false;
}

// A new record opens the editor tagged "NUEVA" and hides the main window. Description, client and
// installation start as language texts 49, 448 and 449, and address and phone start empty. Model,
// connection, setting, port and IP come from shown record 9, and the line names start as L1 to L3.
TEST_F(Comandos, NewRecordStartsWithTheShownConnection)
{
    principal->CmdFichaEquipo_Click(0);
    FrmEditarFicha* e = Editor();
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->isVisible());
    EXPECT_FALSE(principal->isVisible());
    EXPECT_EQ(e->Tag, QStringLiteral("NUEVA"));
    EXPECT_EQ(e->windowTitle(), QStringLiteral("  ") + core::TextoIdioma(49));
    EXPECT_EQ(e->TxtFichaEquipoDescripcion->text(), core::TextoIdioma(49));
    EXPECT_EQ(e->TxtFichaEquipoCliente->text(), core::TextoIdioma(448));
    EXPECT_EQ(e->TxtFichaEquipoInstalacion->text(), core::TextoIdioma(449));
    EXPECT_TRUE(e->TxtFichaEquipoDireccion->text().isEmpty());
    EXPECT_TRUE(e->TxtTELGSM->text().isEmpty());
    EXPECT_EQ(e->CboFichaEquipoModelos->currentIndex(), 6);
    EXPECT_EQ(e->CboFichaEquipoConexion->currentIndex(), 2);
    EXPECT_EQ(e->CboSetting->currentIndex(), 3);
    // The setting list holds one entry more than the stored speeds, and the connection list holds
    // six kinds.
    EXPECT_EQ(e->CboSetting->count(), base.NumVelocidades() + 1);
    EXPECT_EQ(e->CboFichaEquipoConexion->count(), 6);
    EXPECT_EQ(e->TxtFichaEquipoPuerto->text(), QStringLiteral("5020"));
    EXPECT_EQ(e->TxtFichaEquipoIp->text(), QStringLiteral("10.0.0.9"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(e->Txt3x1[i]->text(), QStringLiteral("L%1").arg(i + 1));

    // Stored as a new record, which the main window then shows.
    e->TxtFichaEquipoDireccion->setText(QStringLiteral("33"));
    e->PonerDescripcion(QStringLiteral("Second meter"));
    // Editor command 1 stores the record. The editor hides, the main window comes back showing the
    // new record under a new id, and the store holds two records.
    e->CmdFichaEquipo_Click(1);
    EXPECT_FALSE(e->isVisible());
    EXPECT_TRUE(principal->isVisible());
    EXPECT_EQ(base.NumEquipos(), 2);
    EXPECT_EQ(principal->TxtFichaEquipoDescripcion->text(), QStringLiteral("Second meter"));
    EXPECT_EQ(principal->TxtFichaEquipoDireccion->text(), QStringLiteral("33"));
    EXPECT_NE(principal->LblIdEquip->text().trimmed(), QStringLiteral("9"));
}

// The editor the main window opens switches the program's own manufacturer mode
// with its keyword, together with the factory button.
TEST_F(Comandos, EditorKeywordSwitchesTheProgramsManufacturerMode)
{
    // The shared mode is saved here and restored at the end, because program state outlives the
    // test.
    const bool antes = core::programa().ModoFabricante;
    core::programa().ModoFabricante = false;
    principal->CmdFichaEquipo_Click(1);
    FrmEditarFicha* e = Editor();
    ASSERT_NE(e, nullptr);
    const QString palabra = QStringLiteral("MAKERWORDX");
    // The editor's keywords are given as SHA-256 hex digests of three words. Only the second word
    // is typed below.
    e->Claves() = records::PalabrasClave(test::Sha256Hex(QStringLiteral("TRACEWORDX")), test::Sha256Hex(palabra),
                                         test::Sha256Hex(QStringLiteral("SEARCHWORDX")));
    // Clears the description box by selecting all and sending Backspace, then sends one KeyPress
    // per character. The editor therefore reacts to typing, not to setText.
    auto teclear = [e](const QString& texto) {
        e->TxtFichaEquipoDescripcion->selectAll();
        QKeyEvent borra(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QApplication::sendEvent(e->TxtFichaEquipoDescripcion, &borra);
        for (QChar ch : texto) {
            QKeyEvent pulsa(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(e->TxtFichaEquipoDescripcion, &pulsa);
        }
    };
    // Expectations are relative to the button's starting state, so each typing of the word must
    // flip both the program's mode and button 7.
    const bool botonAntes = principal->CmdFichaEquipo.at(7)->isEnabled();
    teclear(palabra);
    EXPECT_EQ(core::programa().ModoFabricante, !botonAntes);
    EXPECT_EQ(principal->CmdFichaEquipo.at(7)->isEnabled(), !botonAntes);
    teclear(palabra);
    EXPECT_EQ(core::programa().ModoFabricante, botonAntes);
    EXPECT_EQ(principal->CmdFichaEquipo.at(7)->isEnabled(), botonAntes);
    e->CmdFichaEquipo_Click(0);
    core::programa().ModoFabricante = antes;
}

// Editing opens the editor tagged "EDITA" with title text 43 and record 9's fields. Saving a
// changed port updates record 9 in place, so the count stays 1, the id stays 9 and the main window
// shows the new port.
TEST_F(Comandos, EditCopiesTheShownRecordAndUpdatesIt)
{
    principal->CmdFichaEquipo_Click(1);
    FrmEditarFicha* e = Editor();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Tag, QStringLiteral("EDITA"));
    EXPECT_EQ(e->windowTitle(), QStringLiteral("  ") + core::TextoIdioma(43));
    EXPECT_EQ(e->TxtFichaEquipoDescripcion->text(), QStringLiteral("TCP meter"));
    EXPECT_EQ(e->TxtFichaEquipoDireccion->text(), QStringLiteral("17"));
    EXPECT_EQ(e->TxtFichaEquipoCliente->text(), QStringLiteral("Cliente"));
    EXPECT_EQ(e->Txt3x1[0]->text(), QStringLiteral("-"));
    EXPECT_EQ(e->CboFichaEquipoModelos->currentIndex(), 6);

    e->TxtFichaEquipoPuerto->setText(QStringLiteral("6000"));
    e->CmdFichaEquipo_Click(1);
    EXPECT_EQ(base.NumEquipos(), 1);
    EXPECT_EQ(principal->LblIdEquip->text().trimmed(), QStringLiteral("9"));
    EXPECT_EQ(principal->TxtFichaEquipoPuerto->text(), QStringLiteral("6000"));
    // Reads the column straight from the database to check that the save kept the stored phone as
    // "-".
    EXPECT_EQ(bd.valor(QStringLiteral("SELECT TELEFONO FROM equipos WHERE IdEquipo=9")).toString(),
              QStringLiteral("-"));
}

// Delete asks Yes/No with the description followed by text 44. No keeps the record. Yes removes
// the only record, empties the list and display, resets both combos to 0, keeps the client box and
// disables buttons 1 to 6 and 99. A final count of 2 means the delete itself raised no further
// box.
TEST_F(Comandos, DeleteAsksAndEmptiesTheDisplayOfTheLastRecord)
{
    test::ScriptedDialogs dialogos;
    dialogos.answers = {platform::BoxAnswer::No};
    principal->CmdFichaEquipo_Click(2);
    ASSERT_EQ(dialogos.messages.size(), 1u);
    EXPECT_EQ(dialogos.messages[0].buttons, platform::BoxButtons::YesNo);
    EXPECT_EQ(dialogos.messages[0].text, QStringLiteral("TCP meter\r\n") + core::TextoIdioma(44));
    EXPECT_EQ(base.NumEquipos(), 1);

    dialogos.answers = {platform::BoxAnswer::Yes};
    principal->CmdFichaEquipo_Click(2);
    EXPECT_EQ(base.NumEquipos(), 0);
    EXPECT_EQ(principal->ListView1->topLevelItemCount(), 0);
    EXPECT_TRUE(principal->TxtFichaEquipoDescripcion->text().isEmpty());
    EXPECT_TRUE(principal->TxtFichaEquipoDireccion->text().isEmpty());
    EXPECT_TRUE(principal->TxtFichaEquipoPuerto->text().isEmpty());
    EXPECT_TRUE(principal->TxtFichaEquipoIp->text().isEmpty());
    EXPECT_EQ(principal->CboFichaEquipoModelos->currentIndex(), 0);
    EXPECT_EQ(principal->CboFichaEquipoConexion->currentIndex(), 0);
    EXPECT_EQ(principal->TxtFichaEquipoCliente->text(), QStringLiteral("Cliente"));  // kept
    for (int i : {1, 2, 3, 4, 5, 6, 99})
        EXPECT_FALSE(principal->CmdFichaEquipo[i]->isEnabled()) << i;
    EXPECT_EQ(dialogos.messages.size(), 2u);
}

TEST_F(Comandos, WebWindowTakesThePlaceOfTheMainWindow)
{
    // Before the program hands the web window over, the button shows nothing;
    // a window named like it is not looked for.
    QWidget web;
    // The name "MF" checks that command 99 does not find a window by its name; only the one handed
    // over through EstablecerVentanaWeb is shown.
    web.setObjectName(QStringLiteral("MF"));
    principal->CmdFichaEquipo_Click(99);
    EXPECT_FALSE(web.isVisible());
    EXPECT_TRUE(principal->isVisible());

    principal->EstablecerVentanaWeb(&web);
    principal->CmdFichaEquipo_Click(99);
    EXPECT_TRUE(web.isVisible());
    EXPECT_FALSE(principal->isVisible());
    // Hiding the web window makes the main window visible again.
    web.hide();
    EXPECT_TRUE(principal->isVisible());
}

// Box limits hold for typing only: a record whose texts are longer than the
// editor's boxes (imported, or made from a command line) is shown whole, and a
// save never stores a cut description in its place.
TEST_F(Comandos, EditShowsLongTextsWholeAndNeverStoresThemCut)
{
    // 44 characters, longer than the description box's typing limit of 30 checked at the end.
    const QString larga = QStringLiteral("Meter with a description of forty-four chars");
    ASSERT_GT(larga.size(), 30);
    // The row is updated directly, then the store is reloaded and record 9 shown again, so the
    // long text reaches the window as loaded data, not as typing.
    ASSERT_TRUE(bd.ejecutar(QStringLiteral("UPDATE equipos SET DESCRIPCION=? WHERE IdEquipo=9"), {larga}));
    ASSERT_TRUE(bd.abrirYCargar(base));
    principal->RecargarYMostrar(QStringLiteral("9"));
    principal->CmdFichaEquipo_Click(1);
    FrmEditarFicha* e = Editor();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->TxtFichaEquipoDescripcion->text(), larga);

    // A save without changes must store the whole 44-character text, not a cut to 30.
    e->CmdFichaEquipo_Click(1);
    const QString guardada =
        bd.valor(QStringLiteral("SELECT DESCRIPCION FROM equipos WHERE IdEquipo=9")).toString();
    EXPECT_EQ(guardada, larga);

    // A shorter text afterwards gets the usual typing limit back.
    e->hide();
    // After the long record, the editor opened for a new record has limits of 30 for the
    // description and 15 for the phone again.
    principal->CmdFichaEquipo_Click(0);
    EXPECT_EQ(Editor()->TxtFichaEquipoDescripcion->maxLength(), 30);
    EXPECT_EQ(Editor()->TxtTELGSM->maxLength(), 15);
}

// Standalone test with an empty table: button 5 starts disabled. Once a record is added and shown,
// clicking it calls AbrirEnergias with that record selected and hides the main window.
TEST(ComandosVentanas, EnergyButtonOpensTheGivenWindow)
{
    test::BaseDatosPrueba bd;
    ASSERT_TRUE(bd.ok()) << bd.error().toStdString();
    core::BaseDatosEquipos base{QStringLiteral("commands_energy_test")};
    ASSERT_TRUE(bd.abrirYCargar(base));
    FrmFichas principal(base);
    int abiertas = 0;
    principal.AbrirEnergias = [&] {
        ++abiertas;
        EXPECT_EQ(principal.EquipoSeleccionado().Descripcion, QStringLiteral("Meter"));
    };
    principal.show();
    // Without records the button waits for one.
    EXPECT_FALSE(principal.CmdFichaEquipo[5]->isEnabled());

    // The reload asks for id "1". The description check inside the opener confirms that this
    // record is the selected one.
    ASSERT_NE(bd.anadirEquipo(test::BaseDatosPrueba::equipo(QStringLiteral("Meter"))), 0);
    principal.RecargarYMostrar(QStringLiteral("1"));
    ASSERT_TRUE(principal.CmdFichaEquipo[5]->isEnabled());
    principal.CmdFichaEquipo[5]->click();
    EXPECT_EQ(abiertas, 1);
    EXPECT_FALSE(principal.isVisible());
}
