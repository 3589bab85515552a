// The day-table editor driven through its controls, with the program's dialogs
// answered by a script.
#include "config/day_tables_dialog.h"

#include "config/config_test_support.h"
#include "support/picked_entries.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <vector>

using namespace quelvo;
using namespace quelvo::config;
using platform::BoxAnswer;
using platform::BoxIcon;

namespace {

class DayTablesDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every table gets a 00:00 period with tariff t % 4 + 1: table 0 gets T1, table 3 gets T4,
        // table 5 gets T2 and table 7 gets T4.
        for (size_t t = 0; t < 8; ++t)
            tablas[t][0] = QStringLiteral("00:00 - T%1").arg(t % 4 + 1);
        tablas[0][1] = "08:00 - T2";
        // Month 1 holds both a dated and a wildcard key for 6 January; filling applies no wildcard
        // rule, so both show up in the list.
        festivos[1][0] = "300106";
        festivos[1][1] = "**0106";
        festivos[12][0] = "**1225";
        // The tables were filled after dlg was built, so the lists are emptied and then filled
        // again from them here.
        dlg.ResetList();
        dlg.Rellenar();
    }
    // Types into row t's hour and tariff boxes and clicks that row's modify button, so each test
    // adds periods the way a user does; t is cast because the control arrays are indexed by
    // size_t.
    void typePeriod(int t, const QString& hora, const QString& tarifa)
    {
        dlg.TxtHora[static_cast<size_t>(t)]->setText(hora);
        dlg.TxtTarifa[static_cast<size_t>(t)]->setText(tarifa);
        dlg.CmdDiscriminaHorariaModifReg[static_cast<size_t>(t)]->click();
    }
    // Declared before tablas, festivos and dlg, so it is built before the dialog and outlives it;
    // the assertions expect texts in the form of keys such as L258.
    test::TextosNombrados textos;
    core::TablasDia tablas;
    core::Festivos festivos;
    // Built in member initialization, before SetUp puts anything into tablas and festivos.
    FrmTablasDias dlg{tablas, festivos, test::ProgramaNombrado()};
    // Each question the code asks is recorded in messages and answered from answers in order; with
    // the script used up, the next question is answered Yes, as the Backspace deletion and the
    // second copy click below show.
    test::ScriptedDialogs dialogs;
};

TEST_F(DayTablesDialog, FillsFromTheSharedTablesAndAppliesItsTexts)
{
    // Periods are listed in start-time order.
    EXPECT_EQ(test::Textos(dlg.LstTou[0]), (QStringList{"00:00 - T1", "08:00 - T2"}));
    EXPECT_EQ(test::Textos(dlg.LstTou[7]), QStringList{"00:00 - T4"});
    EXPECT_EQ(test::Textos(dlg.LstTouI), (QStringList{"06/01/**", "25/12/**", "06/01/30"}));
    EXPECT_EQ(dlg.windowTitle(), " L258");
    EXPECT_EQ(dlg.Frame1[4]->title(), " L479");
    EXPECT_EQ(dlg.Frame1[3]->title(), " L483");
    EXPECT_EQ(dlg.LblC[12]->text(), "L069");
    EXPECT_EQ(dlg.LblC[6]->text(), "L068");
    EXPECT_EQ(dlg.Cmd[5]->toolTip(), " L537 ");
    EXPECT_EQ(dlg.TxtFecha->toolTip(), " L487 ");

    // ResetList empties all eight period lists and the holiday list.
    dlg.ResetList();
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(dlg.LstTou[static_cast<size_t>(t)]->count(), 0);
    EXPECT_EQ(dlg.LstTouI->count(), 0);
}

