#include "relaytool/run_log.h"

#include "platform/clock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quelvo::relaytool;

namespace {

QByteArray Leer(const QString& ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(RegistroLog, EntriesAreAppendedAsWindowsLines)
{
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("quelvorele Log.txt"));
    ASSERT_TRUE(AnadirAlLog(ruta, QStringLiteral("first")));
    ASSERT_TRUE(AnadirAlLog(ruta, QStringLiteral("T\u00c9ST\r\n   two lines")));
    ASSERT_TRUE(AnadirAlLog(ruta, QString()));
    EXPECT_EQ(Leer(ruta), QByteArray("first\r\nT\xC9ST\r\n   two lines\r\n\r\n"));
}

TEST(RegistroLog, AFailingWriteIsTriedFourTimesApart)
{
    quelvo::platform::setTimeScale(20);
    QTemporaryDir dir;
    // A folder in the log file's place cannot be opened for appending.
    const QString ruta = dir.filePath(QStringLiteral("quelvorele Log.txt"));
    ASSERT_TRUE(QDir().mkpath(ruta));
    const qint64 inicio = quelvo::platform::tickCount();
    EXPECT_EQ(EscribirLogFichero(ruta, QStringLiteral("entry")), 0);
    EXPECT_GE(quelvo::platform::tickCount() - inicio, 3 * kPausaReintentoLog);
    // A writable file takes the entry at the first try.
    const QString bueno = dir.filePath(QStringLiteral("other.txt"));
    EXPECT_EQ(EscribirLogFichero(bueno, QStringLiteral("entry")), 1);
    quelvo::platform::setTimeScale(1);
}

TEST(RegistroLog, ViewShowsTheLastCharactersOfTheFile)
{
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("quelvorele Log.txt"));
    EXPECT_EQ(LeerFinalLog(ruta).estado, QStringLiteral("Empty"));
    EXPECT_EQ(LeerFinalLog(ruta).texto, QString());

    // 50000 characters in lines of 97 characters plus CR LF, the last one cut.
    QByteArray contenido;
    int linea = 0;
    while (contenido.size() < 50000) {
        QByteArray l = "L" + QByteArray::number(linea++).rightJustified(6, '0');
        l += QByteArray(90, 'x');
        contenido += l + "\r\n";
    }
    contenido.truncate(50000);
    {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenido);
    }
    const VistaLog v = LeerFinalLog(ruta);
    EXPECT_EQ(v.estado, QStringLiteral("OK"));
    ASSERT_EQ(v.texto.size(), kMaximoVistaLog);
    // The file ends inside a line: the view adds its line break.
    EXPECT_EQ(v.texto, QString::fromLatin1(contenido + "\r\n").right(kMaximoVistaLog));
    EXPECT_FALSE(v.texto.startsWith(QStringLiteral("L")));  // it begins in the middle of a line

    // Lines ended by CR alone are shown as lines.
    {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("a\rb\r\nc");
    }
    EXPECT_EQ(LeerFinalLog(ruta).texto, QStringLiteral("a\r\nb\r\nc\r\n"));
}

TEST(RegistroLog, DeleteReportsItsOutcome)
{
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("quelvorele Log.txt"));
    EXPECT_EQ(BorrarLog(ruta), QStringLiteral("Empty"));
    ASSERT_TRUE(AnadirAlLog(ruta, QStringLiteral("x")));
    EXPECT_EQ(BorrarLog(ruta), QStringLiteral("OK"));
    EXPECT_FALSE(QFile::exists(ruta));
}
