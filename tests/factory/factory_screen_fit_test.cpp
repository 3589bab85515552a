// The factory window on a 1366 x 768 laptop screen, in every delivered language:
// it opens within the screen, its whole content is as wide as the window (no
// horizontal scrolling), every control can be scrolled into view, the display
// panel's programmed pages and buttons are in view at the opening, the run
// buttons, the status line, the progress bar and the stop button are always in
// view, the day-table summaries show whole, and no drop-down list cuts an item.
#include "factory_window_fixture.h"

#include "factory/factory_display_panel.h"
#include "factory/factory_dst_panel.h"
#include "factory/factory_tables_panel.h"
#include "support/combo_fit.h"
#include "support/screen_fit.h"

#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <cstdlib>
#include <optional>
#include <vector>

using namespace quelvo;

namespace {

using VentanaFabricaEnPortatil = test::VentanaFabricaFixture;

// The control lies whole within the scroll area's view as it stands.
void ComprobarALaVista(QScrollArea& area, QWidget& control)
{
    const QRect sitio(control.mapTo(area.viewport(), QPoint(0, 0)), control.size());
    EXPECT_TRUE(control.isVisible()) << control.objectName().toStdString();
    EXPECT_TRUE(area.viewport()->rect().contains(sitio))
        << control.objectName().toStdString() << " at " << sitio.x() << ',' << sitio.y() << ' ' << sitio.width()
        << 'x' << sitio.height() << " in a view of " << area.viewport()->width() << 'x' << area.viewport()->height();
}

// The left edge of the first dark pixels (a text's ink) that `w` draws within
// its rectangle `zona`, in the coordinates of `referencia`; nothing when none.
std::optional<int> BordeTinta(QWidget& w, const QRect& zona, QWidget& referencia)
{
    const QImage imagen = w.grab(zona).toImage();
    for (int x = 0; x < imagen.width(); ++x)
        for (int y = 0; y < imagen.height(); ++y)
            if (qGray(imagen.pixel(x, y)) < 128)
                return w.mapTo(&referencia, zona.topLeft() + QPoint(x, 0)).x();
    return std::nullopt;
}

}  // namespace

// The change-dates panel's headings and fixed captions each stand above their
// column of the rows, in every delivered language: the summer ones over the
// rows' first characters, the winter ones over the winter day.
TEST_F(VentanaFabricaEnPortatil, ChangeDateHeadingsStandAboveTheirColumns)
{
    const QString fila = QStringLiteral("30/03/2025 02:00 - 26/10/2025 03:00");
    const int inicioInvierno = static_cast<int>(fila.indexOf(QStringLiteral("26/10")));
    for (int idioma = 0; idioma <= 5; ++idioma) {
        SCOPED_TRACE(testing::Message() << "language " << idioma);
        ASSERT_TRUE(test::CargarIdiomaEntregado(idioma));
        abrirConIdioma();
        factory::PanelCambiosFabrica& panel = ventana->PanelCambios();
        // A whole row, and the same row with its summer half blank: the ink of
        // the second starts where the winter column does.
        panel.PonerFilas({fila, QString(inicioInvierno, QChar(' ')) + fila.mid(inicioInvierno)});
        QApplication::processEvents();
        QWidget& marco = *panel.Marco;
        QListWidget& lista = *panel.LstCambiosFecha;
        const auto columna = [&](int n) {
            return BordeTinta(*lista.viewport(), lista.visualItemRect(lista.item(n)), marco);
        };
        const std::optional<int> verano = columna(0);
        const std::optional<int> invierno = columna(1);
        ASSERT_TRUE(verano && invierno);
        ASSERT_GT(*invierno - *verano, 100) << "the winter dates stand well right of the summer dates";

        ASSERT_FALSE(panel.LblVerano->text().isEmpty());
        ASSERT_FALSE(panel.LblInvierno->text().isEmpty());
        struct Cabecera {
            QLabel* etiqueta;
            int columna;
        };
        std::vector<Cabecera> cabeceras{{panel.LblVerano, *verano}, {panel.LblInvierno, *invierno}};
        // The fixed captions, each a label of its own.
        for (QLabel* l : marco.findChildren<QLabel*>()) {
            if (l->text() == QStringLiteral("dd/mm/yyyy hh:mm -   "))
                cabeceras.push_back({l, *verano});
            else if (l->text() == QStringLiteral("dd/mm/yyyy hh:mm"))
                cabeceras.push_back({l, *invierno});
        }
        EXPECT_EQ(cabeceras.size(), 4u);
        for (const Cabecera& c : cabeceras) {
            SCOPED_TRACE(c.etiqueta->text().toStdString());
            const std::optional<int> borde = BordeTinta(*c.etiqueta, c.etiqueta->rect(), marco);
            ASSERT_TRUE(borde);
            // Within a glyph's own side bearing of the column's first ink.
            EXPECT_LE(std::abs(*borde - c.columna), 3) << "heading at " << *borde << ", column at " << c.columna;
            // Above the rows, whole.
            EXPECT_LE(c.etiqueta->mapTo(&marco, QPoint(0, c.etiqueta->height())).y(),
                      lista.mapTo(&marco, QPoint()).y());
            EXPECT_GE(c.etiqueta->width(), c.etiqueta->sizeHint().width());
        }
    }
}

