// The trace window: line formats, the size cap, the view buttons and the
// toolbar commands, and hiding instead of closing.
#include "comms/trace_window.h"
#include "core/language.h"
#include "core/program_state.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

using namespace quelvo;
using namespace quelvo::comms;

namespace {

// Parses pairs of hex digits into raw bytes, so a frame can be written as text: "E1" becomes the
// single byte 0xE1.
QByteArray hex(const char* s) { return QByteArray::fromHex(s); }

}  // namespace

TEST(TraceLine, FormatsByViewAndKind)
{
    // In the decimal view each byte is three zero-padded digits: 0x19 gives "025", 0xE1 gives
    // "225" and 0xB5 gives "181".
    const QByteArray trama = hex("010402190001E1B5");
    // Each case holds the bytes, the direction (0 gives the "Tx " prefix and 1 gives "Rx "), the
    // pasarela value, the view and the line expected.
    struct Caso {
        QByteArray a;
        int sentido;
        int pasarela;
        VistaTraza vista;
        QString linea;
    };
    // In these cases, pasarela 0 lists each byte followed by a comma. Pasarela 99 returns the
    // bytes as text with no prefix. Pasarela 1 adds the bytes as characters inside " ('...')",
    // where bytes below 0x20 show as QChar(1) and 0x20 and 0xFF stay as they are. An empty frame
    // gives only the prefix, with no parenthesis.
    const std::vector<Caso> casos = {
        {trama, 0, 0, VistaTraza::Hexadecimal, "Tx 01,04,02,19,00,01,E1,B5,"},
        {trama, 0, 0, VistaTraza::Decimal, "Tx 001,004,002,025,000,001,225,181,"},
        {hex("05FF"), 1, 0, VistaTraza::Binario, "Rx 00000101,11111111,"},
        {{}, 1, 0, VistaTraza::Hexadecimal, "Rx "},
        {"IMEI respuesta OK", 0, 99, VistaTraza::Decimal, "IMEI respuesta OK"},
        {"OK\r\n", 1, 1, VistaTraza::Hexadecimal, QString("Rx 4F,4B,0D,0A, ('OK") + QChar(1) + QChar(1) + "')"},
        {"AT", 0, 1, VistaTraza::Decimal, "Tx 065,084, ('AT')"},
        {{}, 1, 1, VistaTraza::Hexadecimal, "Rx "},
        {hex("FF1F20"), 1, 1, VistaTraza::Binario,
         QString("Rx 11111111,00011111,00100000, ('") + QChar(0xFF) + QChar(1) + " ')"},
        {hex("FF00"), 0, 0, VistaTraza::Decimal, "Tx 255,000,"},
        // A write whose values are hidden: its header as sent, then the mark.
        {hex("01100201000102"), 0, kTrazaBytesOcultos, VistaTraza::Hexadecimal, "Tx 01,10,02,01,00,01,02,****"},
        {hex("01100201000102"), 0, kTrazaBytesOcultos, VistaTraza::Decimal, "Tx 001,016,002,001,000,001,002,****"},
        {hex("0110"), 0, kTrazaBytesOcultos, VistaTraza::Binario, "Tx 00000001,00010000,****"},
    };
    // In the hidden-value cases each byte given is listed in the view's radix as usual, and "****"
    // follows the last comma.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.linea.toStdString());
        EXPECT_EQ(LineaTraza(c.a, c.sentido, c.pasarela, c.vista), c.linea);
    }
}

// The view is applied when a line is added, not when the text is read. The 0x0A line sent before
// the switch stays "0A," while the later one becomes "010,".
TEST(TraceWindow, AppendsLinesAndKeepsTheViewForLaterLinesOnly)
{
    FrmAnalizador v;
    EXPECT_EQ(v.Vista(), VistaTraza::Hexadecimal);
    EXPECT_TRUE(v.windowFlags() & Qt::WindowStaysOnTopHint);
    v.analiza(hex("0A"), 0, 0);
    v.Boton(4)->trigger();  // "Decimal"
    EXPECT_EQ(v.Vista(), VistaTraza::Decimal);
    v.analiza(hex("0A"), 1, 0);
    EXPECT_EQ(v.Texto(), "Tx 0A,\r\nRx 010,\r\n");
    // The box joins lines with LF and has no break after the last line, while Texto ends every
    // line with CR LF.
    EXPECT_EQ(v.Text1()->toPlainText(), "Tx 0A,\nRx 010,");
}

// Each line is 8 characters plus CR LF, so 10 characters. 2999 lines give 29990, and one more
// gives exactly 30000, which is not above the cap.
TEST(TraceWindow, LongTraceIsCutToItsLastCharacters)
{
    FrmAnalizador v;
    // 29990 characters of trace: 2999 lines of 8 characters + CR LF.
    for (int i = 0; i < 2999; ++i)
        v.analiza(QByteArray("12345678"), 0, 99);
    ASSERT_EQ(v.Texto().size(), 29990);
    v.analiza(QByteArray("abcdefgh"), 0, 99);  // exactly 30000: kept whole
    ASSERT_EQ(v.Texto().size(), 30000);
    // The text would be 30006 characters, above the cap, so only its last 10000 remain. The new
    // line (6) and "abcdefgh\r\n" (10) leave 9984, which is 998 whole lines plus the tail "78\r\n"
    // of one more.
    v.analiza(QByteArray("ijkl"), 0, 99);      // past 30000: the last 10000 stay
    EXPECT_EQ(v.Texto().size(), 10000);
    EXPECT_TRUE(v.Texto().endsWith("abcdefgh\r\nijkl\r\n"));
    EXPECT_TRUE(v.Texto().startsWith("78\r\n12345678\r\n"));
    // The kept text holds 1001 CR LF pairs. The box turns each pair into one LF and drops the
    // last, leaving 10000 - 1001 - 1 = 8998 characters.
    EXPECT_EQ(v.Text1()->toPlainText().size(), 10000 - v.Texto().count("\r\n") - 1);
}

