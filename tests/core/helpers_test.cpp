/*
 * Tests the core helpers by checking each against a table of inputs and the results they should
 * give. The helpers covered are number parsing, rounding, fixed-decimal writing, IP address
 * checks, hex dumps, keyword hash matching, file and folder tests, the event-running pause and the
 * per-kind key filter. Each table row runs under SCOPED_TRACE so that a failure names its input.
 * The helpers press and type send real key events to whichever widget has the focus, so the last
 * test drives two QLineEdit fields through the filter that AplicarFiltroTeclas installs. The
 * locale test changes the C library's locale and LOCPATH and puts them back to "C" and unset for
 * the tests after it.
 */
#include "core/helpers.h"
#include "core/key_filter.h"
#include "core/numbers.h"
#include "platform/clock.h"
#include "support/made_locale.h"
#include "support/picked_entries.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>

using namespace quelvo::core;

namespace {

// Delivers one key press (and its release) to the widget that has the focus, as
// typing does.
void press(QWidget* target, int key, const QString& text = QString())
{
    // Events go to the focused widget rather than to target, so once a filter moves the focus on
    // Enter, the next keystroke lands in the new field; target is used only when nothing has the
    // focus.
    QWidget* w = QApplication::focusWidget() ? QApplication::focusWidget() : target;
    // sendEvent delivers synchronously, so the field's text has already changed when press
    // returns.
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &up);
}

// Each character goes out with its upper-case code as the key and the character itself as the
// text: 'a' is sent as key 0x41 (Qt::Key_A) with text "a", the way Qt reports a letter key.
void type(QWidget* target, const QString& text)
{
    for (const QChar c : text)
        press(target, c.toUpper().unicode(), QString(c));
}

}  // namespace

TEST(Numbers, ValueOfText)
{
    struct Row { const char* text; double value; };
    // Reading stops at the first character that cannot continue the number, after blanks are
    // dropped: "2 4 7x 9" becomes "247x9" and gives 247, "1,5" stops at the comma and gives 1, and
    // "1.2.3" stops at the second point and gives 1.2.
    const Row rows[] = {
        {"", 0}, {"abc", 0}, {"  42", 42}, {"12abc", 12}, {" -3.5", -3.5}, {"+7", 7},
        {"1500.5", 1500.5}, {".5", 0.5}, {"9.4", 9.4}, {"1,5", 1}, {"0.250000", 0.25},
        {"\t8", 8}, {"65535", 65535}, {"1.2.3", 1.2},
        // Blanks count for nothing inside the number either, as a pasted "1 5" reads.
        {"1 5", 15}, {" 1 5 ", 15}, {"1\t5", 15}, {"- 3", -3}, {"1 . 5", 1.5}, {"2 4 7x 9", 247}, {"12 abc 3", 12},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        // EXPECT_DOUBLE_EQ allows a few units in the last place, so values such as 9.4 and 1.2
        // compare against their nearest doubles.
        EXPECT_DOUBLE_EQ(ValorNumerico(QString::fromUtf8(r.text)), r.value);
    }
}

TEST(Numbers, ValueOfTextAndFixedDecimalsIgnoreTheSystemLocale)
{
    // Locales whose decimal point is a comma, and one whose point takes two bytes
    // in UTF-8 ("\u066b"): Qt applications take the C library's locale from the
    // environment.
    for (const char* fuente : {"ps_AF", "de_DE"}) {
        SCOPED_TRACE(fuente);
        // LOCPATH is set to the made locale's folder before setlocale so that the C library can
        // find the locale by its name; setlocale returns null when it cannot load it.
        const quelvo::test::LocaleHecho locale(QString::fromLatin1(fuente));
        ASSERT_TRUE(locale.ok()) << locale.error().toStdString();
        ASSERT_EQ(::setenv("LOCPATH", QFile::encodeName(locale.carpeta()).constData(), 1), 0);
        ASSERT_NE(std::setlocale(LC_ALL, locale.nombre().toLatin1().constData()), nullptr);
        // This confirms that the locale really took effect, so the checks below would fail if
        // ValorNumerico or FormatoDecimal used the C library's decimal point.
        EXPECT_STRNE(std::localeconv()->decimal_point, ".");

        EXPECT_DOUBLE_EQ(ValorNumerico(QStringLiteral("2.75")), 2.75);
        EXPECT_DOUBLE_EQ(ValorNumerico(QStringLiteral("0.250000")), 0.25);
        struct Fila { double valor; int decimales; const char* texto; };
        const Fila filas[] = {
            {0.25, 6, "0.250000"}, {123.4, 1, "123.4"}, {-9.995, 2, "-10.00"}, {1e20, 0, "100000000000000000000"},
            {7, 3, "7.000"}};
        for (const Fila& f : filas)
            EXPECT_EQ(FormatoDecimal(f.valor, f.decimales), QString::fromLatin1(f.texto));
        // Written and read back, a price stays what it was.
        EXPECT_DOUBLE_EQ(ValorNumerico(FormatoDecimal(0.25, 6)), 0.25);

        // Resetting inside the loop lets each locale start from "C" and leaves "C" for the tests
        // that follow.
        std::setlocale(LC_ALL, "C");
        ::unsetenv("LOCPATH");
    }
}

