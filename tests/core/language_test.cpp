/*
 * Tests how the language file is loaded into the shared program state. SetUp points
 * programa().FicheroIdioma at a fresh IDIOMA01.TXT in a temporary folder and empties both text
 * tables; write then replaces the file's bytes before each CargarIdioma call. Section [G] fills
 * the program texts read by TextoIdioma, and [F] fills the web texts read by TextoWeb. A number
 * outside a table, or one not given, reads as a "[%-Lnnn-?]" marker. The Qt translation tests set
 * the default QLocale from a language code and restore the previous one at the end.
 */
#include "core/language.h"
#include "core/program_state.h"
#include "platform/codepage.h"

#include <QDateTimeEdit>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quelvo::core;

namespace {

class LanguageFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        programa().FicheroIdioma = dir_.filePath(QStringLiteral("IDIOMA01.TXT"));
        // programa() is shared by every test, so the tables are cleared to keep the texts of one
        // test out of the next.
        programa().TextosIdioma.clear();
        programa().TextosWeb.clear();
    }
    void write(const QByteArray& bytes)
    {
        // The file closes, and is flushed, when f leaves scope at the end of write, before
        // CargarIdioma reads it.
        QFile f(programa().FicheroIdioma);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir dir_;
};

}  // namespace

TEST_F(LanguageFile, TextsAndPlaceholders)
{
    write("[A]\r\nL0=Loading ...\r\nL2=\r\n"
          "[G]\r\nL000=Equipment records\r\nL012=Program twelve\r\nL699=Last\r\nL700=Beyond\r\n"
          "[F]\r\nL012=Web twelve\r\nL070=Web last\r\n");
    EXPECT_TRUE(CargarIdioma());
    // The program table holds kUltimoTextoIdioma + 1 entries, and the web table holds 71, numbers
    // 0 to 70. L700 lies beyond the program table and is not kept.
    ASSERT_EQ(programa().TextosIdioma.size(), kUltimoTextoIdioma + 1);
    ASSERT_EQ(programa().TextosWeb.size(), 71);
    EXPECT_EQ(TextoIdioma(0), QStringLiteral("Equipment records"));
    EXPECT_EQ(TextoIdioma(12), QStringLiteral("Program twelve"));
    EXPECT_EQ(TextoWeb(12), QStringLiteral("Web twelve"));
    EXPECT_EQ(TextoIdioma(699), QStringLiteral("Last"));
    EXPECT_EQ(TextoWeb(70), QStringLiteral("Web last"));
    // The marker pads its number to three digits: 123 gives "[%-L123-?]" and web 71 gives
    // "[%-L071-?]".
    EXPECT_EQ(TextoIdioma(123), QStringLiteral("[%-L123-?]"));
    EXPECT_EQ(TextoIdioma(700), QStringLiteral("[%-L700-?]"));
    EXPECT_EQ(TextoWeb(71), QStringLiteral("[%-L071-?]"));
    EXPECT_EQ(TextoWeb(0), QStringLiteral("[%-L000-?]"));
    // LeerTextoIdioma reads any key of any section directly; its marker keeps the key as written
    // ("L1"), and an empty value such as L2 reads as missing.
    EXPECT_EQ(LeerTextoIdioma(QStringLiteral("A"), QStringLiteral("L0")), QStringLiteral("Loading ..."));
    EXPECT_EQ(LeerTextoIdioma(QStringLiteral("A"), QStringLiteral("L1")), QStringLiteral("[%-L1-?]"));
    EXPECT_EQ(LeerTextoIdioma(QStringLiteral("A"), QStringLiteral("L2")), QStringLiteral("[%-L2-?]"));
}

TEST_F(LanguageFile, FirstTextDecidesTheLoad)
{
    struct Row { QByteArray l000; bool loaded; };
    // An L000 of one or two characters makes CargarIdioma fail, while three or more, or an empty
    // value, succeed. The other texts are loaded either way.
    const Row rows[] = {{"ab", false}, {"a", false}, {"abc", true}, {"", true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.l000.toStdString());
        write("[G]\r\nL000=" + r.l000 + "\r\nL001=One\r\n[F]\r\nL001=Web one\r\n");
        EXPECT_EQ(CargarIdioma(), r.loaded);
        // The web texts are loaded whatever the result.
        EXPECT_EQ(TextoWeb(1), QStringLiteral("Web one"));
        EXPECT_EQ(TextoIdioma(1), QStringLiteral("One"));
    }
    // After the last row, with its empty L000, text 0 reads as the marker, so an empty value is
    // stored as not given.
    EXPECT_EQ(TextoIdioma(0), QStringLiteral("[%-L000-?]"));
}

TEST_F(LanguageFile, MissingFileStillLoads)
{
    // A missing file still counts as loaded, with every text reading as its marker.
    EXPECT_TRUE(CargarIdioma());
    EXPECT_EQ(TextoIdioma(0), QStringLiteral("[%-L000-?]"));
    EXPECT_EQ(TextoWeb(5), QStringLiteral("[%-L005-?]"));
}