TEST_F(VentanaFabricaEnPortatil, OpensWithinTheScreenAndScrollsToEveryControl)
{
    // Eight periods in every day table: the longest summaries.
    for (auto& tabla : tablas)
        for (int p = 0; p < core::kPeriodosPorTabla; ++p)
            tabla[static_cast<size_t>(p)] = QStringLiteral("%1:00 - T%2").arg(p * 3, 2, 10, QChar('0')).arg(p % 4 + 1);
    for (int idioma = 0; idioma <= 5; ++idioma) {
        SCOPED_TRACE(testing::Message() << "language " << idioma);
        ASSERT_TRUE(test::CargarIdiomaEntregado(idioma));
        abrirConIdioma();
        conectar(core::Modelo::Trifasico8423);
        EXPECT_GT(test::ComprobarCabeEnPantalla(*ventana), 30);

        // The whole content in the window's width: nothing to scroll sideways.
        QScrollArea& area = *core::AreaDesplazable(ventana);
        EXPECT_LE(area.widget()->width(), area.viewport()->width());
        EXPECT_EQ(area.horizontalScrollBar()->maximum(), 0);
        EXPECT_LE(area.widget()->minimumSizeHint().width(), area.viewport()->width());
        // Pages can be programmed at once: the display panel's lists and buttons in view.
        factory::PanelDisplayFabrica& display = ventana->PanelDisplay();
        EXPECT_GT(display.LstDisplayTodos->count(), 0);
        ComprobarALaVista(area, *display.LstDisplayTodos);
        ComprobarALaVista(area, *display.LstDisplayProgramados);
        for (QPushButton* b : display.CmdDisplay)
            ComprobarALaVista(area, *b);
        // Each summary shows whole.
        for (QLabel* resumen : ventana->PanelTablas().LblTablas) {
            EXPECT_TRUE(resumen->text().endsWith(QStringLiteral(",..")));
            EXPECT_LE(resumen->fontMetrics().horizontalAdvance(resumen->text()), resumen->contentsRect().width())
                << resumen->text().toStdString();
        }

        // The run buttons, the run's status and its stop: in view from the opening on.
        test::ComprobarSiempreALaVista(
            *ventana, {ventana->CmdProgramarLeer[factory::FrmFabrica::kBotonLeer],
                       ventana->CmdProgramarLeer[factory::FrmFabrica::kBotonProgramar],
                       ventana->CmdFabrica[factory::FrmFabrica::kBotonCargarFichero],
                       ventana->CmdFabrica[factory::FrmFabrica::kBotonGrabarFichero], ventana->LblMensa,
                       ventana->ProgressBar1, ventana->CmdFabrica[factory::FrmFabrica::kBotonParar]});
        EXPECT_EQ(test::ComprobarListasEnteras(*ventana), 4);
        EXPECT_LE(ventana->minimumSizeHint().width(), test::kPantallaPortatil.width());
        EXPECT_LE(ventana->minimumSizeHint().height(), test::kPantallaPortatil.height());
    }
}
