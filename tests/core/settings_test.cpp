/*
 * Tests the settings reader and writer against INI files in a temporary folder. The fixture points
 * the program's settings path at a fresh file. Each test writes raw CRLF bytes into it, then calls
 * LeerConfiguracion or the LeerIni/EscribirIni family and checks the fields that come back. The
 * checks cover defaults for absent keys, fallback for out-of-range or unparsable values, half-way
 * values rounding to even, and fixed-width texts padded with spaces or cut. Writes must keep
 * unrelated lines, and a failed write must carry the system's error text into the message shown to
 * the user.
 */
#include "core/program_state.h"
#include "core/settings.h"
#include "platform/codepage.h"

#include <quelvo_deploy.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace quelvo::core;

namespace {

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // Every read and write through programa() goes to this file, so no test touches a real
        // settings file.
        programa().FicheroIni = dir_.filePath(QStringLiteral("quelvo.INI"));
        // Resets the fields so that each test reads into a default-built Configuracion.
        programa().Configuracion = ConfiguracionComunicaciones{};
    }
    void write(const QByteArray& text)
    {
        // WriteOnly truncates, so each call replaces the whole file rather than adding to it.
        QFile f(programa().FicheroIni);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QByteArray contents()
    {
        QFile f(programa().FicheroIni);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // that return void.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    QTemporaryDir dir_;
};

// leftJustified pads but never cuts, so expected values for over-long texts are spelled out in
// full instead.
QString pad(const QString& s, int n) { return s.leftJustified(n, QChar(' ')); }

}  // namespace

TEST_F(SettingsFile, MissingFileGivesDefaults)
{
    // No file exists, so every field takes its default, and texts come back padded to their widths
    // of 10, 20 and 40.
    LeerConfiguracion();
    const auto& c = programa().Configuracion;
    EXPECT_EQ(c.ASDU0, 2000);
    EXPECT_EQ(c.ASDU1, 500);
    EXPECT_EQ(c.ASDU2, 2);
    EXPECT_EQ(c.ASDUDTR, 0);
    EXPECT_EQ(c.ASDURTS, 0);
    EXPECT_EQ(c.TCP0, 5);
    EXPECT_EQ(c.TCP1, 2000);
    EXPECT_EQ(c.TCP2, 500);
    EXPECT_EQ(c.TCP3, 2);
    EXPECT_EQ(c.MODEMTIEMPO, 40);
    EXPECT_EQ(c.MODEMMARCACION, 0);
    EXPECT_EQ(c.MODEMRESET, pad(QStringLiteral("ATZ"), 10));
    EXPECT_EQ(c.MODEMCOLGAR, pad(QStringLiteral("ATH"), 10));
    EXPECT_EQ(c.MODEMCONFIG1, pad(QString(), 20));
    EXPECT_EQ(c.MODEMCONFIG2, pad(QString(), 20));
    EXPECT_EQ(c.MODEMASDU0, 2000);
    EXPECT_EQ(c.MODEMASDU1, 500);
    EXPECT_EQ(c.MODEMASDU2, 2);
    EXPECT_EQ(c.CSV0, 0);
    EXPECT_EQ(c.CSV1, 0);
    EXPECT_EQ(c.CSV2, 0);
    EXPECT_EQ(c.CSV3, 0);
    EXPECT_EQ(c.DNSDIR, pad(QString::fromUtf8(quelvo::deploy::kLookupHost), 40));
    EXPECT_EQ(c.DNSPORT, 9115);
    // Prices are indexed 1 to 4, matching the keys T1 to T4.
    for (int n = 1; n <= 4; ++n)
        EXPECT_FLOAT_EQ(programa().PreciosTarifa[n], 0.25f);
}