TEST_F(DayTablesDialog, PeriodEntryThroughTheBoxes)
{
    // 24:00 is accepted as a start, and the new entry becomes the current item.
    typePeriod(2, "24:00", "1");
    EXPECT_EQ(test::Textos(dlg.LstTou[2]), (QStringList{"00:00 - T3", "24:00 - T1"}));
    EXPECT_EQ(dlg.LstTou[2]->currentItem()->text(), "24:00 - T1");
    EXPECT_TRUE(dialogs.messages.empty());

    // Each is refused: 24:30 lies past 24:00, minute 60 does not exist, and "7:00" has four
    // characters.
    for (const char* bad : {"24:30", "23:60", "7:00"}) {
        typePeriod(2, bad, "1");
        ASSERT_FALSE(dialogs.messages.empty());
        EXPECT_EQ(dialogs.messages.back().text, "L242");
        EXPECT_EQ(dialogs.messages.back().icon, BoxIcon::Critical);
        EXPECT_EQ(dlg.TxtHora[2]->text(), bad);  // the boxes keep what was typed
    }
    // With 00:00 and 24:00 already there, these six bring table 2 to eight periods.
    for (const char* h : {"01:00", "02:00", "03:00", "04:00", "05:00", "06:00"})
        typePeriod(2, h, "2");
    // A ninth start time is refused with L243 because the table is full.
    typePeriod(2, "07:00", "2");
    EXPECT_EQ(dialogs.messages.back().text, "L243");
    // 06:00 is already a start in the full table, so its period is replaced, with T4, and the
    // count stays at 8.
    typePeriod(2, "06:00", "4");
    EXPECT_EQ(dlg.LstTou[2]->count(), 8);
    EXPECT_TRUE(test::Textos(dlg.LstTou[2]).contains("06:00 - T4"));

    // A click on a period puts it back into the boxes.
    dlg.LstTou[0]->setCurrentRow(1);
    // The current row "08:00 - T2" is split back into hour 08:00 and tariff digit 2.
    dlg.SeleccionPeriodo(0);
    EXPECT_EQ(dlg.TxtHora[0]->text(), "08:00");
    EXPECT_EQ(dlg.TxtTarifa[0]->text(), "2");
}

TEST_F(DayTablesDialog, DeleteKeysAskFirst)
{
    dlg.LstTou[0]->setCurrentRow(1);
    // Only the first question is answered No; the Backspace below meets an empty script and so
    // deletes.
    dialogs.answers = {BoxAnswer::No};
    QTest::keyClick(dlg.LstTou[0], Qt::Key_Delete);
    EXPECT_EQ(dlg.LstTou[0]->count(), 2);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // The question is L244, followed by the selected entry and " ? ".
    EXPECT_EQ(dialogs.messages[0].text, "L244 08:00 - T2 ? ");
    EXPECT_EQ(dialogs.messages[0].defaultAnswer, BoxAnswer::Yes);
    QTest::keyClick(dlg.LstTou[0], Qt::Key_Backspace);
    EXPECT_EQ(test::Textos(dlg.LstTou[0]), QStringList{"00:00 - T1"});
    // After row 1 is deleted, the current row moves to the only row left.
    EXPECT_EQ(dlg.LstTou[0]->currentRow(), 0);

    dlg.LstTouI->setCurrentRow(2);
    // The period key with the keypad modifier deletes a holiday just as Delete does.
    QTest::keyClick(dlg.LstTouI, Qt::Key_Period, Qt::KeypadModifier);
    EXPECT_EQ(test::Textos(dlg.LstTouI), (QStringList{"06/01/**", "25/12/**"}));
    EXPECT_EQ(dialogs.messages.back().text, "L244 06/01/30 ? ");
    // Other keys delete nothing.
    QTest::keyClick(dlg.LstTouI, Qt::Key_A);
    EXPECT_EQ(dlg.LstTouI->count(), 2);
}

TEST_F(DayTablesDialog, HolidayEntryWithEnter)
{
    // Starts from an empty holiday list, so the first date goes in exactly as typed.
    dlg.ResetList();
    dlg.TxtFecha->setText("06/01/30");
    // Return adds the date and empties the box.
    QTest::keyClick(dlg.TxtFecha, Qt::Key_Return);
    EXPECT_EQ(test::Textos(dlg.LstTouI), QStringList{"06/01/30"});
    EXPECT_TRUE(dlg.TxtFecha->text().isEmpty());
    // The add button does the same as Return.
    QTest::keyClicks(dlg.TxtFecha, "05/01/**");
    dlg.CmdFestivos->click();
    QTest::keyClicks(dlg.TxtFecha, "05/01/30");
    dlg.CmdFestivos->click();  // dropped without a word: 05/01/** covers it
    EXPECT_EQ(test::Textos(dlg.LstTouI), (QStringList{"05/01/**", "06/01/30"}));
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(dlg.TxtFecha->text().isEmpty());

    // 29/02/25 is not a date because 2025 has no 29 February; it is refused with L490, the box
    // keeps the text and the list does not change.
    QTest::keyClicks(dlg.TxtFecha, "29/02/25");
    QTest::keyClick(dlg.TxtFecha, Qt::Key_Enter);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "L490");
    EXPECT_EQ(dlg.TxtFecha->text(), "29/02/25");
    EXPECT_EQ(dlg.LstTouI->count(), 2);

    // The box takes digits, "/" and "*" only.
    dlg.TxtFecha->clear();
    QTest::keyClicks(dlg.TxtFecha, "a1-2/b*");
    EXPECT_EQ(dlg.TxtFecha->text(), "12/*");

    dlg.LstTouI->setCurrentRow(1);
    // Puts the selected holiday, row 1, back into the box.
    dlg.SeleccionFestivo();
    EXPECT_EQ(dlg.TxtFecha->text(), "06/01/30");
}

