// The prepayment dialog offscreen with a configuration side of the test's own:
// the values shown, increments parsed strictly before anything is sent, the
// buttons while an increment is programmed, and closing idle or during a run.
#include "config/prepayment_window.h"

#include "config/config_test_support.h"
#include "support/scripted_dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

using namespace quelvo;
using namespace quelvo::config;

namespace {

// The fixture provides a fake link to the meter whose callbacks record every call and serve the
// table datos in place of a meter.
class PrepaymentWindow : public ::testing::Test {
protected:
    void SetUp() override { test::TextosQueSeNombran(); }
    // Resets the shared program state so that settings made by one test do not carry into the
    // next.
    void TearDown() override { core::programa() = core::Programa{}; }

    std::unique_ptr<FrmPepago> Abrir()
    {
        EnlacePepago e;
        e.programa = test::ProgramaNombrado();
        // tipo 0 is a line's balance and tipo 1 is its history, as shown by the labels each one
        // fills.
        e.PasarReg = [this](int linea, int tipo) { return datos[static_cast<size_t>(linea)][static_cast<size_t>(tipo)]; };
        // Records the call and runs the durante hook while the run is in progress. It then stores
        // the increment as the line's new balance, so a read that follows shows the increment, and
        // returns resultado.
        e.ProgramarPrepagos = [this](int linea, qint32 incremento) {
            programados.push_back({linea, incremento});
            if (durante)
                durante();
            datos[static_cast<size_t>(linea)][0] = QString::number(incremento);
            return resultado;
        };
        e.detener = [this] { ++paradas; };
        // Receives the balances the window hands back when it closes.
        e.alCerrar = [this](const std::array<QString, kLineasPepago>& s) { saldos.push_back(s); };
        e.titulo = QStringLiteral("Prepayment");
        // The names are trimmed when shown, so " Pump " appears as "Pump".
        e.nombres = {QStringLiteral(" Pump "), QStringLiteral("Fan"), QStringLiteral("Light")};
        auto w = std::make_unique<FrmPepago>(std::move(e));
        w->Inicio();
        w->show();
        return w;
    }

    std::array<std::array<QString, 2>, 3> datos{{{QStringLiteral("1500"), QStringLiteral("\r\n\r\n")},
                                                 {QStringLiteral("-123456789"), QString()},
                                                 {QStringLiteral("0"), QStringLiteral("\r\n\r\n 09/03/24 08:05:07      2500  W.\r\n\r\n")}}};
    std::vector<std::pair<int, qint32>> programados;
    // Runs inside the programming call, letting a test inspect or act on the window while a run is
    // in progress.
    std::function<void()> durante;
    bool resultado = true;
    int paradas = 0;
    std::vector<std::array<QString, kLineasPepago>> saldos;
    test::ScriptedDialogs dialogos;
};

TEST_F(PrepaymentWindow, ShowsBalancesHistoriesAndLineNames)
{
    auto w = Abrir();
    // The title passed in gets two trailing spaces.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Prepayment  "));
    EXPECT_EQ(w->LblC[0]->text(), QStringLiteral("Pump"));
    EXPECT_EQ(w->LblC[3]->text(), QStringLiteral("L548: "));
    EXPECT_EQ(w->LblEnergiaActualPrepago[0]->text(), QStringLiteral("    1500  W."));
    // Longer than eight characters: whole, never cut to its last eight.
    EXPECT_EQ(w->LblEnergiaActualPrepago[1]->text(), QStringLiteral("-123456789  W."));
    EXPECT_EQ(w->LblReg[2]->text(), datos[2][1]);
    // The information label stays hidden while the window is idle.
    EXPECT_FALSE(w->LblInfo->isVisible());
}

TEST_F(PrepaymentWindow, IncrementsAreParsedStrictlyBeforeAnythingIsSent)
{
    auto w = Abrir();
    // Typed keys go through the filter: letters and points never reach the box.
    QTest::keyClicks(w->Txt[0], QStringLiteral("-1a2.3"));
    EXPECT_EQ(w->Txt[0]->text(), QStringLiteral("-123"));
    for (const char* texto : {"12abc", "10000002", "--5", "1e9", "99999999"}) {
        SCOPED_TRACE(texto);
        dialogos.messages.clear();
        // Pasted text is not filtered: it is refused with its text.
        w->Txt[1]->setText(QString::fromLatin1(texto));
        w->CmdFichaEquipo[1]->click();
        // Each refused input produces exactly one box, and nothing is programmed.
        EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("L550\r\n") + QString::fromLatin1(texto)});
    }
    EXPECT_TRUE(programados.empty());
    EXPECT_FALSE(w->Ocupado());

    w->Txt[2]->setText(QStringLiteral("-5"));
    w->Txt[0]->clear();
    w->CmdFichaEquipo[2]->click();
    w->CmdFichaEquipo[0]->click();
    // Runs follow the order of the clicks, not the order of the lines.
    EXPECT_EQ(programados, (std::vector<std::pair<int, qint32>>{{2, -5}, {0, 0}}));
    // After the run, the balance is read again and reformatted.
    EXPECT_EQ(w->LblEnergiaActualPrepago[2]->text(), QStringLiteral("      -5  W."));
}

TEST_F(PrepaymentWindow, ButtonsAreHeldWhileAnIncrementIsProgrammed)
{
    auto w = Abrir();
    int dentro = 0;
    // While a run is in progress, the window reports busy, shows the information label and
    // disables every button. A click made during the run must start nothing.
    durante = [&] {
        ++dentro;
        EXPECT_TRUE(w->Ocupado());
        EXPECT_TRUE(w->LblInfo->isVisible());
        for (QPushButton* b : w->CmdFichaEquipo)
            EXPECT_FALSE(b->isEnabled());
        // A second click meanwhile starts nothing.
        w->CmdFichaEquipo_Click(1);
    };
    w->Txt[0]->setText(QStringLiteral("100"));
    w->CmdFichaEquipo[0]->click();
    EXPECT_EQ(dentro, 1);
    // The click made during the run added no second call.
    EXPECT_EQ(programados.size(), 1u);
    EXPECT_FALSE(w->LblInfo->isVisible());
    EXPECT_TRUE(w->CmdFichaEquipo[1]->isEnabled());
}

TEST_F(PrepaymentWindow, ClosingIdleHandsBackTheBalancesAsShown)
{
    auto w = Abrir();
    // The balances are handed back as shown, so "0" comes back formatted.
    w->close();
    ASSERT_EQ(saldos.size(), 1u);
    EXPECT_EQ(saldos[0][0], QStringLiteral("    1500  W."));
    EXPECT_EQ(saldos[0][2], QStringLiteral("       0  W."));
    EXPECT_FALSE(w->isVisible());
    // Closing a second time hands nothing back.
    w->close();
    EXPECT_EQ(saldos.size(), 1u);
}

TEST_F(PrepaymentWindow, ClosingDuringAnIncrementStopsItThenCloses)
{
    auto w = Abrir();
    resultado = false;
    durante = [&] {
        // Closing during a run stops the run at once but holds back the balances until the run
        // returns.
        w->close();
        EXPECT_EQ(paradas, 1);
        EXPECT_TRUE(saldos.empty());
    };
    w->Txt[1]->setText(QStringLiteral("7"));
    w->CmdFichaEquipo[1]->click();
    EXPECT_EQ(paradas, 1);
    // The balances are handed back only once, after the stopped run has ended.
    ASSERT_EQ(saldos.size(), 1u);
    // The run did not go through: the balance shown stays the one read before.
    EXPECT_EQ(saldos[0][1], QStringLiteral("-123456789  W."));
}

}  // namespace
