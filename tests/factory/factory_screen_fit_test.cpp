// The factory window on a 1366 x 768 laptop screen, in every delivered language:
// it opens within the screen, every control can be scrolled into view, the run
// buttons, the status line, the progress bar and the stop button are always in
// view, and no drop-down list cuts an item.
#include "factory_window_fixture.h"

#include "support/combo_fit.h"
#include "support/screen_fit.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>

using namespace quelvo;

namespace {

using VentanaFabricaEnPortatil = test::VentanaFabricaFixture;

}  // namespace

TEST_F(VentanaFabricaEnPortatil, OpensWithinTheScreenAndScrollsToEveryControl)
{
    int mayorAncho = 0;
    for (int idioma = 0; idioma <= 5; ++idioma) {
        SCOPED_TRACE(testing::Message() << "language " << idioma);
        ASSERT_TRUE(test::CargarIdiomaEntregado(idioma));
        delete ventana.data();
        factory::EnlaceFabrica e = enlace();
        e.programa.textos = [](int n) { return core::TextoIdioma(n); };
        ventana = new factory::FrmFabrica(std::move(e));
        ventana->show();
        EXPECT_GT(test::ComprobarCabeEnPantalla(*ventana), 30);
        // The run buttons, the run's status and its stop: in view from the opening on.
        test::ComprobarSiempreALaVista(
            *ventana, {ventana->CmdProgramarLeer[factory::FrmFabrica::kBotonLeer],
                       ventana->CmdProgramarLeer[factory::FrmFabrica::kBotonProgramar],
                       ventana->CmdFabrica[factory::FrmFabrica::kBotonCargarFichero],
                       ventana->CmdFabrica[factory::FrmFabrica::kBotonGrabarFichero], ventana->LblMensa,
                       ventana->ProgressBar1, ventana->CmdFabrica[factory::FrmFabrica::kBotonParar]});
        EXPECT_EQ(test::ComprobarListasEnteras(*ventana), 4);
        mayorAncho = qMax(mayorAncho, core::AreaDesplazable(ventana)->widget()->sizeHint().width());
        EXPECT_LE(ventana->minimumSizeHint().width(), test::kPantallaPortatil.width());
        EXPECT_LE(ventana->minimumSizeHint().height(), test::kPantallaPortatil.height());
    }
    EXPECT_GT(mayorAncho, test::kPantallaPortatil.width());
}