TEST_F(DayTablesDialog, AcceptHandsOverAndCancelDoesNot)
{
    // Snapshot used to show that cancelling hands nothing over.
    const core::TablasDia antes = tablas;
    typePeriod(1, "22:00", "3");
    // The dialog's list keeps the 22:00 period after the cancel, which is why the accept below
    // hands it over.
    dlg.Cmd[2]->click();  // cancel
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(tablas, antes);

    QStringList verano, invierno;
    // The hook receives table 0 and table 1 as they are handed over on Accept, as the expected
    // lists at the end show.
    dlg.CopiarTablasFabrica = [&](const QStringList& v, const QStringList& i) {
        verano = v;
        invierno = i;
    };
    dlg.TxtFecha->setText("01/05/**");
    dlg.CmdFestivos->click();
    // Cmd[3] accepts.
    dlg.Cmd[3]->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(tablas[1][0], "00:00 - T2");
    EXPECT_EQ(tablas[1][1], "22:00 - T3");
    EXPECT_EQ(festivos[5][0], "**0501");
    EXPECT_EQ(festivos[1][0], "**0106");
    // The entry put the list under the wildcard rule: 06/01/** covers 06/01/30.
    EXPECT_TRUE(festivos[1][1].isEmpty());
    // Table 0 is handed over unchanged from SetUp.
    EXPECT_EQ(verano, (QStringList{"00:00 - T1", "08:00 - T2"}));
    EXPECT_EQ(invierno, (QStringList{"00:00 - T2", "22:00 - T3"}));
}

TEST_F(DayTablesDialog, AcceptRefusesEmptyTablesAndFullMonths)
{
    const core::TablasDia antes = tablas;
    // An empty table 5 is named by L504 in the refusal.
    dlg.LstTou[5]->clear();
    dlg.LstTouI->clear();
    // Twenty-six holidays in March, one more than a month takes, are refused with L508 naming
    // L153.
    for (int d = 1; d <= 26; ++d)
        dlg.LstTouI->addItem(QStringLiteral("%1/03/30").arg(d, 2, 10, QChar('0')));
    // -1 is neither Accepted nor Rejected, so if result() still reads -1 the refusal left the
    // dialog open.
    dlg.setResult(-1);
    dlg.Cmd[3]->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Error \r\nL504\r\nL508  L153, \r\n");
    EXPECT_EQ(dialogs.messages[0].icon, BoxIcon::Critical);
    EXPECT_EQ(dlg.result(), -1);  // still open
    EXPECT_EQ(tablas, antes);
}

TEST_F(DayTablesDialog, CopyOfTheWeekdayTablesAsksFirst)
{
    // An empty weekday summer table changes the question from L538 to L539.
    dlg.LstTou[0]->clear();
    // Abort copies nothing, so table 2 keeps its one period.
    dialogs.answers = {BoxAnswer::Abort};
    dlg.Cmd[5]->click();
    EXPECT_EQ(dlg.LstTou[2]->count(), 1);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, " L539\r\n");
    EXPECT_EQ(dialogs.messages[0].title, " L258");
    EXPECT_EQ(dialogs.messages[0].buttons, platform::BoxButtons::AbortRetryIgnore);

    // Ignore goes on with the copy: the even tables are emptied to match the empty table 0, and
    // table 3, which held T4, becomes a copy of table 1.
    dialogs.answers = {BoxAnswer::Ignore};
    dlg.Cmd[5]->click();
    for (size_t t : {2u, 4u, 6u})
        EXPECT_EQ(dlg.LstTou[t]->count(), 0) << t;
    EXPECT_EQ(test::Textos(dlg.LstTou[3]), QStringList{"00:00 - T2"});

    // Once table 0 holds a period, the L538 question is asked instead; No leaves table 2 empty.
    typePeriod(0, "07:00", "1");
    dialogs.answers = {BoxAnswer::No};
    dlg.Cmd[5]->click();
    EXPECT_EQ(dialogs.messages.back().text, "L538");
    EXPECT_EQ(dlg.LstTou[2]->count(), 0);
    dlg.Cmd[5]->click();  // Yes
    EXPECT_EQ(test::Textos(dlg.LstTou[6]), QStringList{"07:00 - T1"});
}

