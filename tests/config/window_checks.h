#pragma once
// Checks and user actions the configuration dialogs' window tests share (they
// link Qt Test).
#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>
#include <QSpontaneKeyEvent>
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

// Makes the window the active one, so its Escape shortcut takes the key.
inline void Activar(QWidget* ventana)
{
    ventana->show();
    QApplication::setActiveWindow(ventana);
    ASSERT_TRUE(QTest::qWaitForWindowActive(ventana));
}

// Shows the window, makes it the active one and presses Escape in it.
inline void PulsarEscape(QWidget* ventana)
{
    ASSERT_NO_FATAL_FAILURE(Activar(ventana));
    QTest::keyClick(ventana, Qt::Key_Escape);
}

// The close box of the window's title bar: a close that comes from the window
// system, as the user's does.
inline void CerrarConLaBarra(QWidget* ventana)
{
    QCloseEvent evento;
    QSpontaneKeyEvent::setSpontaneous(&evento);
    QApplication::instance()->notify(ventana, &evento);  // sendEvent would clear the flag
}

}  // namespace quelvo::test