TEST_F(LanguageFile, Cp1252AndUtf8ReadAlike)
{
    const QString text = QString::fromUtf8("Configuración: Größe, français, €");
    // The same text is written once as Cp1252 with CRLF line ends and once as UTF-8 with LF line
    // ends, and both must read back equal.
    write("[G]\r\nL000=" + quelvo::platform::toCp1252(text) + "\r\n");
    ASSERT_TRUE(CargarIdioma());
    EXPECT_EQ(TextoIdioma(0), text);
    write("[G]\nL000=" + text.toUtf8() + "\n");
    ASSERT_TRUE(CargarIdioma());
    EXPECT_EQ(TextoIdioma(0), text);
}

TEST_F(LanguageFile, LongTextIsCut)
{
    write("[G]\r\nL000=" + QByteArray(300, 'x') + "\r\n");
    ASSERT_TRUE(CargarIdioma());
    // 300 characters are cut to 254.
    EXPECT_EQ(TextoIdioma(0), QString(254, QChar('x')));
}

TEST_F(LanguageFile, AskedNumbersAreRecordedWithinTheTables)
{
    write("[G]\r\nL000=Equipment records\r\n[F]\r\nL001=Web\r\n");
    CargarIdioma();
    TextoIdioma(698);
    TextoIdioma(700);
    TextoIdioma(-1);
    TextoWeb(69);
    TextoWeb(71);
    // A number is recorded as asked only when it falls within its table, so 700, -1 and web 71 are
    // left out.
    EXPECT_TRUE(TextosIdiomaPedidos().count(698));
    EXPECT_FALSE(TextosIdiomaPedidos().count(700));
    EXPECT_FALSE(TextosIdiomaPedidos().count(-1));
    EXPECT_TRUE(TextosWebPedidos().count(69));
    EXPECT_FALSE(TextosWebPedidos().count(71));

    const QString ruta = dir_.filePath(QStringLiteral("asked.txt"));
    ASSERT_TRUE(EscribirTextosPedidos(ruta));
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lineas = f.readAll().split('\n');
    // Each recorded number is written as its section letter, a blank and the number.
    EXPECT_TRUE(lineas.contains("G 698"));
    EXPECT_TRUE(lineas.contains("F 69"));
}

TEST(QtTranslations, LocaleOfEachLanguageNumber)
{
    const std::pair<const char*, const char*> filas[] = {
        {"00", "es"}, {"01", ""}, {"02", "fr"}, {"03", "pt_BR"}, {"04", "de"}, {"05", "it"}, {"06", ""}, {"-1", ""}, {"xx", ""}};
    for (const auto& [codigo, locale] : filas) {
        SCOPED_TRACE(codigo);
        EXPECT_EQ(LocaleQtIdioma(QLatin1String(codigo)), QLatin1String(locale));
    }
}

TEST(QtTranslations, WhatQtWritesFollowsTheProgramsLanguageNotTheSystemsLocale)
{
    // A system locale that writes digits in another script ("\u06f0\u06f6/...").
    const QLocale antes;
    QLocale::setDefault(QLocale(QLocale::Pashto, QLocale::Afghanistan));
    // Pashto in Afghanistan writes digits in another script, so this default would show up in any
    // text that QLocale writes.
    ASSERT_NE(QLocale().zeroDigit(), QStringLiteral("0"));

    struct Fila { const char* codigo; QLocale::Language idioma; const char* numero; };
    const Fila filas[] = {{"00", QLocale::Spanish, "1,5"},  {"01", QLocale::English, "1.5"},
                          {"02", QLocale::French, "1,5"},   {"03", QLocale::Portuguese, "1,5"},
                          {"04", QLocale::German, "1,5"},   {"05", QLocale::Italian, "1,5"},
                          {"xx", QLocale::C, "1.5"}};
    for (const Fila& f : filas) {
        SCOPED_TRACE(f.codigo);
        // CargarTraduccionesQt sets the default QLocale from the program's language code, so
        // QLocale() now writes numbers the program's way, and "xx" falls back to C.
        CargarTraduccionesQt(QLatin1String(f.codigo));
        EXPECT_EQ(QLocale().language(), f.idioma);
        EXPECT_EQ(QLocale().toString(1.5), QLatin1String(f.numero));
        // A date picker made afterwards shows western digits.
        QDateTimeEdit picker(QDateTime(QDate(2024, 10, 6), QTime(8, 30), Qt::UTC));
        picker.setDisplayFormat(QStringLiteral("dd/MM/yy HH:mm"));
        EXPECT_EQ(picker.text(), QStringLiteral("06/10/24 08:30"));
    }
    // The language is set back to 01 first and the earlier default restored after that, so the
    // tests that follow start from the same locale.
    CargarTraduccionesQt(QStringLiteral("01"));
    QLocale::setDefault(antes);
}