TEST(Numbers, HalvesToEven)
{
    struct Row { double in; double out; };
    // Only exact halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, 1500.5 gives 1500 and
    // 1501.5 gives 1502. Any other value goes to the nearest whole number, so 2.6 gives 3 and -0.4
    // gives 0.
    const Row rows[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-2.5, -2}, {-1.5, -2}, {1500.5, 1500},
                        {1501.5, 1502}, {2.4, 2}, {2.6, 3}, {-0.4, 0}, {7, 7}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.in);
        EXPECT_EQ(RedondeoPar(r.in), r.out);
    }
}

TEST(Numbers, WholeValuesOfTexts)
{
    // The whole part, every digit kept (ids).
    const std::pair<const char*, qint64> enteros[] = {
        {"12", 12}, {"  7  ", 7}, {"9007199254740993", 9007199254740993LL}, {"-3x", -3}, {"abc", 0}, {"", 0},
        {"12.9", 12}, {"-12.9", -12}, {".9", 0}, {"99999999999999999999", 999999999999999999LL},  // digits beyond 64 bits are left off
    };
    // ValorEntero cuts toward zero and reads the digits as a qint64. "9007199254740993" is 2^53+1,
    // which no double can hold, so an exact result shows the digits were not passed through a
    // double. Twenty nines keep eighteen, the most that fit in 64 bits.
    for (const auto& [t, v] : enteros) {
        SCOPED_TRACE(t);
        EXPECT_EQ(ValorEntero(QString::fromLatin1(t)), v);
    }

    // Rounded halves to even, only when the result fits an int.
    struct Row { const char* text; std::optional<int> value; };
    // EnteroDeTexto reads the text as ValorNumerico does ("1 5" gives 15) and then rounds halves
    // to even. "2147483647.5" rounds to the even 2147483648, one past INT_MAX, so it gives
    // nullopt. The smallest int is written as -2147483647 - 1 because the literal 2147483648 does
    // not fit an int.
    const Row rows[] = {
        {"12", 12}, {"1 5", 15}, {" 2.5", 2}, {"3.5", 4}, {"-2.5", -2}, {"2.6x", 3}, {"abc", 0}, {"", 0},
        {"2147483647", 2147483647}, {"2147483647.5", std::nullopt}, {"-2147483648", -2147483647 - 1},
        {"-2147483649", std::nullopt}, {"99999999999999999999999", std::nullopt},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(EnteroDeTexto(QString::fromLatin1(r.text)), r.value);
    }
    // Infinity and NaN have no whole value, so EnteroPar answers nullopt for them instead of
    // converting.
    EXPECT_EQ(EnteroPar(std::numeric_limits<double>::infinity()), std::nullopt);
    EXPECT_EQ(EnteroPar(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
}

TEST(Numbers, FixedDecimalsRoundHalvesAwayFromZero)
{
    struct Row { double v; int d; const char* text; };
    // As doubles, 2.675 and 1.005 lie slightly below their written values, yet they are expected
    // to round up to 2.68 and 1.01. The rounding therefore follows the decimal value as written. A
    // result that rounds to zero, such as -0.0001 at two decimals, is written without a minus
    // sign.
    const Row rows[] = {
        {0.25, 6, "0.250000"}, {0.125, 2, "0.13"}, {-0.125, 2, "-0.13"}, {2.675, 2, "2.68"},
        {1.005, 2, "1.01"}, {2.5, 0, "3"}, {-2.5, 0, "-3"}, {0.5, 0, "1"}, {0.0, 3, "0.000"},
        {-0.0001, 2, "0.00"}, {9.995, 2, "10.00"}, {999.9996, 3, "1000.000"}, {12345.678, 1, "12345.7"},
        {0.0000004, 6, "0.000000"}, {0.0000005, 6, "0.000001"}, {1e-20, 2, "0.00"}, {123456789.0, 2, "123456789.00"},
        {10, 0, "10"}, {0.05, 1, "0.1"}, {1.45, 1, "1.5"}, {-1.45, 1, "-1.5"}, {0.005, 2, "0.01"},
        // Past 2^63 the value is still written whole, in 15 significant digits.
        {9223372036854775808.0, 2, "9223372036854780000.00"}, {1e20, 0, "100000000000000000000"},
        {-1e19, 1, "-10000000000000000000.0"},
    };
    for (const auto& r : rows) {
        // The trace prints the value with 17 significant digits, so the exact double behind a
        // failing row can be seen.
        SCOPED_TRACE(QStringLiteral("%1 / %2").arg(r.v, 0, 'g', 17).arg(r.d).toStdString());
        EXPECT_EQ(FormatoDecimal(r.v, r.d), QString::fromLatin1(r.text));
    }
    // What cannot be shown gives the empty text.
    for (const double v : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(v);
        // Infinities and NaN give a null QString rather than some text such as "inf".
        EXPECT_EQ(FormatoDecimal(v, 2), QString());
    }
}

TEST(Helpers, IpAddressCheck)
{
    // Four parts between points, each 1 to 3 digits up to 255, blanks around a part allowed.
    struct Row { const char* text; int result; };
    const Row rows[] = {
        {"192.168.0.1", 0}, {"1.2.3.4", 0}, {"10. 0 .0.1", 0}, {"0.0.0.0", 0}, {"255.255.255.255", 0},
        {" 1.2.3.4 ", 0}, {"001.02.3.4", 0},
        {"192.168.0", 1}, {"192.168..1", 1}, {"300.1.1.1", 1}, {"1.2.3.4.5", 1}, {"10.0.0.256", 1}, {"1.2.3", 1},
        {"", 1}, {"1.2.3.", 1}, {".1.2.3", 1}, {"1. .2.3", 1}, {"1.2.3.4.5.6.7", 1}, {"1.1.1", 1},
        // Letters, signs and other characters are no digits.
        {"a.b.c.d", 1}, {"-1.2.3.4", 1}, {"+1.2.3.4", 1}, {"1x.2.3.4", 1}, {"12.1.1.1x", 1}, {"1 2.3.4.5", 1},
        {"1.2.3.4e0", 1}, {"0x1.2.3.4", 1},
        // More than three digits, even with a small value.
        {"0001.2.3.4", 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(DireccionIPNoValida(QString::fromLatin1(r.text)), r.result);
    }
    // Digits of other scripts are not decimal digits of an address.
    EXPECT_EQ(DireccionIPNoValida(QString(QChar(0x0663)) + QStringLiteral(".2.3.4")), 1);
}

TEST(Helpers, TextToHex)
{
    // Each byte becomes two upper-case hex digits followed by the separator, the last byte
    // included. An empty separator joins the digits, and empty input gives an empty text.
    EXPECT_EQ(TextoAHex(QByteArray("\x02\x60", 2), QStringLiteral(",")), QStringLiteral("02,60,"));
    EXPECT_EQ(TextoAHex(QByteArray("\xff\x0a", 2), QString()), QStringLiteral("FF0A"));
    EXPECT_EQ(TextoAHex(QByteArray(), QStringLiteral(",")), QString());
    // In the QString form, the character U+00E9 gives the single byte E9 rather than its two UTF-8
    // bytes.
    EXPECT_EQ(TextoAHex(QString(QChar(0xE9)) + QChar('A'), QStringLiteral(" ")), QStringLiteral("E9 41 "));
}

TEST(Helpers, KeywordHashes)
{
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash("SECRETWORD", QCryptographicHash::Sha256).toHex());
    // The typed word is trimmed and, when the last argument is true, upper-cased before hashing. "
    // secretWord " therefore matches the SHA-256 of "SECRETWORD".
    EXPECT_TRUE(CoincideClave(QStringLiteral("  secretWord "), hash, true));
    // Without upper-casing, "secretWord" hashes differently and does not match.
    EXPECT_FALSE(CoincideClave(QStringLiteral("secretWord"), hash, false));
    // The stored hash is compared without regard to case, so upper-case hex digits still match.
    EXPECT_TRUE(CoincideClave(QStringLiteral(" SECRETWORD\t"), hash.toUpper(), false));
    EXPECT_FALSE(CoincideClave(QStringLiteral("SECRETWORDS"), hash, true));
    // A null stored hash never matches.
    EXPECT_FALSE(CoincideClave(QStringLiteral("SECRETWORD"), QString(), true));
    const QString emptyHash = QString::fromLatin1(QCryptographicHash::hash("", QCryptographicHash::Sha256).toHex());
    // A word that is blank after trimming is refused even against the hash of the empty text.
    EXPECT_FALSE(CoincideClave(QStringLiteral("   "), emptyHash, false));
}

TEST(Helpers, FileAndFolderTests)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path() + QChar('/');
    QDir(root).mkdir(QStringLiteral("LANG"));
    QDir(root).mkdir(QStringLiteral("full"));
    QFile f(root + QStringLiteral("full/a.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    QFile h(root + QStringLiteral(".hidden"));
    ASSERT_TRUE(h.open(QIODevice::WriteOnly));
    h.close();

    // A folder is found with a trailing '/', a trailing '\\' or neither. A path that ends in a
    // separator but names a file is not a folder.
    EXPECT_TRUE(ExisteCarpeta(root + QStringLiteral("LANG/")));
    EXPECT_TRUE(ExisteCarpeta(root + QStringLiteral("LANG\\")));
    EXPECT_TRUE(ExisteCarpeta(root + QStringLiteral("LANG")));
    EXPECT_FALSE(ExisteCarpeta(root + QStringLiteral("server/images/")));
    EXPECT_FALSE(ExisteCarpeta(root + QStringLiteral("full/a.txt/")));
    EXPECT_FALSE(ExisteCarpeta(QString()));

    EXPECT_TRUE(ExisteFichero(root + QStringLiteral("full/a.txt")));
    // As these cases show, a path to a folder itself is no file, while a path ending in a
    // separator is true only when that folder holds a visible file: "full/" holds a.txt, "LANG/"
    // is empty, and ".hidden" is not counted.
    EXPECT_FALSE(ExisteFichero(root + QStringLiteral("full")));
    EXPECT_TRUE(ExisteFichero(root + QStringLiteral("full/")));
    EXPECT_FALSE(ExisteFichero(root + QStringLiteral("LANG/")));
    EXPECT_FALSE(ExisteFichero(root + QStringLiteral(".hidden")));
    EXPECT_FALSE(ExisteFichero(root + QStringLiteral("missing.txt")));
    EXPECT_FALSE(ExisteFichero(QString()));

    EXPECT_TRUE(PuedeAbrirseFichero(root + QStringLiteral("full/a.txt")));
    EXPECT_FALSE(PuedeAbrirseFichero(root + QStringLiteral("missing.txt")));
}

// Whether a file a save would replace is there (the question before writing over
// it) never waits: a pipe nobody writes to at the name is there, and answers at
// once; a folder is no file.
TEST(Helpers, WhetherAFileOpensNeverWaitsOnAPipe)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // encodeName gives the local 8-bit form of the path that mkfifo and mkdir take.
    const auto c = [](const QString& r) { return QFile::encodeName(r); };
    const QString fichero = dir.filePath(QStringLiteral("a.csv"));
    {
        QFile f(fichero);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("x") == 1);
    }
    struct Caso {
        const char* nombre;
        // plantar creates the case's entry at the given path and returns whether that worked; the
        // "nothing" case creates nothing and still returns true, so its path stays absent.
        std::function<bool(const QString&)> plantar;
        bool abre;
    };
    const Caso casos[] = {
        {"a regular file", [&](const QString& r) { return QFile::copy(fichero, r); }, true},
        {"a link to a regular file", [&](const QString& r) { return QFile::link(fichero, r); }, true},
        {"a pipe nobody writes to", [c](const QString& r) { return ::mkfifo(c(r).constData(), 0666) == 0; }, true},
        {"a folder", [c](const QString& r) { return ::mkdir(c(r).constData(), 0777) == 0; }, false},
        {"nothing", [](const QString&) { return true; }, false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Each case's name, blanks included, becomes its own file name, so the cases never share a
        // path.
        const QString ruta = dir.filePath(QString::fromLatin1(caso.nombre));
        ASSERT_TRUE(caso.plantar(ruta));
        quelvo::test::TuberiaVigilada vigilada(ruta);
        EXPECT_EQ(PuedeAbrirseFichero(ruta), caso.abre);
        // TuberiaVigilada watches the path while the check runs, and the message ties Soltada to
        // an open that waited on the pipe.
        EXPECT_FALSE(vigilada.Soltada()) << "the open waited on a pipe";
    }
}

TEST(Helpers, PauseKeepsEventsRunning)
{
    quelvo::platform::setTimeScale(1);
    bool timerRan = false;
    // The 20 ms timer can fire only if Pausa keeps the event loop running through its 200 ms.
    QTimer::singleShot(20, [&] { timerRan = true; });
    const qint64 start = quelvo::platform::tickCount();
    Pausa(200);
    const qint64 elapsed = quelvo::platform::tickCount() - start;
    EXPECT_GT(elapsed, 200);
    EXPECT_TRUE(timerRan);
    const qint64 t0 = quelvo::platform::tickCount();
    // A negative length returns almost at once, in under 50 ms here.
    Pausa(-5);
    EXPECT_LT(quelvo::platform::tickCount() - t0, 50);
}

TEST(KeyFilter, Table)
{
    struct Row { int kind; const char* pass; const char* drop; };
    const Row rows[] = {
        {1, "0123456789", ".a-/: *A"},
        {2, "0123456789.", "a-/: ,"},
        {6, "0123456789/: ", ".a-*"},
        {8, "-0123456789", ".+a "},
        {10, "0123456789/", ": .*"},
        {11, "0123456789: ", "/.*"},
        {12, "0123456789/*", ": ."},
        {0, "0a.Z -/~*", ""},
        {3, "", "0a."},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.kind);
        for (const char* c = r.pass; *c; ++c)
            EXPECT_EQ(FiltrarTecla(*c, r.kind), *c) << *c;
        for (const char* c = r.drop; *c; ++c)
            EXPECT_EQ(FiltrarTecla(*c, r.kind), 0) << *c;
        // Backspace (8) and Ctrl+C (3) pass for every kind, while Enter (13) is always turned into
        // 0.
        EXPECT_EQ(FiltrarTecla(8, r.kind), 8);   // Backspace
        EXPECT_EQ(FiltrarTecla(13, r.kind), 0);  // Enter
        EXPECT_EQ(FiltrarTecla(3, r.kind), 3);   // Ctrl+C
    }
    // The character 0xE9 passes kind 0 but not kind 1.
    EXPECT_EQ(FiltrarTecla(0xE9, 0), 0xE9);
    EXPECT_EQ(FiltrarTecla(0xE9, 1), 0);
}

TEST(KeyFilter, FieldDropsKeysAndEnterMovesFocus)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new QLineEdit;
    auto* second = new QLineEdit;
    layout->addWidget(first);
    layout->addWidget(second);
    AplicarFiltroTeclas(first, kFiltroDigitos);
    AplicarFiltroTeclas(second, kFiltroTodo);
    window.show();
    // The window must be active for setFocus to take effect, and processEvents delivers the focus
    // change before it is checked.
    QApplication::setActiveWindow(&window);
    first->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(first->hasFocus());

    type(first, QStringLiteral("7a.8"));
    // The digits filter drops 'a' and '.', so "7a.8" leaves "78".
    EXPECT_EQ(first->text(), QStringLiteral("78"));
    press(first, Qt::Key_Backspace);
    EXPECT_EQ(first->text(), QStringLiteral("7"));
    // Enter is not inserted into the text; it moves the focus to the next field.
    press(first, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(first->text(), QStringLiteral("7"));
    EXPECT_TRUE(second->hasFocus());
    type(second, QStringLiteral("a.7"));
    EXPECT_EQ(second->text(), QStringLiteral("a.7"));
    // Enter in the last field wraps the focus back to the first.
    press(second, Qt::Key_Enter, QStringLiteral("\r"));
    EXPECT_TRUE(first->hasFocus());

    int code = 13;
    // Called outside a key event, Enter is still zeroed through the reference and still moves the
    // focus from the focused field, here from first to second.
    EXPECT_EQ(FiltroTeclas(code, kFiltroTodo), 0);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(second->hasFocus());
    code = 'x';
    EXPECT_EQ(FiltroTeclas(code, kFiltroDigitos), 0);
    EXPECT_EQ(code, 0);
}
