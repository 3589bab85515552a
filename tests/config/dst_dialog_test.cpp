// The daylight-saving dialog driven through its controls, with the program's
// dialogs answered by a script.
#include "config/dst_dialog.h"

#include "config/config_test_support.h"
#include "support/picked_entries.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QFile>
#include <QStyle>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace quelvo;
using namespace quelvo::config;
using platform::BoxAnswer;
using platform::BoxIcon;
using Dlg = FrmCambioFechas;

namespace {

// Fixture holding the dialog and scripted answers for its message boxes, prompts and file pickers.
// Members are built in declaration order, so textos exists before dlg is built.
class DstDialog : public ::testing::Test {
protected:
    // TxtHora holds ten boxes: summer day, month, year, hour, minute, then winter day, month, the
    // read-only winter year, hour and minute.
    QLineEdit* caja(int i) { return dlg.TxtHora[static_cast<size_t>(i)]; }
    QPushButton* boton(int i) { return dlg.CmdFichaEquipoTablaFichero[static_cast<size_t>(i)]; }
    // The automatic fill asks for its start year through a prompt, so the answer is queued before
    // the click.
    void autoFill(const QString& year)
    {
        dialogs.promptAnswers = {year};
        boton(Dlg::kAutomatico)->click();
    }
    // Texts of all ten boxes in index order.
    QStringList boxes()
    {
        QStringList t;
        for (auto* c : dlg.TxtHora)
            t << c->text();
        return t;
    }
    test::TextosNombrados textos;
    Dlg dlg{test::ProgramaNombrado()};
    test::ScriptedDialogs dialogs;
};

TEST_F(DstDialog, StartsWithItsTextsAndBoxes)
{
    // With named texts each label shows its key; the title and tooltips carry the padding the
    // dialog adds around the text.
    EXPECT_EQ(dlg.windowTitle(), "  L253");
    EXPECT_EQ(dlg.LblC[3]->text(), "L068");
    EXPECT_EQ(dlg.LblC[4]->text(), "L069");
    EXPECT_EQ(boton(Dlg::kCancelar)->toolTip(), " L076 ");
    EXPECT_EQ(boton(Dlg::kAnadir)->toolTip(), " L070 ");
    // At start the usual months, hours and minutes are filled, the days and year are empty, and
    // the winter year shows 0000.
    EXPECT_EQ(boxes(), (QStringList{"", "03", "", "02", "00", "", "10", "0000", "03", "00"}));
    EXPECT_TRUE(caja(Dlg::kAnioInvierno)->isReadOnly());
}

TEST_F(DstDialog, TakesTheConfigurationWindowsRows)
{
    // CargarFechas replaces what the list held. It reshapes each configuration-window row into the
    // dialog shape and leaves out the rows it cannot read.
    dlg.LstCambiosFecha->addItem("old row");
    dlg.CargarFechas({" 30/03/2025 02:00  -  26/10/2025 03:00", "too short", " 29/03/2026 02:30  -  25/10/2026 03:15"});
    EXPECT_EQ(test::Textos(dlg.LstCambiosFecha), (QStringList{"30/03/2025  02:00   -   26/10/2025  03:00",
                                                       "29/03/2026  02:30   -   25/10/2026  03:15"}));
}

TEST_F(DstDialog, AddingRowsInYearOrderAndClickingThemBack)
{
    // Values by box index. Index 7 is skipped because the winter year box is read-only and takes
    // the year of the row added or picked.
    const char* typed[] = {"29", "03", "2026", "02", "30", "25", "10", "", "03", "15"};
    for (int i = 0; i < 10; ++i)
        if (i != Dlg::kAnioInvierno)
            caja(i)->setText(QString::fromLatin1(typed[i]));
    // A valid row is added with no message.
    boton(Dlg::kAnadir)->click();
    EXPECT_TRUE(dialogs.messages.empty());
    // Only these boxes change; the others keep the earlier values, so both new rows get winter
    // 03:15.
    caja(Dlg::kAnio)->setText("2025");
    caja(Dlg::kDiaVerano)->setText("30");
    caja(Dlg::kDiaInvierno)->setText("26");
    caja(Dlg::kMinutoVerano)->setText("00");
    boton(Dlg::kAnadir)->click();
    caja(Dlg::kAnio)->setText("2030");
    boton(Dlg::kAnadir)->click();
    EXPECT_EQ(test::Textos(dlg.LstCambiosFecha), (QStringList{"30/03/2025  02:00   -   26/10/2025  03:15",
                                                       "29/03/2026  02:30   -   25/10/2026  03:15",
                                                       "30/03/2030  02:00   -   26/10/2030  03:15"}));
    // The added row becomes current, and the winter-year box shows its year.
    EXPECT_EQ(dlg.LstCambiosFecha->currentRow(), 2);
    EXPECT_EQ(caja(Dlg::kAnioInvierno)->text(), "2030");

    // A click fills every box, months and minutes included, so adding again
    // changes nothing.
    dlg.LstCambiosFecha->setCurrentRow(1);
    // SeleccionFila fills the boxes from the current row.
    dlg.SeleccionFila();
    EXPECT_EQ(boxes(), (QStringList{"29", "03", "2026", "02", "30", "25", "10", "2026", "03", "15"}));
    const QStringList before = test::Textos(dlg.LstCambiosFecha);
    boton(Dlg::kAnadir)->click();
    EXPECT_EQ(test::Textos(dlg.LstCambiosFecha), before);

    // Replacing the row of a year.
    caja(Dlg::kHoraVerano)->setText("01");
    boton(Dlg::kAnadir)->click();
    EXPECT_EQ(dlg.LstCambiosFecha->item(1)->text(), "29/03/2026  01:30   -   25/10/2026  03:15");
    EXPECT_EQ(dlg.LstCambiosFecha->count(), 3);

    // Refusals: hour 0, an empty box.
    caja(Dlg::kHoraVerano)->setText("0");
    boton(Dlg::kAnadir)->click();
    caja(Dlg::kHoraVerano)->setText("23");
    caja(Dlg::kMinutoInvierno)->clear();
    boton(Dlg::kAnadir)->click();
    EXPECT_EQ(dialogs.texts(), (QStringList{"L087", "L087"}));
    EXPECT_EQ(dialogs.messages[0].icon, BoxIcon::Critical);
    EXPECT_EQ(dlg.LstCambiosFecha->count(), 3);

    // The boxes take digits only.
    caja(Dlg::kAnio)->clear();
    // Keys that are not digits are dropped by the box.
    QTest::keyClicks(caja(Dlg::kAnio), "2a0-2/7");
    EXPECT_EQ(caja(Dlg::kAnio)->text(), "2027");
}

TEST_F(DstDialog, AutomaticFill)
{
    dlg.LstCambiosFecha->addItem("kept");
    // A cancelled prompt and a blank answer change nothing and show no message, though both
    // prompts were shown.
    dialogs.promptAnswers = {std::nullopt};
    boton(Dlg::kAutomatico)->click();
    autoFill("  ");
    EXPECT_EQ(test::Textos(dlg.LstCambiosFecha), QStringList{"kept"});
    ASSERT_EQ(dialogs.prompts.size(), 2u);
    // The prompt adds the start-year range on a second line, and its answer box starts empty.
    EXPECT_EQ(dialogs.prompts[0].label, "L084\r\n( 2000- 2049 )");
    EXPECT_EQ(dialogs.prompts[0].title, "L085");
    EXPECT_TRUE(dialogs.prompts[0].text.isEmpty());

    // 2050 is past the last start year: one message, and the list is kept.
    autoFill("2050");
    EXPECT_EQ(dialogs.texts(), QStringList{"L086"});
    EXPECT_EQ(test::Textos(dlg.LstCambiosFecha), QStringList{"kept"});

    // Spaces around the year are trimmed; 2049 fills 25 rows ending in 2073 and replaces the kept
    // row.
    autoFill(" 2049 ");
    EXPECT_EQ(dlg.LstCambiosFecha->count(), 25);
    EXPECT_TRUE(dlg.LstCambiosFecha->item(24)->text().contains("/2073"));
    // A second fill replaces the first.
    autoFill("2025");
    EXPECT_EQ(dlg.LstCambiosFecha->item(0)->text(), "30/03/2025  02:00   -   26/10/2025  03:00");
}

TEST_F(DstDialog, SendBuildsTheFramesOnlyForTwentyFiveConsecutiveYears)
{
    autoFill("2025");
    // Removing the last row leaves 24, so sending is refused with the count in the message. Tag
    // stays empty and the result set before the click is untouched.
    delete dlg.LstCambiosFecha->takeItem(24);
    dlg.setResult(-1);
    boton(Dlg::kEnviar)->click();
    EXPECT_EQ(dialogs.messages.back().text, "L089 (24)");
    EXPECT_TRUE(dlg.Tag.isEmpty());
    EXPECT_EQ(dlg.result(), -1);

    // 2010..2034 with 2020 missing and 2035 present.
    autoFill("2011");
    dlg.LstCambiosFecha->insertItem(0, "28/03/2010  02:00   -   31/10/2010  03:00");
    delete dlg.LstCambiosFecha->takeItem(10);
    ASSERT_EQ(dlg.LstCambiosFecha->count(), 25);
    boton(Dlg::kEnviar)->click();
    // The message names the first missing year.
    EXPECT_EQ(dialogs.messages.back().text, "L088 2020");
    EXPECT_TRUE(dlg.Tag.isEmpty());

    autoFill("2025");
    // A full fill sends: Tag becomes "1", the dialog is accepted and Tramas holds the frames.
    boton(Dlg::kEnviar)->click();
    EXPECT_EQ(dlg.Tag, "1");
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.Tramas[0], QByteArray::fromHex("0019"));
    EXPECT_TRUE(dlg.Tramas[1].startsWith(QByteArray::fromHex("1e0302001a0a0300")));
}

