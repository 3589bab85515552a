#pragma once
// The automatic-reading window over the automatic-run bench: the window's texts
// are the program's, its manufacturer mode, trace and main window are the test's,
// and the attempts it keeps are noted.
#include "autoread/auto_window.h"

#include "core/language.h"
#include "run_fixture.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QPointer>
#include <QScrollBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace quelvo::test {

class VentanaAutomaticaFixture : public EntornoAutomatico {
protected:
    // Loads the equipment list when still empty and shows the window; `enPantalla`
    // shows it on the test's screen as the program does, else off screen.
    void Abrir(bool enPantalla = false)
    {
        if (base.NumEquipos() == 0) {
            ASSERT_TRUE(Cargar());
        }
        autoread::ServiciosVentanaAutomatico s;
        s.lectura = Servicios();
        s.programa.textos = [](int n) { return core::TextoIdioma(n); };
        s.programa.modoFabricante = [this] { return fabricante; };
        s.programa.mostrarTraza = [this] { ++trazas; };
        s.programa.mostrarPrincipal = [this] { ++principal; };
        s.guardarIntentos = [this](const QString& t, QString* motivo) {
            intentos = t;
            if (!intentosGuardados && motivo)
                *motivo = QStringLiteral("No space left on device");
            return intentosGuardados;
        };
        s.ficheroIni = QStringLiteral("/srv/quelvo/quelvo.INI");
        ventana = new autoread::FrmAutomatico(std::move(s));
        if (!enPantalla)
            ventana->setAttribute(Qt::WA_DontShowOnScreen);
        ventana->show();
    }
    // Adds, under a client of its own, a 3x1 meter with a long description, so that
    // its three line nodes ("description line name") differ only at their ends;
    // gives the client's name, which sorts after the other clients'.
    QString ClienteDeNombresLargos()
    {
        const QString cliente = QStringLiteral("Nave 3");
        const qint64 id = Anadir(QStringLiteral("Nave 3 cuadro general de distribución de la línea de envasado"),
                                 core::TipoConexion::Ninguna, 0, QString(), core::Modelo::TresPorUno8421, 1, QString(),
                                 cliente);
        EXPECT_GT(id, 0);
        EXPECT_TRUE(bd.ejecutar(QStringLiteral("UPDATE equipos SET L1 = ?, L2 = ?, L3 = ? WHERE IdEquipo = ?"),
                                {QStringLiteral("Alumbrado exterior"), QStringLiteral("Alumbrado interior"),
                                 QStringLiteral("Fuerza motriz de los compresores"), id}));
        return cliente;
    }

    // Chooses the client in the window's list, as the user does.
    void ElegirCliente(const QString& cliente)
    {
        QComboBox* lista = ventana->CmbListadoClientes;
        const int i = lista->findText(cliente);
        ASSERT_GE(i, 0) << cliente.toStdString();
        lista->setCurrentIndex(i);
        emit lista->activated(i);
        QApplication::processEvents();
    }

    // Every node of the tree shows its whole text: the tree's column, within its
    // view, is as wide as its widest node asks (text, icon, tick box and indent).
    static void ComprobarNodosEnteros(QTreeWidget& arbol)
    {
        QApplication::processEvents();
        const QHeaderView* cabecera = arbol.header();
        EXPECT_LE(cabecera->sectionViewportPosition(0) + cabecera->sectionSize(0), arbol.viewport()->width());
        EXPECT_GE(cabecera->sectionSize(0), static_cast<QAbstractItemView&>(arbol).sizeHintForColumn(0))
            << "column " << cabecera->sectionSize(0) << " px";
        EXPECT_EQ(arbol.horizontalScrollBar()->maximum(), 0);
        for (QTreeWidgetItemIterator it(&arbol); *it; ++it) {
            SCOPED_TRACE((*it)->text(0).toStdString());
            const QRect sitio = arbol.visualItemRect(*it);
            EXPECT_FALSE(sitio.isEmpty());
            EXPECT_LE(sitio.right(), arbol.viewport()->rect().right());
            EXPECT_GE(sitio.width(), QFontMetrics((*it)->font(0)).horizontalAdvance((*it)->text(0)));
        }
    }

    void TearDown() override
    {
        delete ventana.data();
        EntornoAutomatico::TearDown();
    }

    ScriptedDialogs cajas;
    QPointer<autoread::FrmAutomatico> ventana;
    bool fabricante = false;
    int trazas = 0;
    int principal = 0;
    QString intentos;
    bool intentosGuardados = true;
};

}  // namespace quelvo::test
