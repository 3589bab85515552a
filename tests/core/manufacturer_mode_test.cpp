// Manufacturer mode set up as the README says: the program built with
// QUELVO_MANUFACTURER_CODE_SHA256 set to the SHA-256 of a code (this executable
// links the start-up hooks of such a build) and that code in key CLAVE of section
// FABRICANTE of quelvo.INI. Then the main window shows its factory button, and the
// button opens the factory window in its place.
#include "app/program_hooks.h"
#include "core/program_state.h"
#include "core/settings.h"
#include "factory/factory_window.h"
#include "records/main_window.h"
#include "support/fixtures/program_folder.h"
#include "support/fixtures/test_database.h"
#include "support/program_run.h"
#include "support/scripted_dialogs.h"

#include <QCryptographicHash>
#include <QPushButton>
#include <gtest/gtest.h>

#include <quelvo_deploy.h>

using namespace quelvo;

TEST(ManufacturerMode, DocumentedStepsShowTheFactoryButtonThatOpensTheFactoryWindow)
{
    const QString codigo = QStringLiteral(QUELVO_TEST_MANUFACTURER_CODE);
    // The hash the README's sha256sum line gives for the code.
    const QString hash =
        QString::fromLatin1(QCryptographicHash::hash(codigo.toUtf8(), QCryptographicHash::Sha256).toHex());
    ASSERT_EQ(app::HooksPrograma({QStringLiteral("quelvo")}, app::OpcionesPrograma{}).codigoFabricanteSha256, hash);
    // The ordinary build carries no code.
    EXPECT_EQ(QString::fromLatin1(deploy::kManufacturerCodeSha256), QString());

    test::BaseDatosPrueba bd;
    ASSERT_TRUE(bd.ok()) << bd.error().toStdString();
    ASSERT_GT(bd.anadirEquipo(test::BaseDatosPrueba::equipo(QStringLiteral("Contador A"))), 0);
    test::CarpetaPrograma carpeta(bd.fichero(), {QStringLiteral("IDIOMA01.TXT")});
    ASSERT_TRUE(carpeta.ok()) << carpeta.error().toStdString();
    const QString ini = carpeta.ini();
    ASSERT_TRUE(core::EscribirIniFichero(QStringLiteral("I"), QStringLiteral("N"), QStringLiteral("1"), ini));
    // Blanks around the code are allowed.
    ASSERT_TRUE(core::EscribirIniFichero(QStringLiteral("FABRICANTE"), QStringLiteral("CLAVE"),
                                         QStringLiteral(" ") + codigo + QStringLiteral(" "), ini));

    test::ScriptedDialogs dialogs;
    ASSERT_TRUE(test::ArrancarPrograma(carpeta.raiz()))
        << dialogs.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(core::programa().ModoFabricante);
    auto* fichas = test::VentanaAbierta<records::FrmFichas>();
    ASSERT_NE(fichas, nullptr);
    ASSERT_TRUE(fichas->isVisible());
    QPushButton* fabrica = fichas->CmdFichaEquipo.at(7);
    EXPECT_TRUE(fabrica->isVisible());
    EXPECT_TRUE(fabrica->isEnabled());

    fabrica->click();
    auto* ventana = test::VentanaAbierta<factory::FrmFabrica>();
    ASSERT_NE(ventana, nullptr);
    EXPECT_TRUE(ventana->isVisible());
    EXPECT_FALSE(fichas->isVisible());
    ventana->close();
    EXPECT_TRUE(fichas->isVisible());
    test::TerminarPrograma();
}