TEST_F(DstDialog, DeleteAndClearAskFirst)
{
    autoFill("2025");
    dlg.LstCambiosFecha->setCurrentRow(3);
    dialogs.answers = {BoxAnswer::No};
    // Delete asks with the row text and a question, and the scripted No keeps the row.
    QTest::keyClick(dlg.LstCambiosFecha, Qt::Key_Delete);
    EXPECT_EQ(dlg.LstCambiosFecha->count(), 25);
    EXPECT_EQ(dialogs.messages.back().text, dlg.LstCambiosFecha->item(3)->text() + "\r\nL077");
    // With no No left in the script, the second press deletes row 3 and the selection moves to the
    // first row.
    QTest::keyClick(dlg.LstCambiosFecha, Qt::Key_Delete);
    EXPECT_EQ(dlg.LstCambiosFecha->count(), 24);
    EXPECT_EQ(dlg.LstCambiosFecha->currentRow(), 0);
    EXPECT_EQ(caja(Dlg::kAnio)->text(), "2025");  // the first row, now selected, fills the boxes

    dialogs.answers = {BoxAnswer::No};
    // Clearing asks too: No keeps the list and the next click clears it.
    boton(Dlg::kBorrarTodo)->click();
    EXPECT_EQ(dialogs.messages.back().text, "L083");
    EXPECT_EQ(dlg.LstCambiosFecha->count(), 24);
    boton(Dlg::kBorrarTodo)->click();
    EXPECT_EQ(dlg.LstCambiosFecha->count(), 0);
    const size_t asked = dialogs.messages.size();
    boton(Dlg::kBorrarTodo)->click();  // nothing to clear: no question
    EXPECT_EQ(dialogs.messages.size(), asked);
}

