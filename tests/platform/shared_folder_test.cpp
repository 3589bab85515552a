// Files the programs create in their folder, when that folder is shared by the
// users of a group: a settings file replaced or created and a log appended to stay
// writable for the group whatever the login's umask; a folder of one user's own
// changes nothing.
#include "platform/files.h"
#include "platform/ini_file.h"
#include "support/child_process.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace quelvo::platform;

namespace {

mode_t Permisos(const QString& ruta)
{
    struct stat st {};
    return ::stat(QFile::encodeName(ruta).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// In a child process of its own (the umask is the process's): a login's usual
// umask, then the program's start in `carpeta`, then a settings file and a log
// created there. True when the child ran through.
bool CrearComoPrograma(const QString& carpeta)
{
    const auto programa = [&carpeta](std::string&) {
        shareNewFilesWithFolderGroup(carpeta);
        return iniWrite(QDir(carpeta).filePath(QStringLiteral("quelvo.INI")), QStringLiteral("I"), QStringLiteral("N"),
                        QStringLiteral("01")) &&
               appendToFile(QDir(carpeta).filePath(QStringLiteral("QuelvoNet.log")), "run\r\n");
    };
    return quelvo::test::runInChild([] { ::umask(022); return true; }, programa) == quelvo::test::ChildResult::True;
}

}  // namespace

TEST(SharedFolder, FilesCreatedInAGroupsFolderStayWritableForTheGroup)
{
    struct Caso {
        const char* nombre;
        mode_t carpeta;
        mode_t ficheros;
    };
    for (const Caso& c : {Caso{"group's folder", 02775, 0664}, Caso{"one user's folder", 0755, 0644}}) {
        SCOPED_TRACE(c.nombre);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), c.carpeta), 0);
        ASSERT_TRUE(CrearComoPrograma(dir.path()));
        EXPECT_EQ(Permisos(dir.filePath(QStringLiteral("quelvo.INI"))), c.ficheros);
        EXPECT_EQ(Permisos(dir.filePath(QStringLiteral("QuelvoNet.log"))), c.ficheros);
        // A settings file replaced by the other user's program keeps the group's
        // permission too.
        ASSERT_TRUE(CrearComoPrograma(dir.path()));
        EXPECT_EQ(Permisos(dir.filePath(QStringLiteral("quelvo.INI"))), c.ficheros);
    }
}