TEST_F(SettingsFile, RangesRoundingAndTexts)
{
    // Each key probes one rule: 999 and 61 fall back to defaults, 5000 is kept, and abc cannot be
    // parsed.
    write("[CONFIG]\r\n"
          "ASDU0=999\r\nASDU1=5000\r\nASDU2=abc\r\nASDUDTR=5\r\nASDURTS=0.5\r\n"
          "TCP0=9.4\r\nTCP1=1500.5\r\nTCP2=1501.5\r\nTCP3=2.5\r\n"
          "MODEMTIEMPO=61\r\nMODEMMARCACION=2\r\n"
          "MODEMRESET=  AT&F  \r\nMODEMCOLGAR=ATH0 AND A VERY LONG TAIL\r\n"
          "MODEMCONFIG1=\r\nMODEMCONFIG2=AT+CBST=7,0,1\r\n"
          "MODEMASDU0=9000\r\nMODEMASDU1=99\r\nMODEMASDU2=1.5\r\n"
          "CSV0=9\r\nCSV1=8\r\nCSV2=-1\r\nCSV3=2\r\n"
          "[TARIFASP]\r\nT1=0\r\nT2=11\r\nT3=-1\r\nT4=10\r\n"
          "[DNS]\r\nDIR=1.2.3.4\r\nPORT=40000\r\n");
    LeerConfiguracion();
    const auto& c = programa().Configuracion;
    EXPECT_EQ(c.ASDU0, 2000);
    EXPECT_EQ(c.ASDU1, 5000);
    EXPECT_EQ(c.ASDU2, 2);
    EXPECT_EQ(c.ASDUDTR, 1);
    EXPECT_EQ(c.ASDURTS, 0);  // 0.5 halves to the even 0
    EXPECT_EQ(c.TCP0, 5);
    // Half-way values round to even: 1500.5 gives 1500, but 1501.5 gives 1502, and MODEMASDU2=1.5
    // gives 2.
    EXPECT_EQ(c.TCP1, 1500);
    EXPECT_EQ(c.TCP2, 1502);
    EXPECT_EQ(c.TCP3, 2);
    EXPECT_EQ(c.MODEMTIEMPO, 40);
    EXPECT_EQ(c.MODEMMARCACION, 2);
    // Spaces around the value are trimmed before padding to 10.
    EXPECT_EQ(c.MODEMRESET, pad(QStringLiteral("AT&F"), 10));
    // A text longer than 10 is cut to its first 10 characters, so no padding is added.
    EXPECT_EQ(c.MODEMCOLGAR, QStringLiteral("ATH0 AND A"));
    // An empty MODEMCONFIG1 key yields this modem string, unlike a missing file, which yields
    // blanks.
    EXPECT_EQ(c.MODEMCONFIG1, pad(QStringLiteral("E0 Q0 V1 X1"), 20));
    EXPECT_EQ(c.MODEMCONFIG2, pad(QStringLiteral("AT+CBST=7,0,1"), 20));
    EXPECT_EQ(c.MODEMASDU0, 9000);
    EXPECT_EQ(c.MODEMASDU1, 500);
    EXPECT_EQ(c.MODEMASDU2, 2);
    EXPECT_EQ(c.CSV0, 0);
    EXPECT_EQ(c.CSV1, 8);
    // CSV1 indexes kSeparadores, and 8 selects the tab.
    EXPECT_EQ(kSeparadores.at(c.CSV1), QChar('\t'));
    EXPECT_EQ(c.CSV2, 0);
    EXPECT_EQ(c.CSV3, 2);
    EXPECT_EQ(c.DNSDIR, pad(QStringLiteral("1.2.3.4"), 40));
    EXPECT_EQ(c.DNSPORT, 40000);
    const auto& p = programa().PreciosTarifa;
    // T1=0 and T2=11 are refused and keep 0.25, while -1 and 10 are taken as written.
    EXPECT_FLOAT_EQ(p[1], 0.25f);
    EXPECT_FLOAT_EQ(p[2], 0.25f);
    EXPECT_FLOAT_EQ(p[3], -1.0f);
    EXPECT_FLOAT_EQ(p[4], 10.0f);
}

TEST_F(SettingsFile, TextLimits)
{
    write("[CONFIG]\r\nMODEMCONFIG1=1234567890123456789012345\r\n"
          "[DNS]\r\nDIR=a.bc\r\nPORT=0\r\n");
    LeerConfiguracion();
    const auto& c = programa().Configuracion;
    // 25 digits are cut to the field's 20.
    EXPECT_EQ(c.MODEMCONFIG1, QStringLiteral("12345678901234567890"));
    EXPECT_EQ(c.MODEMCONFIG2, pad(QString(), 20));
    // Both a.bc and PORT=0 are refused. DNSDIR is compared trimmed because it comes back padded to
    // 40.
    EXPECT_EQ(c.DNSDIR.trimmed(), QString::fromUtf8(quelvo::deploy::kLookupHost));
    EXPECT_EQ(c.DNSPORT, 9115);

    // This file holds only [DNS]. An address of 41 characters is refused whole, not cut like the
    // modem texts, and 65536 is past the port range.
    write("[DNS]\r\nDIR=" + QByteArray(41, 'x') + "\r\nPORT=65536\r\n");
    LeerConfiguracion();
    EXPECT_EQ(programa().Configuracion.DNSDIR.trimmed(), QString::fromUtf8(quelvo::deploy::kLookupHost));
    EXPECT_EQ(programa().Configuracion.DNSPORT, 9115);
    // Exactly 40 characters and port 65535 are kept, which pins both limits.
    write("[DNS]\r\nDIR=" + QByteArray(40, 'x') + "\r\nPORT=65535\r\n");
    LeerConfiguracion();
    EXPECT_EQ(programa().Configuracion.DNSDIR, QString(40, QChar('x')));
    EXPECT_EQ(programa().Configuracion.DNSPORT, 65535);
}

