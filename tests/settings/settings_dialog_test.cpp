/*
 * Tests the ConfigPro settings dialog and its validator. ValidarConfigPro checks the 17 texts of a
 * ValoresConfigPro and returns one fault text per failing field, in field order. FrmConfigPro is
 * built from a ServiciosConfigPro: the settings in force, the INI path, an apply callback and a
 * text lookup. Its buttons give defaults, accept, cancel and the version check. On accept it
 * validates, writes the INI, calls aplicar, and calls cerrarPuertoSerie when a serial line setting
 * changed. The fixture writes a small INI, reads it as start-up does, and records message boxes
 * through ScriptedDialogs.
 */
#include "settings/settings_dialog.h"

#include "settings/update_check.h"
#include "core/program_state.h"
#include "core/settings.h"
#include "platform/clock.h"
#include "support/scripted_dialogs.h"
#include "update_server/fake_update_server.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

using namespace quelvo;
using namespace quelvo::settings;

namespace {

// Text lookup giving each text number its placeholder form, padded to three digits: L(5) is
// "[%-L005-?]". Expected messages can therefore be written out in full.
QString L(int n)
{
    return QStringLiteral("[%-L%1-?]").arg(n, 3, 10, QLatin1Char('0'));
}

TEST(ConfigProValidation, FaultsInFieldOrder)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, const char*>> changes;
        QStringList faults;
    };
    // Field index to fault, as the rows show: 0 to 3 and 4 to 7 give 355, 356, 357 and 361, and 12
    // to 14 give 355, 356, 357. Fields 8, 9, 15 and 16 give 366, 367, 106 and 105. Ranges include
    // 0 from 1000 to 9000, 2 from 1 to 9, 7 from 3 to 60 and 16 from 1 to 65535. Blank-only text
    // counts as empty. Fields 10 and 11 may both be empty, but 10 blank with 11 set gives 368.
    const std::vector<Case> cases = {
        {"defaults pass", {}, {}},
        {"every field empty",
         {{0, ""}, {1, ""}, {2, ""}, {3, ""}, {4, ""}, {5, ""}, {6, ""}, {7, ""}, {8, ""}, {9, ""}, {10, ""},
          {11, ""}, {12, ""}, {13, ""}, {14, ""}, {15, ""}, {16, ""}},
         {L(355), L(356), L(357), L(361), L(355), L(356), L(357), L(361), L(366), L(367), L(355), L(356), L(357),
          L(106), L(105)}},
        {"lower bounds minus one",
         {{0, "999"}, {1, "99"}, {2, "0"}, {3, "0"}, {7, "2"}, {12, "999"}, {13, "99"}, {14, "0"}, {16, "0"}},
         {L(355), L(356), L(357), L(361), L(361), L(355), L(356), L(357), L(105)}},
        {"upper bounds plus one", {{4, "9001"}, {5, "5001"}, {6, "10"}, {7, "61"}, {16, "65536"}},
         {L(355), L(356), L(357), L(361), L(105)}},
        {"bounds themselves pass",
         {{0, "9000"}, {1, "100"}, {2, "9"}, {3, "1"}, {7, "60"}, {12, "1000"}, {13, "5000"}, {16, "65535"}},
         {}},
        {"blank-only texts", {{8, "   "}, {9, " "}, {15, "  "}}, {L(366), L(367), L(106)}},
        {"first set-up command empty with a second one", {{10, " "}, {11, "AT&F"}}, {L(368)}},
        {"both set-up commands empty", {{10, ""}, {11, ""}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from the defaults means the faults of each case come from its own changes
        // alone.
        ValoresConfigPro v = ValoresPorDefectoConfigPro();
        for (const auto& [i, text] : c.changes)
            v.Txt[static_cast<size_t>(i)] = QString::fromLatin1(text);
        EXPECT_EQ(ValidarConfigPro(v, L), c.faults);
    }
    // The message is an "Error " heading followed by one "  -" line per fault, each ended by CR
    // LF.
    EXPECT_EQ(MensajeFallosConfigPro({L(355), L(366)}),
              QStringLiteral("Error \r\n  -[%-L355-?]\r\n  -[%-L366-?]\r\n"));
}

class ConfigProDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        ini_ = dir_.filePath(QStringLiteral("quelvo.INI"));
        QFile f(ini_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Only some CONFIG keys and the DNS section are written, so every other setting is read as
        // its default.
        f.write("[CONFIG]\r\nASDU0=1500\r\nASDURTS=1\r\nMODEMMARCACION=1\r\nMODEMRESET=ATZ0\r\nCSV0=2\r\n"
                "[DNS]\r\nDIR=lookup.example.test\r\nPORT=7000\r\n");
        f.close();
        configuracion_ = leerConfiguracion();
    }

    // The settings of the file as start-up reads them.
    core::ConfiguracionComunicaciones leerConfiguracion()
    {
        // The whole program state is saved and restored, so pointing FicheroIni at the temporary
        // file for this read does not reach later tests.
        const core::Programa saved = core::programa();
        core::programa().FicheroIni = ini_;
        core::LeerConfiguracion();
        const core::ConfiguracionComunicaciones c = core::programa().Configuracion;
        core::programa() = saved;
        return c;
    }

    // The dialog's view of the program: this file, these settings, no language
    // file (texts are their placeholders).
    ServiciosConfigPro servicios()
    {
        ServiciosConfigPro s;
        s.configuracion = configuracion_;
        // Keeps what the dialog applies and counts the calls, so a test can tell whether accepting
        // applied anything.
        s.aplicar = [this](const core::ConfiguracionComunicaciones& c) {
            configuracion_ = c;
            ++aplicadas_;
        };
        s.ficheroIni = ini_;
        s.programa.textos = L;
        s.programa.titulo = QStringLiteral("Quelvo ");
        return s;
    }

    // Raw file bytes, compared before and after to prove that a refused accept or a cancel writes
    // nothing.
    QByteArray iniBytes()
    {
        QFile f(ini_);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    QTemporaryDir dir_;
    QString ini_;
    core::ConfiguracionComunicaciones configuracion_;
    int aplicadas_ = 0;
    // Collects the message boxes shown during a test; the tests read them back through messages,
    // with text, icon and title.
    test::ScriptedDialogs dialogs_;
};

TEST_F(ConfigProDialog, LoadsTheSettingsInForce)
{
    FrmConfigPro d(servicios());
    // Field 0 shows ASDU0 and field 8 shows MODEMRESET from the file. The radio button, check box
    // and list follow MODEMMARCACION=1, ASDURTS=1 and CSV0=2.
    EXPECT_EQ(d.Txt[0]->text(), QStringLiteral("1500"));
    EXPECT_EQ(d.Txt[8]->text(), QStringLiteral("ATZ0"));
    EXPECT_EQ(d.Txt[15]->text(), QStringLiteral("lookup.example.test"));
    EXPECT_EQ(d.Txt[16]->text(), QStringLiteral("7000"));
    EXPECT_TRUE(d.ChkRTS->isChecked());
    EXPECT_TRUE(d.OpMarcaModem[1]->isChecked());
    EXPECT_EQ(d.TagMarcaModem, QStringLiteral("1"));
    EXPECT_EQ(d.CboCsv[0]->currentIndex(), 2);
    ASSERT_EQ(d.CboCsv[3]->count(), 9);
    EXPECT_EQ(d.CboCsv[3]->itemText(0), QStringLiteral(" . "));
    EXPECT_EQ(d.CboCsv[3]->itemText(8), QStringLiteral(" Tab"));
    // The tooltip shows the field's accepted range. The maximum length of field 7 fits its
    // two-digit upper bound of 60.
    EXPECT_EQ(d.Txt[0]->toolTip(), QStringLiteral("( 1000 ~ 9000 )"));
    EXPECT_EQ(d.Txt[7]->maxLength(), 2);
}

TEST_F(ConfigProDialog, InvalidFieldsGiveOneBoxAndWriteNothing)
{
    const QByteArray before = iniBytes();
    const auto config = configuracion_;
    FrmConfigPro d(servicios());
    // Fields 0, 8 and 16 are made invalid, so the single box lists their faults in that field
    // order.
    d.Txt[0]->clear();
    d.Txt[8]->clear();
    d.Txt[16]->setText(QStringLiteral("65536"));
    d.CmdFichaEquipo[1]->click();
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text, QStringLiteral("Error \r\n  -[%-L355-?]\r\n  -[%-L366-?]\r\n  -[%-L105-?]\r\n"));
    EXPECT_EQ(dialogs_.messages[0].icon, platform::BoxIcon::Critical);
    EXPECT_EQ(iniBytes(), before);
    EXPECT_EQ(aplicadas_, 0);
    EXPECT_EQ(configuracion_.ASDU0, config.ASDU0);
    EXPECT_EQ(configuracion_.DNSPORT, config.DNSPORT);
    // A refused accept leaves the invalid text in place for the user to correct.
    EXPECT_EQ(d.Txt[16]->text(), QStringLiteral("65536"));

    // Defaults then Cancel change nothing either.
    d.CmdFichaEquipo[0]->click();
    // Button 0 restores the defaults in the fields only, and button 2 then closes the dialog
    // without writing.
    EXPECT_EQ(d.Txt[12]->text(), QStringLiteral("3000"));
    EXPECT_FALSE(d.ChkRTS->isChecked());
    d.CmdFichaEquipo[2]->click();
    EXPECT_EQ(iniBytes(), before);
}

