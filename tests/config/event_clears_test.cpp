// The event clears of both event frames: the writes of each button after the
// enable row, the read-back of the button's frame and the messages, against the
// simulated meter.
#include "programming_fixture.h"

#include "config/event_clears.h"

#include <QLineEdit>

using namespace quelvo;
using config::FrmConfig;
using platform::BoxAnswer;
using platform::BoxIcon;
using test::Fault;

namespace {

using BorradoEventos = test::ProgramacionVentana;

// Read-back registers of the older event frame, used by buttons 8 and above.
const std::vector<int> kLecturaAntiguos{1024, 1040, 1056, 1072, 1088, 1104};
// Read-back registers of the newer event frame, used by buttons below 8.
const std::vector<int> kLecturaNuevos{1024, 1184, 1248, 1264};

TEST_F(BorradoEventos, EachButtonClearsItsRecordsThenReadsItsFrame)
{
    // Each case: a reset button, the registers it zeroes in order, and the text ids of the plan's
    // status for each write.
    const struct {
        int boton;
        std::vector<int> registros;
        std::vector<int> textos;
    } casos[] = {
        {9, {1040}, {112}},
        {11, {1072}, {114}},
        {13, {1104}, {116}},
        {8, {1040, 1056, 1072, 1088, 1104}, {112, 113, 114, 115, 116}},
        {0, {1184}, {114}},
        {2, {1264}, {295}},
        {3, {1184, 1248, 1264}, {114, 115, 295}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.boton);
        // Buttons from 8 up belong to the older frame, shown by the 7315 model; the rest are on
        // the 8423.
        const bool antiguo = c.boton >= 8;
        FrmConfig& v = abrirModelo(antiguo ? core::Modelo::Monofasico7315 : core::Modelo::Trifasico8423);
        test::ScriptedDialogs dialogos;
        v.CmdFichaEquipoReset_Click(c.boton);

        // The unlock row comes first, then a single zero word to each register of the case; button
        // 8 thus yields six writes.
        std::vector<std::pair<int, QVector<quint16>>> esperadas{desbloqueo()};
        for (int r : c.registros)
            esperadas.push_back({r, {0}});
        EXPECT_EQ(escrituras(), esperadas);
        EXPECT_EQ(meter.requests().value(0), tramaDesbloqueo());
        EXPECT_EQ(lecturas(), antiguo ? kLecturaAntiguos : kLecturaNuevos);
        // The confirmation, then the done message made of two texts joined by a space.
        EXPECT_EQ(dialogos.texts(), (QStringList{T(221), T(222) + QChar(' ') + T(223)}));
        // The confirmation defaults to No.
        EXPECT_EQ(dialogos.messages[0].defaultAnswer, BoxAnswer::No);
        EXPECT_EQ(dialogos.messages[1].icon, BoxIcon::Information);

        // The plan built alone, without the window, carries one status text per clear.
        const config::PlanProgramacion plan = config::PlanBorradoEventos(c.boton);
        ASSERT_EQ(plan.escrituras.size(), c.textos.size());
        for (size_t i = 0; i < c.textos.size(); ++i)
            EXPECT_EQ(plan.escrituras[i].estado, T(c.textos[i]));
    }
}

TEST_F(BorradoEventos, TheWindowShowsTheClearedEventsAndKeepsTheOthers)
{
    FrmConfig& v = abrirModelo(core::Modelo::Monofasico7315);
    const QString valor10 = v.TxtEventoValor[10]->text();
    // Both fields start non-zero, so a zero after the clear can only come from the read-back.
    ASSERT_NE(core::ValorNumerico(valor10), 0);
    ASSERT_NE(core::ValorNumerico(v.TxtEventoValor[11]->text()), 0);
    // The value shown before the read-back is not the one after it.
    v.TxtEventoValor[11]->setText(QStringLiteral("stale"));
    test::ScriptedDialogs dialogos;
    v.CmdFichaEquipoReset_Click(11);
    EXPECT_EQ(core::ValorNumerico(v.TxtEventoValor[11]->text()), 0);
    EXPECT_NE(v.TxtEventoValor[11]->text(), QStringLiteral("stale"));
    // Only record 11 is cleared: its neighbour's text and register 1056 stay as they were.
    EXPECT_EQ(v.TxtEventoValor[10]->text(), valor10);
    EXPECT_EQ(meter.registerValue(1072), 0);
    EXPECT_NE(meter.registerValue(1056), 0);
}

TEST_F(BorradoEventos, DecliningSendsNothing)
{
    FrmConfig& v = abrirModelo(core::Modelo::Trifasico8423);
    test::ScriptedDialogs dialogos;
    // Declining the confirmation ends the run before any request.
    dialogos.answers = {BoxAnswer::No};
    v.CmdFichaEquipoReset_Click(3);
    EXPECT_EQ(meter.requestCount(), 0);
    EXPECT_EQ(dialogos.messages.size(), 1u);
    // Buttons 5 and 14 clear no events.
    EXPECT_TRUE(config::EventosDelBoton(5).empty());
    EXPECT_TRUE(config::EventosDelBoton(14).empty());
}

TEST_F(BorradoEventos, AFailedClearReadsNothingBack)
{
    FrmConfig& v = abrirModelo(core::Modelo::Monofasico7315);
    const QString valor12 = v.TxtEventoValor[12]->text();
    test::ScriptedDialogs dialogos;
    // The unlock and the clears of 1040 and 1056 answer; the clear of 1072 is refused with
    // exception 2.
    meter.pushFaults({Fault::none(), Fault::none(), Fault::none(), Fault::exceptionCode(2)});
    v.CmdFichaEquipoReset_Click(8);
    EXPECT_EQ(escrituras().size(), 3u) << "the clears before the failure stay done";
    EXPECT_TRUE(lecturas().empty());
    // The confirmation, the error for the refusal, then the failure text as Critical.
    ASSERT_EQ(dialogos.messages.size(), 3u);
    EXPECT_TRUE(dialogos.messages[1].text.startsWith(T(65)));
    EXPECT_EQ(dialogos.messages[2].text, T(224));
    EXPECT_EQ(dialogos.messages[2].icon, BoxIcon::Critical);
    // With no read-back the field keeps its earlier text.
    EXPECT_EQ(v.TxtEventoValor[12]->text(), valor12);
}

TEST_F(BorradoEventos, AFailedReadBackStillTellsTheClearsAreDone)
{
    FrmConfig& v = abrirModelo(core::Modelo::Trifasico8423);
    test::ScriptedDialogs dialogos;
    // The enable row and the three clears answer; then the meter goes silent.
    meter.pushFaults({Fault::none(), Fault::none(), Fault::none(), Fault::none()});
    // The standing silence fails every read that follows the clears.
    meter.setStandingFault(Fault::silence());
    v.CmdFichaEquipoReset_Click(3);
    EXPECT_EQ(escrituras().size(), 4u);
    ASSERT_EQ(dialogos.messages.size(), 3u);
    EXPECT_TRUE(dialogos.messages[1].text.startsWith(T(65)));
    // The clears are reported done with the same Information text as a full run.
    EXPECT_EQ(dialogos.messages[2].text, T(222) + QChar(' ') + T(223));
    EXPECT_EQ(dialogos.messages[2].icon, BoxIcon::Information);
}

}  // namespace