TEST_F(DstDialog, FileSaveAndLoad)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("cambios.ini");
    autoFill("2025");
    dialogs.filePaths = {path};
    // Saving takes its path from a save-mode file dialog and reports success.
    boton(Dlg::kGrabar)->click();
    EXPECT_EQ(dialogs.texts(), QStringList{"L082"});
    EXPECT_EQ(dialogs.files[0].mode, platform::FileDialogMode::Save);

    dialogs.filePaths = {path};
    dialogs.answers = {BoxAnswer::No};
    dlg.LstCambiosFecha->clear();
    // This time saving asks first, naming the path. Answering No leaves the file as written, which
    // the load below shows by reading 25 rows.
    boton(Dlg::kGrabar)->click();
    EXPECT_EQ(dialogs.messages.back().text, path + "\r\nL080");

    dialogs.filePaths = {path};
    // Loading reports in an information box and fills the list from the file.
    boton(Dlg::kLeer)->click();
    EXPECT_EQ(dialogs.messages.back().text, "L079");
    EXPECT_EQ(dialogs.messages.back().icon, BoxIcon::Information);
    ASSERT_EQ(dlg.LstCambiosFecha->count(), 25);
    EXPECT_EQ(dlg.LstCambiosFecha->item(0)->text(), "30/03/2025  02:00   -   26/10/2025  03:00");
}