TEST_F(SettingsFile, WritesKeepOtherLinesAndValuesRoundTrip)
{
    write("; comment line\r\n[CONFIG]\r\nASDU0=3000\r\n\r\n[I]\r\nn=01\r\nL0=Catala\r\n");
    // Section and key names match regardless of case.
    EXPECT_EQ(LeerIni(QStringLiteral("config"), QStringLiteral("asdu0")), QStringLiteral("3000"));
    // Replaces the existing n=01 even though the key is spelled N here. The next two calls add a
    // key to an existing section and then a whole new section.
    ASSERT_TRUE(EscribirIni(QStringLiteral("I"), QStringLiteral("N"), QStringLiteral("04")));
    ASSERT_TRUE(EscribirIni(QStringLiteral("CONFIG"), QStringLiteral("MODEMCONFIG2"), QStringLiteral("AT+CBST=7,0,1")));
    ASSERT_TRUE(EscribirIni(QStringLiteral("TARIFASP"), QStringLiteral("T1"), QStringLiteral("0,5")));
    EXPECT_EQ(LeerIni(QStringLiteral("I"), QStringLiteral("N")), QStringLiteral("04"));
    EXPECT_EQ(LeerIni(QStringLiteral("CONFIG"), QStringLiteral("MODEMCONFIG2")), QStringLiteral("AT+CBST=7,0,1"));
    EXPECT_EQ(LeerIni(QStringLiteral("TARIFASP"), QStringLiteral("T1")), QStringLiteral("0,5"));
    EXPECT_EQ(LeerIni(QStringLiteral("I"), QStringLiteral("L0")), QStringLiteral("Catala"));
    // A missing key reads as an empty string.
    EXPECT_EQ(LeerIni(QStringLiteral("I"), QStringLiteral("L1")), QString());
    const QByteArray text = contents();
    // The untouched head of the file keeps its comment, its order and its CRLF endings.
    EXPECT_TRUE(text.startsWith("; comment line\r\n[CONFIG]\r\nASDU0=3000\r\n"));
    EXPECT_TRUE(text.contains("L0=Catala\r\n"));

    // Any INI-syntax file, Windows-1252 on disk.
    const QString other = dir_.filePath(QStringLiteral("tablas.ini"));
    ASSERT_TRUE(EscribirIniFichero(QStringLiteral("TABLA1"), QStringLiteral("P1"), QString::fromUtf8("07:30 ñ"), other));
    EXPECT_EQ(LeerIniFichero(QStringLiteral("tabla1"), QStringLiteral("p1"), other), QString::fromUtf8("07:30 ñ"));
    QFile f(other);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // ñ must be on disk as the single Windows-1252 byte 0xF1, not as two UTF-8 bytes.
    EXPECT_TRUE(f.readAll().contains("07:30 \xf1"));
}

// A write that fails gives the system's reason, and the box tells it under the
// path. The paths fail for root too.
TEST_F(SettingsFile, FailedWriteIsReportedWithTheSystemsReason)
{
    {
        // An empty regular file, so a path through it fails with ENOTDIR. The block closes it
        // before any write.
        QFile llano(dir_.filePath(QStringLiteral("plain")));
        ASSERT_TRUE(llano.open(QIODevice::WriteOnly));
    }
    // A folder at the settings file's name. The system's reason here is not fixed, so this case's
    // reason is left empty and only checked to be non-empty.
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("folder.ini")));
    struct Caso {
        const char* name;
        QString path;
        QString reason;  // the system's words
    };
    const Caso casos[] = {
        {"missing folder", dir_.filePath(QStringLiteral("no/such/folder/x.ini")),
         QString::fromLocal8Bit(std::strerror(ENOENT))},
        {"a file where its folder should be", dir_.filePath(QStringLiteral("plain/x.ini")),
         QString::fromLocal8Bit(std::strerror(ENOTDIR))},
        {"a folder in place of the file", dir_.filePath(QStringLiteral("folder.ini")), QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.name);
        QString motivo;
        EXPECT_FALSE(
            EscribirIniFichero(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), c.path, &motivo));
        ASSERT_FALSE(motivo.isEmpty());
        if (!c.reason.isEmpty()) {
            EXPECT_EQ(motivo, c.reason);
        }
        EXPECT_EQ(TextoAjustesNoGrabados(QStringLiteral("Not saved"), c.path, motivo),
                  QStringLiteral("Not saved\r\n") + c.path + QStringLiteral("\r\n") + motivo);
        // The program's own file through its one-key call, the same way.
        programa().FicheroIni = c.path;
        QString propio;
        // EscribirIni on FicheroIni must report the same reason that EscribirIniFichero gave for
        // the same path.
        EXPECT_FALSE(EscribirIni(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), &propio));
        EXPECT_EQ(propio, motivo);
    }
    // Without a reason, the box holds the notice and the path alone.
    EXPECT_EQ(TextoAjustesNoGrabados(QStringLiteral("Not saved"), QStringLiteral("/x/quelvo.INI"), QString()),
              QStringLiteral("Not saved\r\n/x/quelvo.INI"));
}