TEST_F(ConfigProDialog, ValidValuesAreWrittenAndReadBack)
{
    {
        FrmConfigPro d(servicios());
        // Defaults first, so every key checked below that is not changed here must hold its
        // default value.
        d.CmdFichaEquipo[0]->click();
        // "0500" is written as 500, so the text is stored as a number rather than as typed.
        d.Txt[1]->setText(QStringLiteral("0500"));
        d.Txt[8]->setText(QStringLiteral(" ATZ "));
        d.Txt[10]->clear();
        d.Txt[11]->clear();
        d.Txt[15]->setText(QStringLiteral("10.1.2.3"));
        d.Txt[16]->setText(QStringLiteral("65535"));
        d.ChkDTR->setChecked(true);
        d.ChkRTS->setChecked(false);
        d.OpMarcaModem[2]->click();
        d.CboCsv[1]->setCurrentIndex(8);
        d.CmdFichaEquipo[1]->click();
        EXPECT_TRUE(dialogs_.messages.empty());
        EXPECT_FALSE(d.isVisible());
    }
    struct Key {
        const char* section;
        const char* key;
        const char* value;
    };
    // Fields left at their defaults are written too, for example TCP0=5 and MODEMASDU0=3000. An
    // emptied set-up command is written as an empty value.
    const Key keys[] = {
        {"CONFIG", "ASDU0", "2000"},        {"CONFIG", "ASDU1", "500"},       {"CONFIG", "ASDUDTR", "1"},
        {"CONFIG", "ASDURTS", "0"},         {"CONFIG", "TCP0", "5"},          {"CONFIG", "MODEMTIEMPO", "40"},
        {"CONFIG", "MODEMMARCACION", "2"},  {"CONFIG", "MODEMCOLGAR", "ATH"}, {"CONFIG", "MODEMCONFIG1", ""},
        {"CONFIG", "MODEMASDU0", "3000"},   {"CONFIG", "MODEMASDU1", "1000"}, {"CONFIG", "CSV0", "1"},
        {"CONFIG", "CSV1", "8"},            {"CONFIG", "CSV2", "3"},          {"CONFIG", "CSV3", "4"},
        {"DNS", "DIR", "10.1.2.3"},         {"DNS", "PORT", "65535"},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.key);
        EXPECT_EQ(core::LeerIniFichero(QString::fromLatin1(k.section), QString::fromLatin1(k.key), ini_),
                  QString::fromLatin1(k.value));
    }
    // The command is written as typed, blanks included.
    EXPECT_TRUE(iniBytes().contains("MODEMRESET= ATZ \r\n")) << iniBytes().constData();

    EXPECT_EQ(aplicadas_, 1);
    const auto& c = configuracion_;
    EXPECT_EQ(c.ASDU1, 500);
    EXPECT_EQ(c.MODEMMARCACION, 2);
    // The applied settings hold the commands padded with blanks: the reset command to 10
    // characters and MODEMCONFIG1 to 20, while the file holds " ATZ " unpadded.
    EXPECT_EQ(c.MODEMRESET, QStringLiteral(" ATZ      "));
    EXPECT_EQ(c.MODEMCONFIG1, QString(20, QLatin1Char(' ')));
    EXPECT_EQ(c.DNSPORT, 65535);
    EXPECT_EQ(c.CSV1, 8);

    // A new opening with the settings read from the file shows what was written.
    configuracion_ = leerConfiguracion();
    FrmConfigPro again(servicios());
    EXPECT_EQ(again.Txt[1]->text(), QStringLiteral("500"));
    // Reopened from the file, the command shows trimmed, without the blanks it was typed with.
    EXPECT_EQ(again.Txt[8]->text(), QStringLiteral("ATZ"));
    EXPECT_EQ(again.Txt[16]->text(), QStringLiteral("65535"));
    EXPECT_TRUE(again.OpMarcaModem[2]->isChecked());
    EXPECT_EQ(again.CboCsv[1]->currentIndex(), 8);
    EXPECT_FALSE(again.ChkRTS->isChecked());
}

