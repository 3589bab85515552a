#pragma once
// Drop-down lists that show their items whole: the text field of each shown list
// holds its longest item, as the list draws it (with a pixel kept on each side).
#include <QComboBox>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWidget>
#include <gtest/gtest.h>

namespace quelvo::test {

// Checks every list of the window that is shown and holds items; returns how many.
inline int ComprobarListasEnteras(QWidget& ventana)
{
    int listas = 0;
    for (QComboBox* c : ventana.findChildren<QComboBox*>()) {
        if (!c->isVisibleTo(&ventana) || c->count() == 0)
            continue;
        ++listas;
        QStyleOptionComboBox opcion;
        opcion.initFrom(c);
        opcion.editable = c->isEditable();
        opcion.frame = c->hasFrame();
        const QRect campo = c->style()->subControlRect(QStyle::CC_ComboBox, &opcion, QStyle::SC_ComboBoxEditField, c);
        const QFontMetrics fm = c->fontMetrics();
        int ancho = 0;
        QString largo;
        for (int i = 0; i < c->count(); ++i) {
            const QString t = c->itemText(i);
            const int a = qMax(fm.horizontalAdvance(t), fm.boundingRect(t).width());
            if (a > ancho) {
                ancho = a;
                largo = t;
            }
        }
        EXPECT_GE(campo.width() - 2, ancho)
            << ventana.objectName().toStdString() << ": a list " << c->width() << " wide (in "
            << (c->parentWidget() ? c->parentWidget()->objectName().toStdString() : "") << ") cuts \""
            << largo.toStdString() << '"';
    }
    return listas;
}

}  // namespace quelvo::test
