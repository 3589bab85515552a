// The configuration window programs the meter's clock, address, load-curve
// period, user password and relays against the simulated meter, which takes a
// write only after the enable row: the exact writes, the pauses before them, the
// read-backs shown, each refusal and the one-run-at-a-time rule.
#include "config_window_fixture.h"

#include "comms/modbus_codec.h"
#include "comms/trace_window.h"
#include "config/meter_settings_programming.h"
#include "config/relay_programming.h"
#include "support/traced_frames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <quelvo_deploy.h>

using namespace quelvo;
using config::FrmConfig;
using test::Fault;

namespace {

using Escrituras = QList<QPair<int, QVector<quint16>>>;

// The writes the meter took, as start register and values.
Escrituras escrituras(const test::SimulatedMeter& m)
{
    // Each entry pairs the start register of one write the meter accepted with the values written
    // there, in the order the meter took them.
    Escrituras e;
    for (const auto& w : m.writes())
        e.append({w.start, w.values});
    return e;
}

// The enable row that a command sends before its writes: the deploy write key in register 513. The
// meter takes no write without it.
const QPair<int, QVector<quint16>> kDesbloqueo{513, {deploy::kWriteKey}};

// The shared configuration window fixture, plus one helper for the relay boxes.
class Ventana : public test::VentanaConfigFixture {
protected:
    // A relay box holding `texto`: the button's question, then its refusal
    // (critical), and nothing sent.
    struct RechazoRele {
        int boton;
        int caja;
        const char* texto;
        int rechazo;
    };
    void rechazosRele(FrmConfig& v, std::initializer_list<RechazoRele> casos)
    {
        for (const RechazoRele& c : casos) {
            SCOPED_TRACE(std::to_string(c.boton) + " '" + c.texto + "'");
            // The log is cleared for each case, so the request count of zero covers only this
            // click.
            meter.clearLog();
            test::ScriptedDialogs dialogos;
            v.Txt[c.caja]->setText(QString::fromLatin1(c.texto));
            v.CmdFichaEquipo_Click(c.boton);
            // T(205) is the relay command's own question. A refusal comes after it, so the
            // question is asked before the box is checked.
            EXPECT_EQ(dialogos.texts(), (QStringList{T(205), T(c.rechazo)}));
            ASSERT_EQ(dialogos.messages.size(), 2u);
            EXPECT_EQ(dialogos.messages[1].icon, platform::BoxIcon::Critical);
            EXPECT_EQ(meter.requestCount(), 0);
        }
    }
};

// Program-clock time at which each request reached the meter.
struct Tiempos {
    // Tick counts in milliseconds, one per request in arrival order. The tests compare neighbours
    // against 1000 for the one-second pauses.
    std::vector<qint64> t;
    void conectar(test::SimulatedMeter& m)
    {
        // The stamp is taken as the meter receives the request, so the gap between two stamps
        // includes any wait the window adds before sending.
        QObject::connect(&m, &test::SimulatedMeter::requestReceived,
                         [this](const QByteArray&) { t.push_back(platform::tickCount()); });
    }
};

}  // namespace

