// The readings windows on a 1366 x 768 laptop screen, in every delivered language,
// for a 3x1 and a three-phase meter: each opens within the screen with its content
// whole; the lists show every column and every column title whole.
#include "readings/analyser_window.h"
#include "readings/curve_window.h"
#include "readings/energy_window.h"

#include "core/program_state.h"
#include "platform/clock.h"
#include "simulated_meter.h"
#include "support/fixtures/test_database.h"
#include "support/program_meter.h"
#include "support/program_texts.h"
#include "support/screen_fit.h"
#include "support/scripted_dialogs.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLayout>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

using namespace quelvo;
using namespace quelvo::readings;
using test::SimulatedMeter;

namespace {

// Every shown column of the list lies within its view and, with `titulos`, is as
// wide as its title asks.
void ComprobarColumnas(QTreeView& lista, bool titulos = true)
{
    const QHeaderView* cabecera = lista.header();
    for (int c = 0; c < cabecera->count(); ++c) {
        if (cabecera->isSectionHidden(c))
            continue;
        SCOPED_TRACE(lista.model()->headerData(c, Qt::Horizontal).toString().toStdString());
        EXPECT_LE(cabecera->sectionViewportPosition(c) + cabecera->sectionSize(c), lista.viewport()->width());
        if (titulos) {
            EXPECT_GE(cabecera->sectionSize(c), cabecera->sectionSizeHint(c));
        }
    }
}

// The window lies within the screen's free area, at least as large as its layout needs.
void ComprobarVentana(QWidget& ventana)
{
    QApplication::processEvents();
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(ventana.frameGeometry()))
        << ventana.frameGeometry().width() << 'x' << ventana.frameGeometry().height();
    const QSize minimo = ventana.layout()->minimumSize();
    EXPECT_GE(ventana.width(), minimo.width());
    EXPECT_GE(ventana.height(), minimo.height());
}

class ReadingsOnALaptop : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bd_.ok()) << bd_.error().toStdString();
        ASSERT_TRUE(bd_.abrirYCargar(base_));
        platform::setTimeScale(50);
        puerto_ = meter_.listenTcpRtu();
        ASSERT_NE(puerto_, 0);
        meter_.setCurveHeader(15, 9000, 96, {24, 10, 27, 3, 15, 0});
        meter_.setDaylightSaving(2020, SimulatedMeter::europeanDaylightSaving(2020));
        meter_.setFirmware(0x2601);
        equipo_ = test::EquipoEnTcp(puerto_, 1, QStringLiteral("Nave 1"), 2,
                                    {QStringLiteral("Bomba de riego"), QStringLiteral("Nave"), QStringLiteral("Oficina")});
    }

    void TearDown() override { platform::setTimeScale(1); }

    void modelo(bool tresPorUno)
    {
        equipo_.Modelo = tresPorUno ? 5 : 2;
        meter_.setRegister(537, tresPorUno ? 8421 : 8423);
    }

    test::ProgramaDePrueba programa_;
    test::BaseDatosPrueba bd_;
    core::BaseDatosEquipos base_{QStringLiteral("readings_screen_fit_test")};
    SimulatedMeter meter_{1, 8423};
    quint16 puerto_ = 0;
    core::EquipoMostrado equipo_;
    test::ScriptedDialogs dialogos_;
};

TEST_F(ReadingsOnALaptop, EnergyWindowShowsEveryColumnWhileTheScreenHasRoom)
{
    const QRect libre = QGuiApplication::primaryScreen()->availableGeometry();
    // Every column in view; every title whole, unless the window already takes the
    // screen's whole width (long line names in every title).
    const auto comprobarLista = [&libre](FrmEnergias& v) {
        EXPECT_TRUE(libre.contains(v.frameGeometry()));
        ComprobarColumnas(*v.ListView1, v.frameGeometry().width() < libre.width());
    };
    for (int idioma = 0; idioma <= 5; ++idioma) {
        ASSERT_TRUE(test::CargarIdiomaEntregado(idioma));
        for (bool tres : {true, false}) {
            SCOPED_TRACE(testing::Message() << "language " << idioma << (tres ? ", 3x1" : ", three-phase"));
            modelo(tres);
            ServiciosEnergias s = ServiciosEnergias::Programa();
            s.programa.equipo = [this] { return equipo_; };
            FrmEnergias v(s);
            v.Abrir();
            ComprobarVentana(v);
            // It opens with every month and column in view, and the titles whole
            // where the screen has room: always for a meter without line names.
            EXPECT_EQ(v.ListView1->verticalScrollBar()->maximum(), 0);
            EXPECT_EQ(v.ListView1->horizontalScrollBar()->maximum(), 0);
            comprobarLista(v);
            if (!tres)
                ComprobarColumnas(*v.ListView1);
            // Each magnitude's titles: the window widens for them as far as the screen allows.
            for (int m = 1; m < v.CboMagnitud->count(); ++m) {
                SCOPED_TRACE(v.CboMagnitud->itemText(m).toStdString());
                v.CboMagnitud->setCurrentIndex(m);
                QApplication::processEvents();
                comprobarLista(v);
            }
            v.close();
        }
    }
}

TEST_F(ReadingsOnALaptop, CurveAndAnalyserWindowsOpenWithinTheScreen)
{
    for (int idioma = 0; idioma <= 5; ++idioma) {
        ASSERT_TRUE(test::CargarIdiomaEntregado(idioma));
        for (bool tres : {false, true}) {
            SCOPED_TRACE(testing::Message() << "language " << idioma << (tres ? ", FrmCurva3x1" : ", FrmCurva"));
            modelo(tres);
            ServiciosCurva s;
            s.base = &base_;
            s.programa.equipo = [this] { return equipo_; };
            s.conNavegador = false;
            std::unique_ptr<FrmCurva> w = tres ? std::make_unique<FrmCurva3x1>(s) : std::make_unique<FrmCurva>(s);
            if (tres)
                static_cast<FrmCurva3x1&>(*w).RellenaL1_L3();
            w->show();
            ASSERT_TRUE(w->PedirInfoCurva(true)) << dialogos_.texts().join(QStringLiteral(" | ")).toStdString();
            ComprobarVentana(*w);
            ComprobarColumnas(*w->ListView1);
        }
        SCOPED_TRACE(testing::Message() << "language " << idioma << ", analysers");
        FrmAnaliz trifasico;
        trifasico.show();
        ComprobarVentana(trifasico);
        FrmAnalizMonoFas monofasico;
        monofasico.show();
        ComprobarVentana(monofasico);
    }
}

}  // namespace
