// The two-table tariff editor: typed entries, selection and deletion, the file in
// Windows-1252 with its refused entries, and the programming of both tables and of
// the season starts against the simulated meter.
#include "programming_fixture.h"

#include "comms/modbus_codec.h"
#include "config/two_tables.h"
#include "config/two_tables_editor.h"
#include "config/dialog_helpers.h"
#include "platform/files.h"
#include "support/picked_entries.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>

using namespace quelvo;
using config::FrmConfig;
using platform::BoxAnswer;
using platform::BoxIcon;
using test::Fault;

namespace {

// Drives the real configuration window built by the programming fixture. Index i picks which of
// the two tables the boxes, add button and list belong to.
class DosTablas : public test::ProgramacionVentana {
protected:
    // Fills table i's time and tariff boxes and presses its add button, which checks the entry as
    // if it had been typed.
    void anadir(FrmConfig& v, int i, const QString& hora, const QString& tarifa)
    {
        v.TxtHora[static_cast<size_t>(i)]->setText(hora);
        v.TxtTarifa[static_cast<size_t>(i)]->setText(tarifa);
        v.CmdFichaEquipoTabla[static_cast<size_t>(i)]->click();
    }
    // Returns table i's list as plain strings, in display order.
    QStringList lista(FrmConfig& v, int i) { return config::TextosLista(v.LstTou[static_cast<size_t>(i)]); }
    QString ruta(const char* nombre) { return dir.filePath(QString::fromLatin1(nombre)); }
};

TEST_F(DosTablas, TypedEntriesFollowTheRulesOfAPeriod)
{
    // One window serves every case. Table 1 is cleared and a fresh dialog script is installed each
    // time, so one case's messages never reach the next.
    FrmConfig& v = crear();
    // Times are HH:MM with two characters on each side; hours go up to 24, but 24 only as 24:00;
    // tariffs run from 1 to 4. "1 :30" is taken and stored as "01:30", while "7:05", "07:5" and "
    // 8:00" are refused.
    const struct {
        const char* hora;
        const char* tarifa;
        const char* entrada;  // nullptr: refused with text 242
    } casos[] = {
        {"24:00", "1", "24:00 - T1"}, {"24:30", "1", nullptr}, {"25:00", "2", nullptr},
        {"7:05", "3", nullptr},       {"07:5", "3", nullptr},  {"1 :30", "4", "01:30 - T4"},
        {"08:00", "0", nullptr},      {"08:00", "5", nullptr}, {" 8:00", "2", nullptr},
        {"08:00", "", nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.hora);
        test::ScriptedDialogs dialogos;
        v.LstTou[1]->clear();
        anadir(v, 1, QString::fromLatin1(c.hora), QString::fromLatin1(c.tarifa));
        if (c.entrada) {
            EXPECT_EQ(lista(v, 1), QStringList{QString::fromLatin1(c.entrada)});
            // An accepted entry also becomes the list's current item.
            EXPECT_EQ(v.LstTou[1]->currentItem()->text(), QString::fromLatin1(c.entrada));
            EXPECT_TRUE(dialogos.messages.empty());
        } else {
            EXPECT_TRUE(lista(v, 1).isEmpty());
            // A refusal shows exactly one critical box with text 242 and leaves the list empty.
            ASSERT_EQ(dialogos.messages.size(), 1u);
            EXPECT_EQ(dialogos.messages[0].text, T(242));
            EXPECT_EQ(dialogos.messages[0].icon, BoxIcon::Critical);
        }
    }
    EXPECT_TRUE(lista(v, 0).isEmpty()) << "the other table is untouched";
}

TEST_F(DosTablas, BoxesTakeWhatAnEntryHoldsUnderTheirCaptions)
{
    FrmConfig& v = crear();
    v.TxtHora[0]->clear();
    // The time box cuts input at five characters, dropping the last digit of "12:345". The tariff
    // box keeps one character and the season box five.
    QTest::keyClicks(v.TxtHora[0], QStringLiteral("12:345"));
    EXPECT_EQ(v.TxtHora[0]->text(), QStringLiteral("12:34"));
    QTest::keyClicks(v.TxtTarifa[0], QStringLiteral("23"));
    EXPECT_EQ(v.TxtTarifa[0]->text(), QStringLiteral("2"));
    QTest::keyClicks(v.Txt[3], QStringLiteral("01/045"));
    EXPECT_EQ(v.Txt[3]->text(), QStringLiteral("01/04"));
    // The tables' captions stand over the lists, the seasons' beside their boxes.
    EXPECT_TRUE(v.Frame2[0]->isAncestorOf(v.LblC[2]));
    EXPECT_TRUE(v.Frame2[0]->isAncestorOf(v.LblC[12]));
    EXPECT_EQ(v.LblC[2]->text(), T(298));
    EXPECT_EQ(v.LblC[12]->text(), T(299));
    EXPECT_FALSE(v.Frame2[0]->isAncestorOf(v.LblC[9]));
    EXPECT_EQ(v.LblC[9]->text(), T(296));
}

TEST_F(DosTablas, ASameTimeReplacesItsEntryEvenInAFullTable)
{
    FrmConfig& v = crear();
    test::ScriptedDialogs dialogos;
    // Eight entries three hours apart, from 00:00 to 21:00, fill table 0.
    for (int h = 0; h < 8; ++h)
        anadir(v, 0, QStringLiteral("%1:00").arg(h * 3, 2, 10, QChar('0')), QStringLiteral("1"));
    ASSERT_EQ(lista(v, 0).size(), 8);
    // 06:00 is already present, so this replaces its tariff instead of adding a ninth entry, and
    // no box appears.
    anadir(v, 0, QStringLiteral("06:00"), QStringLiteral("3"));
    EXPECT_EQ(lista(v, 0).size(), 8);
    EXPECT_TRUE(lista(v, 0).contains(QStringLiteral("06:00 - T3")));
    EXPECT_FALSE(lista(v, 0).contains(QStringLiteral("06:00 - T1")));
    EXPECT_TRUE(dialogos.messages.empty());
    // A new time in a full table is refused with 243, and the list keeps its eight entries with
    // the same first and last.
    anadir(v, 0, QStringLiteral("23:59"), QStringLiteral("1"));
    EXPECT_EQ(dialogos.texts(), QStringList{T(243)});
    EXPECT_EQ(lista(v, 0).size(), 8);
    EXPECT_EQ(lista(v, 0).first(), QStringLiteral("00:00 - T1"));
    EXPECT_EQ(lista(v, 0).last(), QStringLiteral("21:00 - T1"));
}

TEST_F(DosTablas, SelectingCopiesTheEntryAndDeleteAsksFirst)
{
    FrmConfig& v = crear();
    // The window is shown so the list has real geometry for visualItemRect and the mouse click.
    v.show();
    test::ScriptedDialogs dialogos;
    anadir(v, 0, QStringLiteral("08:00"), QStringLiteral("1"));
    anadir(v, 0, QStringLiteral("22:30"), QStringLiteral("2"));
    // The boxes are cleared first, so only the click can fill them.
    v.TxtHora[0]->clear();
    v.TxtTarifa[0]->clear();
    QListWidget* l = v.LstTou[0];
    const QRect fila = l->visualItemRect(l->item(1));
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, fila.center());
    EXPECT_EQ(v.TxtHora[0]->text(), QStringLiteral("22:30"));
    EXPECT_EQ(v.TxtTarifa[0]->text(), QStringLiteral("2"));