TEST_F(Ventana, ClockFromThePcAtTheLastSecondOfTheYear)
{
    FrmConfig& v = abrir();
    // The clock is set after the window opens. With ChkFechaHora checked, the command sends the PC
    // time taken from ahora at the click.
    ahora = QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59));
    ASSERT_TRUE(v.ChkFechaHora->isChecked());
    meter.clearLog();
    Tiempos tiempos;
    tiempos.conectar(meter);
    test::ScriptedDialogs dialogos;
    v.CmdFichaEquipo_Click(FrmConfig::kBotonReloj);

    // The three registers hold two fields each, high byte first: 0x18 and 0x0C are 24 and 12, 0x1F
    // and 0x17 are 31 and 23, and 0x3B twice is 59 and 59.
    EXPECT_EQ(escrituras(meter), (Escrituras{kDesbloqueo, {544, {0x180C, 0x1F17, 0x3B3B}}}));
    ASSERT_EQ(meter.requestCount(), 3);
    // The third request is the read-back. After the address byte it is function 4 at 0x0220, which
    // is 544, for 3 registers, the same block just written.
    EXPECT_EQ(meter.requests()[2].mid(1, 5), QByteArray::fromHex("0402200003"));
    // A write waits a second before it goes; the read-back a second after the clock.
    ASSERT_EQ(tiempos.t.size(), 3u);
    EXPECT_GE(tiempos.t[1] - tiempos.t[0], 1000);
    EXPECT_GE(tiempos.t[2] - tiempos.t[1], 1000);
    EXPECT_EQ(v.Txt[0]->text(), QStringLiteral("31/12/24 23:59:59"));

    ASSERT_EQ(dialogos.messages.size(), 2u);
    EXPECT_EQ(dialogos.messages[0].text, T(193));
    EXPECT_EQ(dialogos.messages[0].icon, platform::BoxIcon::Question);
    EXPECT_EQ(dialogos.messages[0].buttons, platform::BoxButtons::YesNo);
    EXPECT_EQ(dialogos.messages[0].defaultAnswer, platform::BoxAnswer::No);
    EXPECT_EQ(dialogos.messages[1].text, T(194));
    EXPECT_EQ(dialogos.messages[1].icon, platform::BoxIcon::Information);
    // The commands are back once the run is over.
    EXPECT_TRUE(v.CmdFichaEquipo[0]->isEnabled());
    EXPECT_TRUE(v.CmdFichaEquipo[FrmConfig::kBotonReloj]->isEnabled());
}

TEST_F(Ventana, TypedClockIsSentAsTypedOrRefused)
{
    FrmConfig& v = abrir();
    v.ChkFechaHora->setChecked(false);
    // Refused: 31 April, 29 February in 2023 (not a leap year), day 0, month 13, hour 24, dashes
    // instead of slashes, and an empty box.
    for (const char* malo : {"31/04/24 10:00:00", "29/02/23 10:00:00", "00/05/24 10:00:00", "01/13/24 10:00:00",
                             "01/05/24 24:00:00", "01-05-24 10:00:00", ""}) {
        SCOPED_TRACE(malo);
        meter.clearLog();
        test::ScriptedDialogs dialogos;
        v.Txt[0]->setText(QString::fromLatin1(malo));
        v.CmdFichaEquipo_Click(FrmConfig::kBotonReloj);
        ASSERT_EQ(dialogos.messages.size(), 2u);
        EXPECT_EQ(dialogos.messages[1].text, T(196));
        // The refusal is a plain box with only Ok, and nothing is sent. The first box is still the
        // command's question.
        EXPECT_EQ(dialogos.messages[1].icon, platform::BoxIcon::None);
        EXPECT_EQ(dialogos.messages[1].buttons, platform::BoxButtons::Ok);
        EXPECT_EQ(meter.requestCount(), 0);
        EXPECT_TRUE(v.CmdFichaEquipo[FrmConfig::kBotonReloj]->isEnabled());
    }

    meter.clearLog();
    test::ScriptedDialogs dialogos;
    // 29 February is accepted in 2024. It packs as 0x1802 (24, 2), 0x1D0A (29, 10), 0x0000 (0
    // minutes, 0 seconds).
    v.Txt[0]->setText(QStringLiteral("29/02/24 10:00:00"));
    v.CmdFichaEquipo_Click(FrmConfig::kBotonReloj);
    EXPECT_EQ(escrituras(meter), (Escrituras{kDesbloqueo, {544, {0x1802, 0x1D0A, 0x0000}}}));
    EXPECT_EQ(v.Txt[0]->text(), QStringLiteral("29/02/24 10:00:00"));
    EXPECT_EQ(dialogos.texts(), (QStringList{T(193), T(194)}));

    // No to the question: nothing is sent.
    meter.clearLog();
    dialogos.messages.clear();
    // Only the first question is answered, and it is answered No.
    dialogos.answers = {platform::BoxAnswer::No};
    v.CmdFichaEquipo_Click(FrmConfig::kBotonReloj);
    EXPECT_EQ(dialogos.texts(), QStringList{T(193)});
    EXPECT_EQ(meter.requestCount(), 0);
}

