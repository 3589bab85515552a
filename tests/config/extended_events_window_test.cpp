// The extended-events window offscreen against the simulated meter: the read on
// opening, a line clear with its re-read, and closing during a run: refused to
// the user, a stop at the program's end.
#include "config/extended_events_window.h"

#include "comms/sender_fixture.h"
#include "config/config_test_support.h"
#include "config/window_checks.h"
#include "support/scripted_dialogs.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

using namespace quelvo;
using namespace quelvo::config;

namespace {

class ExtendedEventsWindow : public test::SenderFixture {
protected:
    void SetUp() override
    {
        test::SenderFixture::SetUp();
        test::TextosQueSeNombran();
        for (int clase = 0; clase < kClasesEventos; ++clase)
            for (int linea = 0; linea < kLineasEventos; ++linea)
                meter.setEventRecord(clase, linea, 2301 + 100 * linea, {24, 5, 6, 7, 8, 9});
    }

    std::unique_ptr<FrmEventosAmpliados> Abrir(EscalaEventos escala = {})
    {
        comms::ServiciosEnvio s = comms::ServiciosEnvio::Programa();
        s.enviar = EnvioFixture();
        s.conexion = [] { return comms::ConexionMedidor{2, 1, kCom, 1, QString(), QStringLiteral("9600,N,8,1")}; };
        s.titulo = QStringLiteral("Quelvo ");
        return std::make_unique<FrmEventosAmpliados>(escala, test::ProgramaNombrado(), s, [this] { ++cierres; });
    }