    // The first Delete is answered No. The question quotes the entry and defaults to Yes, and both
    // rows stay.
    dialogos.answers = {BoxAnswer::No};
    QTest::keyClick(l, Qt::Key_Delete);
    ASSERT_EQ(dialogos.messages.size(), 1u);
    EXPECT_EQ(dialogos.messages[0].text, T(244) + QStringLiteral(" 22:30 - T2 ? "));
    EXPECT_EQ(dialogos.messages[0].defaultAnswer, BoxAnswer::Yes);
    EXPECT_EQ(lista(v, 0).size(), 2);
    // Backspace also asks. This time the entry is removed, and row 0, the one left, becomes
    // current.
    QTest::keyClick(l, Qt::Key_Backspace);
    EXPECT_EQ(lista(v, 0), QStringList{QStringLiteral("08:00 - T1")});
    EXPECT_EQ(l->currentRow(), 0);
}

TEST_F(DosTablas, FileRoundTripInWindows1252)
{
    const QString f = ruta("dos.ini");
    const config::DosTablas tablas{QStringList{QStringLiteral("00:00 - T3"), QStringLiteral("08:00 - T1"),
                                               QStringLiteral("22:00 - T2")},
                                   QStringList{QStringLiteral("24:00 - T4")}};
    ASSERT_TRUE(config::GrabarFicheroDosTablas(f, tablas));
    // Each section lists R0 to R7 with CRLF line ends, and unused slots are written as "-".
    QByteArray esperado = "[TABLA0]\r\nR0=00:00 - T3\r\nR1=08:00 - T1\r\nR2=22:00 - T2\r\n";
    for (int j = 3; j < 8; ++j)
        esperado += "R" + QByteArray::number(j) + "=-\r\n";
    esperado += "[TABLA1]\r\nR0=24:00 - T4\r\n";
    for (int j = 1; j < 8; ++j)
        esperado += "R" + QByteArray::number(j) + "=-\r\n";
    const QByteArray escrito = leerFichero(f);
    EXPECT_EQ(escrito.left(esperado.size()), esperado);
    // Neither the section names nor the entries hold an R, so sixteen Rs means exactly eight keys
    // per table.
    EXPECT_EQ(escrito.count("R"), 16);

    const config::LecturaDosTablas l = config::LeerFicheroDosTablas(f);
    EXPECT_TRUE(l.leido);
    // Reading back gives the same tables; the "-" slots do not appear as entries.
    EXPECT_EQ(l.tablas, tablas);
    EXPECT_TRUE(l.rechazadas.empty());

    // A file from a Windows user: Windows-1252 bytes, a note in the section.
    const QString w = ruta("windows.ini");
    // 0xF1 is ñ in Windows-1252. A key other than R0–R7 sits in the section.
    ASSERT_TRUE(platform::writeFileReplacing(w, QByteArray("[TABLA0]\r\nNota=tarifa de invierno: a\xf1o\r\nR0=07:00 - T2\r\n"
                                                    "R1=07:00 - T\xf1\r\n[TABLA1]\r\nR0=10:00 - T1\r\n")));
    const config::LecturaDosTablas lw = config::LeerFicheroDosTablas(w);
    // The table reader ignores the extra key and refuses R1 for its tariff, reporting the value
    // decoded from Windows-1252.
    EXPECT_EQ(lw.tablas[0], QStringList{QStringLiteral("07:00 - T2")});
    ASSERT_EQ(lw.rechazadas.size(), 1u);
    EXPECT_EQ(lw.rechazadas[0].valor, QString::fromUtf8("07:00 - Tñ"));
    // Read as a plain INI value, the note decodes the same way.
    EXPECT_EQ(core::LeerIniFichero(QStringLiteral("TABLA0"), QStringLiteral("Nota"), w),
              QString::fromUtf8("tarifa de invierno: año"));
}

