// The clock, address, load-curve period and password commands without a window:
// what each accepts, the rows it sends after the enable row, and its texts.
#include "config/meter_settings_programming.h"

#include "comms/modbus_codec.h"
#include "config_test_support.h"
#include "support/scripted_dialogs.h"

#include <quelvo_deploy.h>

#include <gtest/gtest.h>

using namespace quelvo;
using namespace quelvo::config;
using quelvo::test::Bytes;

namespace {

// Texts that name themselves: "L196" for text 196.
const Textos kTextos = [](int n) { return QStringLiteral("L%1").arg(n, 3, 10, QChar('0')); };
QString L(int n) { return kTextos(n); }

TramaReloj trama(int yy, int mo, int dd, int hh, int mi, int ss)
{
    return {static_cast<quint8>(yy), static_cast<quint8>(mo), static_cast<quint8>(dd),
            static_cast<quint8>(hh), static_cast<quint8>(mi), static_cast<quint8>(ss)};
}

}  // namespace

TEST(ClockFrame, FromThePcsClockAsItStands)
{
    // A four-digit year keeps only its last two digits, and every field goes into the frame as it
    // stands, so 23:59:59 on 31/12/2024 gives 24, 12, 31, 23, 59, 59.
    EXPECT_EQ(TramaRelojDe(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59))), trama(24, 12, 31, 23, 59, 59));
    // The year 2100 keeps only its last two digits and becomes 0, while day 2 of month 1 at
    // midnight passes through unchanged.
    EXPECT_EQ(TramaRelojDe(QDateTime(QDate(2100, 1, 2), QTime(0, 0, 0))), trama(0, 1, 2, 0, 0, 0));
}

// Each field is checked against its own range and against the month's real length. An impossible
// date is refused outright and never rolls over into the next month.
TEST(ClockFrame, TypedClockIsTakenOnlyWhenItNamesARealMoment)
{
    // esperado is nullopt when the typed text must be refused.
    struct Caso {
        const char* texto;
        std::optional<TramaReloj> esperado;
    };
    // Five groups of cases follow: well-formed moments, fields out of range, dates that do not
    // exist, wrong separators or widths, and stray characters. A single blank may stand for a
    // leading zero, but a missing or extra digit may not.
    const Caso casos[] = {
        {"01/05/24 10:00:00", trama(24, 5, 1, 10, 0, 0)},
        {"31/12/99 23:59:59", trama(99, 12, 31, 23, 59, 59)},
        {"29/02/24 12:30:45", trama(24, 2, 29, 12, 30, 45)},  // a leap year
        {" 1/ 5/24  9:05:07", trama(24, 5, 1, 9, 5, 7)},     // blanks for leading zeros
        {"00/05/24 10:00:00", std::nullopt},
        {"32/05/24 10:00:00", std::nullopt},
        {"01/13/24 10:00:00", std::nullopt},
        {"01/00/24 10:00:00", std::nullopt},
        {"01/05/24 24:00:00", std::nullopt},
        {"01/05/24 10:60:00", std::nullopt},
        {"01/05/24 10:00:60", std::nullopt},
        {"31/04/24 10:00:00", std::nullopt},  // April has 30 days: never sent as 01/05
        {"29/02/23 10:00:00", std::nullopt},  // not a leap year: never sent as 01/03
        {"30/02/24 10:00:00", std::nullopt},
        {"01-05-24 10:00:00", std::nullopt},
        {"01/05/24 10.00.00", std::nullopt},
        {"01/05/2410:00:00 ", std::nullopt},
        {"01/05/24 10:00", std::nullopt},
        {"01/05/24 10:00:000", std::nullopt},
        {"1a/05/24 10:00:00", std::nullopt},
        {"-1/05/24 10:00:00", std::nullopt},
        {"", std::nullopt},
    };
    for (const Caso& c : casos) {
        // A failing case reports the text it was given.
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(TramaRelojDeTexto(QString::fromLatin1(c.texto)), c.esperado);
    }
}