TEST_F(Ventana, FailedClockWriteShowsTheRunnersBoxThenTheFailure)
{
    FrmConfig& v = abrir();
    meter.clearLog();
    // The enable row gets a normal answer. Every request after it gets Modbus exception 4, so only
    // the enable row counts as a write.
    meter.pushFault(Fault::none());
    meter.setStandingFault(Fault::exceptionCode(4));
    test::ScriptedDialogs dialogos;
    v.CmdFichaEquipo_Click(FrmConfig::kBotonReloj);
    ASSERT_EQ(dialogos.messages.size(), 3u);
    // The second box is the one the runner shows for a failed exchange, starting with T(65). The
    // command's own failure text T(195) follows it.
    EXPECT_TRUE(dialogos.messages[1].text.startsWith(T(65)));
    EXPECT_EQ(dialogos.messages[2].text, T(195));
    EXPECT_EQ(dialogos.messages[2].icon, platform::BoxIcon::Critical);
    EXPECT_EQ(escrituras(meter), Escrituras{kDesbloqueo});
    EXPECT_TRUE(v.CmdFichaEquipo[0]->isEnabled());
    EXPECT_TRUE(v.CmdFichaEquipo[FrmConfig::kBotonReloj]->isEnabled());
}

TEST_F(Ventana, AddressIsRefusedOutside2To247)
{
    FrmConfig& v = abrir();
    // The lowest allowed address is 2, so "1" is refused just like 248, 0 and an empty box.
    for (const char* malo : {"1", "248", "0", ""}) {
        SCOPED_TRACE(malo);
        meter.clearLog();
        test::ScriptedDialogs dialogos;
        v.Txt[1]->setText(QString::fromLatin1(malo));
        v.CmdFichaEquipo_Click(FrmConfig::kBotonDireccion);
        ASSERT_EQ(dialogos.messages.size(), 2u);
        EXPECT_EQ(dialogos.messages[0].text, T(200));
        EXPECT_EQ(dialogos.messages[1].text, T(204));
        EXPECT_EQ(dialogos.messages[1].icon, platform::BoxIcon::None);
        EXPECT_EQ(meter.requestCount(), 0);
        // The value "0" shows that no new address has been taken.
        EXPECT_EQ(v.TagDireccion, QStringLiteral("0"));
    }
}

TEST_F(Ventana, NewAddressIsUsedByLaterRunsAndStoredOnClosing)
{
    FrmConfig& v = abrir();
    meter.clearLog();
    test::ScriptedDialogs dialogos;
    v.Txt[1]->setText(QStringLiteral("247"));
    v.CmdFichaEquipo_Click(FrmConfig::kBotonDireccion);
    EXPECT_EQ(escrituras(meter), (Escrituras{kDesbloqueo, {528, {247}}}));
    // Both the enable row and the write go to the old address 1. After the write the meter answers
    // only at 247.
    EXPECT_EQ(test::Direcciones(meter), (QList<int>{1, 1}));
    EXPECT_EQ(dialogos.texts(), (QStringList{T(200), T(202)}));
    EXPECT_EQ(dialogos.messages[1].icon, platform::BoxIcon::Information);
    EXPECT_EQ(v.TagDireccion, QStringLiteral("247"));
    EXPECT_EQ(meter.addresses(), QList<int>{247});

    // The second change goes to the first new address.
    meter.clearLog();
    // A leading zero is dropped: "012" is stored as 12 and written as 12. The run goes to 247, the
    // address taken by the first change.
    v.Txt[1]->setText(QStringLiteral("012"));
    v.CmdFichaEquipo_Click(FrmConfig::kBotonDireccion);
    EXPECT_EQ(test::Direcciones(meter), (QList<int>{247, 247}));
    EXPECT_EQ(v.TagDireccion, QStringLiteral("12"));
    EXPECT_EQ(meter.addresses(), QList<int>{12});

    // A read goes to the meter where it now answers.
    meter.clearLog();
    dialogos.messages.clear();
    // Button 0 is the read. It must use the address taken last, with no box.
    v.CmdFichaEquipo_Click(0);
    EXPECT_TRUE(dialogos.messages.empty()) << dialogos.texts().join(" | ").toStdString();
    EXPECT_FALSE(test::Direcciones(meter).isEmpty());
    EXPECT_EQ(test::Direcciones(meter).count(12), test::Direcciones(meter).size());
    EXPECT_EQ(v.Txt[1]->text(), QStringLiteral("12"));

    // Closing stores the device record once, with the new address in it.
    v.CmdFichaEquipo_Click(FrmConfig::kBotonCerrar);
    ASSERT_EQ(guardadas.size(), 1u);
    EXPECT_EQ(guardadas[0].Direccion, QStringLiteral("12"));
}