TEST_F(DosTablas, EntriesOfAFileAreCheckedLikeTypedOnes)
{
    const QString f = ruta("malo.ini");
    // Table 0 mixes a bad time and tariff, a repeated time, an empty slot, a missing separator and
    // a time past 24:00. Table 1 has a value with surrounding spaces, a single-digit hour, and
    // tariff 0 under R7.
    ASSERT_TRUE(platform::writeFileReplacing(f, QByteArray("[TABLA0]\r\nR0=99:99 - T7\r\nR1=08:00 - T1\r\nR2=-\r\n"
                                                    "R3=08:00 - T3\r\nR4=0800 T1\r\nR5=24:01 - T1\r\n"
                                                    "[TABLA1]\r\nR0= 06:15 - T4 \r\nR1=6:15  - T4\r\nR7=23:00 - T0\r\n")));
    const config::LecturaDosTablas l = config::LeerFicheroDosTablas(f);
    EXPECT_EQ(l.tablas[0], QStringList{QStringLiteral("08:00 - T3")}) << "a repeated time replaces the earlier entry";
    // Surrounding spaces are dropped, so " 06:15 - T4 " is kept as "06:15 - T4".
    EXPECT_EQ(l.tablas[1], QStringList{QStringLiteral("06:15 - T4")});
    QStringList rechazadas;
    for (const auto& r : l.rechazadas)
        rechazadas << r.seccion + QChar(' ') + r.clave + QChar('=') + r.valor;
    // Refusals come in file order, each with its section, key and value as written. The "-" slot
    // and the replaced repeat are not refusals.
    EXPECT_EQ(rechazadas, (QStringList{QStringLiteral("TABLA0 R0=99:99 - T7"), QStringLiteral("TABLA0 R4=0800 T1"),
                                       QStringLiteral("TABLA0 R5=24:01 - T1"), QStringLiteral("TABLA1 R1=6:15  - T4"),
                                       QStringLiteral("TABLA1 R7=23:00 - T0")}));
    // A file that does not exist gives leido false.
    EXPECT_FALSE(config::LeerFicheroDosTablas(ruta("no-existe.ini")).leido);
}