// The file the user picks is his choice: read through his link in a folder
// others may write. What stands at the picked name and cannot be read as a file
// is told at once with the reason, and the list stays as it was.
TEST_F(DstDialog, APickedFileIsReadThroughHisLinkAndWhatCannotBeReadIsToldWithTheReason)
{
    // suya holds the file. compartida gets mode 01777, so anyone may write there and only owners
    // may remove, and the link to the file is placed in it.
    QTemporaryDir suya, compartida;
    ASSERT_TRUE(suya.isValid() && compartida.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(compartida.path()).constData(), 01777), 0);
    const QString fichero = suya.filePath("cambios.ini");
    ASSERT_TRUE(test::EscribirFichero(fichero, "[CAMBIOS_F]\r\nR00=05/04/2026  02:00   -   01/11/2026  03:00\r\n"));
    const QString enlace = compartida.filePath("cambios.ini");
    ASSERT_TRUE(QFile::link(fichero, enlace));
    // The list starts with 25 rows, so a load that changed nothing would show.
    autoFill("2025");
    dialogs.messages.clear();
    dialogs.filePaths = {enlace};
    boton(Dlg::kLeer)->click();
    EXPECT_EQ(dialogs.texts(), QStringList{"L079"});
    const QStringList leidas{"05/04/2026  02:00   -   01/11/2026  03:00"};
    ASSERT_EQ(test::Textos(dlg.LstCambiosFecha), leidas);

    const QString ruta = compartida.filePath("otro.ini");
    // Each kind of unreadable entry is placed at ruta in turn with its expected reason; each must
    // bring one critical message and keep the rows of the earlier load.
    test::ConCadaEntradaNoLegible(ruta, [&](const test::EntradaElegida& e) {
        dialogs.messages.clear();
        dialogs.filePaths = {ruta};
        boton(Dlg::kLeer)->click();
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].icon, BoxIcon::Critical);
        EXPECT_EQ(dialogs.messages[0].text.toStdString(), "L078 " + ruta.toStdString() + "\r\n" + e.motivo);
        EXPECT_EQ(test::Textos(dlg.LstCambiosFecha), leidas);
    });
}

TEST_F(DstDialog, LoadWithoutUsableRowsKeepsTheList)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("fabrica.ini");
    // Only a factory-shaped row and an empty slot: nothing usable.
    ASSERT_TRUE(test::EscribirFichero(path, "[CAMBIOS_F]\r\nR00=30/03/2025 02:00 - 26/10/2025 03:00\r\nR01=-\r\n"));
    autoFill("2025");
    dialogs.filePaths = {path};
    boton(Dlg::kLeer)->click();
    EXPECT_EQ(dialogs.messages.back().icon, BoxIcon::Critical);
    // The refusal text is followed by each rejected line with its key.
    EXPECT_EQ(dialogs.messages.back().text, "L078 " + path + "\r\nL087: R00=30/03/2025 02:00 - 26/10/2025 03:00");
    EXPECT_EQ(dlg.LstCambiosFecha->count(), 25);

    // Some usable rows: they replace the list and the others are named.
    ASSERT_TRUE(test::EscribirFichero(path, "[CAMBIOS_F]\r\nR00=05/04/2026  02:00   -   01/11/2026  03:00\r\nR01=31/03/2027  00:00   -   31/10/2027  03:00\r\n"));
    dialogs.filePaths = {path};
    boton(Dlg::kLeer)->click();
    // The box is a warning instead of information, and it lists the rejected line.
    EXPECT_EQ(dialogs.messages.back().icon, BoxIcon::Warning);
    EXPECT_EQ(dialogs.messages.back().text, "L079\r\nL087: R01=31/03/2027  00:00   -   31/10/2027  03:00");
    EXPECT_EQ(test::Textos(dlg.LstCambiosFecha), QStringList{"05/04/2026  02:00   -   01/11/2026  03:00"});
}

TEST_F(DstDialog, CloseBoxAndEscapeSendNothing)
{
    autoFill("2025");
    dlg.show();
    dlg.Tag.clear();
    // Escape closes without sending, so Tag stays empty.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(dlg.Tag.isEmpty());

    // close() clears a Tag left by an earlier send and also empties the list.
    dlg.Tag = "1";  // as left by an earlier send
    dlg.show();
    dlg.close();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(dlg.Tag.isEmpty());
    EXPECT_EQ(dlg.LstCambiosFecha->count(), 0);
}

}  // namespace

