// The web window, designed 1380 pixels wide, on a 1366 x 768 laptop screen: it
// opens within the screen's free area.
#include "web/web_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

#include <memory>

using namespace quelvo;

TEST(WebWindowOnALaptop, OpensWithinTheScreen)
{
    const QRect libre = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(libre.size(), QSize(1366, 768));
    auto o = web::MF::Opciones::Programa();
    o.puerto = 0;
    o.conNavegador = false;
    auto mf = std::make_unique<web::MF>(o);
    mf->move(200, 100);
    mf->show();
    EXPECT_TRUE(libre.contains(mf->frameGeometry()))
        << mf->frameGeometry().x() << ',' << mf->frameGeometry().y() << ' ' << mf->frameGeometry().width() << 'x'
        << mf->frameGeometry().height();
    mf->hide();
}
