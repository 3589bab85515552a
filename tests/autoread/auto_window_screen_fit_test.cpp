// The automatic-reading window on a 1366 x 768 laptop screen, in every delivered
// language: it opens within the screen, with room left for a task bar, and shows
// at once, without scrolling, what a user watches during an unattended run: eight
// rows of the meter tree and more, log lines of 60 characters whole, and every
// column and six rows of the readings list.
#include "auto_window_fixture.h"

#include "simulated_meter.h"
#include "support/screen_fit.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace quelvo;
using core::Modelo;
using core::TipoConexion;

namespace {

// Room a task bar takes at the screen's edge.
constexpr int kBarraTareas = 48;
constexpr int kFilasArbol = 8;
constexpr int kFilasLecturas = 6;
constexpr int kCaracteresLog = 60;

// The rows of the view, shown whole within its viewport.
int FilasALaVista(QTreeWidget& vista)
{
    int filas = 0;
    for (QTreeWidgetItemIterator it(&vista); *it; ++it) {
        const QRect r = vista.visualItemRect(*it);
        if (!r.isEmpty() && vista.viewport()->rect().contains(r))
            ++filas;
    }
    return filas;
}

// Every column of the list ends within its viewport, as wide as its title and
// its widest text ask.
void ComprobarColumnas(QTreeWidget& lista)
{
    const QHeaderView* cabecera = lista.header();
    for (int c = 0; c < cabecera->count(); ++c) {
        SCOPED_TRACE(lista.headerItem()->text(c).toStdString());
        EXPECT_LE(cabecera->sectionViewportPosition(c) + cabecera->sectionSize(c), lista.viewport()->width());
        EXPECT_GE(cabecera->sectionSize(c), cabecera->sectionSizeHint(c));
        EXPECT_GE(cabecera->sectionSize(c), static_cast<QAbstractItemView&>(lista).sizeHintForColumn(c));
    }
    EXPECT_EQ(lista.horizontalScrollBar()->maximum(), 0);
}

class VentanaAutomaticaEnPortatil : public test::VentanaAutomaticaFixture {
protected:
    // The tree node of the meter with that description.
    int Nodo(const QString& descripcion) const
    {
        for (int i = 0; i < ventana->Arbol().Cuenta(); ++i)
            if (ventana->Arbol().Nodo(i).texto == descripcion)
                return i;
        ADD_FAILURE() << "no node " << descripcion.toStdString();
        return 0;
    }
};

}  // namespace

TEST_F(VentanaAutomaticaEnPortatil, ShowsTheTreeTheLogAndTheReadingsWithoutScrolling)
{
    test::SimulatedMeter medidor(1, 8423);
    const QString leido = QStringLiteral("Cuadro general");
    Anadir(leido, TipoConexion::Tcp, medidor.listenTcpRtu(), QStringLiteral("127.0.0.1"), Modelo::Trifasico8423);
    // A 3x1 meter with its three lines and four more meters: ten rows with the client.
    Anadir(QStringLiteral("Bombeo"), TipoConexion::Ninguna, 0, QString(), Modelo::TresPorUno8421);
    for (int i = 1; i <= 4; ++i)
        Anadir(QStringLiteral("Nave %1").arg(i), TipoConexion::Ninguna, 0, QString(), Modelo::Trifasico8423);
    ASSERT_TRUE(Cargar());
    const QRect libre = QGuiApplication::primaryScreen()->availableGeometry();

    for (int idioma = 0; idioma <= 5; ++idioma) {
        SCOPED_TRACE(testing::Message() << "language " << idioma);
        ASSERT_TRUE(test::CargarIdiomaEntregado(idioma));
        delete ventana.data();
        Abrir(true);
        EXPECT_GT(test::ComprobarCabeEnPantalla(*ventana), 15);
        EXPECT_LE(ventana->frameGeometry().height(), libre.height() - kBarraTareas);
        // Everything in view at once: the content does not scroll.
        QScrollArea* area = core::AreaDesplazable(ventana);
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->verticalScrollBar()->maximum(), 0);
        EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);

        ASSERT_EQ(ventana->Arbol().Cuenta(), 10);
        EXPECT_GE(FilasALaVista(*ventana->tvwContinent), kFilasArbol);
        ComprobarColumnas(*ventana->ListView1);

        // A run: two magnitudes of one meter, the second refused by the meter.
        ventana->MarcarNodo(Nodo(leido), true);
        ventana->chkAcumulados[1]->setChecked(true);
        medidor.pushFaults({test::Fault::none(), test::Fault::none(), test::Fault::none(), test::Fault::none(),
                            test::Fault::exceptionCode(2)});
        ventana->PicBoton->click();
        ASSERT_TRUE(cajas.messages.empty());
        ASSERT_TRUE(platform::waitFor([&] { return ventana->Interruptor().Tag() == QStringLiteral("OFF"); }, 20000));
        QApplication::processEvents();
        EXPECT_EQ(area->verticalScrollBar()->maximum(), 0);
        EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);

        ASSERT_EQ(ventana->ListView1->topLevelItemCount(), 13);
        EXPECT_GE(FilasALaVista(*ventana->ListView1), kFilasLecturas);
        ComprobarColumnas(*ventana->ListView1);

        // The log's lines cut at 60 characters, and the failure with its cause
        // run on to 60: none is cut again by the log's width.
        const QString log = ventana->txtLog->toPlainText();
        const QString fallo = QStringLiteral(" FAIL (") + core::TextoIdioma(380);
        QStringList lineas;
        for (const QString& l : log.split(QLatin1Char('\n'))) {
            lineas << l.left(kCaracteresLog);
            if (l.contains(fallo))
                lineas << (l + l).left(kCaracteresLog);
        }
        ASSERT_TRUE(log.contains(fallo)) << log.toStdString();
        ventana->txtLog->setPlainText(lineas.join(QLatin1Char('\n')));
        QApplication::processEvents();
        EXPECT_EQ(ventana->txtLog->horizontalScrollBar()->maximum(), 0) << lineas.join(QLatin1Char('|')).toStdString();
        ventana->close();
    }
}

// A client chosen after the window opened, whose 3x1 meter's line nodes differ
// only at the end of long texts: the window widens for them as far as the
// laptop's screen allows, and still lies within it with every control in reach.
TEST_F(VentanaAutomaticaEnPortatil, AClientWithLongNamesChosenLaterStillFits)
{
    Anadir(QStringLiteral("Bombeo"), TipoConexion::Ninguna, 0, QString(), Modelo::TresPorUno8421);
    const QString cliente = ClienteDeNombresLargos();
    ASSERT_TRUE(Cargar());
    ASSERT_TRUE(test::CargarIdiomaEntregado(1));
    Abrir(true);
    EXPECT_GT(test::ComprobarCabeEnPantalla(*ventana), 15);
    const int antes = ventana->width();
    ASSERT_NO_FATAL_FAILURE(ElegirCliente(cliente));
    ASSERT_EQ(ventana->Arbol().Cuenta(), 5);
    EXPECT_GT(test::ComprobarCabeEnPantalla(*ventana), 15);
    EXPECT_GE(ventana->width(), antes);
}