// A two-table file the user picks is read through his link in a folder others
// may write; what stands at the picked name and cannot be read gives no entries
// and the reason, at once.
TEST_F(DosTablas, APickedFileIsReadThroughHisLinkAndWhatCannotBeReadGivesTheReason)
{
    const QString f = ruta("tablas.ini");
    ASSERT_TRUE(
        platform::writeFileReplacing(f, QByteArray("[TABLA0]\r\nR0=08:00 - T1\r\n[TABLA1]\r\nR0=10:00 - T2\r\n")));
    QTemporaryDir compartida;
    ASSERT_TRUE(compartida.isValid());
    // chmod to 0777 makes the folder writable by everyone; the link inside it points at the file
    // written above.
    ASSERT_EQ(::chmod(QFile::encodeName(compartida.path()).constData(), 0777), 0);
    const QString enlace = compartida.filePath(QStringLiteral("tablas.ini"));
    ASSERT_TRUE(QFile::link(f, enlace));
    const config::LecturaDosTablas l = config::LeerFicheroDosTablas(enlace);
    EXPECT_TRUE(l.leido);
    EXPECT_EQ(l.tablas, (config::DosTablas{QStringList{QStringLiteral("08:00 - T1")},
                                           QStringList{QStringLiteral("10:00 - T2")}}));

    const QString otra = compartida.filePath(QStringLiteral("otra.ini"));
    // For each unreadable entry the helper places at otra, the read fails with the reason the
    // helper expects and leaves both tables empty.
    test::ConCadaEntradaNoLegible(otra, [&](const test::EntradaElegida& e) {
        const config::LecturaDosTablas fallida = config::LeerFicheroDosTablas(otra);
        EXPECT_FALSE(fallida.leido);
        EXPECT_EQ(fallida.motivo.toStdString(), e.motivo);
        EXPECT_EQ(fallida.tablas, config::DosTablas{});
    });
}