    int cierres = 0;
    test::ScriptedDialogs dialogos;
};

TEST_F(ExtendedEventsWindow, OpeningReadsAndScalesTheTwelveRecords)
{
    auto w = Abrir({1000, 5});
    w->CargarModeloNombres(QStringLiteral("8421"), " A ", " B ", " C ");
    w->MuestraPide();
    EXPECT_EQ(meter.requestCount(), 12);
    EXPECT_EQ(w->FraLinea[1]->title(), QStringLiteral("L2  B "));
    EXPECT_EQ(w->TxtEventoNValor[0]->text(), QStringLiteral("230.10"));
    EXPECT_EQ(w->TxtEventoNValor[4]->text(), QStringLiteral("240.10"));
    // Current of line 3: 2501 / 1000 x 5.
    EXPECT_EQ(w->TxtEventoNValor[9]->text(), QStringLiteral("12.51"));
    EXPECT_EQ(w->TxtEventoNFecha[11]->text(), QStringLiteral("06/05/24 07:08:09"));
    EXPECT_TRUE(w->Frame1->isEnabled());
    EXPECT_FALSE(w->Ocupado());
}

// Each magnitude label sits level with its row of records (the voltage row reads
// "V."), and the date columns carry the date heading of this window.
TEST_F(ExtendedEventsWindow, MagnitudeLabelsStandLevelWithTheirRows)
{
    auto w = Abrir();
    w->resize(w->sizeHint());
    w->show();
    QCoreApplication::processEvents();
    for (int clase = 0; clase < kClasesEventos; ++clase) {
        SCOPED_TRACE(clase);
        QLabel* etiqueta = w->LblMag[clase];
        QLineEdit* fila = w->TxtEventoNFecha[clase];
        const int centroEtiqueta = etiqueta->mapTo(w.get(), etiqueta->rect().center()).y();
        const int centroFila = fila->mapTo(w.get(), fila->rect().center()).y();
        EXPECT_LE(std::abs(centroEtiqueta - centroFila), fila->height() / 2);
    }
    EXPECT_EQ(w->LblMag[0]->text(), QStringLiteral("L527"));  // "V."
    EXPECT_EQ(w->LblfFecha[0]->text(), QStringLiteral("L641"));
    EXPECT_EQ(w->LblfFecha[3]->text(), QStringLiteral("L521"));
}

TEST_F(ExtendedEventsWindow, OtherCodesKeepTheLineCaptions)
{
    auto w = Abrir();
    w->CargarModeloNombres(QStringLiteral("8422"), " A ", " B ", " C ");
    EXPECT_EQ(w->FraLinea[0]->title(), QStringLiteral("L1"));
}

TEST_F(ExtendedEventsWindow, LineButtonClearsItsFourRecordsAndReadsAgain)
{
    auto w = Abrir();
    w->MuestraPide();
    meter.clearLog();
    w->CmdFichaEquipo[13]->click();
    const auto escritas = meter.writes();
    ASSERT_EQ(escritas.size(), 5);
    EXPECT_EQ(escritas[0].start, kRegistroDesbloqueo);
    const int registros[] = {1056, 1104, 1152, 1216};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(escritas[1 + i].start, registros[i]) << i;
    EXPECT_EQ(meter.requestCount(), 5 + 12);
    for (int clase = 0; clase < kClasesEventos; ++clase) {
        EXPECT_EQ(w->TxtEventoNValor[4 + clase]->text(), QStringLiteral("0.00")) << clase;
        EXPECT_NE(w->TxtEventoNValor[clase]->text(), QStringLiteral("0.00")) << clase;
    }
    EXPECT_TRUE(dialogos.messages.empty());
}

TEST_F(ExtendedEventsWindow, FailedReadLeavesLaterFieldsEmpty)
{
    auto w = Abrir();
    meter.pushFaults({test::Fault::none(), test::Fault::exceptionCode(2)});
    w->MuestraPide();
    EXPECT_FALSE(w->TxtEventoNValor[0]->text().isEmpty());
    EXPECT_TRUE(w->TxtEventoNValor[4]->text().isEmpty());
    ASSERT_EQ(dialogos.messages.size(), 1u);
    EXPECT_TRUE(dialogos.messages[0].text.startsWith(QStringLiteral("L065")));
    EXPECT_TRUE(w->Frame1->isEnabled());
}

// The user's close (close box, Escape) during the read on opening or during a
// line's clear does nothing: every record is read, every clear written and read
// again; the window stays open and closes once the run has ended.
TEST_F(ExtendedEventsWindow, ClosedByTheUserDuringARunItStaysOpenAndTheRunEnds)
{
    const struct {
        const char* nombre;
        std::function<void(FrmEventosAmpliados&)> orden;
        int escrituras;
    } casos[] = {
        {"the read on opening", [](FrmEventosAmpliados& w) { w.MuestraPide(); }, 0},
        {"a line's clear", [](FrmEventosAmpliados& w) { w.CmdFichaEquipo[kNumEventos + 1]->click(); }, 5},
    };
    const struct {
        const char* nombre;
        std::function<void(FrmEventosAmpliados&)> cerrar;
    } formas[] = {
        {"close box", [](FrmEventosAmpliados& w) { test::CerrarConLaBarra(&w); }},
        {"Escape", [](FrmEventosAmpliados& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
    };
    for (const auto& c : casos) {
        for (const auto& f : formas) {
            SCOPED_TRACE(std::string(f.nombre) + " during " + c.nombre);
            cierres = 0;
            auto w = Abrir();
            ASSERT_NO_FATAL_FAILURE(test::Activar(w.get()));
            if (c.escrituras > 0)
                w->MuestraPide();
            meter.clearLog();
            bool cerrada = false;
            QObject::connect(&meter, &test::SimulatedMeter::requestReceived, w.get(), [&] {
                if (cerrada)
                    return;
                cerrada = true;
                ASSERT_TRUE(w->Ocupado());
                f.cerrar(*w);
            });
            c.orden(*w);
            ASSERT_TRUE(cerrada);
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(cierres, 0);
            EXPECT_EQ(meter.writes().size(), c.escrituras);
            EXPECT_EQ(meter.requestCount(), c.escrituras + 12);
            for (int n = 0; n < kNumEventos; ++n)
                EXPECT_FALSE(w->TxtEventoNValor[n]->text().isEmpty()) << n;
            EXPECT_TRUE(dialogos.messages.empty()) << dialogos.texts().join(" | ").toStdString();
            // Once the run has ended the close goes through.
            f.cerrar(*w);
            EXPECT_FALSE(w->isVisible());
            EXPECT_EQ(cierres, 1);
        }
    }
}

// The program's own close at its end stops the run after the row in progress.
TEST_F(ExtendedEventsWindow, TheProgramsCloseDuringARunStopsItFirst)
{
    auto w = Abrir();
    bool cerrada = false;
    // The first request's arrival is the moment the program closes the window.
    QObject::connect(&meter, &test::SimulatedMeter::requestReceived, w.get(), [&] {
        if (!cerrada) {
            cerrada = true;
            w->close();
        }
    });
    w->MuestraPide();
    EXPECT_LT(meter.requestCount(), 12);
    EXPECT_EQ(cierres, 1);
    EXPECT_FALSE(w->Ocupado());
    w->close();
    EXPECT_EQ(cierres, 1);
}

TEST_F(ExtendedEventsWindow, ClearButtonsShowPicturesAndEscapePressesClose)
{
    auto w = Abrir();
    ASSERT_EQ(w->CmdFichaEquipo.size(), 15u);
    for (QPushButton* b : w->CmdFichaEquipo)
        test::ComprobarBotonConDibujo(b);
    // Single clears and line clears show different pictures.
    EXPECT_NE(w->CmdFichaEquipo[0]->icon().cacheKey(), w->CmdFichaEquipo[kNumEventos]->icon().cacheKey());

    test::PulsarEscape(w.get());
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(cierres, 1);
}

}  // namespace
