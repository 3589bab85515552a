// The configuration window on a 1366 x 768 laptop screen, in every delivered
// language: it opens within the screen, every control can be scrolled into view,
// the status line and the progress bar of a run are always in view, and no
// drop-down list cuts an item; for each delivered model, its description from
// the delivered database is shown whole above the delivered picture and clear
// of it.
#include "config_window_fixture.h"

#include "support/combo_fit.h"
#include "support/model_description.h"
#include "support/screen_fit.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>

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

// The window as the main window opens it for a record of each delivered model in
// turn, with the model's picture and description.
TEST_F(VentanaEnPortatil, ShowsEachModelsDescriptionWholeAndClearOfItsPicture)
{
    test::BaseDatosPrueba bd;
    ASSERT_TRUE(bd.ok()) << bd.error().toStdString();
    core::BaseDatosEquipos base{QStringLiteral("config_screen_fit_test")};
    QString error;
    ASSERT_TRUE(bd.abrirYCargar(base, &error)) << error.toStdString();
    ASSERT_EQ(base.Modelos().size(), test::kModelosEntregados + 1);

    test::ComprobacionDescripcionModelo comprobacion;
    for (int idioma = 0; idioma <= 5; ++idioma) {
        SCOPED_TRACE(testing::Message() << "language " << idioma);
        ASSERT_TRUE(test::CargarIdiomaEntregado(idioma));
        ventana.reset();
        config::FrmConfig& v = crear();
        comprobacion.otraVentana();
        for (int m = 1; m <= test::kModelosEntregados; ++m) {
            SCOPED_TRACE(testing::Message() << "model " << m);
            modelo(static_cast<core::Modelo>(m));
            const QString texto = base.Modelos().at(m).Descripcion.trimmed();
            v.Abrir(test::ImagenEntregada(m), texto);
            ASSERT_TRUE(v.isVisible());
            QApplication::processEvents();
            comprobacion.comprobar(texto, *v.LblFichaEquipoDescripcion, *v.PicFichaEquipoImagen, v);
            EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(v.frameGeometry()));
            v.CerrarVentana();
        }

        // However many lines the description takes, the content still shrinks to
        // its minimum height before it scrolls, as its other controls let it.
        // The longest description, the transformer meter's.
        modelo(core::Modelo::Transformador917);
        const int m = core::IndiceModelo(core::Modelo::Transformador917);
        v.Abrir(test::ImagenEntregada(m), base.Modelos().at(m).Descripcion.trimmed());
        QScrollArea* area = core::AreaDesplazable(&v);
        ASSERT_NE(area, nullptr);
        const int minimo = area->widget()->minimumSizeHint().height();
        ASSERT_LT(minimo, area->viewport()->height());
        v.resize(v.width(), v.height() - area->viewport()->height() + minimo);
        QApplication::processEvents();
        EXPECT_EQ(area->viewport()->height(), minimo);
        EXPECT_EQ(area->verticalScrollBar()->maximum(), 0);
        v.CerrarVentana();
    }
    EXPECT_TRUE(comprobacion.algunaEnVariasLineas()) << "the longest description wraps at the picture's width";
}
