// Prepayment apart from its windows: read table, typed increments, the
// programming plan and the balance as shown.
#include "config/prepayment.h"

#include "comms/modbus_codec.h"

#include <gtest/gtest.h>

using namespace quelvo;
using namespace quelvo::config;

namespace {

TEST(Prepayment, ReadTable)
{
    // The read is five rows covering one range from 256: 6 registers, then 3 from 262, then three
    // blocks of 25 each starting where the previous one ended (272, 297, 322).
    const comms::TablaPeticiones t = TablaLecturaPrepago(QStringLiteral("s"));
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[0].datos, comms::DatosLectura(256, 6));
    EXPECT_EQ(t[0].IdRespuesta, 400);
    EXPECT_EQ(t[1].IdRespuesta, 401);
    EXPECT_EQ(t[2].IdRespuesta, 402);
    EXPECT_EQ(t[1].datos, comms::DatosLectura(262, 3));
    EXPECT_EQ(t[2].datos, comms::DatosLectura(272, 25));
    EXPECT_EQ(t[3].datos, comms::DatosLectura(297, 25));
    EXPECT_EQ(t[4].datos, comms::DatosLectura(322, 25));
    EXPECT_EQ(t[4].IdRespuesta, 404);
}

TEST(Prepayment, TypedIncrementsAreParsedStrictly)
{
    struct Caso {
        const char* texto;
        std::optional<qint32> valor;
    };
    // An empty or blank input is an increment of 0, and the accepted range is ±10000001. An
    // explicit plus sign is allowed. An eighteen-digit input is refused even when its value is 1.
    const Caso casos[] = {
        {"", 0},           {"  ", 0},          {"-5", -5},         {"10000001", 10000001},
        {"-10000001", -10000001},              {"10000002", std::nullopt}, {"-10000002", std::nullopt},
        {"+7", 7},         {" 42 ", 42},       {"12abc", std::nullopt},    {"1e9", std::nullopt},
        {"-", std::nullopt}, {"--5", std::nullopt}, {"5-", std::nullopt}, {"1.5", std::nullopt},
        {"99999999999999999999", std::nullopt}, {"000000000000000001", std::nullopt},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(IncrementoTecleado(QString::fromLatin1(c.texto)), c.valor);
    }
    const auto textos = [](int n) { return QStringLiteral("T%1").arg(n); };
    // The refusal text is text 550, a line break, and then the input exactly as typed.
    EXPECT_EQ(TextoIncrementoNoValido(textos, QStringLiteral("12abc")), QStringLiteral("T550\r\n12abc"));
}

TEST(Prepayment, NegativeIncrementFrame)
{
    // The increment is written at register 258 as a signed 32-bit value, so -5 becomes fffffffb.
    const PlanProgramacion p = PlanIncremento(1, -5, QStringLiteral("w"), QStringLiteral("r"));
    ASSERT_EQ(p.escrituras.size(), 1u);
    EXPECT_EQ(p.escrituras[0].funcion, comms::kFuncionEscritura);
    EXPECT_EQ(p.escrituras[0].datos, comms::DatosEscritura(258, QByteArray::fromHex("fffffffb")));
    EXPECT_EQ(p.lectura.size(), 5u);
    const comms::TablaPeticiones tabla = TablaProgramacion(p, QStringLiteral("e"));
    // The full table is seven rows: the enable row, the increment write, and the five read rows.
    ASSERT_EQ(tabla.size(), 7u);
    // The first two data bytes of row 0 name the register that the enable row writes.
    EXPECT_EQ(comms::BytesAPalabra(tabla[0].datos), kRegistroDesbloqueo);
}

TEST(Prepayment, BalanceShownRightAlignedAndNeverCut)
{
    // The balance is right-aligned in eight characters, followed by two spaces and "W.".
    EXPECT_EQ(TextoSaldo(1500), QStringLiteral("    1500  W."));
    EXPECT_EQ(TextoSaldo(-5), QStringLiteral("      -5  W."));
    EXPECT_EQ(TextoSaldo(12345678), QStringLiteral("12345678  W."));
    // Nine characters: shown whole, not as "23456789".
    EXPECT_EQ(TextoSaldo(-123456789), QStringLiteral("-123456789  W."));
}

}  // namespace