// The serial port is opened with the serial line's settings: a change of any of
// them closes it, so the next exchange opens it with them; other changes leave
// an open port alone.
TEST_F(ConfigProDialog, ChangedSerialLineSettingsCloseTheSerialPort)
{
    const struct {
        const char* cambio;
        std::function<void(FrmConfigPro&)> hacer;
        bool cierra;
    } casos[] = {
        {"DTR", [](FrmConfigPro& d) { d.ChkDTR->setChecked(!d.ChkDTR->isChecked()); }, true},
        {"RTS", [](FrmConfigPro& d) { d.ChkRTS->setChecked(!d.ChkRTS->isChecked()); }, true},
        {"answer time-out", [](FrmConfigPro& d) { d.Txt[0]->setText(QStringLiteral("3000")); }, true},
        {"attempts", [](FrmConfigPro& d) { d.Txt[2]->setText(QStringLiteral("5")); }, true},
        {"nothing", [](FrmConfigPro&) {}, false},
        {"modem and separators only",
         [](FrmConfigPro& d) {
             d.Txt[12]->setText(QStringLiteral("4000"));
             d.CboCsv[2]->setCurrentIndex(5);
         },
         false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cambio);
        int cierres = 0;
        ServiciosConfigPro s = servicios();
        // Counts calls instead of closing a real port, so each case can check for exactly one
        // close or none.
        s.cerrarPuertoSerie = [&cierres] { ++cierres; };
        FrmConfigPro d(std::move(s));
        c.hacer(d);
        d.CmdFichaEquipo[1]->click();
        EXPECT_TRUE(dialogs_.messages.empty());
        EXPECT_EQ(cierres, c.cierra ? 1 : 0);
        // The next case compares against the settings as start-up would read the file this case
        // just wrote.
        configuracion_ = leerConfiguracion();
    }
}

