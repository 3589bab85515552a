// The two logs: the screen log keeps its end; the log file grows by appended
// lines in Windows-1252 with CR LF, and a failed write is told, not lost.
#include "autoread/run_log.h"
#include "support/planted_entries.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace quelvo::autoread;

TEST(LogPantalla, KeepsItsLast15000CharactersPast30000)
{
    const QString base(29990, QLatin1Char('a'));
    EXPECT_EQ(AnadirLogPantalla(base, QStringLiteral("0123456789")).size(), 30000);
    const QString largo = AnadirLogPantalla(base, QStringLiteral("0123456789X"));
    EXPECT_EQ(largo.size(), 15000);
    EXPECT_TRUE(largo.endsWith(QStringLiteral("0123456789X")));
    EXPECT_EQ(AnadirLogPantalla(QStringLiteral("ab"), QStringLiteral("cd")), QStringLiteral("abcd"));
}

TEST(FicheroLog, AppendsWindows1252LinesAndReportsFailures)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ruta = dir.filePath(kNombreLog);
    FicheroLog log(ruta);
    EXPECT_EQ(log.Tamano(), -1);
    ASSERT_TRUE(log.Escribir(QStringLiteral("** Conexión")));
    ASSERT_TRUE(log.Escribir(QStringLiteral(" OK\r\n")));
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("** Conexi\xf3n\r\n OK\r\n\r\n"));
    EXPECT_EQ(log.Tamano(), 20);
    EXPECT_EQ(log.Fallos(), 0);

    // A folder in the file's place: the write fails and is counted.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("ocupado")));
    FicheroLog malo(dir.filePath(QStringLiteral("ocupado")));
    EXPECT_FALSE(malo.Escribir(QStringLiteral("x")));
    EXPECT_FALSE(malo.Escribir(QStringLiteral("y")));
    EXPECT_EQ(malo.Fallos(), 2);
    EXPECT_FALSE(malo.Motivo().isEmpty());
    EXPECT_EQ(TextoFalloLog(malo.Ruta(), malo.Motivo()),
              QStringLiteral("!! No se pudo escribir en ") + malo.Ruta() + QStringLiteral(": ") + malo.Motivo() +
                  QStringLiteral("\r\n"));

    EXPECT_TRUE(log.Borrar());
    EXPECT_EQ(log.Tamano(), -1);
}

// In the group's program folder another user replaced the log file by a link to
// a file of this user's own, or to one he does not have yet: nothing is written
// through it. The write fails, is counted and told with the system's words for a
// link refused; the file the link leads to keeps its bytes, or is not made.
TEST(FicheroLog, ALinkInTheGroupsFolderIsNotWrittenThrough)
{
    for (const bool destinoExiste : {true, false}) {
        SCOPED_TRACE(destinoExiste ? "to a file of the user's" : "to a file not there yet");
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        if (const quelvo::test::GrupoCompartido grupo = quelvo::test::GrupoDeCarpetaCompartida(); !grupo.ok())
            GTEST_SKIP() << grupo.porQue;
        ASSERT_TRUE(quelvo::test::HacerCarpetaDelGrupo(dir.path()));
        const quelvo::test::FicheroDelUsuario perfil(destinoExiste);
        const QString ruta = dir.filePath(kNombreLog);
        ASSERT_TRUE(QFile::link(perfil.ruta(), ruta));
        FicheroLog log(ruta);
        EXPECT_FALSE(log.Escribir(QStringLiteral("** Conexión")));
        EXPECT_EQ(log.Fallos(), 1);
        EXPECT_EQ(log.Motivo().toStdString(), std::strerror(ELOOP));
        EXPECT_EQ(TextoFalloLog(ruta, log.Motivo()).toStdString(),
                  "!! No se pudo escribir en " + ruta.toStdString() + ": " + std::strerror(ELOOP) + "\r\n");
        EXPECT_EQ(perfil.Cambio(), "");
    }
}
