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
#include "platform/codepage.h"
#include "platform/ini_file.h"

#include <quelvo_deploy.h>

#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>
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
        // Qt's own buttons follow the chosen language (English is Qt's own).
        const QString si = QCoreApplication::translate("QPlatformTheme", "&Yes");
        if (i == 1)
            EXPECT_EQ(si, QStringLiteral("&Yes"));
        else
            EXPECT_NE(si, QStringLiteral("&Yes")) << "no Qt translation for language " << i;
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

// Each delivered text file is read in the one encoding the settings reader picks
// for it (UTF-8 when the whole file is valid UTF-8, else Windows-1252), so every
// file must be valid UTF-8 throughout; accented texts then read as written.
TEST(DeliveredFiles, TextFilesReadAsWrittenInOneEncoding)
{
    const QString datos = quelvo::test::CarpetaFuentes() + QStringLiteral("/data/");
    QStringList ficheros = {QStringLiteral("quelvo.INI"), QStringLiteral("quelvorele.INI")};
    for (int i = 0; i < 6; ++i) {
        ficheros << QStringLiteral("LANG/IDIOMA%1.TXT").arg(i, 2, 10, QChar('0'));
        ficheros << QStringLiteral("LANG/DISPLAY%1.TXT").arg(i, 2, 10, QChar('0'));
    }
    for (const QString& nombre : ficheros) {
        SCOPED_TRACE(nombre.toStdString());
        QFile f(datos + nombre);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString texto = utf8.decode(bytes);
        EXPECT_FALSE(utf8.hasError()) << "not UTF-8 throughout";
        EXPECT_EQ(quelvo::platform::decodeText(bytes), texto);
    }

    struct Muestra { int idioma; const char* seccion; const char* clave; const char* texto; };
    const Muestra muestras[] = {
        {0, "G", "L004", "Configuración"}, {1, "G", "L004", "Configuration"},
        {2, "G", "L006", "Énergies"},      {3, "G", "L004", "Configuração"},
        {4, "G", "L000", "Gerätedaten"},   {5, "G", "L048", "Il programma è già in esecuzione"},
        {4, "A", "L1", "Sprache wählen :"},
    };
    for (const Muestra& m : muestras) {
        SCOPED_TRACE(m.clave);
        const QString fichero = datos + QStringLiteral("LANG/IDIOMA%1.TXT").arg(m.idioma, 2, 10, QChar('0'));
        EXPECT_EQ(quelvo::platform::iniRead(fichero, QLatin1String(m.seccion), QLatin1String(m.clave)),
                  QString::fromUtf8(m.texto));
    }
}
