// Byte codecs, CRC and display texts. Reference values are hand-computed or the
// published check values of CRC-16/MODBUS, never recomputed with the code under test.
#include "comms/crc16.h"
#include "comms/modbus_codec.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quelvo::comms;

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so tests may space out the bytes.
QByteArray hex(const char* s) { return QByteArray::fromHex(s); }

}  // namespace

TEST(Crc16, KnownCheckValuesAndFrames)
{
    // An empty input leaves the register at its start value 0xFFFF.
    EXPECT_EQ(CRCHex("123456789"), "4B37");
    EXPECT_EQ(CalcularCRC(QByteArray()), hex("FFFF"));
    EXPECT_EQ(CRCHex(QByteArray()), "FFFF");
    // AnadirCRC appends the two CRC bytes E1 B5 to the frame.
    EXPECT_EQ(AnadirCRC(hex("010402190001")), hex("010402190001E1B5"));
    // Well-known frame: read holding registers 0..1 of slave 1.
    EXPECT_EQ(CalcularCRC(hex("010300000002")), hex("C40B"));
    // High byte below 0x10 keeps its leading zero in the hex text.
    EXPECT_EQ(CRCHex(hex("0104")).size(), 4);
    // DesplazarDerecha is a plain one-bit right shift: 0x8001 >> 1 = 0x4000, and the dropped low
    // bit brings no polynomial in.
    EXPECT_EQ(DesplazarDerecha(0x8001), 0x4000);
    // Feeding the bytes one at a time from 0xFFFF reaches the same 0x4B37 as the whole-buffer
    // check value.
    quint16 crc = 0xFFFF;
    for (char c : QByteArray("123456789"))
        ActualizarCRC(crc, static_cast<quint8>(c));
    EXPECT_EQ(crc, 0x4B37);
}

