// The relay commands without a window: the button table, the values of the lists
// and boxes, the checks of the time and current boxes, the rows and the texts.
#include "config/relay_programming.h"

#include "comms/modbus_codec.h"

#include <gtest/gtest.h>

using namespace quelvo;
using namespace quelvo::config;

namespace {

// Maps a text number to "L" and three zero-padded digits, so expected texts can be built with L(n)
// and compared to what the plans carry.
const Textos kTextos = [](int n) { return QStringLiteral("L%1").arg(n, 3, 10, QChar('0')); };
QString L(int n) { return kTextos(n); }

}  // namespace

TEST(RelayProgramming, EveryButtonWritesItsRegister)
{
    // campo holds a list index and a box text. valor is the number the write must carry, texto is
    // the status text of the write row, and tresPorUno tells whether the button belongs to the
    // three-relay block.
    struct Caso {
        int boton;
        CampoRele campo;
        int registro;
        int valor;
        int texto;
        bool tresPorUno;
    };
    // Mode lists map index i to i + 1 and no choice (−1) to 0. On/Off lists map index 0 to 0xFF00,
    // and index 1 or no choice to 0. Box texts are trimmed and read as decimals, so " 90 " gives
    // 90 and "00030" gives 30.
    const Caso casos[] = {
        {9, {2, {}}, 626, 3, 206, false},          // "Modbus"
        {9, {0, {}}, 626, 1, 206, false},          // "Timer and Modbus"
        {9, {-1, {}}, 626, 0, 206, false},         // nothing chosen
        {10, {0, {}}, 625, 0xFF00, 207, false},    // On
        {10, {1, {}}, 625, 0, 207, false},         // Off
        {10, {-1, {}}, 625, 0, 207, false},
        {11, {-1, QStringLiteral("65535")}, 627, 65535, 208, false},
        {11, {-1, QStringLiteral("0")}, 627, 0, 208, false},
        {13, {-1, QStringLiteral(" 90 ")}, 628, 90, 210, false},
        {18, {-1, QStringLiteral("90")}, 628, 90, 210, true},
        {19, {-1, QStringLiteral("00030")}, 627, 30, 208, true},
        {20, {1, {}}, 632, 2, 206, true},
        {21, {0, {}}, 629, 0xFF00, 207, true},
        {22, {0, {}}, 633, 1, 206, true},
        {23, {1, {}}, 630, 0, 207, true},
        {24, {2, {}}, 634, 3, 206, true},          // "Modbus" for the relay of L3
        {25, {1, {}}, 631, 0, 207, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.boton);
        // BotonReleDe gives something that tests as a bool and can be dereferenced; it is empty
        // for numbers that are not relay buttons, as the last loop checks.
        const auto b = BotonReleDe(c.boton);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->tresPorUno, c.tresPorUno);
        const PlanProgramacion plan = PlanRele(*b, c.campo, kTextos);
        EXPECT_TRUE(plan.error.isEmpty());
        ASSERT_EQ(plan.escrituras.size(), 1u);
        // Each button writes exactly one register, built with the codec helpers, and the write
        // expects no data back.
        EXPECT_EQ(plan.escrituras[0].datos, comms::DatosEscritura(c.registro, comms::EnteroABytes(c.valor)));
        EXPECT_EQ(plan.escrituras[0].IdRespuesta, comms::kIdRespuestaSinDatos);
        EXPECT_EQ(plan.escrituras[0].estado, L(c.texto));
        ASSERT_EQ(plan.lectura.size(), 2u);
        // After the write, the plan rereads the relays. Three-relay buttons read 9 registers from
        // 627; single-relay buttons read 4 from 625. Buttons 18 and 19 write 628 and 627, the same
        // registers as 13 and 11, yet they reread the block.
        if (c.tresPorUno) {
            EXPECT_EQ(plan.lectura[0].datos, comms::DatosLectura(627, 9));
            EXPECT_EQ(plan.lectura[0].IdRespuesta, Numero(IdRespuesta::Reles3x1));
            EXPECT_EQ(plan.lectura[0].estado, L(343));
        } else {
            EXPECT_EQ(plan.lectura[0].datos, comms::DatosLectura(625, 4));
            EXPECT_EQ(plan.lectura[0].IdRespuesta, Numero(IdRespuesta::Rele));
            EXPECT_EQ(plan.lectura[0].estado, L(190));
        }
        // Both kinds then reread 10 registers from 528 under the Configuracion answer.
        EXPECT_EQ(plan.lectura[1].datos, comms::DatosLectura(528, 10));
        EXPECT_EQ(plan.lectura[1].IdRespuesta, Numero(IdRespuesta::Configuracion));
        EXPECT_EQ(plan.lectura[1].estado, L(180));
    }
    // Numbers just around and between the accepted buttons 9–11, 13 and 18–25.
    for (int otro : {0, 3, 8, 12, 14, 17, 26, 29}) {
        SCOPED_TRACE(otro);
        EXPECT_FALSE(BotonReleDe(otro));
    }
}