namespace {

// The opener's hand-shake, with the dialog answered while it is shown modally.
class DstHandshake : public DstDialog {
protected:
    // Wires the opener's callbacks to record each step. The zero-delay timer fires only once the
    // event loop runs inside VisualizarPantallaFechasCambio; it then records what the dialog
    // opened with and drives it.
    void open(std::function<void()> enElDialogo)
    {
        EnlaceCambiosHorarios e;
        // Rows in the configuration-window shape, as the opener hands them to the dialog.
        e.filas = [] {
            return QStringList{" 30/03/2025 02:00  -  26/10/2025 03:00", " 29/03/2026 02:00  -  25/10/2026 03:00"};
        };
        e.ocultar = [this] { pasos << "hide"; };
        e.mostrar = [this] { pasos << "show"; };
        e.programar = [this](const TramasFechasCambio& t) {
            pasos << "program";
            // The frames are copied so the test can inspect them after the dialog returns.
            programadas = t;
        };
        QTimer::singleShot(0, &dlg, [this, enElDialogo] {
            filasAlAbrir = test::Textos(dlg.LstCambiosFecha);
            tagAlAbrir = dlg.Tag;
            enElDialogo();
        });
        // Set before opening, so an empty tagAlAbrir shows the opener clears it.
        dlg.Tag = "1";  // left by an earlier send
        VisualizarPantallaFechasCambio(dlg, e);
    }
    QStringList pasos, filasAlAbrir;
    QString tagAlAbrir;
    TramasFechasCambio programadas;
};

TEST_F(DstHandshake, SendProgramsTheFramesOnceTheDialogIsGone)
{
    open([this] {
        dialogs.promptAnswers = {"2024"};
        boton(Dlg::kAutomatico)->click();
        boton(Dlg::kEnviar)->click();
    });
    // The two configuration rows arrive reshaped into the dialog form.
    EXPECT_EQ(filasAlAbrir, (QStringList{"30/03/2025  02:00   -   26/10/2025  03:00",
                                         "29/03/2026  02:00   -   25/10/2026  03:00"}));
    EXPECT_TRUE(tagAlAbrir.isEmpty());
    // Hide, then show, then program: the frames go out only once the dialog is gone.
    EXPECT_EQ(pasos, (QStringList{"hide", "show", "program"}));
    EXPECT_EQ(programadas[0], QByteArray::fromHex("0018"));
    EXPECT_TRUE(programadas[1].startsWith(QByteArray::fromHex("1f0302001b0a0300")));
}

TEST_F(DstHandshake, CancelEscapeOrCloseBoxProgramNothing)
{
    // The fixture's dlg is reused for three openings in a row.
    open([this] { boton(Dlg::kCancelar)->click(); });
    open([this] { QTest::keyClick(&dlg, Qt::Key_Escape); });
    open([this] {
        autoFill("2030");
        dlg.close();
    });
    // Each opening hides and shows once and none programs, not even the one filled from 2030
    // before the close box.
    EXPECT_EQ(pasos, (QStringList{"hide", "show", "hide", "show", "hide", "show"}));
}

}  // namespace

TEST_F(DstDialog, HeadingsStandOverTheCharactersOfTheRows)
{
    // One row, shown so the list lays out its items.
    dlg.CargarFechas({" 30/03/2025 02:00  -  26/10/2025 03:00"});
    dlg.show();
    QApplication::processEvents();
    QListWidgetItem* fila = dlg.LstCambiosFecha->item(0);
    ASSERT_NE(fila, nullptr);
    // Where the list draws the row's text, and where its second date begins.
    const int margen = dlg.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, dlg.LstCambiosFecha) + 1;
    const QRect sitio = dlg.LstCambiosFecha->visualItemRect(fila);
    const int inicio = dlg.LstCambiosFecha->viewport()->mapTo(&dlg, sitio.topLeft()).x() + margen;
    const QFontMetrics fm(dlg.LstCambiosFecha->font());
    // The second date starts after the width of the text before 26/10.
    const int segunda = inicio + fm.horizontalAdvance(fila->text().left(fila->text().indexOf("26/10")));
    auto x = [this](int i) { return dlg.LblC[static_cast<size_t>(i)]->mapTo(&dlg, QPoint(0, 0)).x(); };
    // Labels 0 and 3 must stand over the first date's start, and labels 1 and 4 over the second's.
    EXPECT_EQ(x(0), inicio);
    EXPECT_EQ(x(3), inicio);
    EXPECT_EQ(x(1), segunda);
    EXPECT_EQ(x(4), segunda);
    dlg.hide();
}
