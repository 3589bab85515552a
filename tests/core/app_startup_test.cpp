// The main program's own start-up and shutdown: the real main window and web
// window on a program folder made of the delivered files.
#include "app/program_hooks.h"
#include "core/database.h"
#include "core/program_state.h"
#include "core/settings.h"
#include "core/startup.h"
#include "records/main_window.h"
#include "support/child_process.h"
#include "support/fixtures/program_folder.h"
#include "support/fixtures/test_database.h"
#include "support/planted_entries.h"
#include "support/program_run.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <unistd.h>

using namespace quelvo;

namespace {

QWidget* topLevel(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name)
            return w;
    return nullptr;
}

// Whether any window is shown.
bool VentanaVisible()
{
    const QWidgetList ventanas = QApplication::topLevelWidgets();
    return std::any_of(ventanas.begin(), ventanas.end(), [](const QWidget* w) { return w->isVisible(); });
}

// Starts the program on the folder `raiz` with the command line "x" (no
// chooser), in a process of its own that a start left waiting cannot outlive
// (20 s), and runs `despues` there once Main has returned, with what Main
// returned, the exit codes asked for and the boxes shown. Its result is the
// child's; `dicho` receives the texts of the boxes and what `despues` adds.
test::ChildResult ArrancarEnHijo(const QString& raiz,
                                 const std::function<bool(bool corre, const QList<int>& salidas,
                                                          const test::ScriptedDialogs& cajas, std::string& dicho)>& despues,
                                 std::string& dicho)
{
    return test::runInChild(
        [] {
            ::alarm(20);
            return true;
        },
        [&](std::string& texto) {
            test::ScriptedDialogs dialogs;
            core::StartupHooks hooks = test::HooksDePrueba(raiz);
            QList<int> salidas;
            hooks.terminar = [&salidas](int code) { salidas << code; };
            const bool corre = core::Main(hooks);
            texto = dialogs.texts().join(QStringLiteral(" | ")).toStdString();
            return despues(corre, salidas, dialogs, texto);
        },
        &dicho);
}

}  // namespace

// What another member of the group left at the name of the database or of a
// journal the engine keeps beside it in the group's program folder (a pipe no
// one writes, a link, a folder, a socket) is never opened through nor waited
// on: the start ends at once, before any window, with one box that names the
// entry and why, and the exit code of a failed start. The link's file is left
// as it was, or not made.
TEST(ProgramStartup, WhatStandsAtTheDatabasesOrAJournalsNameInTheGroupsFolderEndsTheStartAtOnce)
{
    test::BaseDatosPrueba bd;
    ASSERT_TRUE(bd.ok()) << bd.error().toStdString();
    test::CarpetaPrograma carpeta(bd.fichero(), {QStringLiteral("IDIOMA01.TXT")});
    ASSERT_TRUE(carpeta.ok()) << carpeta.error().toStdString();
    const QString root = carpeta.raiz();
    ASSERT_TRUE(core::EscribirIniFichero(QStringLiteral("I"), QStringLiteral("N"), QStringLiteral("1"), carpeta.ini()));
    if (const quelvo::test::GrupoCompartido grupo = quelvo::test::GrupoDeCarpetaCompartida(); !grupo.ok())
        GTEST_SKIP() << grupo.porQue;
    ASSERT_TRUE(test::HacerCarpetaDelGrupo(root));
    for (const QString& nombre : {QStringLiteral("quelvo.db-journal"), QStringLiteral("quelvo.db-wal"),
                                 QStringLiteral("quelvo.db-shm"), QStringLiteral("quelvo.db")}) {
        SCOPED_TRACE(nombre.toStdString());
        const QString ruta = root + nombre;
        QFile::remove(ruta);
        test::ConCadaEntradaPlantada(ruta, [&](const test::EntradaPlantada& e, const QString& destino) {
            const bool destinoEstaba = QFileInfo::exists(destino);
            QElapsedTimer reloj;
            reloj.start();
            std::string dicho;
            const test::ChildResult r = ArrancarEnHijo(
                root,
                [](bool corre, const QList<int>& salidas, const test::ScriptedDialogs& cajas, std::string&) {
                    return !corre && salidas == QList<int>{1} && cajas.messages.size() == 1 &&
                           cajas.messages[0].icon == platform::BoxIcon::Critical && !VentanaVisible();
                },
                dicho);
            EXPECT_EQ(r, test::ChildResult::True) << dicho;
            EXPECT_LT(reloj.elapsed(), 10000) << "the start waited";
            EXPECT_NE(dicho.find((ruta + QStringLiteral(": ")).toStdString() + e.motivoAlLeer), std::string::npos)
                << dicho;
            EXPECT_EQ(QFileInfo::exists(destino), destinoEstaba);
            if (destinoEstaba) {
                EXPECT_EQ(QFileInfo(destino).size(), 0);
            }
        });
        if (nombre == QStringLiteral("quelvo.db")) {
            ASSERT_TRUE(QFile::copy(bd.fichero(), ruta));
        }
    }
}

