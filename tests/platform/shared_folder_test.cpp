// Files the programs create in their folder, when that folder is shared by the
// users of a group: a settings file replaced or created and a log appended to stay
// writable for the group whatever the login's umask; a folder of one user's own
// changes nothing, and files written outside the program folder keep the umask.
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

// In a child process of its own (the umask is the process's): a login's umask
// `mascara`, then the program's start on its folder `programa`, then a settings
// file and a log created in `destino`. True when the child ran through and left
// its umask as the login set it.
bool CrearComoPrograma(const QString& programa, const QString& destino, mode_t mascara = 022)
{
    const auto paso = [&programa, &destino, mascara](std::string&) {
        shareNewFilesWithFolderGroup(programa);
        const bool escritos =
            iniWrite(QDir(destino).filePath(QStringLiteral("quelvo.INI")), QStringLiteral("I"), QStringLiteral("N"),
                     QStringLiteral("01")) &&
            appendToFile(QDir(destino).filePath(QStringLiteral("QuelvoNet.log")), "run\r\n");
        return escritos && ::umask(mascara) == mascara;
    };
    return quelvo::test::runInChild([mascara] { ::umask(mascara); return true; }, paso) ==
           quelvo::test::ChildResult::True;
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
        ASSERT_TRUE(CrearComoPrograma(dir.path(), dir.path()));
        EXPECT_EQ(Permisos(dir.filePath(QStringLiteral("quelvo.INI"))), c.ficheros);
        EXPECT_EQ(Permisos(dir.filePath(QStringLiteral("QuelvoNet.log"))), c.ficheros);
        // A settings file replaced by the other user's program keeps the group's
        // permission too.
        ASSERT_TRUE(CrearComoPrograma(dir.path(), dir.path()));
        EXPECT_EQ(Permisos(dir.filePath(QStringLiteral("quelvo.INI"))), c.ficheros);
    }
}

// A user whose umask keeps his files to himself (077), with the program folder
// shared by a group: only what the programs make in that folder is open to the
// group; what they write anywhere else (an export, a copy of the settings) keeps
// the user's umask, also in a folder everyone or another group may write, and the
// process's umask stays his.
TEST(SharedFolder, FilesWrittenElsewhereKeepTheUsersUmask)
{
    QTemporaryDir programa;
    ASSERT_TRUE(programa.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(programa.path()).constData(), 02770), 0);
    struct Caso {
        const char* nombre;
        mode_t carpeta;
        bool delPrograma;  // the program folder itself, else a folder elsewhere
        mode_t ficheros;
    };
    for (const Caso& c : {Caso{"the group's program folder", 02770, true, 0660},
                          Caso{"a program folder of one user's own", 0700, true, 0600},
                          Caso{"a folder of the user's own", 0700, false, 0600},
                          Caso{"a folder everyone may write", 01777, false, 0600},
                          Caso{"another group's folder", 02770, false, 0600}}) {
        SCOPED_TRACE(c.nombre);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), c.carpeta), 0);
        ASSERT_TRUE(CrearComoPrograma(c.delPrograma ? dir.path() : programa.path(), dir.path(), 077));
        EXPECT_EQ(Permisos(dir.filePath(QStringLiteral("quelvo.INI"))), c.ficheros);
        EXPECT_EQ(Permisos(dir.filePath(QStringLiteral("QuelvoNet.log"))), c.ficheros);
    }
}
