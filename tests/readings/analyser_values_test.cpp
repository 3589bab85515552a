// Decoding of the analysers' answers: the texts of every field from raw registers,
// by model and transformer ratio.
#include "readings/analyser_values.h"

#include <QVector>
#include <gtest/gtest.h>

using namespace quelvo::readings;

namespace {

// Answer data bytes of `count` registers, all `fill` but the given ones.
QByteArray Answer(int start, int count, std::initializer_list<std::pair<int, quint16>> regs, quint16 fill = 0)
{
    // Every register starts as `fill` and the listed ones then replace theirs, so a test names
    // only the registers it checks and the rest read as zero by default.
    QVector<quint16> w(count, fill);
    // A register's slot is its number minus `start`: in a voltages answer (start 70), register 76
    // lands in word 6, which is bytes 12 and 13.
    for (const auto& [reg, value] : regs)
        w[reg - start] = value;
    QByteArray b;
    for (quint16 v : w) {
        // Each word goes out high byte first, so 2301 (0x08FD) becomes the bytes 0x08 then 0xFD.
        b.append(static_cast<char>(v >> 8));
        b.append(static_cast<char>(v & 0xFF));
    }
    return b;
}

// The voltages answer spans registers 70 to 78 (18 bytes) and the powers answer spans 79 to 98 (40
// bytes), the same spans DatosPeticion asks for below.
QByteArray Voltages(std::initializer_list<std::pair<int, quint16>> regs) { return Answer(70, 9, regs); }
QByteArray Powers(std::initializer_list<std::pair<int, quint16>> regs) { return Answer(79, 20, regs); }

}  // namespace

TEST(AnalyserRequests, RegistersAndCounts)
{
    // Each request is the start register then the register count, both as big-endian words: 0x0046
    // is 70 with 9 registers, 0x004f is 79 with 20, and 0x021c is 540 with 1.
    EXPECT_EQ(DatosPeticion(PeticionAnalizador::Tensiones), QByteArray::fromHex("00460009"));
    EXPECT_EQ(DatosPeticion(PeticionAnalizador::Potencias), QByteArray::fromHex("004f0014"));
    EXPECT_EQ(DatosPeticion(PeticionAnalizador::Relacion), QByteArray::fromHex("021c0001"));
}

TEST(AnalyserScaling, RatioDivisorAndFormat)
{
    struct Case {
        quint16 word;
        qint32 ratio;
        const char* format;
    };
    // Words from 1 to 5000 are kept as the ratio, while 0 and anything above 5000 fall back to 1.
    // The format has two decimals up to 99, one from 100 to 900 and none from 901, so 5001 ends as
    // ratio 1 shown as "0.00".
    for (const Case& c : {Case{0, 1, "0.00"}, Case{1, 1, "0.00"}, Case{99, 99, "0.00"}, Case{100, 100, "0.0"},
                          Case{150, 150, "0.0"}, Case{900, 900, "0.0"}, Case{901, 901, "0"}, Case{1000, 1000, "0"},
                          Case{5000, 5000, "0"}, Case{5001, 1, "0.00"}, Case{6000, 1, "0.00"},
                          Case{65535, 1, "0.00"}}) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(RelacionValida(c.word), c.ratio);
        EXPECT_EQ(FormatoRelacion(c.ratio), QString::fromLatin1(c.format));
    }
    // Among the models checked, only model 6 divides by 1000; models 0 to 5, 7 and 8 divide by
    // 100.
    EXPECT_EQ(DivisorModelo(6), 1000);
    for (int m : {0, 1, 2, 3, 4, 5, 7, 8})
        EXPECT_EQ(DivisorModelo(m), 100) << m;
}

