// The configuration window on a 1366 x 768 laptop screen, in every delivered
// language: it opens within the screen, every control can be scrolled into view,
// the status line and the progress bar of a run are always in view, and no
// drop-down list cuts an item.
#include "config_window_fixture.h"

#include "support/combo_fit.h"
#include "support/screen_fit.h"

#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>

using namespace quelvo;

namespace {

using VentanaEnPortatil = test::VentanaConfigFixture;

}  // namespace

TEST_F(VentanaEnPortatil, OpensWithinTheScreenAndScrollsToEveryControl)
{
    int mayorAncho = 0;
    for (core::Modelo m : {core::Modelo::TresPorUno8421, core::Modelo::Trifasico8423}) {
        modelo(m);
        for (int idioma = 0; idioma <= 5; ++idioma) {
            SCOPED_TRACE(testing::Message() << "model " << codigo << ", language " << idioma);
            ASSERT_TRUE(test::CargarIdiomaEntregado(idioma));
            ventana.reset();
            config::FrmConfig& v = abrir();
            ASSERT_TRUE(v.isVisible());
            EXPECT_GT(test::ComprobarCabeEnPantalla(v), 30);
            v.Progreso(1, 10, true);  // as during a run
            test::ComprobarSiempreALaVista(v, {v.LblMensa, v.ProgressBar1});
            v.Progreso(0, 10, false);
            // The reset modes among them: three lists on the 3x1 meter, one on the other.
            EXPECT_GE(test::ComprobarListasEnteras(v), m == core::Modelo::TresPorUno8421 ? 7 : 3);
            const QSize diseno = core::AreaDesplazable(&v)->widget()->sizeHint();
            mayorAncho = qMax(mayorAncho, diseno.width());
            // The design size is what the window asks for, never its minimum.
            EXPECT_LE(v.minimumSizeHint().width(), test::kPantallaPortatil.width());
            EXPECT_LE(v.minimumSizeHint().height(), test::kPantallaPortatil.height());
            v.close();
        }
    }
    // The design is wider than the screen, so the check above did scroll.
    EXPECT_GT(mayorAncho, test::kPantallaPortatil.width());
}
