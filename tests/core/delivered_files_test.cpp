// Start-up on a program folder made of the delivered files: the settings file,
// the six language files and a database built from the delivered schema and rows.
#include "core/database.h"
#include "core/language.h"
#include "core/program_state.h"
#include "core/settings.h"
#include "core/startup.h"
#include "support/fixtures/test_database.h"
#include "support/scripted_dialogs.h"

#include <quelvo_deploy.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quelvo::core;

namespace {

bool copyFile(const QString& from, const QString& to)
{
    QFile::remove(to);
    return QFile::copy(from, to);
}

}  // namespace

TEST(DeliveredFiles, ProgramStartsOnThemInEveryLanguage)
{
    quelvo::test::BaseDatosPrueba bd;
    ASSERT_TRUE(bd.ok()) << bd.error().toStdString();
    const QString source = quelvo::test::CarpetaFuentes() + QStringLiteral("/data/");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path() + QChar('/');
    QDir(root).mkpath(QStringLiteral("LANG"));
    QDir(root).mkpath(QStringLiteral("server/images"));
    ASSERT_TRUE(copyFile(bd.fichero(), root + QStringLiteral("quelvo.db")));
    ASSERT_TRUE(copyFile(source + QStringLiteral("quelvo.INI"), root + QStringLiteral("quelvo.INI")));
    for (int i = 0; i < 6; ++i) {
        const QString name = QStringLiteral("LANG/IDIOMA%1.TXT").arg(i, 2, 10, QChar('0'));
        ASSERT_TRUE(copyFile(source + name, root + name)) << name.toStdString();
    }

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
