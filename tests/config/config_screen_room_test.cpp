// The configuration window on a 1920 x 1080 screen, which has room for its whole
// content: for each kind of meter and in every delivered language, once the
// opening's read has filled it, the window shows all of it, with nothing to
// scroll sideways.
#include "config_window_fixture.h"

#include "support/screen_fit.h"

#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

using namespace quelvo;

namespace {

using VentanaEnEscritorio = test::VentanaConfigFixture;

}  // namespace

TEST_F(VentanaEnEscritorio, ShowsTheWholeContentAfterTheRead)
{
    const QRect libre = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(libre.size(), QSize(1920, 1080));
    for (core::Modelo m : {core::Modelo::TresPorUno8421, core::Modelo::Trifasico8423}) {
        modelo(m);
        for (int idioma = 0; idioma <= 5; ++idioma) {
            SCOPED_TRACE(testing::Message() << "model " << codigo << ", language " << idioma);
            ASSERT_TRUE(test::CargarIdiomaEntregado(idioma));
            ventana.reset();
            config::FrmConfig& v = abrir();  // opens, then reads the meter
            ASSERT_TRUE(v.isVisible());
            QApplication::processEvents();
            QScrollArea& area = *core::AreaDesplazable(&v);
            QWidget& contenido = *area.widget();
            const QSize pide = contenido.sizeHint();
            EXPECT_TRUE(libre.contains(v.frameGeometry()));
            // The screen has room for the whole content, frame and scroll bar included.
            ASSERT_LE(pide.width() + 40, libre.width()) << "content " << pide.width() << " px";
            EXPECT_EQ(area.horizontalScrollBar()->maximum(), 0)
                << "content " << pide.width() << " px in a view of " << area.viewport()->width();
            EXPECT_GE(area.viewport()->width(), pide.width());
            if (pide.height() + 80 < libre.height()) {
                EXPECT_EQ(area.verticalScrollBar()->maximum(), 0);
            }
            // Every control in view as the window opened, none cut at the right:
            // the events' clear buttons, the ratio and display-unit buttons too.
            const QRect vista = area.viewport()->rect();
            int controles = 0;
            for (QWidget* c : contenido.findChildren<QWidget*>()) {
                if (!test::EsControl(c) || !c->isVisibleTo(&v) ||
                    (c->parentWidget() && test::EsControl(c->parentWidget())))
                    continue;
                ++controles;
                const QRect sitio(c->mapTo(area.viewport(), QPoint(0, 0)), c->size());
                EXPECT_LE(sitio.right(), vista.right()) << c->objectName().toStdString() << " at " << sitio.x()
                                                        << " width " << sitio.width() << " in " << vista.width();
            }
            EXPECT_GT(controles, 30);
            v.close();
        }
    }
}