TEST_F(DayTablesDialog, TablesFileSaveAndLoad)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("tablas.ini");
    // The next file dialog returns this path.
    dialogs.filePaths = {path};
    // Cmd[1] saves; a new file brings only the L082 message.
    dlg.Cmd[1]->click();
    ASSERT_EQ(dialogs.files.size(), 1u);
    EXPECT_EQ(dialogs.files[0].mode, platform::FileDialogMode::Save);
    EXPECT_EQ(dialogs.texts(), QStringList{"L082"});

    // Over an existing file: the question first; No writes nothing.
    dlg.LstTou[0]->clear();
    dialogs.filePaths = {path};
    dialogs.answers = {BoxAnswer::No};
    // The load below still finds table 0's two periods although the list was cleared before this
    // save, which proves that No wrote nothing.
    dlg.Cmd[1]->click();
    EXPECT_EQ(dialogs.messages.back().text, "L080");
    EXPECT_EQ(dialogs.messages.back().defaultAnswer, BoxAnswer::Yes);

    // Loading replaces the lists; the boxes keep their text.
    dlg.ResetList();
    dlg.TxtHora[3]->setText("12:34");
    dialogs.filePaths = {path};
    // Cmd[0] loads the file and reports L079.
    dlg.Cmd[0]->click();
    EXPECT_EQ(dialogs.files.back().mode, platform::FileDialogMode::Open);
    EXPECT_EQ(dialogs.messages.back().text, "L079");
    EXPECT_EQ(dialogs.messages.back().icon, BoxIcon::Information);
    EXPECT_EQ(test::Textos(dlg.LstTou[0]), (QStringList{"00:00 - T1", "08:00 - T2"}));
    // Loaded as if typed: 06/01/** covers 06/01/30, as the meter also reads them.
    EXPECT_EQ(test::Textos(dlg.LstTouI), (QStringList{"06/01/**", "25/12/**"}));
    EXPECT_EQ(dlg.TxtHora[3]->text(), "12:34");

    // A cancelled dialog does nothing.
    const size_t shown = dialogs.messages.size();
    dlg.Cmd[0]->click();
    dlg.Cmd[1]->click();
    EXPECT_EQ(dialogs.messages.size(), shown);
}

TEST_F(DayTablesDialog, LoadNamesTheEntriesItRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("malo.ini");
    // One period with an impossible hour and one impossible date sit among valid entries.
    ASSERT_TRUE(test::EscribirFichero(path, "[T0]\r\nC0=06:00 - T1\r\nC1=24:30 - T1\r\n[F]\r\nN=2\r\nF000=31/04/30\r\nF001=01/05/30\r\n"));
    dialogs.filePaths = {path};
    dlg.Cmd[0]->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, BoxIcon::Warning);
    // The warning lists each refused entry by its text key, section and line; the valid entries
    // still load.
    EXPECT_EQ(dialogs.messages[0].text, "L079\r\nL242: [T0] C1=24:30 - T1\r\nL490: [F] F000=31/04/30");
    EXPECT_EQ(test::Textos(dlg.LstTou[0]), QStringList{"06:00 - T1"});
    EXPECT_EQ(test::Textos(dlg.LstTouI), QStringList{"01/05/30"});

    // A file that cannot be read leaves the lists as they were.
    dialogs.filePaths = {dir.filePath("missing.ini")};
    dlg.Cmd[0]->click();
    EXPECT_EQ(dialogs.messages.back().text, "L078 " + dir.filePath("missing.ini"));
    EXPECT_EQ(test::Textos(dlg.LstTou[0]), QStringList{"06:00 - T1"});
}