TEST(ClockProgramming, WritesTheFrameWaitsAndReadsItBack)
{
    // A valid frame yields a plan with no error text.
    const PlanProgramacion plan = PlanReloj(trama(24, 12, 31, 23, 59, 59), kTextos);
    EXPECT_TRUE(plan.error.isEmpty());
    // TablaProgramacion puts the enable row first, so the clock write becomes row 1 and its read
    // back becomes row 2.
    const comms::TablaPeticiones t = TablaProgramacion(plan, L(108));
    ASSERT_EQ(t.size(), 3u);
    // The enable row writes the deployment key to register 513.
    EXPECT_EQ(t[0].datos, comms::DatosEscritura(513, comms::EnteroABytes(deploy::kWriteKey)));
    EXPECT_EQ(t[1].funcion, comms::kFuncionEscritura);
    // A function-16 body: 0x0220 is register 544, 0003 is three registers and 06 is six bytes. The
    // frame 24, 12, 31, 23, 59, 59 then appears in hex as 18 0C 1F 17 3B 3B.
    EXPECT_EQ(t[1].datos, QByteArray::fromHex("0220000306" "180C1F173B3B"));
    // This row uses kIdRespuestaEspera rather than the no-data answer that the address write uses.
    EXPECT_EQ(t[1].IdRespuesta, comms::kIdRespuestaEspera);
    EXPECT_EQ(t[1].estado, L(110));
    EXPECT_EQ(t[2].funcion, comms::kFuncionLectura);
    // The read back asks for the same three registers from 544 that were just written.
    EXPECT_EQ(t[2].datos, QByteArray::fromHex("02200003"));
    EXPECT_EQ(t[2].IdRespuesta, Numero(IdRespuesta::Reloj));
    EXPECT_EQ(t[2].estado, L(179));

    // A refused typed clock reaches the plan as nullopt. The plan then carries text 196 with no
    // icon and no writes.
    const PlanProgramacion rechazo = PlanReloj(std::nullopt, kTextos);
    EXPECT_EQ(rechazo.error, L(196));
    EXPECT_EQ(rechazo.iconoError, platform::BoxIcon::None);
    EXPECT_TRUE(rechazo.escrituras.empty());
}

TEST(ClockProgramming, TakesThePcsClockOnlyAfterTheYes)
{
    // Counts how many times the PC clock is read.
    int lecturas = 0;
    auto ahora = [&lecturas] {
        ++lecturas;
        return QDateTime(QDate(2025, 3, 30), QTime(1, 59, 58));
    };
    // With the box ticked, the typed text is ignored, which is why it can be nonsense.
    const OrdenProgramacion o = OrdenReloj(true, ahora, QStringLiteral("nonsense"), kTextos, {});
    EXPECT_EQ(o.pregunta, L(193));
    EXPECT_EQ(o.textoExito, L(194));
    EXPECT_EQ(o.textoFallo, L(195));
    // Building the order reads no clock. The PC time is taken only when preparar runs, after the
    // user has answered the question.
    EXPECT_EQ(lecturas, 0);
    const PlanProgramacion plan = o.preparar();
    EXPECT_EQ(lecturas, 1);
    ASSERT_EQ(plan.escrituras.size(), 1u);
    // The last six bytes of the write are the frame for 30/03/2025 01:59:58.
    EXPECT_EQ(plan.escrituras[0].datos.right(6), Bytes({25, 3, 30, 1, 59, 58}));

    // Unticked: the typed text, whatever the PC says.
    const OrdenProgramacion typed = OrdenReloj(false, ahora, QStringLiteral("31/04/24 10:00:00"), kTextos, {});
    // With the box unticked, only the typed text is used. Here 31/04 is refused with text 196, and
    // the clock counter stays at 1.
    EXPECT_EQ(typed.preparar().error, L(196));
    EXPECT_EQ(lecturas, 1);
}

// The input is trimmed first. It may have at most three characters, so "012" is taken but "0247"
// and "0012" are refused even though their values are in range. Addresses 1 and 248 lie just
// outside the range 2 to 247.
TEST(AddressProgramming, TakesTwoTo247)
{
    struct Caso {
        const char* texto;
        std::optional<int> esperado;
    };
    const Caso casos[] = {
        {"2", 2},        {"247", 247},   {"12", 12},   {"012", 12},    {" 7 ", 7},
        {"1", std::nullopt}, {"0", std::nullopt}, {"248", std::nullopt}, {"999", std::nullopt},
        {"", std::nullopt},  {"  ", std::nullopt}, {"1a", std::nullopt}, {"-5", std::nullopt},
        {"2.5", std::nullopt}, {"0247", std::nullopt}, {"0012", std::nullopt},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(DireccionNueva(QString::fromLatin1(c.texto)), c.esperado);
    }
}