TEST_F(ConfigProDialog, UnwritableSettingsFileIsReportedWithTheSystemsReason)
{
    {
        // An empty regular file named plain, so the second path below has a file where a folder
        // must be.
        QFile llano(dir_.filePath(QStringLiteral("plain")));
        ASSERT_TRUE(llano.open(QIODevice::WriteOnly));
    }
    // Paths that cannot be written, by root either.
    struct Caso {
        const char* name;
        QString ini;
        QString reason;  // the system's words; empty: any
    };
    const Caso casos[] = {
        {"a folder in place of the file", dir_.path(), QString()},
        {"a file where its folder should be", dir_.filePath(QStringLiteral("plain/quelvo.INI")),
         QString::fromLocal8Bit(std::strerror(ENOTDIR))},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.name);
        dialogs_.messages.clear();
        // Set before servicios() is called so that the dialog is given this path to write.
        ini_ = c.ini;
        FrmConfigPro d(servicios());
        d.Txt[2]->setText(QStringLiteral("7"));
        d.CmdFichaEquipo[1]->click();
        ASSERT_EQ(dialogs_.messages.size(), 1u);
        // The warning has three lines: text 586, the INI path and the system's reason for the
        // failure.
        const QStringList lineas = dialogs_.messages[0].text.split(QStringLiteral("\r\n"));
        ASSERT_EQ(lineas.size(), 3) << dialogs_.messages[0].text.toStdString();
        EXPECT_EQ(lineas[0], QStringLiteral("[%-L586-?]"));
        EXPECT_EQ(lineas[1], c.ini);
        EXPECT_FALSE(lineas[2].trimmed().isEmpty());
        if (!c.reason.isEmpty()) {
            EXPECT_EQ(lineas[2], c.reason);
        }
        EXPECT_EQ(dialogs_.messages[0].icon, platform::BoxIcon::Warning);
        EXPECT_EQ(dialogs_.messages[0].title, QStringLiteral("Quelvo "));
        // The new value is applied even though writing the file failed.
        EXPECT_EQ(configuracion_.ASDU2, 7);
    }
}

TEST_F(ConfigProDialog, VersionButtonShowsTheFinalBox)
{
    platform::setTimeScale(10);
    test::FakeUpdateServer server;
    // The fake server answers with a version block; the destination below sends the check to it on
    // loopback instead of the default host.
    server.answer = {{0, "HTTP/1.1 200 OK\r\n\r\n***- ULTIMA VERSION: 3.10---*"}};
    auto s = servicios();
    s.destinoVersion = {QStringLiteral("127.0.0.1"), server.port()};
    FrmConfigPro d(s);
    // Button 3 runs the version check and shows its result as a single information box, after
    // exactly one connection.
    d.CmdFichaEquipo[3]->click();
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text, QStringLiteral("\r\n\r\n- [%-L578-?]: 3.10\r\n\r\n"));
    EXPECT_EQ(dialogs_.messages[0].icon, platform::BoxIcon::Information);
    EXPECT_EQ(server.connections, 1);
    platform::setTimeScale(1);
}

}  // namespace