TEST(RelayProgramming, TimeAndCurrentBoxesTakeDigitsWithinTheirLimits)
{
    struct Caso {
        int boton;
        const char* texto;
        int rechazo;  // 0: taken
    };
    // Time boxes (11 and 19) take plain digits from 0 to 65535 and are refused with 209. Current
    // boxes (13 and 18) take 0 to 90 and are refused with 211. A sign, a decimal point, an
    // exponent, a blank text or a value out of range is refused, "-0" included.
    const Caso casos[] = {
        {11, "65536", 209}, {11, "", 209},    {11, "  ", 209},  {11, "-1", 209},  {11, "1.5", 209},
        {11, "12a", 209},   {11, "999999", 209},
        {13, "91", 211},    {13, "", 211},    {13, "-0", 211},  {13, "90", 0},
        {19, "65536", 209}, {19, "", 209},    {19, "+5", 209},  {19, "5e1", 209}, {19, "65535", 0},
        // The 3x1 block's current is refused with the current's text.
        {18, "91", 211},    {18, "", 211},    {18, "-5", 211},  {18, "4.5", 211}, {18, "90", 0},
        {18, "0", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.boton) + " '" + c.texto + "'");
        const auto b = BotonReleDe(c.boton);
        ASSERT_TRUE(b);
        const PlanProgramacion plan = PlanRele(*b, {-1, QString::fromLatin1(c.texto)}, kTextos);
        // A refusal carries its text and a critical icon, and the plan holds no write.
        if (c.rechazo) {
            EXPECT_EQ(plan.error, L(c.rechazo));
            EXPECT_EQ(plan.iconoError, platform::BoxIcon::Critical);
            EXPECT_TRUE(plan.escrituras.empty());
        } else {
            EXPECT_TRUE(plan.error.isEmpty());
            EXPECT_EQ(plan.escrituras.size(), 1u);
        }
    }
}

TEST(RelayProgramming, QuestionAndResultsNameTheSetting)
{
    int antes = 0;
    const auto b = BotonReleDe(19);
    ASSERT_TRUE(b);
    // The step passed last increments antes, which shows how many of the two botones calls run it.
    const OrdenProgramacion o = OrdenRele(*b, {-1, QStringLiteral("5")}, kTextos, [&antes] { ++antes; });
    EXPECT_EQ(o.pregunta, L(205));
    EXPECT_TRUE(o.tituloPregunta.isEmpty());
    EXPECT_EQ(o.estadoDesbloqueo, L(108));
    // The success and failure texts name the setting with 208, the same text the write row carries
    // for button 19, between 212 and either 213 or 214.
    EXPECT_EQ(o.textoExito, L(212) + QStringLiteral(" ") + L(208) + QStringLiteral(" ") + L(213));
    EXPECT_EQ(o.textoFallo, L(212) + QStringLiteral(" ") + L(208) + QStringLiteral(" ") + L(214));
    // What runs around the run: the given step before it, nothing after it.
    ASSERT_TRUE(o.botones);
    o.botones(false);
    o.botones(true);
    EXPECT_EQ(antes, 1);
    // With no text and no step, OrdenRele leaves botones empty, so a caller must test it before
    // calling it.
    EXPECT_FALSE(OrdenRele(*b, {}, kTextos, {}).botones);
}