TEST_F(Ventana, FailedAddressWriteKeepsTheAddress)
{
    FrmConfig& v = abrir();
    meter.clearLog();
    // The enable row gets an answer and the address write gets none. The address stays 1 and
    // TagDireccion stays "0".
    meter.pushFault(Fault::none());
    meter.setStandingFault(Fault::silence());
    test::ScriptedDialogs dialogos;
    v.Txt[1]->setText(QStringLiteral("9"));
    v.CmdFichaEquipo_Click(FrmConfig::kBotonDireccion);
    ASSERT_EQ(dialogos.messages.size(), 3u);
    EXPECT_TRUE(dialogos.messages[1].text.startsWith(T(65)));
    EXPECT_EQ(dialogos.messages[2].text, T(203));
    EXPECT_EQ(dialogos.messages[2].icon, platform::BoxIcon::Critical);
    EXPECT_EQ(v.TagDireccion, QStringLiteral("0"));
    EXPECT_EQ(meter.addresses(), QList<int>{1});
    meter.clearFaults();
    v.CmdFichaEquipo_Click(FrmConfig::kBotonCerrar);
    // Nothing is stored on closing, because no new address was taken.
    EXPECT_TRUE(guardadas.empty());
}

TEST_F(Ventana, CurvePeriodThenAnEmptyCurve)
{
    // Three samples in curve bank 0, so the test can see that the second write empties the curve.
    meter.setCurveBank(0, {101, 102, 103});
    FrmConfig& v = abrir();
    meter.clearLog();
    Tiempos tiempos;
    tiempos.conectar(meter);
    test::ScriptedDialogs dialogos;
    // Index 3 shows "60 min.", and that is the value written to register 0x4000.
    v.LstTipoCurva->setCurrentIndex(3);
    ASSERT_EQ(v.LstTipoCurva->currentText(), QStringLiteral("60 min."));
    v.CmdFichaEquipo_Click(FrmConfig::kBotonTipoCurva);

    // The period goes to 0x4000 and then a 0 goes to 0x4002. Each write is preceded by a pause of
    // at least one second, and no read-back follows.
    EXPECT_EQ(escrituras(meter), (Escrituras{kDesbloqueo, {0x4000, {60}}, {0x4002, {0}}}));
    EXPECT_EQ(meter.requestCount(), 3);
    ASSERT_EQ(tiempos.t.size(), 3u);
    EXPECT_GE(tiempos.t[1] - tiempos.t[0], 1000);
    EXPECT_GE(tiempos.t[2] - tiempos.t[1], 1000);
    EXPECT_EQ(meter.registerValues(test::SimulatedMeter::kCurveFirstSample, 3), (QVector<quint16>{0, 0, 0}));
    ASSERT_EQ(dialogos.messages.size(), 2u);
    // The question is T(197) and T(198) on two lines, the second indented by 20 spaces. No is the
    // default answer.
    EXPECT_EQ(dialogos.messages[0].text, T(197) + QStringLiteral("\r\n") + QString(20, QChar(' ')) + T(198));
    EXPECT_EQ(dialogos.messages[0].defaultAnswer, platform::BoxAnswer::No);
    EXPECT_EQ(dialogos.messages[1].text, T(472));
    // No read-back: the curve fields keep what the last read showed.
    EXPECT_EQ(v.Txt[5]->text(), QStringLiteral("1234"));
}

