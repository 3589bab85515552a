// Energy registers: where each block lies, the stored code, answer tags, the
// bounds-checked block decoding and the shown value with the ratio.
#include "readings/energy_registers.h"

#include <gtest/gtest.h>

using namespace quelvo::readings;

namespace {

TEST(EnergyRegisters, BanksOfEveryMagnitudeAndLine)
{
    // The meter's register map, written out by hand: whole meter, then L1..L3.
    const int bancos[6][4] = {
        {0x2000, 0x2600, 0x2C00, 0x3200}, {0x2100, 0x2700, 0x2D00, 0x3300}, {0x2200, 0x2800, 0x2E00, 0x3400},
        {0x2300, 0x2900, 0x2F00, 0x3500}, {0x2400, 0x2A00, 0x3000, 0x3600}, {0x2500, 0x2B00, 0x3100, 0x3700},
    };
    const int codigos[6][4] = {
        {0, 10, 20, 30}, {1, 11, 21, 31}, {2, 12, 22, 32}, {3, 13, 23, 33}, {4, 14, 24, 34}, {5, 15, 25, 35},
    };
    for (int m = 0; m < kMagnitudesEnergia; ++m)
        for (int l = kEquipoCompleto; l < kLineas3x1; ++l) {
            SCOPED_TRACE(testing::Message() << "magnitude " << m << " line " << l);
            EXPECT_EQ(BancoEnergia(m, l), bancos[m][l + 1]);
            EXPECT_EQ(CodigoMagnitudEnergia(m, l), codigos[m][l + 1]);
        }
    EXPECT_EQ(RegistroBloqueEnergia(0, kEquipoCompleto, 12), 8384);
    EXPECT_EQ(RegistroBloqueEnergia(5, 2, 12), 0x37C0);  // the last block of the map
    EXPECT_TRUE(EsReactiva(3));
    EXPECT_FALSE(EsReactiva(2));
}

TEST(EnergyRegisters, BlockTagsNameTheirMonth)
{
    EXPECT_EQ(IdRespuestaBloqueEnergia(0), 201);
    EXPECT_EQ(IdRespuestaBloqueEnergia(12), 213);
    for (int mes = 0; mes < kMesesEnergia; ++mes)
        EXPECT_EQ(MesDeIdRespuesta(IdRespuestaBloqueEnergia(mes)), mes);
    for (int otra : {0, 21, 22, 99, 200, 214, 301, 1201})
        EXPECT_FALSE(MesDeIdRespuesta(otra).has_value()) << otra;
}

TEST(EnergyRegisters, BlockDecodesOnlyWhatTheAnswerHolds)
{
    const QByteArray bloque = QByteArray::fromHex("0001E240" "00000001" "FFFFFFFF" "80000000" "00000000");
    BloqueEnergia b = DecodificarBloqueEnergia(bloque);
    ASSERT_TRUE(b.completo());
    EXPECT_EQ(*b.valores[0], 123456u);
    EXPECT_EQ(*b.valores[1], 1u);
    EXPECT_EQ(*b.valores[2], 4294967295u);
    EXPECT_EQ(*b.valores[3], 2147483648u);
    EXPECT_EQ(*b.valores[4], 0u);

    // Short answers: a value whose four bytes are not all there is left out.
    const struct {
        int bytes;
        int presentes;
    } cortos[] = {{0, 0}, {3, 0}, {4, 1}, {7, 1}, {8, 2}, {19, 4}};
    for (const auto& c : cortos) {
        SCOPED_TRACE(c.bytes);
        b = DecodificarBloqueEnergia(bloque.left(c.bytes));
        EXPECT_FALSE(b.completo());
        for (int i = 0; i < kValoresBloque; ++i)
            EXPECT_EQ(b.valores[static_cast<std::size_t>(i)].has_value(), i < c.presentes) << i;
    }
    // Bytes after the fifth value are not read.
    EXPECT_TRUE(DecodificarBloqueEnergia(bloque + QByteArray(4, '\x7F')).completo());

    EXPECT_EQ(PrimerRegistro(QByteArray::fromHex("20C4FFFF")), 8388);
    EXPECT_EQ(PrimerRegistro(QByteArray::fromHex("FFFE")), 65534);
    EXPECT_FALSE(PrimerRegistro(QByteArray::fromHex("20")).has_value());
}

TEST(EnergyRegisters, ShownValueAppliesTheRatio)
{
    const struct {
        quint32 valor;
        quint32 relacion;
        const char* texto;
    } casos[] = {
        {123456, 100, "12345.6"},
        {0, 1, "0.0"},
        {0, 5000, "0.0"},
        {49, 1, "0.0"},
        {50, 1, "0.1"},     // halves away from zero
        {150, 1, "0.2"},
        {149, 1, "0.1"},
        {351240567, 1, "351240.6"},
        {4294967295u, 1, "4294967.3"},
        // Past 2^31 (and 2^32) once the ratio applies.
        {3000000000u, 5000, "15000000000.0"},
        {4294967295u, 65535, "281470681677.8"},
        {2147483, 1000, "2147483.0"},
        {2147484, 1000, "2147484.0"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.valor << " x " << c.relacion);
        EXPECT_EQ(TextoEnergia(c.valor, c.relacion), QString::fromLatin1(c.texto));
    }
}

TEST(EnergyRegisters, RatioZeroCountsAsOne)
{
    EXPECT_EQ(RelacionEnergias(0), 1u);
    EXPECT_EQ(RelacionEnergias(1), 1u);
    EXPECT_EQ(RelacionEnergias(100), 100u);
    EXPECT_EQ(RelacionEnergias(40000), 40000u);  // held whole, not as a signed 16-bit number
    EXPECT_EQ(RelacionEnergias(65535), 65535u);
}

}  // namespace
