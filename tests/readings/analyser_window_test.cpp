// The analyser windows opened from the main window's analyser button, for every
// model, against the simulated meter: which window, what it shows, how it stops
// and closes, and what it keeps between openings.
#include "readings/analyser_window.h"

#include "analyser_fixture.h"
#include "app/program_hooks.h"
#include "records/main_window.h"
#include "support/fixtures/test_database.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace quelvo;
using namespace quelvo::readings;
using test::Lectura;
using test::Texto;

namespace {

// Returns the first shown top-level analyser window, or nullptr if there is none; the tests use it
// both during a request and after the window has gone.
VentanaAnalizador* Visible()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* a = qobject_cast<VentanaAnalizador*>(w); a && a->isVisible())
            return a;
    return nullptr;
}

// The fixture base supplies the simulated meter, its port kCom, the scripted dialogs and the
// alPedir hook run as each request arrives.
class Ventana : public test::AnalyserFixture {
protected:
    void SetUp() override
    {
        AnalyserFixture::SetUp();
        ASSERT_TRUE(bd.ok()) << bd.error().toStdString();
        // One record per model, each on the meter's serial line.
        for (int modelo = 1; modelo <= 7; ++modelo) {
            core::TipoEquipo e = test::BaseDatosPrueba::equipo(QStringLiteral("Modelo %1").arg(modelo));
            e.Modelo = modelo;
            e.Puerto = kCom;
            // anadirEquipo returns the new record's id. Requiring it to equal the model lets the
            // tests open record N for model N and query IdEquipo=6 for model 6.
            ASSERT_EQ(bd.anadirEquipo(e, modelo, 1), modelo);
        }
        ASSERT_TRUE(bd.abrirYCargar(core::baseDatos()));
        // The main window is built only after the records are loaded, and ConectarVentanasLectura
        // links its reading buttons so that button 4 opens the analyser.
        principal = std::make_unique<records::FrmFichas>(core::baseDatos());
        app::ConectarVentanasLectura(*principal);
        principal->show();
    }
    void TearDown() override
    {
        // The main window is built on core::baseDatos(), so it is destroyed before that base is
        // closed.
        principal.reset();
        core::baseDatos().cerrar();
        AnalyserFixture::TearDown();
    }

    // Opens the analyser of record `id` with the main window's button; `durante`
    // runs as each request reaches the meter, with the analyser shown.
    void Abrir(int id, const std::function<void(VentanaAnalizador&, int)>& durante)
    {
        ASSERT_TRUE(principal->MostrarFicha(QString::number(id)));
        // Clearing the log makes requests() and requestCount() cover only this opening.
        meter.clearLog();
        // durante is captured by reference, and alPedir is cleared before Abrir returns, so the
        // hook never outlives it.
        alPedir = [&durante](int n) {
            VentanaAnalizador* v = Visible();
            ASSERT_NE(v, nullptr);
            durante(*v, n);
        };
        // The click runs the whole polling loop and returns only once the analyser has stopped, so
        // the caller can check the results right after.
        principal->CmdFichaEquipo.at(4)->click();
        alPedir = nullptr;
    }

    test::BaseDatosPrueba bd;
    std::unique_ptr<records::FrmFichas> principal;
};

