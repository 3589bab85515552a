// A status line and a progress bar in places of their own: their changes during a
// run never have the window laid out again, and they fill their places.
#include "platform/steady_slot.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace quelvo;
using platform::HuecoFijo;

namespace {

// A window whose layout work is counted: each LayoutRequest it handles lays out
// every control again.
class Ventana : public QWidget {
public:
    explicit Ventana(bool enHuecos)
    {
        auto* l = new QVBoxLayout(this);
        linea = new QLabel;
        linea->setFrameShape(QFrame::Box);
        barra = new QProgressBar;
        barra->setVisible(false);
        lista = new QWidget;
        l->addWidget(enHuecos ? static_cast<QWidget*>(new HuecoFijo(linea)) : linea);
        l->addWidget(enHuecos ? static_cast<QWidget*>(new HuecoFijo(barra)) : barra);
        l->addWidget(lista, 1);
        resize(400, 200);
    }
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::LayoutRequest)
            ++disposiciones;
        return QWidget::event(e);
    }
    // A run of `filas` rows as the request runner shows it.
    void correr(int filas)
    {
        barra->setVisible(true);
        for (int i = 0; i < filas; ++i) {
            barra->setValue(i);
            linea->setText(QStringLiteral("Reading row %1 of a long status text").arg(i).repeated(i % 3 + 1));
            QApplication::processEvents();
        }
        barra->setVisible(false);
        linea->clear();
        QApplication::processEvents();
    }
    QLabel* linea;
    QProgressBar* barra;
    QWidget* lista;
    int disposiciones = 0;
};

TEST(HuecoFijo, ARunNeverLaysTheWindowOutAgain)
{
    // The same run without the places lays the window out at nearly every row.
    for (const bool enHuecos : {false, true}) {
        SCOPED_TRACE(enHuecos ? "in places" : "in the layout");
        Ventana v(enHuecos);
        v.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
        QApplication::processEvents();
        const QRect lista = v.lista->geometry();
        v.disposiciones = 0;
        v.correr(20);
        if (enHuecos) {
            EXPECT_EQ(v.disposiciones, 0);
            EXPECT_EQ(v.lista->geometry(), lista);
        } else {
            EXPECT_GE(v.disposiciones, 10);
        }
    }
}

TEST(HuecoFijo, TheControlFillsItsPlaceOfOneLine)
{
    Ventana v(true);
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
    QApplication::processEvents();
    auto* hueco = v.linea->parentWidget();
    EXPECT_EQ(v.linea->geometry(), hueco->rect());
    EXPECT_EQ(v.linea->width(), v.lista->width());
    // One line of text and the frame, whatever the text.
    EXPECT_GE(hueco->height(), v.linea->fontMetrics().height() + 2 * v.linea->frameWidth());
    const int alto = hueco->height();
    v.linea->setText(QStringLiteral("Leyendo energías"));
    v.resize(500, 220);
    QApplication::processEvents();
    EXPECT_EQ(hueco->height(), alto);
    EXPECT_EQ(v.linea->geometry(), hueco->rect());
    // A label that asks for room for a wrapped second line keeps it.
    auto* dos = new QLabel;  // the place's own from now on
    dos->setWordWrap(true);
    dos->setMinimumHeight(3 * dos->fontMetrics().height());
    const HuecoFijo h(dos);
    EXPECT_EQ(h.sizeHint().height(), 3 * dos->fontMetrics().height());
    // A progress bar keeps its own height, hidden or shown.
    auto* barra = v.barra->parentWidget();
    EXPECT_EQ(barra->sizeHint().height(), v.barra->sizeHint().height());
}

}  // namespace