TEST(RequestData, ReadWriteAndSeasonDates)
{
    // The start register and the count are big-endian words: 16390 = 0x4006 and 25 = 0x0019; 537 =
    // 0x0219.
    EXPECT_EQ(DatosLectura(16390, 25), hex("40060019"));
    EXPECT_EQ(DatosLectura(537, 1), hex("02190001"));
    // The layout is start word, register count, byte count, then the data. 513 = 0x0201 with 2
    // bytes gives 1 register and count 02; 627 = 0x0273 with 6 bytes gives 3 registers and count
    // 06.
    EXPECT_EQ(DatosEscritura(513, hex("5A3C")), hex("02010001025A3C"));
    EXPECT_EQ(DatosEscritura(627, hex("FF000000FF00")), hex("0273000306FF000000FF00"));
    // Data of 256 bytes throws ErrorCodec, while 254 bytes is accepted.
    EXPECT_THROW(DatosEscritura(0, QByteArray(256, 'x')), ErrorCodec);
    EXPECT_NO_THROW(DatosEscritura(0, QByteArray(254, 'x')));
    // Reads the count word from read-request data (0x0019 = 25); data shorter than four bytes
    // gives -1.
    EXPECT_EQ(RegistrosPedidos(hex("40060019")), 25);
    EXPECT_EQ(RegistrosPedidos(hex("4006")), -1);

    struct Caso {
        const char* texto;
        int numero;
        const char* esperado;
    };
    // A dd/MM text plus a number gives month, day, number, 00; for example, "31/12" with 1 gives
    // 0C 1F 01 00. Surrounding spaces are ignored, and a bad day, a bad month, one digit or
    // another separator give no bytes.
    const Caso casos[] = {
        {"31/12", 1, "0C1F0100"}, {" 01/03 ", 2, "03010200"}, {"32/12", 1, ""}, {"00/05", 1, ""},
        {"15/13", 1, ""},         {"1/12", 1, ""},            {"15-12", 1, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(DatosPeriodoTou(QString::fromLatin1(c.texto), c.numero), hex(c.esperado));
    }
}

TEST(IntegerCodecs, BigEndianWordsLongsAndFloats)
{
    // Big-endian 16-bit word: 65280 = 0xFF00.
    EXPECT_EQ(EnteroABytes(65280), hex("FF00"));
    EXPECT_EQ(EnteroABytes(537), hex("0219"));
    EXPECT_EQ(EnteroABytes(0), hex("0000"));
    EXPECT_EQ(BytesAPalabra(hex("FFFF")), 65535);
    // The same bytes read as signed or unsigned: FFFF gives -1 signed and 65535 unsigned.
    EXPECT_EQ(BytesAEntero(hex("FFFF")), -1);
    EXPECT_EQ(BytesAEntero(hex("8000")), -32768);
    EXPECT_EQ(BytesAEntero(hex("7FFF")), 32767);
    EXPECT_EQ(BytesAPalabraDoble(hex("FFFFFFFF")), 4294967295u);
    EXPECT_EQ(BytesAPalabraDoble(hex("01020304")), 0x01020304u);
    EXPECT_EQ(BytesALong(hex("FFFFFFFF")), -1);
    EXPECT_EQ(LongABytes(-2), hex("FFFFFFFE"));
    // 9999999 = 0x0098967F. The fraction is cut, so 1.9 gives 1, and values outside 0..4294967295
    // throw.
    EXPECT_EQ(NumeroABytes4(9999999), hex("0098967F"));
    EXPECT_EQ(NumeroABytes4(4294967295.0), hex("FFFFFFFF"));
    EXPECT_EQ(NumeroABytes4(1.9), hex("00000001"));
    EXPECT_THROW(NumeroABytes4(4294967296.0), ErrorCodec);
    EXPECT_THROW(NumeroABytes4(-1), ErrorCodec);
    // An IEEE single-precision float, big-endian: 1.5 gives 3FC00000.
    EXPECT_EQ(SingleABytes(1.5f), hex("3FC00000"));
    EXPECT_EQ(SingleABytes(-2.0f), hex("C0000000"));
    EXPECT_EQ(SingleABytes(0.1f), hex("3DCCCCCD"));
    EXPECT_FLOAT_EQ(BytesASingle(hex("3FC00000")), 1.5f);
    // A width of 0 gives the fewest digits ("0" for zero), while a width of 8 pads with leading
    // zeros.
    EXPECT_EQ(EnteroABinario(0, 0), "0");
    EXPECT_EQ(EnteroABinario(5, 0), "101");
    EXPECT_EQ(EnteroABinario(5, 8), "00000101");
    EXPECT_EQ(BinarioAEntero("00000101"), 5u);
    EXPECT_EQ(BinarioAEntero("11111111"), 255u);
    // Bits count from 0 at the low end: 0b1010 has bit 1 set and bit 2 clear.
    EXPECT_EQ(BitActivo(0b1010, 1), 1);
    EXPECT_EQ(BitActivo(0b1010, 2), 0);
}

// Each decoder needs its full width, two bytes for a word and four for a long, and throws
// ErrorCodec on less.
TEST(IntegerCodecs, ShortInputRaises)
{
    const QByteArray uno = hex("01");
    EXPECT_THROW(BytesAPalabra(uno), ErrorCodec);
    EXPECT_THROW(BytesAEntero(uno), ErrorCodec);
    EXPECT_THROW(BytesALong(hex("010203")), ErrorCodec);
    EXPECT_THROW(BytesAPalabraDoble(hex("010203")), ErrorCodec);
    EXPECT_THROW(FormatoPalabra(uno, 100, "0.00"), ErrorCodec);
    QString etiqueta;
    EXPECT_THROW(FormatoFactorPotencia(QByteArray(), 1000, "0.00", etiqueta), ErrorCodec);
}

TEST(DisplayTexts, PatternsRoundHalvesAwayFromZero)
{
    struct Caso {
        double valor;
        const char* patron;
        const char* esperado;
    };
    // Halves round away from zero. 1.005, held in binary just below 1.005, still gives 1.01, and
    // -0.001 rounds to "0.00" with no minus sign.
    const Caso casos[] = {
        {12.34, "0.00", "12.34"},  {0.125, "0.00", "0.13"},   {-0.125, "0.00", "-0.13"},
        {1.235, "0.00", "1.24"},   {2.5, "0", "3"},           {-2.5, "0", "-3"},
        {1.005, "0.00", "1.01"},   {0.0, "0.000", "0.000"},   {7, "00", "07"},
        {-0.001, "0.00", "0.00"},  {1234.5678, "0.0", "1234.6"}, {0.04, "0.0", "0.0"},
        {65535, "0", "65535"},     {-327.68, "0.00", "-327.68"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor);
        EXPECT_EQ(FormatoNumero(c.valor, QString::fromLatin1(c.patron)), QString::fromLatin1(c.esperado));
    }
    // Tenths: 12345 becomes 1234.5 and 5 becomes 0.5. PuntoDecimal turns every comma into a dot.
    EXPECT_EQ(FormatoDecimas(12345), "1234.5");
    EXPECT_EQ(FormatoDecimas(5), "0.5");
    EXPECT_EQ(PuntoDecimal("1,5;2,25"), "1.5;2.25");
}

TEST(DisplayTexts, ValuesThatCannotBeShownGiveTheEmptyText)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Caso {
        const char* nombre;
        QString texto;
        const char* esperado;
    };
    QString etiqueta;
    // Infinities, NaN and any zero divisor all give the empty text, and only large finite values
    // are printed in full.
    const Caso casos[] = {
        {"infinity", FormatoNumero(inf, "0.00"), ""},
        {"minus infinity", FormatoNumero(-inf, "0"), ""},
        {"NaN", FormatoNumero(nan, "0.0"), ""},
        {"word / 0", FormatoPalabra(hex("04D2"), 0, "0.00"), ""},
        {"0 / 0", FormatoEntero(hex("0000"), 0, "0.00"), ""},
        {"negative word / 0", FormatoEntero(hex("FFFF"), 0, "0"), ""},
        {"ratio word / 0", FormatoPalabraRelacion(hex("0064"), 0, 40, "0.0"), ""},
        {"signed ratio / 0", FormatoEnteroRelacion(hex("FF9C"), 0, 5, "0.00"), ""},
        {"power factor / 0", FormatoFactorPotencia(hex("03B6"), 0, "0.00", etiqueta), ""},
        {"tenths of infinity", FormatoDecimas(inf), ""},
        {"binary of infinity", EnteroABinario(inf, 8), ""},
        {"binary of NaN", EnteroABinario(nan, 0), ""},
        {"binary of 2^64", EnteroABinario(18446744073709551616.0, 0), ""},
        // Large finite values are shown whole: past 2^63 nothing wraps or is cut.
        {"2^63 in 0.00", FormatoNumero(9223372036854775808.0, "0.00"), "9223372036854780000.00"},
        {"word times a huge ratio", FormatoPalabraRelacion(hex("FFFF"), 1, 1e15, "0"), "65535000000000000000"},
        {"1e19 in 00", FormatoNumero(-1e19, "00"), "-10000000000000000000"},
        {"binary just below 2^64", EnteroABinario(18446744073709549568.0, 0), "1111111111111111111111111111111111111111111111111111100000000000"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(c.texto, QString::fromLatin1(c.esperado));
    }
    // The power-factor label is written even when the divisor is 0 and the text is empty.
    EXPECT_EQ(etiqueta, "Ind.") << "the label is set whatever the divisor";
}

TEST(DisplayTexts, PatternsWithoutIntegerPlaces)
{
    // A pattern with no integer digit drops a zero integer part (0.25 gives ".25"), but a non-zero
    // integer part is kept (3.25 gives "3.3").
    EXPECT_EQ(FormatoNumero(0.25, ".00"), ".25");
    EXPECT_EQ(FormatoNumero(-0.25, ".00"), "-.25");
    EXPECT_EQ(FormatoNumero(3.25, ".0"), "3.3");
    EXPECT_EQ(FormatoNumero(0.4, "0"), "0");
}

TEST(DisplayTexts, WordHelpersIgnoreTheRegionalSeparator)
{
    const QLocale antes;
    // The Spanish default locale uses a decimal comma, but the helpers must still print a point.
    // EXPECT, not ASSERT, is used so that a failure does not skip the restore at the end.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    EXPECT_EQ(FormatoPalabra(hex("04D2"), 100, "0.00"), "12.34");
    EXPECT_EQ(FormatoEntero(hex("FB2E"), 100, "0.00"), "-12.34");
    EXPECT_EQ(FormatoEntero(hex("FFFF"), 1, "0"), "-1");
    EXPECT_EQ(FormatoPalabraRelacion(hex("0064"), 100, 40, "0.0"), "40.0");
    EXPECT_EQ(FormatoEnteroRelacion(hex("FF9C"), 1000, 5, "0.00"), "-0.50");
    QLocale::setDefault(antes);
}

TEST(DisplayTexts, PowerFactorLabelsAndCapacitiveRule)
{
    struct Caso {
        int palabra;
        const char* texto;
        const char* etiqueta;
    };
    // Words up to 1000 are labelled Ind. and shown as word/divisor. Larger words are labelled Cap.
    // and shown as (65537 − word)/divisor; for example, 1001 gives 64536/1000 = 64.536.
    const Caso casos[] = {
        {1000, "1.000", "Ind."}, {1001, "64.536", "Cap."}, {64537, "1.000", "Cap."},
        {950, "0.950", "Ind."},  {65535, "0.002", "Cap."}, {0, "0.000", "Ind."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.palabra);
        QString etiqueta = "x";
        EXPECT_EQ(FormatoFactorPotencia(EnteroABytes(c.palabra), 1000, "0.000", etiqueta), c.texto);
        EXPECT_EQ(etiqueta, c.etiqueta);
    }
    QString etiqueta;
    // 65537 − 64587 = 950, and 950/1000 with pattern 0.00 gives 0.95 Cap.
    EXPECT_EQ(FormatoFactorPotencia(EnteroABytes(64587), 1000, "0.00", etiqueta), "0.95");
    EXPECT_EQ(etiqueta, "Cap.");
}
