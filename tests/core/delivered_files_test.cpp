// Start-up on a program folder made of the delivered files: the settings file,
// the six language files and a database built from the delivered schema and rows.
#include "core/database.h"
#include "core/language.h"
#include "core/program_state.h"
#include "core/settings.h"
#include "core/startup.h"
#include "support/fixtures/program_folder.h"
#include "support/fixtures/test_database.h"
#include "support/scripted_dialogs.h"

#include <quelvo_deploy.h>

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace quelvo::core;

TEST(DeliveredFiles, ProgramStartsOnThemInEveryLanguage)
{
    quelvo::test::BaseDatosPrueba bd;
    ASSERT_TRUE(bd.ok()) << bd.error().toStdString();
    QStringList idiomas;
    for (int i = 0; i < 6; ++i)
        idiomas << QStringLiteral("IDIOMA%1.TXT").arg(i, 2, 10, QChar('0'));
    quelvo::test::CarpetaPrograma carpeta(bd.fichero(), idiomas);
    ASSERT_TRUE(carpeta.ok()) << carpeta.error().toStdString();
    const QString root = carpeta.raiz();

    quelvo::test::ScriptedDialogs dialogs;
    QSet<QString> titles;
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        programa() = Programa{};
        // The command line's language decides; the chooser stays away.
        StartupHooks hooks;
        hooks.rutaApp = root;
        hooks.nombreInstancia = QStringLiteral("quelvo_core_delivered_%1").arg(QCoreApplication::applicationPid());
        hooks.lineaComando = QString(31, QChar('x'));
        hooks.procesarLineaComando = [i](const QString&, bool) { return QStringLiteral("%1").arg(i, 2, 10, QChar('0')); };
        int exits = 0;
        hooks.terminar = [&exits](int) { ++exits; };
        ASSERT_TRUE(Main(hooks)) << dialogs.texts().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(exits, 0);
        EXPECT_TRUE(dialogs.messages.empty());
        EXPECT_EQ(programa().CodigoIdioma, QStringLiteral("%1").arg(i, 2, 10, QChar('0')));
        // Every text start-up and its dialogs use is worded, and the texts of the
        // analysers and of the communication-failure box.
        for (int n : {0, 17, 18, 26, 27, 28, 29, 30, 31, 32, 48, 65, 66, 67, 378, 560, 561, 586})
            EXPECT_FALSE(TextoIdioma(n).startsWith(QStringLiteral("[%-"))) << n;
        for (const char* key : {"L0", "L1", "L2"})
            EXPECT_FALSE(LeerTextoIdioma(QStringLiteral("A"), QLatin1String(key)).startsWith(QStringLiteral("[%-")));
        titles.insert(LeerTextoIdioma(QStringLiteral("A"), QStringLiteral("L1")));
        EXPECT_EQ(LeerIni(QStringLiteral("I"), QStringLiteral("N")), programa().CodigoIdioma);
    }
    EXPECT_EQ(titles.size(), 6);  // six different wordings

    // The delivered settings are the defaults; no lookup host in the file.
    const auto& c = programa().Configuracion;
    EXPECT_EQ(c.ASDU0, 2000);
    EXPECT_EQ(c.ASDUDTR, 1);
    EXPECT_EQ(c.MODEMRESET.trimmed(), QStringLiteral("ATZ"));
    EXPECT_EQ(c.DNSDIR.trimmed(), QString::fromUtf8(quelvo::deploy::kLookupHost));
    EXPECT_EQ(c.DNSPORT, 9115);
    EXPECT_FLOAT_EQ(programa().PreciosTarifa[1], 0.25f);
    // The lists of the delivered database are loaded.
    EXPECT_EQ(baseDatos().NumModelos(), 7);
    EXPECT_GE(baseDatos().NumVelocidades(), 2);
    EXPECT_EQ(baseDatos().Velocidades().value(0), QStringLiteral("9600,N,8,1"));
    baseDatos().cerrar();
}