TEST_F(Ventana, AnalyserButtonPollsEveryModelInItsWindow)
{
    // Register 540 holds the ratio, and only model 6 asks for it.
    meter.setRegister(540, 150);
    EXPECT_TRUE(principal->CmdFichaEquipo.at(4)->isEnabled());
    for (int modelo = 1; modelo <= 7; ++modelo) {
        SCOPED_TRACE(modelo);
        QString ventana;
        bool principalOculta = false;
        QStringList campos;
        Abrir(modelo, [&](VentanaAnalizador& v, int n) {
            ventana = v.objectName();
            principalOculta = !principal->isVisible();
            // The fields are sampled and the window closed at the third request; the loop still
            // finishes that exchange, as the three expected requests show.
            if (n == 3) {
                campos.clear();
                for (int i : {1, 2, 11, 14, 17, 26})
                    campos << (v.LblMag[static_cast<std::size_t>(i)] ? v.LblMag[static_cast<std::size_t>(i)]->text()
                                                                     : QStringLiteral("-"));
                v.CmdCerrar->click();  // Esc
            }
        });
        // Models 1 and 7 open the single-phase window, and the rest open the three-phase one.
        const bool mono = modelo == 1 || modelo == 7;
        EXPECT_EQ(ventana, mono ? "FrmAnalizMonoFas" : "FrmAnaliz");
        EXPECT_TRUE(principalOculta);
        EXPECT_TRUE(principal->isVisible()) << "the main window is back";
        EXPECT_EQ(Visible(), nullptr) << "the analyser hid itself";
        QList<QByteArray> esperadas{Lectura(70, 9), Lectura(79, 20), Lectura(70, 9)};
        if (modelo == 6)
            esperadas = {Lectura(540, 1), Lectura(70, 9), Lectura(79, 20)};
        EXPECT_EQ(meter.requests(), esperadas);
        // A label the window lacks is recorded as "-", since the single-phase window has no fields
        // 11, 14, 17 or 26.
        if (mono) {
            // Voltage and current after the first read, the powers after the second.
            EXPECT_EQ(campos, QStringList({"230.1", "5.23", "-", "-", "-", "-"}));
        } else if (modelo == 6) {
            // 523 / 1000 x 150 in "0.0"; the powers are not read yet.
            EXPECT_EQ(campos, QStringList({".", ".", "230.1", "78.5", ".", "."}));
        } else {
            // Field 1 stays "." in the three-phase window, and "0.98" in field 26 shows that the
            // powers read was already decoded.
            EXPECT_EQ(campos, QStringList({".", "15.32", "230.1", "5.23", "1.20", "0.98"}));
        }
    }
    EXPECT_TRUE(dialogos.messages.empty());
    // The ratio read at model 6's first request is stored in its record; model 2 never reads a
    // ratio and keeps 1.
    EXPECT_EQ(bd.valor(QStringLiteral("SELECT RELACION FROM equipos WHERE IdEquipo=6")).toInt(), 150)
        << "the ratio read is kept in the record";
    EXPECT_EQ(bd.valor(QStringLiteral("SELECT RELACION FROM equipos WHERE IdEquipo=2")).toInt(), 1);
}

TEST_F(Ventana, CloseBoxWaitsForTheExchangeThenTheWindowHides)
{
    bool cerrada = true;
    QColor color;
    Abrir(2, [&](VentanaAnalizador& v, int n) {
        if (n == 2) {
            color = v.ColorIndicadorMostrado();
            // At the second request close() is refused, and the window ends by itself once that
            // exchange is over.
            cerrada = v.close();
        }
    });
    EXPECT_FALSE(cerrada) << "closing is refused while the loop runs";
    EXPECT_EQ(color, QColor(255, 128, 128)) << "light red while a request is out";
    EXPECT_EQ(meter.requestCount(), 2) << "the exchange in progress ends the loop";
    EXPECT_EQ(Visible(), nullptr);
    EXPECT_TRUE(principal->isVisible());
}

TEST_F(Ventana, AtTheProgramsEndTheCloseGoesThroughAndTheMainWindowStaysHidden)
{
    bool cerrada = false;
    Abrir(2, [&](VentanaAnalizador& v, int n) {
        if (n == 2) {
            // With Saliendo set to 1 the close is accepted, and the main window is not shown
            // again.
            core::programa().Saliendo = 1;
            cerrada = v.close();
        }
    });
    // Saliendo lives in the shared program state, so it is set back to 0 right away to keep later
    // tests unaffected.
    core::programa().Saliendo = 0;
    EXPECT_TRUE(cerrada);
    EXPECT_EQ(meter.requestCount(), 2) << "the loop still ends after the exchange in progress";
    EXPECT_EQ(Visible(), nullptr);
    EXPECT_FALSE(principal->isVisible());
}

