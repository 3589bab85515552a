// The factory window's panels on their own: the two-table lists and the table
// summaries, the daylight-saving rows and their frames, and the display program
// with its page bytes.
#include "factory/factory_display_panel.h"
#include "factory/factory_dst_panel.h"
#include "factory/factory_tables_panel.h"

#include "config/dialog_helpers.h"
#include "support/marked_texts.h"
#include "support/scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace quelvo;
using namespace quelvo::factory;

namespace {

// Text source handed to every panel: key n becomes "T" with n padded to three digits, so 87 reads
// "T087" and 242 "T242". That lets each test name exactly which message a dialog showed.
QString Texto(int n)
{
    return QStringLiteral("T%1").arg(n, 3, 10, QChar('0'));
}

// Line break that joins a row's text to the message key in the delete prompts checked at the end
// of the change-date and display tests.
const QString kFin = QStringLiteral("\r\n");

// The rows of a list as texts, so a whole list can be compared in one expectation.
QStringList Filas(const QListWidget* l)
{
    return config::TextosLista(l);
}

// Clears the box, then types key by key, so the box's own input handling runs as it would for a
// user. The winter year copying the summer year depends on this.
void Escribir(QLineEdit* caja, const QString& texto)
{
    caja->clear();
    QTest::keyClicks(caja, texto);
}

// Sends a Delete key press straight to the widget and waits for it to be handled, so any
// confirmation prompt has been answered before the next line runs.
void PulsarSuprimir(QWidget* w)
{
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Fixture that gives the panels a parent window and scripts their dialogs. The dialogs record each
// message box and prompt and answer them from queues, so no real dialog blocks a test.
class Paneles : public test::ConTextosMarcados {
protected:
    QWidget ventana;
    test::ScriptedDialogs dialogos;
};

}  // namespace

// ---------------------------------------------------------------- tables

TEST_F(Paneles, TwoTableListsTakePeriodsByTheEditorsRulesWithoutTouchingTheSharedTables)
{
    // Shared day tables, all empty; the two-table lists must edit their own rows, not these.
    core::TablasDia tablas{};
    PanelTablasFabrica p(tablas, Texto, QStringLiteral("Q"), &ventana);
    Escribir(p.TxtHora[0], "08:00");
    Escribir(p.TxtTarifa[0], "1");
    p.CmdDiscriminaHorariaModifReg[0]->click();
    Escribir(p.TxtHora[0], "06:30");
    Escribir(p.TxtTarifa[0], "3");
    // A second period at 06:30; the list keeps its rows in start-time order, so it goes above
    // 08:00.
    p.CmdDiscriminaHorariaModifReg[0]->click();
    // The same start time replaces its period.
    Escribir(p.TxtTarifa[0], "2");
    p.CmdDiscriminaHorariaModifReg[0]->click();
    // Two rows only: the third click replaced the 06:30 period's tariff 3 with 2 instead of adding
    // a row.
    EXPECT_EQ(Filas(p.LstTou[0]), QStringList({"06:30 - T2", "08:00 - T1"}));
    EXPECT_TRUE(Filas(p.LstTou[1]).isEmpty());
    EXPECT_TRUE(tablas[0][0].isEmpty());
    EXPECT_TRUE(dialogos.messages.empty());

    // Three refused entries: hour 25, tariff 5 and an hour without its leading zero. Each must
    // raise exactly one critical message, T242, and add nothing.
    for (auto [hora, tarifa] : {std::pair{"25:00", "1"}, std::pair{"08:00", "5"}, std::pair{"8:00", "1"}}) {
        SCOPED_TRACE(hora);
        dialogos.messages.clear();
        Escribir(p.TxtHora[1], hora);
        Escribir(p.TxtTarifa[1], tarifa);
        p.CmdDiscriminaHorariaModifReg[1]->click();
        ASSERT_EQ(dialogos.texts(), QStringList({"T242"}));
        EXPECT_EQ(dialogos.messages[0].icon, platform::BoxIcon::Critical);
    }
    EXPECT_TRUE(Filas(p.LstTou[1]).isEmpty());
}

TEST_F(Paneles, ANinthPeriodIsRefusedAndDeletingAsksFirst)
{
    core::TablasDia tablas{};
    PanelTablasFabrica p(tablas, Texto, QStringLiteral("Q"), &ventana);
    // Eight periods two hours apart, 00:00 to 14:00, fill list 0 to its limit.
    QStringList ocho;
    for (int h = 0; h < 8; ++h)
        ocho << QStringLiteral("%1:00 - T1").arg(h * 2, 2, 10, QChar('0'));
    p.PonerListas(ocho, {});
    Escribir(p.TxtHora[0], "23:00");
    Escribir(p.TxtTarifa[0], "4");
    // A ninth period is refused with T243, and the list stays at eight rows.
    p.CmdDiscriminaHorariaModifReg[0]->click();
    EXPECT_EQ(dialogos.texts(), QStringList({"T243"}));
    EXPECT_EQ(p.LstTou[0]->count(), 8);

    // Clicking a period fills the boxes; Delete asks (Yes by default) and removes it.
    p.LstTou[0]->setCurrentRow(2);
    // Row 2 is "04:00 - T1"; the click splits it back into the hour and tariff boxes.
    p.LstTou_Click(0);
    EXPECT_EQ(p.TxtHora[0]->text(), "04:00");
    EXPECT_EQ(p.TxtTarifa[0]->text(), "1");
    dialogos.messages.clear();
    // The first prompt is answered No, so the row stays.
    dialogos.answers = {platform::BoxAnswer::No};
    PulsarSuprimir(p.LstTou[0]);
    EXPECT_EQ(p.LstTou[0]->count(), 8);
    p.LstTou[0]->setCurrentRow(2);
    // No scripted answer is left for this second prompt; the row goes, and the prompt's default is
    // checked to be Yes.
    PulsarSuprimir(p.LstTou[0]);
    EXPECT_EQ(p.LstTou[0]->count(), 7);
    ASSERT_EQ(dialogos.messages.size(), 2u);
    // The prompt reads key 244, the row's text, then " ? ".
    EXPECT_EQ(dialogos.messages[1].text, "T244 04:00 - T1 ? ");
    EXPECT_EQ(dialogos.messages[1].defaultAnswer, platform::BoxAnswer::Yes);
}

TEST_F(Paneles, SummariesShowTheSharedTablesAndTheirEmptiedMark)
{
    core::TablasDia tablas{};
    tablas[2] = {"00:00 - T3", "08:00 - T1", "22:00 - T2"};
    tablas[7] = {"00:00 - T3", "08:00 - T1", "12:00 - T2", "22:00 - T4"};
    PanelTablasFabrica p(tablas, Texto, QStringLiteral("Q"), &ventana);
    // Each label summarises one shared day table; an empty table gives an empty label.
    p.Presenta_Tablas();
    EXPECT_EQ(p.LblTablas[0]->text(), "");
    EXPECT_EQ(p.LblTablas[2]->text(), "00:00-T3, 08:00-T1, 22:00-T2");
    // With four periods the label shows the first three and ",.." while the tooltip lists all
    // four, with spaces around them.
    EXPECT_EQ(p.LblTablas[7]->text(), "00:00-T3, 08:00-T1, 12:00-T2,..");
    EXPECT_EQ(p.LblTablas[7]->toolTip(), " 00:00-T3, 08:00-T1, 12:00-T2, 22:00-T4 ");
    // Every label becomes "¿ ?" and loses its tooltip, whatever the tables hold.
    p.MarcarTablasBorradas();
    for (QLabel* l : p.LblTablas) {
        EXPECT_EQ(l->text(), "¿ ?");
        EXPECT_TRUE(l->toolTip().isEmpty());
    }
}

// ---------------------------------------------------------------- daylight saving

TEST_F(Paneles, ChangeRowsAreTypedWithTheDialogsChecksInTheFactoryFormat)
{
    PanelCambiosFabrica p(Texto, QStringLiteral("Q"), &ventana);
    // The ten boxes are summer day, month, year, hour and minute, then the same five for winter,
    // as the expected texts further down show.
    auto caja = [&](int i) { return p.TxtHora2[static_cast<size_t>(i)]; };
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(caja(i)->text().isEmpty()) << i;
    Escribir(caja(PanelCambiosFabrica::kAnio), "2031");
    EXPECT_EQ(caja(PanelCambiosFabrica::kAnioInvierno)->text(), "2031") << "the winter year follows at once";
    EXPECT_TRUE(caja(PanelCambiosFabrica::kAnioInvierno)->isReadOnly());
    // Boxes 2 and 7 (the two years) are left out: the summer year was typed above and the winter
    // year copies it.
    const std::pair<int, const char*> valores[] = {{0, "30"}, {1, "3"}, {3, "2"}, {4, "0"},
                                                   {5, "26"}, {6, "10"}, {8, "3"}, {9, "15"}};
    for (auto [i, v] : valores)
        Escribir(caja(i), v);
    p.CmdFechasCambio[PanelCambiosFabrica::kAnadir]->click();
    Escribir(caja(PanelCambiosFabrica::kAnio), "2030");
    // Only the year changes, so this adds a 2030 row; the list keeps date order and shows it
    // first.
    p.CmdFechasCambio[PanelCambiosFabrica::kAnadir]->click();
    // Single-digit months and hours are shown with two digits, e.g. "3" becomes "03".
    EXPECT_EQ(Filas(p.LstCambiosFecha),
              QStringList({"30/03/2030 02:00 - 26/10/2030 03:15", "30/03/2031 02:00 - 26/10/2031 03:15"}));
    EXPECT_TRUE(dialogos.messages.empty());

    // Out of range: hour 0 and month 13 are refused, the list is unchanged.
    for (auto [i, v] : {std::pair{3, "0"}, std::pair{1, "13"}}) {
        SCOPED_TRACE(i);
        Escribir(caja(i), v);
        dialogos.messages.clear();
        p.CmdFechasCambio[PanelCambiosFabrica::kAnadir]->click();
        EXPECT_EQ(dialogos.texts(), QStringList({"T087"}));
        Escribir(caja(i), i == 3 ? "2" : "3");
    }
    EXPECT_EQ(p.LstCambiosFecha->count(), 2);

    // A click on a row fills the ten boxes, months and minutes included.
    for (int i = 0; i < 10; ++i)
        caja(i)->clear();
    p.LstCambiosFecha->setCurrentRow(1);
    // Row 1 is the 2031 row; the boxes get its padded texts, including the copied winter year.
    p.LstCambiosFecha_Click();
    const QStringList esperadas = {"30", "03", "2031", "02", "00", "26", "10", "2031", "03", "15"};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(caja(i)->text(), esperadas[i]) << i;
}

TEST_F(Paneles, AutomaticFillClearAndDeletion)
{
    PanelCambiosFabrica p(Texto, QStringLiteral("Q"), &ventana);
    // The two prompts ask for the first and the end year; the end year itself gets no row, so 2025
    // to 2050 gives 25 rows.
    dialogos.promptAnswers = {QStringLiteral("2025"), QStringLiteral("2050")};
    p.CmdFechasCambio[PanelCambiosFabrica::kAutomatico]->click();
    ASSERT_EQ(p.LstCambiosFecha->count(), 25);
    // Rows run from 02:00 to 03:00; the 2025 dates fall on the last Sundays of March and October.
    EXPECT_EQ(p.LstCambiosFecha->item(0)->text(), "30/03/2025 02:00 - 26/10/2025 03:00");
    // Characters 6 to 9 are the summer date's year in "dd/mm/yyyy".
    EXPECT_EQ(p.LstCambiosFecha->item(24)->text().mid(6, 4), "2049");
    // With rows already in the list, a second automatic fill is refused with T086 and the list
    // keeps its 25 rows.
    p.CmdFechasCambio[PanelCambiosFabrica::kAutomatico]->click();
    EXPECT_EQ(dialogos.texts(), QStringList({"T086"}));
    EXPECT_EQ(p.LstCambiosFecha->count(), 25);

    // Delete asks with the row and text 77.
    p.LstCambiosFecha->setCurrentRow(3);
    PulsarSuprimir(p.LstCambiosFecha);
    EXPECT_EQ(p.LstCambiosFecha->count(), 24);
    EXPECT_EQ(dialogos.messages.back().text, "26/03/2028 02:00 - 29/10/2028 03:00" + kFin + "T077");

    // The clear button empties the list without asking.
    dialogos.messages.clear();
    p.CmdFechasCambio[PanelCambiosFabrica::kVaciar]->click();
    EXPECT_EQ(p.LstCambiosFecha->count(), 0);
    EXPECT_TRUE(dialogos.messages.empty());
}

// ---------------------------------------------------------------- display

class PanelDisplay : public Paneles {
protected:
    // Writes a two-section catalogue with CRLF lines of "Rnn=code - name" into a temporary folder
    // for each display test.
    void SetUp() override
    {
        Paneles::SetUp();
        ASSERT_TRUE(dir.isValid());
        catalogo = dir.filePath("DISPLAY01.TXT");
        QFile f(catalogo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[DISPLAY00]\r\nR00=005B - Fecha\r\nR01=2100 - Activa\r\nR02=ABCD - Sin codigo\r\n"
                "[DISPLAY01]\r\nR00=2100 - Activa\r\nR01=2102 - Reactiva\r\nR02=0001 - Tension\r\n");
    }
    QTemporaryDir dir;
    QString catalogo;
};

TEST_F(PanelDisplay, WithoutAModelNothingCanBeCopied)
{
    PanelDisplayFabrica p(Texto, QStringLiteral("Q"), &ventana);
    // This model gets no catalogue rows and a page limit of 0.
    p.CargarTodosRegistrosDisplay(0, catalogo);
    EXPECT_EQ(p.LstDisplayTodos->count(), 0);
    EXPECT_EQ(p.MaxRegistrosDisplay(), 0);
    p.SoltarPagina("2100 - Activa");
    p.CmdDisplay[PanelDisplayFabrica::kCopiar]->click();
    // The drop is refused with the limit message (T319 with 0), then the copy with T320, in call
    // order.
    EXPECT_EQ(dialogos.texts(), QStringList({"T319 0", "T320"}));
    EXPECT_EQ(p.LstDisplayProgramados->count(), 0);
}

TEST_F(PanelDisplay, ChoosingAModelReloadsTheCatalogueAndEmptiesTheProgram)
{
    PanelDisplayFabrica p(Texto, QStringLiteral("Q"), &ventana);
    p.CargarTodosRegistrosDisplay(2, catalogo);
    EXPECT_EQ(p.MaxRegistrosDisplay(), 30);
    // Model 2 gets the [DISPLAY01] entries in code order, not file order, and a limit of 30 pages.
    EXPECT_EQ(Filas(p.LstDisplayTodos), QStringList({"0001 - Tension", "2100 - Activa", "2102 - Reactiva"}));
    p.LstDisplayTodos->setCurrentRow(2);
    p.CmdDisplay[PanelDisplayFabrica::kCopiar]->click();
    p.CmdDisplay[PanelDisplayFabrica::kCopiar]->click();
    EXPECT_EQ(p.LstDisplayProgramados->count(), 2) << "a page may be programmed twice";
    // Choosing another model empties the programmed pages and changes the limit to 14.
    p.CargarTodosRegistrosDisplay(7, catalogo);
    EXPECT_EQ(p.MaxRegistrosDisplay(), 14);
    EXPECT_EQ(p.LstDisplayProgramados->count(), 0);
    EXPECT_EQ(p.LstDisplayTodos->count(), 3);
}

TEST_F(PanelDisplay, CopyingAndDroppingStopAtThePageLimit)
{
    PanelDisplayFabrica p(Texto, QStringLiteral("Q"), &ventana);
    p.CargarTodosRegistrosDisplay(7, catalogo);
    QStringList catorce;
    for (int i = 0; i < 13; ++i)
        catorce << "2100 - Activa";
    // Thirteen pages plus one drop reach the limit of 14 without any message.
    p.PonerProgramadas(catorce);
    p.SoltarPagina("005B - Fecha");
    EXPECT_EQ(p.LstDisplayProgramados->count(), 14);
    EXPECT_TRUE(dialogos.messages.empty());
    p.LstDisplayTodos->setCurrentRow(0);
    p.CopiarRegistro();
    p.SoltarPagina("005B - Fecha");
    // At the limit both a copy and a drop are refused with T319 and the limit, and nothing is
    // added.
    EXPECT_EQ(dialogos.texts(), QStringList({"T319 14", "T319 14"}));
    EXPECT_EQ(p.LstDisplayProgramados->count(), 14);

    // Delete asks with the page and text 318.
    p.LstDisplayProgramados->setCurrentRow(13);
    PulsarSuprimir(p.LstDisplayProgramados);
    EXPECT_EQ(p.LstDisplayProgramados->count(), 13);
    // The delete prompt shows the page's text, a line break, then T318.
    EXPECT_EQ(dialogos.messages.back().text, "005B - Fecha" + kFin + "T318");
}
