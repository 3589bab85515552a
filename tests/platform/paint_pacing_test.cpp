// Paced painting: while it is alive a window paints only inside waits and at most
// once an interval, its controls take every change at once, and its last state
// paints when pacing ends.
#include "platform/paint_pacing.h"

#include "platform/clock.h"

#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

using namespace quelvo;
using platform::PintadoEspaciado;

namespace {

// A window with a status line and a progress bar that records what each paint of
// the status line showed.
class Ventana : public QWidget {
public:
    Ventana()
    {
        auto* l = new QVBoxLayout(this);
        linea = new QLabel(QStringLiteral("-"));
        barra = new QProgressBar;
        barra->setRange(0, 100);
        l->addWidget(linea);
        l->addWidget(barra);
        linea->installEventFilter(this);
        resize(300, 80);
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == linea && e->type() == QEvent::Paint)
            pintados << linea->text();
        return false;
    }
    QLabel* linea = nullptr;
    QProgressBar* barra = nullptr;
    QStringList pintados;
};

class PintadoEspaciadoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        v.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
        platform::pause(20);
        v.pintados.clear();
    }

    // Changes of status and progress, each followed by a bare pass over the events
    // as a run makes them between a pause and its request.
    void cambios(int desde, int hasta)
    {
        for (int i = desde; i <= hasta; ++i) {
            v.linea->setText(QString::number(i));
            v.barra->setValue(i);  // a progress bar repaints itself at once
            platform::processEvents();
        }
    }

    Ventana v;
};

TEST_F(PintadoEspaciadoTest, WithoutPacingEveryPassPaints)
{
    // What the pacing prevents: a bare pass over the events paints each change.
    cambios(1, 3);
    EXPECT_EQ(v.pintados, QStringList({"1", "2", "3"}));
}

TEST_F(PintadoEspaciadoTest, PaintsOnlyInsideWaitsAndOnceAnInterval)
{
    {
        // An interval far longer than the test: one paint at most while paced.
        PintadoEspaciado pintado(v.linea, 3600 * 1000);
        cambios(1, 5);
        EXPECT_TRUE(v.pintados.isEmpty()) << v.pintados.join(u',').toStdString();
        EXPECT_EQ(v.linea->text(), QStringLiteral("5")) << "the control takes the change at once";
        EXPECT_EQ(v.barra->value(), 5);

        // The first wait paints the state it finds.
        platform::pause(30);
        EXPECT_EQ(v.pintados, QStringList({"5"}));
        cambios(6, 9);
        platform::pause(30);
        platform::waitFor([] { return false; }, 30);
        EXPECT_EQ(v.pintados, QStringList({"5"})) << "held until the interval has passed";
        EXPECT_EQ(pintado.Pintados(), 1);
        EXPECT_GT(pintado.Retenidos(), 0);
    }
    // The end of pacing paints the last state at the next pass.
    platform::processEvents();
    EXPECT_EQ(v.pintados, QStringList({"5", "9"}));
}

TEST_F(PintadoEspaciadoTest, AHeldPaintComesInTheFirstWaitAfterItsInterval)
{
    PintadoEspaciado pintado(v.linea, 1);
    cambios(1, 3);
    EXPECT_TRUE(v.pintados.isEmpty()) << "no paint outside a wait, however long since the last";
    platform::pause(30);
    EXPECT_EQ(v.pintados, QStringList({"3"}));
    v.linea->setText(QStringLiteral("4"));
    platform::pause(30);
    EXPECT_EQ(v.pintados, QStringList({"3", "4"}));
}

TEST_F(PintadoEspaciadoTest, AWaitBegunBeforePacingDoesNotCount)
{
    // Pacing that starts inside a wait (a run started from an event handler)
    // paints only in the waits nested inside it.
    std::unique_ptr<PintadoEspaciado> pintado;
    QStringList dentro;
    QTimer::singleShot(0, &v, [&] {
        pintado = std::make_unique<PintadoEspaciado>(v.linea, 1);
        cambios(1, 2);
        dentro = v.pintados;
        platform::pause(20);
        dentro << QStringLiteral("|") << v.pintados;
        pintado.reset();
    });
    platform::pause(100);
    EXPECT_EQ(dentro, QStringList({"|", "2"}));
}

TEST_F(PintadoEspaciadoTest, AHiddenOrMissingWindowIsLeftAlone)
{
    PintadoEspaciado sinVentana(nullptr);
    v.hide();
    {
        PintadoEspaciado pintado(v.linea, 1);
        cambios(1, 2);
        platform::pause(20);
    }
    platform::processEvents();
    EXPECT_TRUE(v.pintados.isEmpty());
    EXPECT_EQ(v.linea->text(), QStringLiteral("2"));
}

}  // namespace