// A hidden trace keeps its lines unwritten until read; its text, read at any
// moment, must be what writing every line at once and cutting it would give,
// whatever the mix of line kinds and views and however often it was cut.
TEST(TraceWindow, HiddenTraceReadsAsIfWrittenLineByLine)
{
    FrmAnalizador v;
    QString esperado;
    // anadir builds the reference text. It formats each line with the view in force when the line
    // is added and applies the same cap after each line, which is what the window's deferred text
    // must reproduce.
    auto anadir = [&](const QByteArray& a, int sentido, int pasarela) {
        v.analiza(a, sentido, pasarela);
        esperado += LineaTraza(a, sentido, pasarela, v.Vista()) + "\r\n";
        if (esperado.size() > FrmAnalizador::kLimiteTexto)
            esperado = esperado.right(FrmAnalizador::kTextoConservado);
    };
    const QByteArray trama = hex("010402190001E1B5");
    for (int i = 0; i < 4000; ++i) {
        SCOPED_TRACE(i);
        // The view switches at i = 3, 10, 17, … and cycles through enum values 0 to 2. Frames grow
        // from 0 to 8 bytes and the direction alternates. Mixed in are pasarela 1 lines every 5th
        // step, text lines of up to 39 bytes every 11th and hidden-value lines every 13th.
        if (i % 7 == 3)
            v.setVista(static_cast<VistaTraza>(i % 3));
        anadir(trama.left(i % 9), i % 2, 0);
        if (i % 5 == 0)
            anadir("AT+CSQ\r", 0, 1);
        if (i % 11 == 0)
            anadir(QByteArray(i % 40, 'x'), 1, 99);
        if (i % 13 == 0)
            anadir(trama.left(i % 8), 0, kTrazaBytesOcultos);
        // Read now and then: the text read becomes the written part.
        if (i % 613 == 0 || i % 1409 == 700) {
            ASSERT_EQ(v.Texto(), esperado);
        }
    }
    EXPECT_EQ(v.Texto(), esperado);
    v.show();
    QString caja = esperado;
    caja.replace("\r\n", "\n");
    // esperado is not empty here, so chop(1) removes the LF left over from the last line's CR LF.
    // This matches the box, which has no final break.
    caja.chop(1);
    EXPECT_EQ(v.Text1()->toPlainText(), caja);
}

TEST(TraceWindow, ToolbarCommandsAndCaptions)
{
    FrmAnalizador v;
    v.analiza(hex("0102"), 0, 0);
    // Copying puts Texto on the clipboard with its CR LF endings. The check is skipped when
    // QApplication gives no clipboard object.
    v.Boton(9)->trigger();  // "copiar"
    if (QApplication::clipboard()) {
        EXPECT_EQ(QApplication::clipboard()->text(), "Tx 01,02,\r\n");
    }
    v.Boton(7)->trigger();  // "borrar"
    EXPECT_TRUE(v.Texto().isEmpty());
    EXPECT_TRUE(v.Text1()->toPlainText().isEmpty());

    EXPECT_EQ(v.windowTitle(), core::TextoIdioma(323));
    EXPECT_EQ(v.Boton(3)->text(), core::TextoIdioma(326));
    // The tooltip is the language text padded by one space on each side.
    EXPECT_EQ(v.Boton(3)->toolTip(), " " + core::TextoIdioma(327) + " ");
    // Boton returns nullptr for the toolbar slot taken by a separator.
    EXPECT_EQ(v.Boton(2), nullptr);  // separator
}

TEST(TraceWindow, ClosingHidesUntilTheProgramExits)
{
    bool saliendo = false;
    // The constructor takes a callback that tells whether the program is exiting. close() succeeds
    // only once the callback returns true.
    FrmAnalizador v([&saliendo] { return saliendo; });
    v.show();
    v.analiza("kept", 0, 99);
    // close() returns false and only hides the window. The collected lines survive, as the read
    // after show() proves.
    EXPECT_FALSE(v.close());
    EXPECT_FALSE(v.isVisible());
    v.show();
    EXPECT_EQ(v.Texto(), "kept\r\n");
    // The close button also only hides.
    v.Boton(1)->trigger();  // "cerrar"
    EXPECT_FALSE(v.isVisible());
    v.show();
    saliendo = true;
    EXPECT_TRUE(v.close());

    // A window built without a callback acts as if the program never exits.
    FrmAnalizador sinAviso;
    sinAviso.show();
    EXPECT_FALSE(sinAviso.close()) << "without the program's flag a close only hides";
}

TEST(TraceWindow, ProgramTraceIsCreatedHiddenAndCollects)
{
    // analizador() is one window shared by the whole test program, so earlier tests may have left
    // lines in it, which is why endsWith is used instead of equality. It collects lines while
    // hidden.
    analizador().analiza("first", 0, 99);
    EXPECT_FALSE(analizador().isVisible());
    EXPECT_TRUE(analizador().Texto().endsWith("first\r\n"));
    MostrarAnalizador();
    EXPECT_TRUE(analizador().isVisible());
    EXPECT_FALSE(analizador().close());
    // Once the program ends, its trace window closes.
    MostrarAnalizador();
    core::programa().Saliendo = 1;
    EXPECT_TRUE(analizador().close());
    // Saliendo is reset to 0 so that later users of the shared window again get a hide from
    // close().
    core::programa().Saliendo = 0;
    EXPECT_FALSE(analizador().isVisible());
}