TEST_F(Ventana, PasswordThroughItsPromptNeverShownAgain)
{
    FrmConfig& v = abrir();
    meter.clearLog();
    QList<test::TramaTrazada> trazadas;  // frames sent, as the trace shows them
    // Collects each frame the link's trace shows as it is sent, together with the pass it was
    // traced through.
    test::GuardarTramasEnviadas(comms::enlace(), trazadas);
    test::ScriptedDialogs dialogos;
    dialogos.promptAnswers = {QStringLiteral("0042")};
    v.CmdFichaEquipo_Click(FrmConfig::kBotonClaveUsuario);
    EXPECT_EQ(escrituras(meter), (Escrituras{kDesbloqueo, {514, {42}}}));
    // The meter gets the key and the password; the trace shows neither, nor the
    // CRC from which the two value bytes follow.
    ASSERT_EQ(trazadas.size(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // Compares each traced frame, the enable row first and then the password write, with the
        // bytes the meter actually got.
        test::ComprobarTrazaOculta(trazadas[i], meter.requests()[i]);
    }
    // The hiding ends with the command, so frames after it are traced in full.
    EXPECT_FALSE(comms::enlace().ValoresOcultos());
    // Other frames are traced as they are.
    trazadas.clear();
    meter.clearLog();
    v.CmdFichaEquipo_Click(0);
    ASSERT_FALSE(trazadas.isEmpty());
    ASSERT_EQ(trazadas.size(), meter.requests().size());
    // The read's frames reach the trace byte for byte, one traced frame per request.
    for (qsizetype i = 0; i < trazadas.size(); ++i) {
        EXPECT_EQ(trazadas[i].bytes, meter.requests()[i]);
        EXPECT_EQ(trazadas[i].pasarela, comms::kTrazaBytes);
    }
    ASSERT_EQ(dialogos.messages.size(), 2u);
    EXPECT_EQ(dialogos.messages[0].title, T(231));
    EXPECT_EQ(dialogos.messages[1].text, T(236));
    ASSERT_EQ(dialogos.prompts.size(), 1u);
    EXPECT_EQ(dialogos.prompts[0].title, T(234));
    EXPECT_FALSE(v.LblMensa->text().contains(QStringLiteral("42")));

    // Refused: a password of zero, five digits, and a non-digit. Each gets the question and then a
    // critical box, with no request.
    for (const char* malo : {"0000", "12345", "1a"}) {
        SCOPED_TRACE(malo);
        meter.clearLog();
        dialogos.messages.clear();
        dialogos.promptAnswers = {QString::fromLatin1(malo)};
        v.CmdFichaEquipo_Click(FrmConfig::kBotonClaveUsuario);
        EXPECT_EQ(dialogos.texts(), (QStringList{T(230), T(232)}));
        EXPECT_EQ(dialogos.messages[1].icon, platform::BoxIcon::Critical);
        EXPECT_EQ(meter.requestCount(), 0);
    }
    // Cancel or nothing typed: not a word, nothing sent.
    for (const std::optional<QString>& nada : {std::optional<QString>{}, std::optional(QStringLiteral(" "))}) {
        meter.clearLog();
        dialogos.messages.clear();
        dialogos.promptAnswers = {nada};
        v.CmdFichaEquipo_Click(FrmConfig::kBotonClaveUsuario);
        EXPECT_EQ(dialogos.texts(), QStringList{T(230)});
        EXPECT_EQ(meter.requestCount(), 0);
    }
    EXPECT_TRUE(v.CmdFichaEquipo[FrmConfig::kBotonClaveUsuario]->isEnabled());
}

TEST_F(Ventana, SingleRelayWritesOneSettingAndShowsWhatTheMeterReports)
{
    modelo(core::Modelo::Trifasico8423);
    FrmConfig& v = abrir();
    // The read showed the relay off, so setting the list to off again still sends a write.
    ASSERT_EQ(v.LstReleEstado->currentIndex(), config::kReleOff);  // read: off
    meter.clearLog();
    // The meter closes the relay again before it is read back.
    QObject::connect(&meter, &test::SimulatedMeter::requestReceived, [&](const QByteArray& r) {
        // The third request is the read-back (function 4). Setting register 625 to on before the
        // meter answers makes the window show what the meter reports rather than what was sent.
        if (r.size() > 2 && r.at(1) == 4 && meter.requestCount() == 3)
            meter.setRegister(625, config::kEstadoReleOn);
    });
    test::ScriptedDialogs dialogos;
    v.LstReleEstado->setCurrentIndex(config::kReleOff);
    v.CmdFichaEquipo_Click(10);
    EXPECT_EQ(escrituras(meter), (Escrituras{kDesbloqueo, {625, {0}}}));
    ASSERT_EQ(meter.requestCount(), 4);
    // The read-back starts at 0x0271, which is 625, for 4 registers. A further read at 0x1000 for
    // 10 registers follows it.
    EXPECT_EQ(meter.requests()[2].mid(1, 5), QByteArray::fromHex("0402710004"));
    EXPECT_EQ(meter.requests()[3].mid(1, 5), QByteArray::fromHex("040210000A"));
    EXPECT_EQ(v.LstReleEstado->currentIndex(), config::kReleOn);
    // The closing box joins T(212), the text of the setting written (T(207) for the state) and
    // T(213), separated by spaces.
    EXPECT_EQ(dialogos.texts(), (QStringList{T(205), T(212) + " " + T(207) + " " + T(213)}));
    EXPECT_EQ(dialogos.messages[1].icon, platform::BoxIcon::Information);

    // The time and current boxes: digits within their limits.
    rechazosRele(v, {{11, 7, "65536", 209}, {11, 7, "", 209}, {13, 8, "91", 211}, {13, 8, " ", 211}});
    meter.clearLog();
    dialogos.messages.clear();
    v.Txt[7]->setText(QStringLiteral("65535"));
    v.CmdFichaEquipo_Click(11);
    EXPECT_EQ(escrituras(meter), (Escrituras{kDesbloqueo, {627, {65535}}}));
    EXPECT_EQ(v.Txt[7]->text(), QStringLiteral("65535"));
}

TEST_F(Ventana, RelaysOfThe3x1Block)
{
    FrmConfig& v = abrir();
    // Status lamps shown, leaving out lamp 8, which the clearing leaves alone.
    auto lamparas = [&v] {
        int n = 0;
        // Counts the status lamps shown, except index 8.
        for (size_t i = 0; i < v.imgLedError.size(); ++i)
            n += i != 8 && v.imgLedError[i]->isVisibleTo(&v);
        return n;
    };
    const int antes = lamparas();
    ASSERT_GT(antes, 0);
    meter.clearLog();
    int durante = -1;
    QObject::connect(&meter, &test::SimulatedMeter::requestReceived, [&](const QByteArray&) {
        // At the first request, the enable row, no lamp is shown. The lamps are cleared while the
        // run goes on and come back afterwards.
        if (meter.requestCount() == 1)
            durante = lamparas();
    });
    test::ScriptedDialogs dialogos;
    v.LstReleModoReposicion8421[2]->setCurrentIndex(2);  // Modbus, line L3
    v.CmdFichaEquipo_Click(24);
    // Reset mode index 2 is written as 3 to register 634 for line L3.
    EXPECT_EQ(escrituras(meter), (Escrituras{kDesbloqueo, {634, {3}}}));
    ASSERT_EQ(meter.requestCount(), 4);
    // The read-back covers 9 registers from 0x0273 (627), which includes 634.
    EXPECT_EQ(meter.requests()[2].mid(1, 5), QByteArray::fromHex("0402730009"));
    EXPECT_EQ(v.LstReleModoReposicion8421[2]->currentIndex(), 2);
    EXPECT_EQ(durante, 0);
    EXPECT_EQ(lamparas(), antes);
    EXPECT_EQ(dialogos.texts(), (QStringList{T(205), T(212) + " " + T(206) + " " + T(213)}));

    // Current box 14 takes whole numbers from 0 to 90 only. Time box 15 refuses 65536 and "1e3".
    rechazosRele(v, {{18, 14, "91", 211}, {18, 14, "", 211}, {18, 14, "-5", 211}, {18, 14, "4.5", 211},
                     {19, 15, "65536", 209}, {19, 15, "1e3", 209}});
    meter.clearLog();
    dialogos.messages.clear();
    v.Txt[14]->setText(QStringLiteral("90"));
    v.CmdFichaEquipo_Click(18);
    EXPECT_EQ(escrituras(meter), (Escrituras{kDesbloqueo, {628, {90}}}));
    EXPECT_EQ(v.Txt[14]->text(), QStringLiteral("90"));
    // The limit 90 is accepted. The closing box names the current setting, T(210).
    EXPECT_EQ(dialogos.texts().last(), T(212) + " " + T(210) + " " + T(213));
}

TEST_F(Ventana, NoSecondCommandWhileARelayRunGoesOn)
{
    FrmConfig& v = abrir();
    meter.clearLog();
    test::ScriptedDialogs dialogos;
    // The relay commands leave the buttons enabled: a click meanwhile is refused.
    QObject::connect(&meter, &test::SimulatedMeter::requestReceived, [&](const QByteArray&) {
        // At the second request, the write, three more clicks are made: another relay command, the
        // clock and the read. None of them adds a request or a box, so the totals stay at 4
        // requests and 2 boxes.
        if (meter.requestCount() == 2) {
            EXPECT_TRUE(v.CmdFichaEquipo[21]->isEnabled());
            v.CmdFichaEquipo_Click(21);
            v.CmdFichaEquipo_Click(FrmConfig::kBotonReloj);
            v.CmdFichaEquipo_Click(0);
        }
    });
    v.Txt[15]->setText(QStringLiteral("30"));
    v.CmdFichaEquipo_Click(19);
    EXPECT_EQ(escrituras(meter), (Escrituras{kDesbloqueo, {627, {30}}}));
    EXPECT_EQ(meter.requestCount(), 4);
    EXPECT_EQ(dialogos.texts(), (QStringList{T(205), T(212) + " " + T(208) + " " + T(213)}));
}

TEST_F(Ventana, MeterRefusesWritesWithoutTheEnableRow)
{
    // What a command relies on: without the enable row the meter refuses.
    FrmConfig& v = abrir();
    meter.clearLog();
    test::ScriptedDialogs dialogos;
    // A table holding only the write row, without the enable row in front of it.
    comms::TablaPeticiones sinDesbloqueo{
        comms::FilaEscritura(627, comms::EnteroABytes(30), comms::kIdRespuestaSinDatos, T(208))};
    EXPECT_FALSE(v.Enviando(sinDesbloqueo));
    EXPECT_TRUE(meter.writes().isEmpty());
    // The meter refused the write, so register 627 keeps the 7 that the read showed. The runner's
    // failure box is the only box.
    EXPECT_EQ(meter.registerValue(627), 7);
    ASSERT_EQ(dialogos.messages.size(), 1u);
    EXPECT_TRUE(dialogos.messages[0].text.startsWith(T(65)));
}