TEST_F(DosTablas, LoadAndSaveFromTheWindow)
{
    FrmConfig& v = crear();
    const QString f = ruta("cargar.ini");
    ASSERT_TRUE(platform::writeFileReplacing(f, QByteArray("[TABLA0]\r\nR0=99:99 - T7\r\nR1=08:00 - T1\r\n[TABLA1]\r\nR0=10:00 - T2\r\n")));
    // Table 1 gets an entry first, so the load can be seen to replace it.
    anadir(v, 1, QStringLiteral("05:00"), QStringLiteral("1"));
    {
        test::ScriptedDialogs dialogos;
        dialogos.filePaths = {f};
        // The load button opens a dialog titled 27. The refused R0 is dropped, and both lists are
        // replaced by the file's tables, including table 1's earlier 05:00 entry.
        v.CmdFichaEquipoTablaFichero[0]->click();
        ASSERT_EQ(dialogos.files.size(), 1u);
        EXPECT_EQ(dialogos.files[0].title, T(27));
        EXPECT_EQ(lista(v, 0), QStringList{QStringLiteral("08:00 - T1")});
        EXPECT_EQ(lista(v, 1), QStringList{QStringLiteral("10:00 - T2")});
        ASSERT_EQ(dialogos.messages.size(), 1u);
        EXPECT_EQ(dialogos.messages[0].icon, BoxIcon::Warning);
        // The warning starts with 79 and CRLF, then lists each refused entry as "[section]
        // key=value".
        EXPECT_TRUE(dialogos.messages[0].text.startsWith(T(79) + QStringLiteral("\r\n")));
        EXPECT_TRUE(dialogos.messages[0].text.contains(QStringLiteral("[TABLA0] R0=99:99 - T7")));
    }
    {
        // A file that is not there: text 78 and the path; the lists stay.
        test::ScriptedDialogs dialogos;
        dialogos.filePaths = {ruta("falta.ini")};
        v.CmdFichaEquipoTablaFichero[0]->click();
        EXPECT_EQ(dialogos.texts(), QStringList{T(78) + QChar(' ') + ruta("falta.ini")});
        EXPECT_EQ(lista(v, 1), QStringList{QStringLiteral("10:00 - T2")});
    }
    const QString g = ruta("grabar.ini");
    {
        test::ScriptedDialogs dialogos;
        dialogos.filePaths = {g};
        // Index 1 of CmdFichaEquipoTablaFichero saves and index 0 loads; each button handles both
        // tables at once.
        v.CmdFichaEquipoTablaFichero[1]->click();
        EXPECT_EQ(dialogos.files[0].title, T(28));
        EXPECT_EQ(dialogos.texts(), QStringList{T(82)});
        // Text 82 confirms the save, and the file reads back as the two lists now shown in the
        // window.
        EXPECT_EQ(config::LeerFicheroDosTablas(g).tablas, (config::DosTablas{lista(v, 0), lista(v, 1)}));
    }
    {
        // Over an existing file: asked first (Yes the default); No writes nothing.
        test::ScriptedDialogs dialogos;
        const QByteArray antes = leerFichero(g);
        // Table 0 changes before the save, so any write would alter the file.
        anadir(v, 0, QStringLiteral("12:00"), QStringLiteral("4"));
        dialogos.filePaths = {g};
        dialogos.answers = {BoxAnswer::No};
        v.CmdFichaEquipoTablaFichero[1]->click();
        EXPECT_EQ(dialogos.texts(), QStringList{T(80)});
        EXPECT_EQ(dialogos.messages[0].defaultAnswer, BoxAnswer::Yes);
        // Answering No leaves the file byte for byte as it was.
        EXPECT_EQ(leerFichero(g), antes);
    }
}

TEST_F(DosTablas, ButtonSixWritesBothTables)
{
    FrmConfig& v = abrirModelo(core::Modelo::Trifasico8423);
    test::ScriptedDialogs dialogos;
    anadir(v, 0, QStringLiteral("22:00"), QStringLiteral("2"));
    anadir(v, 0, QStringLiteral("08:30"), QStringLiteral("1"));
    anadir(v, 1, QStringLiteral("24:00"), QStringLiteral("4"));
    // Table 0's entries were typed out of order; the frames below show them sent sorted by time.
    v.CmdFichaEquipo_Click(FrmConfig::kBotonDosTablas);

    const QList<QByteArray> r = meter.requests();
    // One unlock frame, then one function 16 write per table.
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0], tramaDesbloqueo());
    // After function 16 come start 0x0250 (592), 12 registers and 24 bytes, three bytes per entry
    // as hour, minute, tariff: 08:30 T1, then 22:00 T2, then 18 zero bytes for the six unused
    // slots. ConCrc appends the checksum.
    EXPECT_EQ(r[1], test::ConCrc(test::Bytes({1, 16, 0x02, 0x50, 0, 12, 24, 8, 30, 1, 22, 0, 2}) + QByteArray(18, 0)));
    // Table 1 goes to 0x0260 (608). 24:00 T4 becomes 24, 0, 4, followed by 21 zero bytes for the
    // seven unused slots.
    EXPECT_EQ(r[2], test::ConCrc(test::Bytes({1, 16, 0x02, 0x60, 0, 12, 24, 24, 0, 4}) + QByteArray(21, 0)));
    // The confirmation question 238 defaults to No, and success is reported with 108 as
    // information.
    EXPECT_EQ(dialogos.texts(), (QStringList{T(238), T(108)}));
    EXPECT_EQ(dialogos.messages[0].defaultAnswer, BoxAnswer::No);
    EXPECT_EQ(dialogos.messages[1].icon, BoxIcon::Information);
    // The button is enabled again once the run ends.
    EXPECT_TRUE(v.CmdFichaEquipo[FrmConfig::kBotonDosTablas]->isEnabled());

    // A failed run: the runner's box, then the same text as an error.
    test::ScriptedDialogs fallo;
    // The first request of the run gets no fault and the second gets exception code 2, so the
    // first table write fails.
    meter.pushFaults({Fault::none(), Fault::exceptionCode(2)});
    v.CmdFichaEquipo_Click(FrmConfig::kBotonDosTablas);
    // Three boxes: the question, the runner's box, and 108 again, now critical.
    ASSERT_EQ(fallo.messages.size(), 3u);
    EXPECT_EQ(fallo.messages[2].text, T(108));
    EXPECT_EQ(fallo.messages[2].icon, BoxIcon::Critical);
    // The button is enabled again after a failure as well.
    EXPECT_TRUE(v.CmdFichaEquipo[FrmConfig::kBotonDosTablas]->isEnabled());
}