// A store cut short (its process ended mid-transaction, once the engine had
// written some of its changes to the database) leaves its journal beside the
// database in the group's folder: a regular file, hot. It is the engine's to
// roll back, as ever: the start goes on, and none of those changes is kept.
TEST(ProgramStartup, AJournalLeftByAStoreCutShortIsRolledBackAtStart)
{
    test::BaseDatosPrueba bd;
    ASSERT_TRUE(bd.ok()) << bd.error().toStdString();
    ASSERT_GT(bd.anadirEquipo(test::BaseDatosPrueba::equipo(QStringLiteral("Contador A"))), 0);
    test::CarpetaPrograma carpeta(bd.fichero(), {QStringLiteral("IDIOMA01.TXT")});
    ASSERT_TRUE(carpeta.ok()) << carpeta.error().toStdString();
    const QString root = carpeta.raiz();
    ASSERT_TRUE(core::EscribirIniFichero(QStringLiteral("I"), QStringLiteral("N"), QStringLiteral("1"), carpeta.ini()));
    if (const quelvo::test::GrupoCompartido grupo = quelvo::test::GrupoDeCarpetaCompartida(); !grupo.ok())
        GTEST_SKIP() << grupo.porQue;
    ASSERT_TRUE(test::HacerCarpetaDelGrupo(root));
    const QString base = root + QStringLiteral("quelvo.db");
    const qint64 tamanoAntes = QFileInfo(base).size();

    // The store cut short: more rows than the engine's cache holds, so that it
    // writes some to the database before the end that never comes.
    std::string dicho;
    ASSERT_EQ(test::runInChild(
                  [] { return true; },
                  [&base](std::string& texto) {
                      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("cortada"));
                      db.setDatabaseName(base);
                      if (!db.open())
                          return false;
                      QSqlQuery q(db);
                      for (const char* sql : {"PRAGMA journal_mode=PERSIST", "PRAGMA cache_size=10", "BEGIN",
                                              "CREATE TABLE relleno(x)",
                                              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                              "WHERE i < 2000) INSERT INTO relleno SELECT randomblob(1000) FROM n",
                                              "UPDATE equipos SET Descripcion = 'Cut short'"}) {
                          if (!q.exec(QString::fromLatin1(sql))) {
                              texto = sql + (": " + q.lastError().text().toStdString());
                              return false;
                          }
                      }
                      return true;  // ended here, without a commit
                  },
                  &dicho),
              test::ChildResult::True)
        << dicho;
    const QFileInfo diario(root + QStringLiteral("quelvo.db-journal"));
    ASSERT_TRUE(diario.isFile() && !diario.isSymLink());
    ASSERT_GT(diario.size(), 0);
    ASSERT_GT(QFileInfo(base).size(), tamanoAntes) << "no change reached the database: the journal is not hot";

    const test::ChildResult r = ArrancarEnHijo(
        root,
        [](bool corre, const QList<int>& salidas, const test::ScriptedDialogs& cajas, std::string& texto) {
            if (!corre || !salidas.isEmpty() || !cajas.messages.empty())
                return false;
            QSqlQuery q(core::baseDatos().db());
            const bool sinRelleno =
                q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'relleno'")) && q.next() &&
                q.value(0).toInt() == 0;
            texto += "records " + std::to_string(core::baseDatos().NumEquipos()) + ", first " +
                     core::baseDatos().Equipos()[1].Descripcion.trimmed().toStdString() +
                     (sinRelleno ? "" : ", the new table kept");
            return sinRelleno && core::baseDatos().NumEquipos() == 1 &&
                   core::baseDatos().Equipos()[1].Descripcion.trimmed() == QStringLiteral("Contador A");
        },
        dicho);
    EXPECT_EQ(r, test::ChildResult::True) << dicho;
    EXPECT_EQ(QFileInfo(base).size(), tamanoAntes);
}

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
    core::StartupHooks hooks = test::HooksDePrueba(root);
    EXPECT_EQ(hooks.lineaComando, QStringLiteral("x"));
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