TEST(AddressProgramming, OneRegisterHoldingTheAddressOrTheRefusal)
{
    // The question, success and failure texts are fixed when the order is built, before the
    // address is checked.
    const OrdenProgramacion o = OrdenDireccion(QStringLiteral("247"), kTextos, {});
    EXPECT_EQ(o.pregunta, L(200));
    EXPECT_EQ(o.textoExito, L(202));
    EXPECT_EQ(o.textoFallo, L(203));
    const PlanProgramacion plan = o.preparar();
    ASSERT_EQ(plan.escrituras.size(), 1u);
    // The address write is not read back.
    EXPECT_TRUE(plan.lectura.empty());
    // 0x0210 is register 528, with one register of two bytes holding 0x00F7, which is 247.
    EXPECT_EQ(plan.escrituras[0].datos, QByteArray::fromHex("02100001" "02" "00F7"));
    EXPECT_EQ(plan.escrituras[0].IdRespuesta, comms::kIdRespuestaSinDatos);
    EXPECT_EQ(plan.escrituras[0].estado, L(201));
    // An address out of range or empty fails only when preparar runs, giving text 204 with no
    // icon.
    for (const char* malo : {"1", "248", ""}) {
        SCOPED_TRACE(malo);
        const PlanProgramacion r = OrdenDireccion(QString::fromLatin1(malo), kTextos, {}).preparar();
        EXPECT_EQ(r.error, L(204));
        EXPECT_EQ(r.iconoError, platform::BoxIcon::None);
    }
}

TEST(CurvePeriodProgramming, PeriodThenAnEmptyCurve)
{
    // The number is read from the start of the combo text, and a leading blank is allowed.
    EXPECT_EQ(PeriodoCurva(QStringLiteral(" 5 min.")), 5);
    EXPECT_EQ(PeriodoCurva(QStringLiteral("15 min.")), 15);
    EXPECT_EQ(PeriodoCurva(QStringLiteral("60 min.")), 60);

    const OrdenProgramacion o = OrdenTipoCurva(QStringLiteral("60 min."), kTextos, {});
    // The question has two lines, and the second is indented by twenty spaces.
    EXPECT_EQ(o.pregunta, L(197) + QStringLiteral("\r\n") + QString(20, QChar(' ')) + L(198));
    EXPECT_EQ(o.textoExito, L(472));
    EXPECT_EQ(o.textoFallo, L(473));
    const PlanProgramacion plan = o.preparar();
    ASSERT_EQ(plan.escrituras.size(), 2u);
    EXPECT_TRUE(plan.lectura.empty());
    // The period goes first: 60 written to 0x4000, which is register 16384.
    EXPECT_EQ(plan.escrituras[0].datos, QByteArray::fromHex("40000001" "02" "003C"));
    EXPECT_EQ(plan.escrituras[0].estado, L(199));
    // Then 0 is written to 0x4002, register 16386. This is the same register and the same text 117
    // as the last clear after a ratio change.
    EXPECT_EQ(plan.escrituras[1].datos, QByteArray::fromHex("40020001" "02" "0000"));
    EXPECT_EQ(plan.escrituras[1].estado, L(117));
}

// After trimming, the input must be one to four digits and must not be zero. Leading zeros count
// toward the four, so "0042" gives 42 but "12345" is refused.
TEST(PasswordProgramming, OneToFourDigitsNotZero)
{
    struct Caso {
        const char* texto;
        std::optional<int> esperado;
    };
    const Caso casos[] = {
        {"1", 1},  {"9999", 9999}, {"0042", 42}, {" 1234 ", 1234}, {"007", 7},
        {"0", std::nullopt},     {"00", std::nullopt},   {"0000", std::nullopt}, {"12345", std::nullopt},
        {"12a4", std::nullopt},  {"-1", std::nullopt},   {"1 2", std::nullopt},  {"", std::nullopt},
        {"1.5", std::nullopt},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(ClaveUsuario(QString::fromLatin1(c.texto)), c.esperado);
    }
}