TEST_F(DosTablas, ButtonSixRefusesAnEmptyTableOrAnEntryOutsideTheRules)
{
    FrmConfig& v = abrirModelo(core::Modelo::Trifasico8423);
    test::ScriptedDialogs dialogos;
    anadir(v, 0, QStringLiteral("08:00"), QStringLiteral("1"));
    // Question 238 comes before the check; 241 then refuses the empty table 1 as an error.
    v.CmdFichaEquipo_Click(FrmConfig::kBotonDosTablas);
    EXPECT_EQ(dialogos.texts(), (QStringList{T(238), T(241)}));
    EXPECT_EQ(dialogos.messages[1].icon, BoxIcon::Critical);

    // An entry that reached the list some other way is never sent.
    v.LstTou[1]->addItem(QStringLiteral("99:99 - T7"));
    v.CmdFichaEquipo_Click(FrmConfig::kBotonDosTablas);
    // The refusal gives 242, then CRLF and each entry outside the rules.
    EXPECT_EQ(dialogos.messages.back().text, T(242) + QStringLiteral("\r\n99:99 - T7"));
    // requestCount covers the whole test, so neither refusal sent anything.
    EXPECT_EQ(meter.requestCount(), 0);

    // Even with both tables valid, answering No to the question sends nothing.
    dialogos.answers = {BoxAnswer::No};
    v.LstTou[1]->clear();
    anadir(v, 1, QStringLiteral("08:00"), QStringLiteral("1"));
    v.CmdFichaEquipo_Click(FrmConfig::kBotonDosTablas);
    EXPECT_EQ(meter.requestCount(), 0);
}

TEST_F(DosTablas, ButtonFiveWritesBothSeasonStarts)
{
    FrmConfig& v = abrirModelo(core::Modelo::Trifasico8423);
    const struct {
        // Season starts are day/month with two digits each, day up to 31 and month up to 12;
        // "31/02" is accepted. A bad second box such as "1/10" is refused just like a bad first
        // one.
        const char* temporada1;
        const char* temporada2;
        bool valido;
    } casos[] = {{"32/01", "01/10", false}, {"01/13", "01/10", false}, {"", "01/10", false},
                 {"01/04", "1/10", false},  {"31/02", "01/10", true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.temporada1);
        // The log is cleared in each case, so the checks see only that case's requests.
        meter.clearLog();
        test::ScriptedDialogs dialogos;
        v.Txt[3]->setText(QString::fromLatin1(c.temporada1));
        v.Txt[4]->setText(QString::fromLatin1(c.temporada2));
        v.CmdFichaEquipo_Click(FrmConfig::kBotonTemporadas);
        if (!c.valido) {
            // Question 225 comes first in every case; a bad date then gives 229 and no request.
            EXPECT_EQ(dialogos.texts(), (QStringList{T(225), T(229)}));
            EXPECT_EQ(meter.requestCount(), 0);
            continue;
        }
        EXPECT_EQ(dialogos.texts(), (QStringList{T(225), T(227)}));
        // After the unlock, each start is written with the month in the high byte and the day in
        // the low byte: 0x021F for 31/02 and 0x0A01 for 01/10. The start at 560 is followed by
        // 0x0100, and the one at 576 by 0x0200.
        EXPECT_EQ(escrituras(), (std::vector<std::pair<int, QVector<quint16>>>{
                                    desbloqueo(), {560, {0x021F, 0x0100}}, {576, {0x0A01, 0x0200}}}));
    }
}

}  // namespace