// The file the user picks is his choice: one he picks through his own link, in a
// folder others may write too, loads its periods and holidays.
TEST_F(DayTablesDialog, AFilePickedThroughALinkInAFolderOthersMayWriteLoads)
{
    QTemporaryDir suya;
    ASSERT_TRUE(suya.isValid());
    const QString fichero = suya.filePath("tablas.ini");
    ASSERT_TRUE(test::EscribirFichero(fichero, "[T0]\r\nC0=06:00 - T1\r\nC1=22:00 - T3\r\n[T5]\r\nC0=00:00 - T2\r\n"
                                               "[F]\r\nN=1\r\nF000=01/05/**\r\n"));
    // Sticky and world-writable, setgid and group-writable, and fully open folders.
    const std::pair<const char*, mode_t> carpetas[] = {
        {"a folder everyone may write", 01777}, {"a folder its group may write", 02770}, {"an open folder", 0777}};
    for (const auto& [nombre, modo] : carpetas) {
        SCOPED_TRACE(nombre);
        QTemporaryDir compartida;
        ASSERT_TRUE(compartida.isValid());
        ASSERT_EQ(::chmod(QFile::encodeName(compartida.path()).constData(), modo), 0);
        const QString enlace = compartida.filePath("tablas.ini");
        // The link in the shared folder points at the real file in a private folder.
        ASSERT_TRUE(QFile::link(fichero, enlace));
        // Lists and messages are cleared on every round, so each round's load is checked on its
        // own.
        dlg.ResetList();
        dialogs.messages.clear();
        dialogs.filePaths = {enlace};
        dlg.Cmd[0]->click();
        // The only message is L079: the link and the folder bring no warning.
        EXPECT_EQ(dialogs.texts(), QStringList{"L079"});
        EXPECT_EQ(test::Textos(dlg.LstTou[0]), (QStringList{"06:00 - T1", "22:00 - T3"}));
        EXPECT_EQ(test::Textos(dlg.LstTou[5]), QStringList{"00:00 - T2"});
        EXPECT_TRUE(test::Textos(dlg.LstTou[1]).isEmpty());
        EXPECT_EQ(test::Textos(dlg.LstTouI), QStringList{"01/05/**"});
    }
}

// What stands at the picked name and cannot be read as a file (a pipe nobody
// writes to, a folder, a file too large, also through a link) is told at once
// with the reason, in a folder others may write or not, and no list changes.
TEST_F(DayTablesDialog, WhatCannotBeReadAtThePickedNameIsToldWithTheReasonAndLeavesTheLists)
{
    // Snapshot of all eight period lists plus the holiday list, to compare after each load.
    std::vector<QStringList> antes;
    for (auto* l : dlg.LstTou)
        antes.push_back(test::Textos(l));
    antes.push_back(test::Textos(dlg.LstTouI));
    // 01777 is a shared sticky folder; 0700 is a folder of the user's own.
    for (const mode_t modo : {01777, 0700}) {
        SCOPED_TRACE(modo == 0700 ? "a folder of the user's own" : "a shared folder");
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), modo), 0);
        const QString ruta = dir.filePath("tablas.ini");
        // The lambda runs once for each unreadable entry the helper puts at ruta, and e.motivo
        // holds the reason expected in the message.
        test::ConCadaEntradaNoLegible(ruta, [&](const test::EntradaElegida& e) {
            dialogs.messages.clear();
            dialogs.filePaths = {ruta};
            dlg.Cmd[0]->click();
            ASSERT_EQ(dialogs.messages.size(), 1u);
            EXPECT_EQ(dialogs.messages[0].icon, BoxIcon::Critical);
            // Exactly one critical message: L078, the path, CRLF and then the reason.
            EXPECT_EQ(dialogs.messages[0].text.toStdString(), "L078 " + ruta.toStdString() + "\r\n" + e.motivo);
            std::vector<QStringList> despues;
            for (auto* l : dlg.LstTou)
                despues.push_back(test::Textos(l));
            despues.push_back(test::Textos(dlg.LstTouI));
            EXPECT_EQ(despues, antes);
        });
    }
}

}  // namespace

TEST_F(DayTablesDialog, HolidayBoxShowsAWholeDate)
{
    // The dialog must be shown and its events processed before the box has a laid-out width.
    dlg.show();
    QApplication::processEvents();
    dlg.TxtFecha->setText("25/12/**");
    const int texto = dlg.TxtFecha->fontMetrics().horizontalAdvance(dlg.TxtFecha->text());
    EXPECT_GT(dlg.TxtFecha->width(), texto);
    EXPECT_GE(dlg.TxtFecha->width(), dlg.TxtFecha->minimumSizeHint().width());
    dlg.hide();
}