TEST_F(Ventana, EscStopsAndReopeningStartsFromEmptyFields)
{
    QStringList primeraVez;
    Abrir(2, [&](VentanaAnalizador& v, int n) {
        EXPECT_EQ(v.windowTitle(), Texto(67));
        if (n == 2) {
            // The Escape shortcut must be the window's only shortcut; firing it at request 2 stops
            // the loop after that exchange.
            const QList<QShortcut*> atajos = v.findChildren<QShortcut*>();
            ASSERT_EQ(atajos.size(), 1);
            EXPECT_EQ(atajos[0]->key(), QKeySequence(Qt::Key_Escape));
            emit atajos[0]->activated();
        }
    });
    EXPECT_EQ(meter.requestCount(), 2);
    // The reopened window is sampled at its first request, before any answer is decoded, and
    // fields 2 to 31 must all be "." again.
    Abrir(2, [&](VentanaAnalizador& v, int n) {
        if (n == 1) {
            for (int i = 2; i <= 31; ++i)
                primeraVez << v.LblMag[static_cast<std::size_t>(i)]->text();
            v.CmdCerrar->click();
        }
    });
    EXPECT_EQ(primeraVez, QStringList(30, QStringLiteral(".")));
    EXPECT_EQ(meter.requestCount(), 1);
}

TEST_F(Ventana, FailureShowsTheBoxAndTheWindowCloses)
{
    // The first exchange is answered and the next two answer busy; after the third request one
    // message box with texts 65 and 382 appears and the window closes.
    meter.pushFaults({test::Fault::none(), test::Fault::busy(), test::Fault::busy()});
    QWidget* padre = nullptr;
    // The window pointer is kept so its labels can be read after it has hidden.
    Abrir(3, [&](VentanaAnalizador& v, int) { padre = &v; });
    ASSERT_EQ(dialogos.messages.size(), 1u);
    EXPECT_EQ(dialogos.messages[0].text, Texto(65) + QStringLiteral("\r\n") + Texto(382));
    EXPECT_EQ(meter.requestCount(), 3);
    EXPECT_EQ(Visible(), nullptr);
    EXPECT_TRUE(principal->isVisible());
    ASSERT_NE(padre, nullptr);
    EXPECT_EQ(qobject_cast<VentanaAnalizador*>(padre)->LblMag[11]->text(), "230.1") << "the last values stay";
}

TEST_F(Ventana, CornerDoubleClickOpensTheTraceOnlyInManufacturerMode)
{
    int trazas = 0;
    Abrir(2, [&](VentanaAnalizador& v, int n) {
        // The trace hook is replaced by a counter before the double clicks.
        v.MostrarTraza = [&trazas] { ++trazas; };
        if (n == 1) {
            // Double-clicking Image1 opens the trace only while ModoFabricante is set.
            core::programa().ModoFabricante = false;
            QTest::mouseDClick(v.Image1, Qt::LeftButton);
            EXPECT_EQ(trazas, 0);
            core::programa().ModoFabricante = true;
            QTest::mouseDClick(v.Image1, Qt::LeftButton);
            EXPECT_EQ(trazas, 1);
            v.CmdCerrar->click();
        }
    });
    EXPECT_EQ(trazas, 1);
}

}  // namespace

TEST(ThreePhaseLayout, AngleOfL1AboveItsPowerFactorThoseOfL2AndL3Under)
{
    // The window is built with empty services and shown on its own, and processEvents lets the
    // layout place the labels.
    FrmAnaliz v(ServiciosAnalizador{});
    v.show();
    QApplication::processEvents();
    // Returns the y of a label's top-left corner in window coordinates, so a smaller value means
    // higher up.
    auto arriba = [&v](int i) { return v.LblMag[static_cast<std::size_t>(i)]->mapTo(&v, QPoint(0, 0)).y(); };
    // Power factors 26..28 and the angles 29..31 of lines L1..L3.
    EXPECT_LT(arriba(29), arriba(26));
    EXPECT_GT(arriba(30), arriba(27));
    EXPECT_GT(arriba(31), arriba(28));
    v.hide();
}
