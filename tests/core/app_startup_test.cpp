// The main program's own start-up and shutdown: the real main window and web
// window on a program folder made of the delivered files.
#include "app/program_hooks.h"
#include "core/database.h"
#include "core/program_state.h"
#include "core/settings.h"
#include "core/startup.h"
#include "records/main_window.h"
#include "support/fixtures/program_folder.h"
#include "support/fixtures/test_database.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

using namespace quelvo;

namespace {

QWidget* topLevel(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name)
            return w;
    return nullptr;
}

}  // namespace

TEST(ProgramStartup, MainWindowUpThenClosingItEndsTheProgram)
{
    test::BaseDatosPrueba bd;
    ASSERT_TRUE(bd.ok()) << bd.error().toStdString();
    ASSERT_GT(bd.anadirEquipo(test::BaseDatosPrueba::equipo(QStringLiteral("Contador A"))), 0);
    test::CarpetaPrograma carpeta(bd.fichero(), {QStringLiteral("IDIOMA01.TXT")});
    ASSERT_TRUE(carpeta.ok()) << carpeta.error().toStdString();
    const QString root = carpeta.raiz();
    ASSERT_TRUE(core::EscribirIniFichero(QStringLiteral("I"), QStringLiteral("N"), QStringLiteral("1"),
                                         root + QStringLiteral("quelvo.INI")));
    // A build without a manufacturer code: no CLAVE turns manufacturer mode on.
    ASSERT_TRUE(core::EscribirIniFichero(QStringLiteral("FABRICANTE"), QStringLiteral("CLAVE"), QStringLiteral("x"),
                                         root + QStringLiteral("quelvo.INI")));

    test::ScriptedDialogs dialogs;
    core::programa() = core::Programa{};
    app::OpcionesPrograma opciones;
    opciones.puertoXml = 0;
    opciones.conNavegador = false;
    core::StartupHooks hooks = app::HooksPrograma({QStringLiteral("quelvo"), QStringLiteral("x")}, opciones);
    EXPECT_EQ(hooks.lineaComando, QStringLiteral("x"));
    hooks.rutaApp = root;
    QList<int> exits;
    hooks.terminar = [&exits](int code) { exits << code; };

    ASSERT_TRUE(core::Main(hooks)) << dialogs.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(core::programa().CodigoIdioma, QStringLiteral("01"));
    EXPECT_EQ(core::LeerIni(QStringLiteral("I"), QStringLiteral("N")), QStringLiteral("01"));
    EXPECT_EQ(core::baseDatos().NumEquipos(), 1);

    QWidget* principal = topLevel(QStringLiteral("FrmFichas"));
    ASSERT_NE(principal, nullptr);
    EXPECT_TRUE(principal->isVisible());
    EXPECT_EQ(core::EquipoSeleccionado().Descripcion.trimmed(), QStringLiteral("Contador A"));
    EXPECT_FALSE(core::programa().ModoFabricante);
    QWidget* web = topLevel(QStringLiteral("MF"));
    ASSERT_NE(web, nullptr);
    EXPECT_FALSE(web->isVisible());
    EXPECT_EQ(web->windowTitle(), QStringLiteral("Quelvo "));

    // The web button shows the web window the program handed to the main window;
    // closing it brings the main window back.
    auto* fichas = qobject_cast<records::FrmFichas*>(principal);
    ASSERT_NE(fichas, nullptr);
    fichas->CmdFichaEquipo_Click(99);
    EXPECT_TRUE(web->isVisible());
    EXPECT_FALSE(principal->isVisible());
    web->close();
    EXPECT_FALSE(web->isVisible());
    EXPECT_TRUE(principal->isVisible());

    // The energy command opens the energy window in place of the main window;
    // closing it brings the main window back.
    QPushButton* energias = fichas->CmdFichaEquipo.at(5);
    ASSERT_TRUE(energias->isEnabled());
    energias->click();
    QWidget* ventanaEnergias = topLevel(QStringLiteral("FrmEnergias"));
    ASSERT_NE(ventanaEnergias, nullptr);
    EXPECT_TRUE(ventanaEnergias->isVisible());
    EXPECT_EQ(ventanaEnergias->windowTitle(), QStringLiteral("  Energy reading Contador A"));
    EXPECT_FALSE(principal->isVisible());
    ventanaEnergias->close();
    EXPECT_FALSE(ventanaEnergias->isVisible());
    EXPECT_TRUE(principal->isVisible());
    energias->click();
    EXPECT_EQ(topLevel(QStringLiteral("FrmEnergias")), ventanaEnergias);  // created once
    ventanaEnergias->close();

    // The user closes the main window: prices written, every window closed, the end.
    principal->close();
    EXPECT_EQ(exits, QList<int>{0});
    EXPECT_EQ(core::programa().Saliendo, 1);
    EXPECT_FALSE(principal->isVisible());
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(core::LeerIni(QStringLiteral("TARIFASP"), QStringLiteral("T%1").arg(n)), QStringLiteral("0.250000"));
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();

    for (QWidget* w : QApplication::topLevelWidgets())
        delete w;
    core::baseDatos().cerrar();
    core::programa() = core::Programa{};
}
