// The automatic-reading window on a 1024 x 768 screen, too narrow for a client's
// long node names and a whole log line side by side: the tree takes room from
// the screen log only as far as the log's lines stay readable.
#include "auto_window_fixture.h"

#include "support/screen_fit.h"

#include <QPlainTextEdit>
#include <QScreen>

#include <gtest/gtest.h>

using namespace quelvo;
using core::Modelo;
using core::TipoConexion;

namespace {

// The fewest characters of a log line ("  Conexión FAIL (127.0.0.1:502 ...") that
// must stay in view.
constexpr int kCaracteresLegibles = 40;

using VentanaAutomaticaEnPantallaPequena = test::VentanaAutomaticaFixture;

}  // namespace

TEST_F(VentanaAutomaticaEnPantallaPequena, LongNodeNamesLeaveTheLogReadable)
{
    const QRect libre = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(libre.size(), QSize(1024, 768));
    Anadir(QStringLiteral("Bombeo"), TipoConexion::Ninguna, 0, QString(), Modelo::TresPorUno8421);
    const QString cliente = ClienteDeNombresLargos();
    ASSERT_TRUE(Cargar());
    for (int idioma : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "language " << idioma);
        ASSERT_TRUE(test::CargarIdiomaEntregado(idioma));
        delete ventana.data();
        Abrir(true);
        QApplication::processEvents();
        ASSERT_NO_FATAL_FAILURE(ElegirCliente(cliente));
        ASSERT_EQ(ventana->Arbol().Cuenta(), 5);
        QApplication::processEvents();

        EXPECT_TRUE(libre.contains(ventana->frameGeometry()))
            << ventana->frameGeometry().width() << 'x' << ventana->frameGeometry().height();
        // The log keeps room for a readable line, measured on capitals as its width is.
        const QPlainTextEdit* log = ventana->txtLog;
        const int legible = QFontMetrics(log->font()).horizontalAdvance(QString(kCaracteresLegibles, QLatin1Char('D')));
        EXPECT_GE(log->viewport()->width(), legible) << "log " << log->viewport()->width() << " px";
        // The tree still took what room there was beyond that.
        EXPECT_GT(ventana->tvwContinent->width(), log->width() / 2);
        ventana->close();
    }
}
