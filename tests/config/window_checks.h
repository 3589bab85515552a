#pragma once
// Checks the configuration dialogs' window tests share (they link Qt Test).
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace quelvo::test {

// A picture button: a picture that can be drawn, and its tool tip.
inline void ComprobarBotonConDibujo(const QPushButton* b)
{
    SCOPED_TRACE(b->objectName().toStdString());
    EXPECT_FALSE(b->icon().isNull());
    EXPECT_FALSE(b->icon().pixmap(16, 16).isNull());
    EXPECT_FALSE(b->toolTip().trimmed().isEmpty());
}

// Shows the window, makes it the active one and presses Escape in it.
inline void PulsarEscape(QWidget* ventana)
{
    ventana->show();
    QApplication::setActiveWindow(ventana);
    ASSERT_TRUE(QTest::qWaitForWindowActive(ventana));
    QTest::keyClick(ventana, Qt::Key_Escape);
}

}  // namespace quelvo::test
