#pragma once
// Windows on a laptop screen: the test executables that check them run on an
// offscreen screen of 1366 x 768 (quelvo_add_test ... SCREEN laptop_1366x768.json).
// A window fits when its frame lies within the screen's free area, and every
// control of its content can be scrolled into view.
#include "core/language.h"
#include "core/program_state.h"
#include "core/window_fit.h"
#include "support/fixtures/test_database.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

namespace quelvo::test {

inline constexpr QSize kPantallaPortatil{1366, 768};

// Loads the texts of the delivered language file IDIOMAnn.TXT (n = 0..5).
inline bool CargarIdiomaEntregado(int idioma)
{
    auto& p = core::programa();
    p.FicheroIdioma = CarpetaFuentes() + QStringLiteral("/data/LANG/IDIOMA%1.TXT").arg(idioma, 2, 10, QChar('0'));
    return core::CargarIdioma();
}

// The controls a user works with: buttons, fields, lists, choices.
inline bool EsControl(const QWidget* w)
{
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w);
}

// The window, shown, lies within the free area of the laptop screen, and each of
// its shown controls can be brought whole into view (or fills the view, when
// larger) by scrolling. Returns the number of controls checked.
inline int ComprobarCabeEnPantalla(QWidget& ventana)
{
    // Texts and frames set before this have their layouts redone first, as on screen.
    QApplication::processEvents();
    QScreen* pantalla = QGuiApplication::primaryScreen();
    EXPECT_EQ(pantalla->geometry().size(), kPantallaPortatil);
    const QRect libre = pantalla->availableGeometry();
    EXPECT_TRUE(ventana.isVisible());
    EXPECT_TRUE(libre.contains(ventana.frameGeometry()))
        << ventana.objectName().toStdString() << " at " << ventana.frameGeometry().x() << ','
        << ventana.frameGeometry().y() << ' ' << ventana.frameGeometry().width() << 'x'
        << ventana.frameGeometry().height();

    QScrollArea* area = core::AreaDesplazable(&ventana);
    if (!area) {
        ADD_FAILURE() << ventana.objectName().toStdString() << " has no scroll area";
        return 0;
    }
    QWidget* contenido = area->widget();
    int controles = 0;
    for (QWidget* c : contenido->findChildren<QWidget*>()) {
        if (!EsControl(c) || !c->isVisibleTo(&ventana))
            continue;
        // Only the outermost control: a combo box's own line edit comes with it.
        if (c->parentWidget() && EsControl(c->parentWidget()))
            continue;
        ++controles;
        // Scrolled to the whole control (ensureWidgetVisible would settle for a
        // line edit's cursor).
        const QRect enContenido(c->mapTo(contenido, QPoint(0, 0)), c->size());
        area->ensureVisible(enContenido.center().x(), enContenido.center().y(), c->width() / 2 + 1,
                            c->height() / 2 + 1);
        const QRect vista = area->viewport()->rect();
        const QRect sitio(c->mapTo(area->viewport(), QPoint(0, 0)), c->size());
        const QRect visible = vista.intersected(sitio);
        const bool entero = vista.contains(sitio);
        const bool llena = visible.width() == qMin(sitio.width(), vista.width()) &&
                           visible.height() == qMin(sitio.height(), vista.height());
        EXPECT_TRUE(entero || llena) << ventana.objectName().toStdString() << ": "
                                     << c->objectName().toStdString() << " (" << c->metaObject()->className()
                                     << ", in " << (c->parentWidget() ? c->parentWidget()->objectName().toStdString() : "")
                                     << ") at " << sitio.x() << ',' << sitio.y() << ' ' << sitio.width() << 'x'
                                     << sitio.height() << " out of reach of " << vista.width() << 'x'
                                     << vista.height();
    }
    area->horizontalScrollBar()->setValue(0);
    area->verticalScrollBar()->setValue(0);
    return controles;
}

// Controls a run must keep in view (status line, progress bar, stop button): none
// lies in the scrolled content, and each lies whole within the window at either
// end of both scroll bars.
inline void ComprobarSiempreALaVista(QWidget& ventana, const std::vector<QWidget*>& controles)
{
    QScrollArea* area = core::AreaDesplazable(&ventana);
    ASSERT_NE(area, nullptr);
    for (bool alFinal : {false, true}) {
        area->horizontalScrollBar()->setValue(alFinal ? area->horizontalScrollBar()->maximum() : 0);
        area->verticalScrollBar()->setValue(alFinal ? area->verticalScrollBar()->maximum() : 0);
        QApplication::processEvents();
        for (QWidget* c : controles) {
            SCOPED_TRACE(testing::Message() << c->objectName().toStdString() << " (" << c->metaObject()->className()
                                            << (alFinal ? "), scrolled to the end" : "), not scrolled"));
            EXPECT_FALSE(area->isAncestorOf(c));
            EXPECT_TRUE(c->isVisible());
            const QRect sitio(c->mapTo(&ventana, QPoint(0, 0)), c->size());
            EXPECT_FALSE(sitio.isEmpty());
            EXPECT_TRUE(ventana.rect().contains(sitio))
                << "at " << sitio.x() << ',' << sitio.y() << ' ' << sitio.width() << 'x' << sitio.height() << " in "
                << ventana.width() << 'x' << ventana.height();
        }
    }
    area->horizontalScrollBar()->setValue(0);
    area->verticalScrollBar()->setValue(0);
}

}  // namespace quelvo::test