TEST(PasswordProgramming, AsksTitledThenPromptsThenWritesTheNumber)
{
    struct Caso {
        // A nullopt answer stands for pressing Cancel at the prompt.
        std::optional<QString> respuesta;  // nullopt: Cancel
        FinProgramacion fin;
        std::optional<int> escrito;
        QString caja;  // the box after the prompt
    };
    // An answer made only of blanks ends like Cancel: nothing is written and no further box
    // appears. Every other refused answer shows text 232.
    const std::vector<Caso> casos = {
        {QStringLiteral(" 0042 "), FinProgramacion::Completo, 42, L(236)},
        {QStringLiteral("9999"), FinProgramacion::Completo, 9999, L(236)},
        {QStringLiteral("0000"), FinProgramacion::NoValido, std::nullopt, L(232)},
        {QStringLiteral("12345"), FinProgramacion::NoValido, std::nullopt, L(232)},
        {QStringLiteral("12a4"), FinProgramacion::NoValido, std::nullopt, L(232)},
        {QStringLiteral("   "), FinProgramacion::NoConfirmado, std::nullopt, QString()},
        {std::nullopt, FinProgramacion::NoConfirmado, std::nullopt, QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.respuesta.value_or(QStringLiteral("(cancel)")).toStdString());
        test::ScriptedDialogs dialogos;
        dialogos.promptAnswers = {c.respuesta};
        std::vector<comms::TablaPeticiones> enviadas;
        std::vector<bool> botones;
        const FinProgramacion fin = Programar(
            [&](const comms::TablaPeticiones& t) {
                enviadas.push_back(t);
                return comms::FinEnvio::Completo;
            },
            OrdenClaveUsuario(kTextos, [&](bool h) { botones.push_back(h); }, nullptr), QStringLiteral("Title"),
            nullptr);
        EXPECT_EQ(fin, c.fin);
        // The first box is always the titled question, and its default answer is No.
        ASSERT_GE(dialogos.messages.size(), 1u);
        EXPECT_EQ(dialogos.messages[0].text, L(230));
        EXPECT_EQ(dialogos.messages[0].title, L(231));
        EXPECT_EQ(dialogos.messages[0].defaultAnswer, platform::BoxAnswer::No);
        ASSERT_EQ(dialogos.prompts.size(), 1u);
        EXPECT_EQ(dialogos.prompts[0].label, L(233));
        EXPECT_EQ(dialogos.prompts[0].title, L(234));
        // The prompt opens empty.
        EXPECT_TRUE(dialogos.prompts[0].text.isEmpty());
        // An empty caja means the run ends after the question and the prompt, with no result box.
        if (c.caja.isEmpty()) {
            EXPECT_EQ(dialogos.messages.size(), 1u);
        } else {
            ASSERT_EQ(dialogos.messages.size(), 2u);
            EXPECT_EQ(dialogos.messages[1].text, c.caja);
            EXPECT_EQ(dialogos.messages[1].title, QStringLiteral("Title"));
            // A written password gets an information icon and a refused one gets a critical icon,
            // each shown under the title passed to Programar.
            EXPECT_EQ(dialogos.messages[1].icon, c.escrito ? platform::BoxIcon::Information
                                                           : platform::BoxIcon::Critical);
            // The password is in no box the user sees afterwards.
            EXPECT_FALSE(dialogos.messages[1].text.contains(c.respuesta->trimmed()));
        }
        if (c.escrito) {
            ASSERT_EQ(enviadas.size(), 1u);
            ASSERT_EQ(enviadas[0].size(), 2u);
            // Row 0 is the enable row, and row 1 writes the password as a number to register 514.
            EXPECT_EQ(enviadas[0][1].datos, comms::DatosEscritura(514, comms::EnteroABytes(*c.escrito)));
            EXPECT_EQ(enviadas[0][1].estado, L(235));
            // The buttons are switched off, and then back on, around the single send.
            EXPECT_EQ(botones, (std::vector<bool>{false, true}));
        } else {
            // A refused or cancelled password sends no table and never touches the buttons.
            EXPECT_TRUE(enviadas.empty());
            EXPECT_TRUE(botones.empty());
        }
    }
}