TEST(ThreePhaseDecoding, VoltagesCurrentsAndRatioByModel)
{
    struct Case {
        const char* name;
        int model;
        quint16 ratioWord;  // 0: no ratio read
        quint16 current;
        const char* shown;
    };
    // The current is divided by the model's divisor and, for model 6, multiplied by the ratio:
    // 2000 / 1000 x 150 = 300 in "0.0" gives "300.0", while model 4 gives 2000 / 100 = "20.00".
    const Case cases[] = {
        {"model 2, divisor 100", 2, 0, 523, "5.23"},
        {"model 6, ratio 0 counts as 1", 6, 0, 2000, "2.00"},
        {"model 6, ratio 150", 6, 150, 2000, "300.0"},
        {"model 6, ratio 1000", 6, 1000, 2000, "2000"},
        {"model 6, ratio 6000 counts as 1", 6, 6000, 2000, "2.00"},
        {"model 4 never scaled by 1000", 4, 0, 2000, "20.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ValoresAnalizador v;
        // Only model 6 reads the ratio; the other models keep this starting 1, so their currents
        // are not multiplied.
        qint32 ratio = 1;
        if (c.model == 6) {
            ASSERT_TRUE(DecodificarTrifasico(PeticionAnalizador::Relacion, Answer(540, 1, {{540, c.ratioWord}}),
                                             c.model, ratio, v));
        }
        // Voltage words carry one decimal, so 2301 shows "230.1" in field 11 and 3985 shows
        // "398.5" in field 8. Registers 76 and 77 feed the current fields 14 and 15.
        ASSERT_TRUE(DecodificarTrifasico(PeticionAnalizador::Tensiones,
                                         Voltages({{70, 2301}, {71, 2298}, {72, 2305}, {73, 3985}, {74, 3980},
                                                   {75, 3990}, {76, c.current}, {77, c.current}, {78, 0}}),
                                         c.model, ratio, v));
        EXPECT_EQ(v.LblMag[14], QString::fromLatin1(c.shown));
        EXPECT_EQ(v.LblMag[15], QString::fromLatin1(c.shown));
        // Voltages are never scaled by divisor or ratio.
        EXPECT_EQ(v.LblMag[11], "230.1");
        EXPECT_EQ(v.LblMag[12], "229.8");
        EXPECT_EQ(v.LblMag[13], "230.5");
        EXPECT_EQ(v.LblMag[8], "398.5");
        EXPECT_EQ(v.LblMag[9], "398.0");
        EXPECT_EQ(v.LblMag[10], "399.0");
        // The ratio answer fills no field; the powers are not touched by the first read.
        EXPECT_EQ(v.LblMag[17], ".");
        EXPECT_EQ(v.LblMag[1], ".");
    }
}

TEST(ThreePhaseDecoding, PowersPowerFactorsFrequencyAnglesAndCurrentSum)
{
    // Model 2 divides by 100, so the currents 120, 130 and 151 show as 1.20, 1.30 and 1.51, and
    // their sum in field 2 is 4.01.
    ValoresAnalizador v;
    qint32 ratio = 1;
    ASSERT_TRUE(DecodificarTrifasico(PeticionAnalizador::Tensiones, Voltages({{76, 120}, {77, 130}, {78, 151}}), 2,
                                     ratio, v));
    // Some power registers are read as signed and others are not: 0xFFFE at 79 shows "-0.02" and
    // 0x8000 at 81 shows "-327.68", yet the same 0xFFFE at 87 shows "655.34".
    ASSERT_TRUE(DecodificarTrifasico(PeticionAnalizador::Potencias,
                                     Powers({{79, 0xFFFE},
                                             {80, 115},
                                             {81, 0x8000},
                                             {82, 353},
                                             {83, 25},
                                             {84, 0xFFF4},
                                             {85, 30},
                                             {86, 43},
                                             {87, 0xFFFE},
                                             {88, 116},
                                             {89, 122},
                                             {90, 361},
                                             {91, 1000},
                                             {92, 1001},
                                             {93, 64587},
                                             {94, 980},
                                             {95, 5000},
                                             {96, 0},
                                             {97, 12000},
                                             {98, 24049}}),
                                     2, ratio, v));
    // Power factors use 1000 as the boundary: register 91 (1000) shows "1.00". Register 92 (1001)
    // is capacitive and shows (65536 - 1001) / 1000 = 64.535 as "64.54", and register 93 (64587)
    // shows 949 / 1000 as "0.95". Frequency 5000 shows "50.00", and angles drop their hundredths,
    // so 24049 shows "240º".
    const std::map<int, const char*> expected{
        {17, "-0.02"}, {18, "1.15"},  {19, "-327.68"}, {3, "3.53"},  {23, "0.25"},  {24, "-0.12"},
        {25, "0.30"},  {5, "0.43"},   {20, "655.34"},  {21, "1.16"}, {22, "1.22"},  {4, "3.61"},
        {26, "1.00"},  {27, "64.54"}, {28, "0.95"},   {6, "0.98"},  {7, "50.00"},  {29, "0º"},
        {30, "120º"},  {31, "240º"},  {2, "4.01"},
    };
    for (const auto& [field, text] : expected)
        EXPECT_EQ(v.LblMag[static_cast<std::size_t>(field)], QString::fromUtf8(text)) << "LblMag(" << field << ")";
    EXPECT_EQ(v.LblMagCos[26], "Ind.") << "1000 is still inductive";
    EXPECT_EQ(v.LblMagCos[27], "Cap.");
    EXPECT_EQ(v.LblMagCos[28], "Cap.");
    EXPECT_EQ(v.LblMagCos[6], "Ind.");
    // Neither three-phase answer fills fields 1, 32 and 33.
    for (int hidden : {1, 32, 33})
        EXPECT_EQ(v.LblMag[static_cast<std::size_t>(hidden)], ".");
}

TEST(ThreePhaseDecoding, CurrentSumAddsTheShownTexts)
{
    // Ratio 901 shows whole numbers: 500 / 1000 x 901 = 450.5 is shown as 451,
    // and the sum adds the three shown 451s rather than the exact 1351.5.
    ValoresAnalizador v;
    // Starting at 0 checks that the ratio answer itself sets the ratio, here to 901.
    qint32 ratio = 0;
    ASSERT_TRUE(DecodificarTrifasico(PeticionAnalizador::Relacion, Answer(540, 1, {{540, 901}}), 6, ratio, v));
    ASSERT_TRUE(DecodificarTrifasico(PeticionAnalizador::Tensiones, Voltages({{76, 500}, {77, 500}, {78, 500}}), 6,
                                     ratio, v));
    ASSERT_TRUE(DecodificarTrifasico(PeticionAnalizador::Potencias, Powers({{79, 0xFFFF}}), 6, ratio, v));
    EXPECT_EQ(v.LblMag[14], "451");
    EXPECT_EQ(v.LblMag[2], "1353");
    EXPECT_EQ(v.LblMag[17], "-1") << "-1 / 1000 x 901 = -0.901";
}

TEST(ThreePhaseDecoding, ShortAnswerFillsNothing)
{
    ValoresAnalizador v;
    qint32 ratio = 1;
    const QByteArray full = Voltages({{70, 2301}, {78, 511}});
    // An answer that is even one byte short of its request is refused: 17 of 18 bytes here, 38 of
    // 40 and 1 of 2 below.
    EXPECT_FALSE(DecodificarTrifasico(PeticionAnalizador::Tensiones, full.left(17), 2, ratio, v));
    EXPECT_FALSE(DecodificarTrifasico(PeticionAnalizador::Potencias, Powers({}).left(38), 2, ratio, v));
    EXPECT_FALSE(DecodificarTrifasico(PeticionAnalizador::Relacion, QByteArray(1, '\5'), 6, ratio, v));
    // A refused ratio answer leaves the held ratio as it was.
    EXPECT_EQ(ratio, 1);
    // Fields are numbered from 1 to kCamposAnalizador, and every one must still show "." after the
    // refused answers.
    for (int i = 1; i <= kCamposAnalizador; ++i)
        EXPECT_EQ(v.LblMag[static_cast<std::size_t>(i)], ".") << i;
    // Extra bytes after the asked registers are not read.
    EXPECT_TRUE(DecodificarTrifasico(PeticionAnalizador::Tensiones, full + QByteArray(4, '\x7f'), 2, ratio, v));
    // Register 78, the last one asked for, is the third current: 511 / 100 gives "5.11" in field
    // 16.
    EXPECT_EQ(v.LblMag[16], "5.11");
}

TEST(SinglePhaseDecoding, LineOneFieldsAlwaysDivisorHundred)
{
    ValoresAnalizador v;
    // Single-phase decoding takes register 70 for field 1 and register 76 for field 2, dividing
    // the current by 100 with no ratio. Register 71 is not shown.
    ASSERT_TRUE(DecodificarMonofasico(PeticionAnalizador::Tensiones, Voltages({{70, 2301}, {71, 999}, {76, 523}}), v));
    EXPECT_EQ(v.LblMag[1], "230.1");
    EXPECT_EQ(v.LblMag[2], "5.23");
    EXPECT_EQ(v.LblMag[11], ".") << "the three-phase fields stay empty";
    // Power 79 (0xFF9C, signed -100) goes to field 3, 87 to field 4 and 83 to field 5. Power
    // factor 91 goes to field 6 with its mark at LblMagCos[26], and frequency 95 goes to field 7.
    // Register 80 is not used.
    ASSERT_TRUE(DecodificarMonofasico(PeticionAnalizador::Potencias,
                                      Powers({{79, 0xFF9C}, {80, 7}, {83, 100}, {87, 250}, {91, 980}, {95, 4998}}),
                                      v));
    EXPECT_EQ(v.LblMag[3], "-1.00");
    EXPECT_EQ(v.LblMag[4], "2.50");
    EXPECT_EQ(v.LblMag[5], "1.00");
    EXPECT_EQ(v.LblMag[6], "0.98");
    EXPECT_EQ(v.LblMagCos[26], "Ind.");
    EXPECT_EQ(v.LblMag[7], "49.98");
    EXPECT_EQ(v.LblMag[1], "230.1") << "voltage and current stay as read";
    // Single-phase decoding has no ratio request, so that answer is refused; a 32-byte powers
    // answer is refused as well.
    EXPECT_FALSE(DecodificarMonofasico(PeticionAnalizador::Relacion, Answer(540, 1, {{540, 150}}), v));
    EXPECT_FALSE(DecodificarMonofasico(PeticionAnalizador::Potencias, Powers({}).left(32), v));
}

TEST(SinglePhaseDecoding, AnswerShortOfTheRequestFillsNothing)
{
    // The single-phase fields need fewer registers than the request asks for; an
    // answer cut after them is still cut and is not read in part.
    ValoresAnalizador v;
    const QByteArray voltages = Voltages({{70, 2301}, {76, 523}});
    const QByteArray powers = Powers({{79, 100}, {95, 4998}});
    // A 14-byte voltages answer already holds register 76, the last single-phase field, yet it is
    // refused for being short of the 18 bytes asked for.
    for (qsizetype n : {17, 14, 0}) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(DecodificarMonofasico(PeticionAnalizador::Tensiones, voltages.left(n), v));
    }
    // Register 95, the last single-phase power, ends at byte 34, so 34 bytes cover the fields but
    // not the 40 bytes asked for.
    for (qsizetype n : {39, 34}) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(DecodificarMonofasico(PeticionAnalizador::Potencias, powers.left(n), v));
    }
    for (int i = 1; i <= kCamposAnalizador; ++i)
        EXPECT_EQ(v.LblMag[static_cast<std::size_t>(i)], ".") << i;
    EXPECT_TRUE(DecodificarMonofasico(PeticionAnalizador::Tensiones, voltages, v));
    EXPECT_EQ(v.LblMag[1], "230.1");
}

TEST(AnalyserValues, ResetEmptiesFieldsAndKeepsMarks)
{
    ValoresAnalizador v;
    // A fresh value set already carries the "Ind." mark at index 6.
    EXPECT_EQ(v.LblMagCos.at(6), "Ind.");
    v.LblMag[14] = "1.00";
    v.LblMagCos[27] = "Cap.";
    // Reiniciar puts every field back to "." but leaves the marks in LblMagCos as they were.
    v.Reiniciar();
    EXPECT_EQ(v.LblMag[14], ".");
    EXPECT_EQ(v.LblMagCos[27], "Cap.");
}
