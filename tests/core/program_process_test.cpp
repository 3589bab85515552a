// The real main program, staged into a program folder of its own as the README's
// steps make one, started as a user starts it: without the variables that the
// scripts set, and as root, as in containers and under service accounts.
#include "support/process_run.h"
#include "support/fixtures/test_database.h"
#include "support/made_locale.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <unistd.h>

using quelvo::test::Ejecutar;

namespace {

// The program's local service port: taken by another copy of the program, it
// would answer with a box that nobody closes here.
void PuertoDelServicioLibre()
{
    QTcpServer sonda;
    ASSERT_TRUE(sonda.listen(QHostAddress::LocalHost, 6060))
        << "127.0.0.1:6060 is taken (another quelvo running?): " << sonda.errorString().toStdString();
}

// A program folder at `raiz` as the README's steps make one.
void Escenificar(const QString& raiz)
{
    QProcess stage;
    ASSERT_TRUE(Ejecutar(stage, QStringLiteral(CMAKE_EXE),
                         {QStringLiteral("-DSRC=") + quelvo::test::CarpetaFuentes(), QStringLiteral("-DDEST=") + raiz,
                          QStringLiteral("-DPROGRAMS=" QUELVO_EXE), QStringLiteral("-P"),
                          quelvo::test::CarpetaFuentes() + QStringLiteral("/cmake/StageFolder.cmake")},
                         120000));
    ASSERT_EQ(stage.exitCode(), 0) << stage.readAllStandardError().toStdString();
}

QByteArray Contenido(const QString& ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(ProgramProcess, StartedAsRootWithoutTheSandboxVariableItReachesItsWindowsAndEndsCleanly)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the web engine's sandbox refuses only root";
    ASSERT_NO_FATAL_FAILURE(PuertoDelServicioLibre());

    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    // A folder path as users have them, with a blank and a non-ASCII letter.
    const QString raiz = carpeta.filePath(QStringLiteral("Mis proyectos ñ/stage"));
    ASSERT_NO_FATAL_FAILURE(Escenificar(raiz));

    // A price the shutdown writes back in its own form.
    QFile ini(raiz + QStringLiteral("/quelvo.INI"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    QByteArray ajustes = ini.readAll();
    ini.close();
    ASSERT_TRUE(ajustes.contains("T4=0.250000\r\n"));
    ajustes.replace("T4=0.250000\r\n", "T4=0.5\r\n");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(ini.write(ajustes), ajustes.size());
    ini.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // A runtime folder of this run alone, whatever else runs on the machine (the
    // one-copy lock is the program folder's own).
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), carpeta.path());
    // Once the web page has loaded, the main window is closed as its user would.
    env.insert(QStringLiteral("QUELVO_CLOSE_WHEN_LOADED"), QStringLiteral("1"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(raiz);
    // The README's gateway command line, its address on this machine: the record is
    // stored as the last step of start-up, after the main window has been shown.
    const QString linea = QStringLiteral(
        "/TEXT=Gateway 2/DIR=5/PORT=502/MODEL=8423/SET=9600,N,8,1/CONEX=PASARELA/IP=127.0.0.1/LANG=EN");
    ASSERT_TRUE(Ejecutar(p, raiz + QStringLiteral("/quelvo"), {linea}, 90000)) << "still running";
    const QString errores = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << errores.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << errores.toStdString();

    // Standard error says the web view runs without its sandbox, once, and no page
    // outlived its profile at the end.
    const QStringList lineas = errores.split(QChar('\n'));
    EXPECT_EQ(lineas.filter(QStringLiteral("quelvo: Running as root: the web view runs without its sandbox")).size(), 1)
        << errores.toStdString();
    EXPECT_TRUE(lineas.filter(QStringLiteral("Release of profile requested")).isEmpty()) << errores.toStdString();

    // Start-up got to its last step (the record), and the shutdown wrote the prices
    // (the language too, at start-up).
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("program_process"));
        db.setDatabaseName(raiz + QStringLiteral("/quelvo.db"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM equipos WHERE DESCRIPCION = 'Gateway 2'")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 1);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("program_process"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    ajustes = ini.readAll();
    EXPECT_TRUE(ajustes.contains("\r\nT4=0.500000\r\n")) << ajustes.toStdString();
    EXPECT_TRUE(ajustes.contains("\r\nN=01\r\n")) << ajustes.toStdString();
}

TEST(ProgramProcess, StartedAndClosedUnderALocaleWhosePointIsNotOneByteItKeepsThePrices)
{
    ASSERT_NO_FATAL_FAILURE(PuertoDelServicioLibre());
    // The system's locale of a user in Afghanistan: its decimal point is "\u066b",
    // two bytes in UTF-8.
    const quelvo::test::LocaleHecho locale(QStringLiteral("ps_AF"));
    ASSERT_TRUE(locale.ok()) << locale.error().toStdString();
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    const QString raiz = carpeta.filePath(QStringLiteral("stage"));
    ASSERT_NO_FATAL_FAILURE(Escenificar(raiz));
    const QByteArray antes = Contenido(raiz + QStringLiteral("/quelvo.INI"));
    ASSERT_TRUE(antes.contains("\r\nT1=0.250000\r\n"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), carpeta.path());
    env.insert(QStringLiteral("QUELVO_CLOSE_WHEN_LOADED"), QStringLiteral("1"));
    env.insert(QStringLiteral("LOCPATH"), locale.carpeta());
    env.insert(QStringLiteral("LC_ALL"), locale.nombre());
    env.insert(QStringLiteral("LANG"), locale.nombre());
    // Started and closed twice: a price misread at the first end would be written
    // worse at the second.
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(raiz);
        ASSERT_TRUE(Ejecutar(p, raiz + QStringLiteral("/quelvo"), {QStringLiteral("x")}, 90000)) << "still running";
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    const QByteArray despues = Contenido(raiz + QStringLiteral("/quelvo.INI"));
    for (const char* precio : {"T1=0.250000", "T2=0.250000", "T3=0.250000", "T4=0.250000"})
        EXPECT_TRUE(despues.contains(QByteArray("\r\n") + precio + "\r\n")) << precio << "\n" << despues.toStdString();
}
