// The transformer ratio and the energy clear: the checks of the ratio box, the
// writes after the enable row, the clearing question and its run, the full read
// that follows, and the energy clear on its own, against the simulated meter.
#include "programming_fixture.h"

#include "config/ratio_programming.h"

#include <QLineEdit>
#include <QPushButton>

using namespace quelvo;
using config::FinProgramacion;
using config::FrmConfig;
using platform::BoxAnswer;
using platform::BoxIcon;
using test::Fault;

namespace {

using Relacion = test::ProgramacionVentana;
using Escrituras = std::vector<std::pair<int, QVector<quint16>>>;

TEST_F(Relacion, PlansOfTheRatioAndTheClears)
{
    // The register is a parameter. Here 0x021C is 540 and 0x1388 is 5000, and the text is trimmed
    // first.
    const config::PlanProgramacion p = config::PlanRelacion(QStringLiteral(" 5000"), 540);
    ASSERT_TRUE(p.error.isEmpty());
    ASSERT_EQ(p.escrituras.size(), 1u);
    EXPECT_EQ(p.escrituras[0].datos, QByteArray::fromHex("021c00010213 88"));
    EXPECT_EQ(p.escrituras[0].estado, T(342));
    ASSERT_EQ(p.lectura.size(), 1u);
    // The read back covers two registers from 0x021B (539), so both ratios return under answer 21.
    EXPECT_EQ(p.lectura[0].datos, QByteArray::fromHex("021b0002"));
    EXPECT_EQ(p.lectura[0].IdRespuesta, 21);
    EXPECT_EQ(p.lectura[0].estado, T(343));
    // With register 539, the value 1 is written as 0001.
    EXPECT_EQ(config::PlanRelacion(QStringLiteral("1"), 539).escrituras[0].datos, QByteArray::fromHex("021b0001020001"));

    const struct {
        int registro;
        const char* valor;
        int texto;
    } borrados[] = {{1184, "0000", 114}, {1248, "0000", 115}, {1264, "0000", 295}, {624, "ff00", 111}, {16386, "0000", 117}};
    const config::PlanProgramacion b = config::PlanBorradoTrasRelacion();
    ASSERT_EQ(b.escrituras.size(), std::size(borrados));
    EXPECT_TRUE(b.lectura.empty());
    for (size_t i = 0; i < std::size(borrados); ++i) {
        SCOPED_TRACE(i);
        const auto& f = b.escrituras[i];
        EXPECT_EQ(f.funcion, 16);
        EXPECT_EQ(f.IdRespuesta, 99);
        // The layout of each row is register high byte, register low byte, a count of one
        // register, a byte count of two, and then the value.
        EXPECT_EQ(f.datos, test::Bytes({borrados[i].registro >> 8, borrados[i].registro & 0xFF, 0, 1, 2}) +
                               QByteArray::fromHex(borrados[i].valor));
        EXPECT_EQ(f.estado, T(borrados[i].texto));
    }
}

TEST_F(Relacion, RatioBoxIsCheckedBeforeTheQuestion)
{
    FrmConfig& v = abrirModelo(core::Modelo::Transformador917);
    // Pasted texts that are not wholly a number are refused like any other bad ratio.
    for (const char* texto : {"", "   ", "0", "5001", "9999", "2.5", "12abc", "1e3", "+5", "-5", "5 0"}) {
        SCOPED_TRACE(texto);
        test::ScriptedDialogs dialogos;
        v.Txt[13]->setText(QString::fromLatin1(texto));
        // Each refusal shows one critical box with text 344, and the question is never asked.
        v.CmdFichaEquipo_Click(FrmConfig::kBotonRelacionI);
        ASSERT_EQ(dialogos.messages.size(), 1u);
        EXPECT_EQ(dialogos.messages[0].text, T(344));
        EXPECT_EQ(dialogos.messages[0].icon, BoxIcon::Critical);
    }
    // No request reached the meter.
    EXPECT_EQ(meter.requestCount(), 0);
    EXPECT_FALSE(config::RelacionTecleada(QStringLiteral("0")));
    EXPECT_EQ(config::RelacionTecleada(QStringLiteral("5000")), 5000);
    EXPECT_EQ(config::RelacionTecleada(QStringLiteral("1")), 1);
}

TEST_F(Relacion, RatioBoxTakesOnlyAWholeNumberWithinItsLimits)
{
    const struct {
        const char* texto;
        // enviado is 0 for a refused case. Blanks at either end and leading zeros are accepted.
        int enviado;  // 0: refused with text 344
    } casos[] = {{"12abc", 0}, {"1e3", 0}, {" 5", 5}, {"5 ", 5}, {"5000", 5000}, {"05000", 5000}, {"5001", 0},
                 {"0", 0}, {"", 0}, {"5.0", 0}, {"\xd9\xa5", 0}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        const QString texto = QString::fromUtf8(c.texto);
        const config::PlanProgramacion plan = config::PlanRelacion(texto, 540);
        if (c.enviado == 0) {
            EXPECT_FALSE(config::RelacionTecleada(texto));
            EXPECT_EQ(plan.error, T(344));
            EXPECT_TRUE(plan.escrituras.empty());
            continue;
        }
        EXPECT_EQ(config::RelacionTecleada(texto), c.enviado);
        ASSERT_TRUE(plan.error.isEmpty());
        ASSERT_EQ(plan.escrituras.size(), 1u);
        EXPECT_EQ(plan.escrituras[0].datos,
                  QByteArray::fromHex("021c000102") + test::Bytes({c.enviado >> 8, c.enviado & 0xFF}));
    }
}

TEST_F(Relacion, NewRatioWithoutClearingReadsEverythingAgain)
{
    FrmConfig& v = abrirModelo(core::Modelo::Transformador917);
    test::ScriptedDialogs dialogos;
    // The first answer accepts the ratio question and the second declines the clearing question.
    dialogos.answers = {BoxAnswer::Yes, BoxAnswer::No};
    v.Txt[13]->setText(QStringLiteral("5000"));
    v.CmdFichaEquipo_Click(FrmConfig::kBotonRelacionI);

    ASSERT_EQ(dialogos.messages.size(), 2u);
    EXPECT_EQ(dialogos.messages[0].text, T(341));
    EXPECT_EQ(dialogos.messages[1].text, T(439));
    for (const auto& m : dialogos.messages) {
        EXPECT_EQ(m.icon, BoxIcon::Question);
        EXPECT_EQ(m.defaultAnswer, BoxAnswer::No);
    }
    // Only the enable row and the ratio write reach the meter, because the clearing run never
    // starts.
    EXPECT_EQ(escrituras(), (Escrituras{desbloqueo(), {540, {5000}}}));
    const QList<QByteArray> r = meter.requests();
    ASSERT_GE(r.size(), 3);
    EXPECT_EQ(r[0], tramaDesbloqueo());
    // The same rows as built frames for address 1 with a CRC, followed by the function-4 read of
    // two registers from 539.
    EXPECT_EQ(r[1], test::ConCrc({1, 16, 0x02, 0x1C, 0, 1, 2, 0x13, 0x88}));
    EXPECT_EQ(r[2], test::ConCrc({1, 4, 0x02, 0x1B, 0, 2}));
    // Then the identity read and the full read of the model.
    const size_t completa = 1 + config::PlanLecturaConfig(codigo, textos).size();
    EXPECT_EQ(static_cast<size_t>(r.size()), 3 + completa);
    EXPECT_EQ(v.Txt[13]->text(), QStringLiteral("5000"));
    EXPECT_EQ(v.RelacionIntensidad, 5000);
    EXPECT_TRUE(v.CmdFichaEquipo[FrmConfig::kBotonRelacionI]->isEnabled());
}

TEST_F(Relacion, ClearingAfterTheRatioEmptiesDemandsEnergiesAndCurve)
{
    FrmConfig& v = abrirModelo(core::Modelo::Transformador917);
    ASSERT_NE(v.TxtEventoNValor[1]->text(), QString());
    const QString fechaBorradoAntes = v.TxtEventoNFecha[0]->text();
    // With no answers scripted, both questions lead to a run, as the second enable row among the
    // writes shows.
    test::ScriptedDialogs dialogos;
    v.Txt[13]->setText(QStringLiteral("200"));
    v.CmdFichaEquipo_Click(FrmConfig::kBotonRelacionI);

    // The clearing run starts again with its own enable row.
    EXPECT_EQ(escrituras(), (Escrituras{desbloqueo(),
                                        {540, {200}},
                                        desbloqueo(),
                                        {1184, {0}},
                                        {1248, {0}},
                                        {1264, {0}},
                                        {624, {0xFF00}},
                                        {16386, {0}}}));
    ASSERT_EQ(dialogos.messages.size(), 3u);
    EXPECT_EQ(dialogos.messages[2].text, T(440));
    EXPECT_EQ(dialogos.messages[2].icon, BoxIcon::Information);
    // Energies read as zero after the clear.
    EXPECT_EQ(meter.energy(-1, 0, 0, 0), 0u);
    EXPECT_EQ(meter.energy(-1, 3, 12, 4), 0u);
    // The full read shows the new ratio, the emptied events and curve, and the
    // meter's clock as the date of the energy clear.
    EXPECT_EQ(v.Txt[13]->text(), QStringLiteral("200"));
    EXPECT_EQ(v.Txt[5]->text(), QStringLiteral("0"));
    EXPECT_NE(v.TxtEventoNFecha[0]->text(), fechaBorradoAntes);
    // The date of the energy clear comes from the meter's clock, which the full read shows.
    EXPECT_TRUE(v.TxtEventoNFecha[0]->text().startsWith(QStringLiteral("31/03/24")));
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(core::ValorNumerico(v.TxtEventoNValor[n]->text()), 0) << n;
}

TEST_F(Relacion, AFailedRatioEndsWithoutQuestionOrRead)
{
    FrmConfig& v = abrirModelo(core::Modelo::Transformador917);
    test::ScriptedDialogs dialogos;
    // The first request succeeds and the second, the ratio write, is refused with exception code
    // 3.
    meter.pushFaults({Fault::none(), Fault::exceptionCode(3)});
    v.Txt[13]->setText(QStringLiteral("40"));
    v.CmdFichaEquipo_Click(FrmConfig::kBotonRelacionI);
    // Nothing follows the refused write: no read back, no question and no full read.
    EXPECT_EQ(meter.requestCount(), 2);
    ASSERT_EQ(dialogos.messages.size(), 3u);
    EXPECT_TRUE(dialogos.messages[1].text.startsWith(T(65)));
    EXPECT_EQ(dialogos.messages[2].text, T(442));
    EXPECT_EQ(dialogos.messages[2].icon, BoxIcon::Critical);
    EXPECT_EQ(v.Txt[13]->text(), QStringLiteral("40")) << "the window keeps its fields";
}

TEST_F(Relacion, AFailedClearLeavesTheRowsBeforeItAndStillReads)
{
    FrmConfig& v = abrirModelo(core::Modelo::Transformador917);
    test::ScriptedDialogs dialogos;
    // Ratio run (3 rows), then the clearing run: enable, 1184, and 1248 refused.
    meter.pushFaults({Fault::none(), Fault::none(), Fault::none(), Fault::none(), Fault::none(), Fault::exceptionCode(4)});
    v.Txt[13]->setText(QStringLiteral("40"));
    v.CmdFichaEquipo_Click(FrmConfig::kBotonRelacionI);
    EXPECT_EQ(escrituras(), (Escrituras{desbloqueo(), {540, {40}}, desbloqueo(), {1184, {0}}}));
    ASSERT_EQ(dialogos.messages.size(), 4u);
    EXPECT_TRUE(dialogos.messages[2].text.startsWith(T(65)));
    EXPECT_EQ(dialogos.messages[3].text, T(441));
    EXPECT_EQ(dialogos.messages[3].icon, BoxIcon::Critical);
    // Six requests, then the identity read and the full read, which still runs after the clear
    // fails.
    EXPECT_EQ(static_cast<size_t>(meter.requestCount()), 6 + 1 + config::PlanLecturaConfig(codigo, textos).size());
    // The clear that went through shows in event 1, while event 2 keeps its value.
    EXPECT_EQ(core::ValorNumerico(v.TxtEventoNValor[1]->text()), 0);
    EXPECT_NE(core::ValorNumerico(v.TxtEventoNValor[2]->text()), 0);
}

TEST_F(Relacion, VoltageRatioRunsAloneWithoutFollowUp)
{
    abrirModelo(core::Modelo::Transformador917);
    test::ScriptedDialogs dialogos;
    auto enviar = [this](const comms::TablaPeticiones& t) { return ventana->EnviarTabla(t); };
    // The voltage ratio asks only its own question, writes 539 and reads it back. It then stops,
    // with no clearing question and no full read.
    EXPECT_EQ(config::ProgramarRelacionV(enviar, QStringLiteral("230"), QStringLiteral("quelvo"), nullptr),
              FinProgramacion::Completo);
    EXPECT_EQ(escrituras(), (Escrituras{desbloqueo(), {539, {230}}}));
    EXPECT_EQ(lecturas(), std::vector<int>{539});
    EXPECT_EQ(dialogos.texts(), QStringList{T(341)});
    // Box 12 shows the value read back.
    EXPECT_EQ(ventana->Txt[12]->text(), QStringLiteral("230"));
}

TEST_F(Relacion, EnergyClearAsksUnderItsOwnTitleAndWritesTheClear)
{
    // Manufacturer mode is what enables the energy clear button.
    core::programa().ModoFabricante = true;
    FrmConfig& v = abrirModelo(core::Modelo::Trifasico20417);
    ASSERT_TRUE(v.CmdFichaEquipo[FrmConfig::kBotonBorrarEnergia]->isEnabled());
    {
        test::ScriptedDialogs dialogos;
        // Declining sends nothing.
        dialogos.answers = {BoxAnswer::No};
        v.CmdFichaEquipo_Click(FrmConfig::kBotonBorrarEnergia);
        ASSERT_EQ(dialogos.messages.size(), 1u);
        // The question has two lines with the second indented by twenty spaces, and it appears
        // under title 220.
        EXPECT_EQ(dialogos.messages[0].text, T(218) + QStringLiteral("\r\n") + QString(20, QChar(' ')) + T(219));
        EXPECT_EQ(dialogos.messages[0].title, T(220));
        EXPECT_EQ(dialogos.messages[0].defaultAnswer, BoxAnswer::No);
        EXPECT_EQ(dialogos.messages[0].icon, BoxIcon::Question);
        EXPECT_EQ(meter.requestCount(), 0);
    }
    test::ScriptedDialogs dialogos;
    v.CmdFichaEquipo_Click(FrmConfig::kBotonBorrarEnergia);
    // FF00 written to register 624 (0x0270).
    EXPECT_EQ(escrituras(), (Escrituras{desbloqueo(), {624, {0xFF00}}}));
    EXPECT_EQ(meter.requests().value(1), test::ConCrc({1, 16, 0x02, 0x70, 0, 1, 2, 0xFF, 0x00}));
    EXPECT_EQ(meter.requestCount(), 2) << "nothing read back";
    EXPECT_EQ(dialogos.messages.size(), 1u) << "no result box";
    EXPECT_EQ(meter.energy(-1, 1, 5, 2), 0u);
    // After the clear, the three registers from 1024 match the three from 544, where the clock
    // frame is written.
    EXPECT_EQ(meter.bytes(1024, 3), meter.bytes(544, 3));
}

TEST_F(Relacion, EnergyClearOnASilentMeterShowsOnlyTheRunnersBox)
{
    core::programa().ModoFabricante = true;
    FrmConfig& v = abrirModelo(core::Modelo::Trifasico20417);
    // Every request goes unanswered, so the enable row fails and the clear is never written.
    meter.setStandingFault(Fault::silence());
    test::ScriptedDialogs dialogos;
    v.CmdFichaEquipo_Click(FrmConfig::kBotonBorrarEnergia);
    ASSERT_EQ(dialogos.messages.size(), 2u);
    // The only box after the question is the one starting with text 65. No result box is added.
    EXPECT_TRUE(dialogos.messages[1].text.startsWith(T(65)));
    EXPECT_TRUE(meter.writes().isEmpty());
}

TEST_F(Relacion, OtherCommandsAreRefusedWhileARunGoesOn)
{
    core::programa().ModoFabricante = true;
    FrmConfig& v = abrirModelo(core::Modelo::Transformador917);
    test::ScriptedDialogs dialogos;
    dialogos.answers = {BoxAnswer::Yes, BoxAnswer::No};
    int vistas = 0;
    // On the second request, the ratio write, the handler tries every other command while the run
    // is still in progress.
    QObject::connect(&meter, &test::SimulatedMeter::requestReceived, &v, [&](const QByteArray&) {
        if (++vistas != 2)
            return;
        v.CmdFichaEquipo_Click(FrmConfig::kBotonBorrarEnergia);
        v.CmdFichaEquipo_Click(FrmConfig::kBotonRelacionI);
        v.CmdFichaEquipoReset_Click(3);
        v.CmdFichaEquipo_Click(FrmConfig::kBotonLeer);
    });
    v.Txt[13]->setText(QStringLiteral("75"));
    v.CmdFichaEquipo_Click(FrmConfig::kBotonRelacionI);
    // The commands tried during the run add no box, no write and no request of their own.
    EXPECT_EQ(dialogos.texts(), (QStringList{T(341), T(439)}));
    EXPECT_EQ(escrituras(), (Escrituras{desbloqueo(), {540, {75}}}));
    // Three ratio rows, then the identity read and the full read, with nothing added by the
    // refused commands.
    EXPECT_EQ(static_cast<size_t>(meter.requestCount()), 3 + 1 + config::PlanLecturaConfig(codigo, textos).size());
}

}  // namespace
