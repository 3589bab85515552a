// The automatic-reading window on a 1920 x 1080 screen, which has room for long
// meter and line names: a client chosen after the window opened widens it, so
// that the line nodes of a 3x1 meter, alike but for their ends, can be told apart.
#include "auto_window_fixture.h"

#include "support/screen_fit.h"

#include <QScreen>

#include <gtest/gtest.h>

using namespace quelvo;
using core::Modelo;
using core::TipoConexion;

namespace {

using VentanaAutomaticaEnEscritorio = test::VentanaAutomaticaFixture;

}  // namespace

TEST_F(VentanaAutomaticaEnEscritorio, AClientChosenLaterShowsEveryNodeWhole)
{
    const QRect libre = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(libre.size(), QSize(1920, 1080));
    // The window opens on the first client, of short names.
    Anadir(QStringLiteral("Bombeo"), TipoConexion::Ninguna, 0, QString(), Modelo::TresPorUno8421);
    const QString cliente = ClienteDeNombresLargos();
    ASSERT_TRUE(Cargar());
    for (int idioma = 0; idioma <= 5; ++idioma) {
        SCOPED_TRACE(testing::Message() << "language " << idioma);
        ASSERT_TRUE(test::CargarIdiomaEntregado(idioma));
        delete ventana.data();
        Abrir(true);
        QApplication::processEvents();
        ASSERT_EQ(ventana->CmbListadoClientes->currentText(), test::kCliente);
        ComprobarNodosEnteros(*ventana->tvwContinent);
        const int antes = ventana->width();

        ASSERT_NO_FATAL_FAILURE(ElegirCliente(cliente));
        ASSERT_EQ(ventana->Arbol().Cuenta(), 5);  // the client, the meter and its three lines
        ComprobarNodosEnteros(*ventana->tvwContinent);
        EXPECT_GT(ventana->width(), antes);
        EXPECT_TRUE(libre.contains(ventana->frameGeometry()))
            << ventana->frameGeometry().x() << ',' << ventana->frameGeometry().y() << ' '
            << ventana->frameGeometry().width() << 'x' << ventana->frameGeometry().height();
        ventana->close();
    }
}
