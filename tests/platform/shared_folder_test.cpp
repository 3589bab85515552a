// Files the programs create in their folder, when that folder is shared by the
// users of a group: a settings file replaced or created and a log appended to stay
// writable for the group whatever the login's umask; a folder of one user's own
// (also one that umask 002 left writable by a group of his own that no one else
// is in) changes nothing, and files written outside the program folder keep the
// umask.
// In a folder others may write, what another user put at a file's name is never
// written through.
#include "platform/files.h"
#include "platform/ini_file.h"
#include "platform/single_instance.h"
#include "support/child_process.h"
#include "support/planted_entries.h"
#include "support/reachable_temp_dir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace quelvo::platform;
using quelvo::test::GrupoCompartido;
using quelvo::test::GrupoDeCarpetaCompartida;
using quelvo::test::HacerCarpetaDelGrupo;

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

// Gives the folder `modo`: a group's folder (`delGrupo`) of a group that other
// users may be in (HacerCarpetaDelGrupo), any other as it was made. True when
// done.
bool DarModo(const QString& carpeta, mode_t modo, bool delGrupo)
{
    return delGrupo ? HacerCarpetaDelGrupo(carpeta, modo) : ::chmod(QFile::encodeName(carpeta).constData(), modo) == 0;
}

}  // namespace

TEST(SharedFolder, FilesCreatedInAGroupsFolderStayWritableForTheGroup)
{
    struct Caso {
        const char* nombre;
        mode_t carpeta;
        bool delGrupo;
        mode_t ficheros;
    };
    const GrupoCompartido grupo = GrupoDeCarpetaCompartida();
    for (const Caso& c : {Caso{"group's folder", 02775, true, 0664}, Caso{"one user's folder", 0755, false, 0644}}) {
        SCOPED_TRACE(c.nombre);
        if (c.delGrupo && !grupo.ok())
            continue;  // left out, said below
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(DarModo(dir.path(), c.carpeta, c.delGrupo));
        ASSERT_TRUE(CrearComoPrograma(dir.path(), dir.path()));
        EXPECT_EQ(Permisos(dir.filePath(QStringLiteral("quelvo.INI"))), c.ficheros);
        EXPECT_EQ(Permisos(dir.filePath(QStringLiteral("QuelvoNet.log"))), c.ficheros);
        // A settings file replaced by the other user's program keeps the group's
        // permission too.
        ASSERT_TRUE(CrearComoPrograma(dir.path(), dir.path()));
        EXPECT_EQ(Permisos(dir.filePath(QStringLiteral("quelvo.INI"))), c.ficheros);
    }
    if (!grupo.ok())
        GTEST_SKIP() << "the group's folder left out: " << grupo.porQue;
}

// A user whose umask keeps his files to himself (077), with the program folder
// shared by a group: only what the programs make in that folder is open to the
// group; what they write anywhere else (an export, a copy of the settings) keeps
// the user's umask, also in a folder everyone or another group may write, and the
// process's umask stays his.
TEST(SharedFolder, FilesWrittenElsewhereKeepTheUsersUmask)
{
    const GrupoCompartido grupo = GrupoDeCarpetaCompartida();
    if (!grupo.ok())
        GTEST_SKIP() << grupo.porQue;
    QTemporaryDir programa;
    ASSERT_TRUE(programa.isValid());
    ASSERT_TRUE(HacerCarpetaDelGrupo(programa.path()));
    struct Caso {
        const char* nombre;
        mode_t carpeta;
        bool delGrupo;
        bool delPrograma;  // the program folder itself, else a folder elsewhere
        mode_t ficheros;
    };
    for (const Caso& c : {Caso{"the group's program folder", 02770, true, true, 0660},
                          Caso{"a program folder of one user's own", 0700, false, true, 0600},
                          Caso{"a folder of the user's own", 0700, false, false, 0600},
                          Caso{"a folder everyone may write", 01777, false, false, 0600},
                          Caso{"another group's folder", 02770, true, false, 0600}}) {
        SCOPED_TRACE(c.nombre);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(DarModo(dir.path(), c.carpeta, c.delGrupo));
        ASSERT_TRUE(CrearComoPrograma(c.delPrograma ? dir.path() : programa.path(), dir.path(), 077));
        EXPECT_EQ(Permisos(dir.filePath(QStringLiteral("quelvo.INI"))), c.ficheros);
        EXPECT_EQ(Permisos(dir.filePath(QStringLiteral("QuelvoNet.log"))), c.ficheros);
    }
}

// Another user of the group replaces a file of the shared program folder (a
// settings file, a log) by a link to a file of this user's own (his shell
// profile), or to one that does not exist yet: the programs never write through
// it, whether they replace the file or append to it. The write is refused with
// the system's words for a link refused; the file the link leads to keeps its
// bytes and permissions, or is not made; the link stays, and nothing else is
// left in the folder. In a folder of this user's own, a link he made there is
// followed as before.
TEST(SharedFolder, ALinkAtAFilesNameIsNeverWrittenThrough)
{
    const std::string refusal = std::strerror(ELOOP);
    struct Escritor {
        const char* nombre;
        const char* fichero;
        std::function<bool(const QString&, QString*)> escribir;
    };
    const Escritor escritores[] = {
        {"settings key", "quelvo.INI",
         [](const QString& p, QString* r) {
             return iniWrite(p, QStringLiteral("I"), QStringLiteral("N"), QStringLiteral("01"), r);
         }},
        {"whole file replaced", "quelvorele.INI",
         [](const QString& p, QString* r) { return writeFileReplacing(p, "[CONFIG]\r\nIP=10.0.0.1\r\n", r); }},
        {"log appended to", "QuelvoNet.log",
         [](const QString& p, QString* r) { return appendToFile(p, "** run\r\n", r); }},
    };
    struct Carpeta {
        const char* nombre;
        mode_t modo;
        bool delGrupo;
        bool seguido;  // the link is followed there
    };
    const Carpeta carpetas[] = {
        {"the group's folder", 02770, true, false},
        {"a folder everyone may write", 0777, false, false},
        {"a folder of the user's own", 0700, false, true},
    };
    const GrupoCompartido grupo = GrupoDeCarpetaCompartida();
    for (const Carpeta& c : carpetas) {
        if (c.delGrupo && !grupo.ok())
            continue;  // left out, said below
        for (const Escritor& e : escritores) {
            for (const bool destinoExiste : {true, false}) {
                SCOPED_TRACE(std::string(c.nombre) + ", " + e.nombre +
                             (destinoExiste ? ", to a file of the user's" : ", to a file not there yet"));
                QTemporaryDir dir;
                ASSERT_TRUE(dir.isValid());
                ASSERT_TRUE(DarModo(dir.path(), c.modo, c.delGrupo));
                const quelvo::test::FicheroDelUsuario perfil(destinoExiste);
                const QString ruta = dir.filePath(QLatin1String(e.fichero));
                ASSERT_TRUE(QFile::link(perfil.ruta(), ruta));
                shareNewFilesWithFolderGroup(dir.path());
                QString motivo;
                const bool escrito = e.escribir(ruta, &motivo);
                shareNewFilesWithFolderGroup(QString());
                if (c.seguido) {
                    EXPECT_TRUE(escrito) << motivo.toStdString();
                    EXPECT_NE(perfil.Cambio(), "");
                    continue;
                }
                EXPECT_FALSE(escrito);
                EXPECT_EQ(motivo.toStdString(), refusal);
                EXPECT_EQ(perfil.Cambio(), "");
                EXPECT_EQ(QFile::symLinkTarget(ruta).toStdString(), perfil.ruta().toStdString());
                EXPECT_EQ(QDir(dir.path())
                              .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System)
                              .join(QChar('|'))
                              .toStdString(),
                          e.fichero);
            }
        }
    }
    if (!grupo.ok())
        GTEST_SKIP() << "the group's folder left out: " << grupo.porQue;
}

// A file opened through a link at a name in the group's folder is not that
// folder's file, even when it has the folder's group: it keeps its permissions.
// Only the regular file that stands at its name in the folder is opened to the
// group.
TEST(SharedFolder, OnlyTheFileAtItsNameInTheFolderIsOpenedToTheGroup)
{
    if (const GrupoCompartido grupo = GrupoDeCarpetaCompartida(); !grupo.ok())
        GTEST_SKIP() << grupo.porQue;
    QTemporaryDir dir, fuera;
    ASSERT_TRUE(dir.isValid() && fuera.isValid());
    const QByteArray carpeta = QFile::encodeName(dir.path());
    ASSERT_TRUE(HacerCarpetaDelGrupo(dir.path()));
    struct stat st {};
    ASSERT_EQ(::stat(carpeta.constData(), &st), 0);
    const auto crear = [&st](const QString& ruta) {
        const int fd = ::open(QFile::encodeName(ruta).constData(), O_RDWR | O_CREAT | O_EXCL, 0600);
        // The folder's group, as its set-group-ID bit gives a file made in it.
        EXPECT_EQ(::fchown(fd, static_cast<uid_t>(-1), st.st_gid), 0);
        return fd;
    };
    const QString destino = fuera.filePath(QStringLiteral("target"));
    const QString enlace = dir.filePath(QStringLiteral("QuelvoNet.log"));
    const QString propio = dir.filePath(QStringLiteral("quelvo.INI"));
    const int fdDestino = crear(destino);
    const int fdPropio = crear(propio);
    ASSERT_GE(fdDestino, 0);
    ASSERT_GE(fdPropio, 0);
    ASSERT_TRUE(QFile::link(destino, enlace));
    shareNewFilesWithFolderGroup(dir.path());
    shareWithFolderGroup(fdDestino, enlace);
    shareWithFolderGroup(fdPropio, propio);
    shareNewFilesWithFolderGroup(QString());
    ::close(fdDestino);
    ::close(fdPropio);
    EXPECT_EQ(Permisos(destino), 0600u);
    EXPECT_EQ(Permisos(propio), 0660u);
}

// What the programs read beside them (settings, language files) is read only
// when a regular file of sensible size stands at its name, never waiting: in a
// folder others may write, a link there is not followed (another user may have
// put it there, to an endless device or to a file of this user's); in a folder
// of the user's own, his link to a regular file is. A pipe, a device, a folder
// or a socket is never read nor waited on, wherever it is, and a file larger
// than the bound is not read. Such a file is never written over either: a key
// written to it is refused with the same reason, and the entry stays as it was.
TEST(SharedFolder, OnlyASmallRegularFileIsReadAndNothingElseIsWaitedOn)
{
    QTemporaryDir fuera;
    ASSERT_TRUE(fuera.isValid());
    const QString suyo = fuera.filePath(QStringLiteral("suyo.INI"));
    {
        QFile f(suyo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("[I]\r\nN=03\r\n") > 0);
    }
    // A file within the bound is read whole, one byte more is not.
    EXPECT_EQ(readSmallFile(suyo, 11).bytes, QByteArray("[I]\r\nN=03\r\n"));
    EXPECT_EQ(readSmallFile(suyo, 10).fault.toStdString(), std::strerror(EFBIG));
    const std::string enlace = std::strerror(ELOOP);
    const std::string irregular = "not a regular file";
    struct Entrada {
        const char* nombre;
        std::function<bool(const QString&)> plantar;
        std::string enGrupo;  // the fault in a group's folder (empty: read)
        std::string enPropia;  // in a folder of the user's own
    };
    const auto c = [](const QString& r) { return QFile::encodeName(r); };
    const Entrada entradas[] = {
        {"a regular file",
         [](const QString& r) {
             QFile f(r);
             return f.open(QIODevice::WriteOnly) && f.write("[I]\r\nN=03\r\n") > 0;
         },
         "", ""},
        {"a link to a regular file", [&](const QString& r) { return QFile::link(suyo, r); }, enlace, ""},
        {"a link to an endless device", [](const QString& r) { return QFile::link(QStringLiteral("/dev/zero"), r); },
         enlace, irregular},
        {"a pipe", [c](const QString& r) { return ::mkfifo(c(r).constData(), 0666) == 0; }, irregular, irregular},
        {"a folder", [c](const QString& r) { return ::mkdir(c(r).constData(), 0777) == 0; }, std::strerror(EISDIR),
         std::strerror(EISDIR)},
        {"a socket", [](const QString& r) { return quelvo::test::SocketAbandonado(r); }, std::strerror(ENXIO),
         std::strerror(ENXIO)},
        {"a file larger than a settings file holds",
         [](const QString& r) {
             QFile f(r);
             return f.open(QIODevice::WriteOnly) && f.resize(kSmallFileMax + 1);
         },
         std::strerror(EFBIG), std::strerror(EFBIG)},
    };
    const GrupoCompartido grupo = GrupoDeCarpetaCompartida();
    for (const auto& [carpeta, modo] : {std::pair{"the group's folder", 02770}, std::pair{"the user's own", 0700}}) {
        if (modo != 0700 && !grupo.ok())
            continue;  // left out, said below
        for (const Entrada& e : entradas) {
            SCOPED_TRACE(std::string(carpeta) + ", " + e.nombre);
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            ASSERT_TRUE(DarModo(dir.path(), static_cast<mode_t>(modo), modo != 0700));
            const QString ruta = dir.filePath(QStringLiteral("quelvo.INI"));
            ASSERT_TRUE(e.plantar(ruta));
            const std::string esperado = modo == 0700 ? e.enPropia : e.enGrupo;
            const SmallFile leido = readSmallFile(ruta);
            EXPECT_EQ(leido.fault.toStdString(), esperado);
            EXPECT_FALSE(leido.missing);
            EXPECT_EQ(iniFileFault(ruta).toStdString(), esperado);
            // Looked at without reading it (as the database's files are): the
            // same verdict, but a file of any size passes.
            EXPECT_EQ(regularFileFault(ruta).toStdString(), esperado == std::strerror(EFBIG) ? "" : esperado);
            EXPECT_EQ(iniRead(ruta, QStringLiteral("I"), QStringLiteral("N")),
                      esperado.empty() ? QStringLiteral("03") : QString());
            struct stat antes {};
            ASSERT_EQ(::lstat(c(ruta).constData(), &antes), 0);
            QString motivo;
            const bool escrito = iniWrite(ruta, QStringLiteral("I"), QStringLiteral("N"), QStringLiteral("01"), &motivo);
            EXPECT_EQ(escrito, esperado.empty());
            if (!esperado.empty()) {
                EXPECT_EQ(motivo.toStdString(), esperado);
                struct stat despues {};
                ASSERT_EQ(::lstat(c(ruta).constData(), &despues), 0);
                EXPECT_EQ(despues.st_ino, antes.st_ino) << "the entry was replaced";
                EXPECT_EQ(despues.st_size, antes.st_size);
            }
        }
    }
    // Nothing at the name: no fault, read as empty.
    const SmallFile nada = readSmallFile(fuera.filePath(QStringLiteral("missing.INI")));
    EXPECT_TRUE(nada.missing);
    EXPECT_TRUE(nada.usable());
    EXPECT_TRUE(nada.bytes.isEmpty());
    EXPECT_EQ(regularFileFault(fuera.filePath(QStringLiteral("missing.INI"))), QString());
    if (!grupo.ok())
        GTEST_SKIP() << "the group's folder left out: " << grupo.porQue;
}

namespace {

// Whether group `gid` is user `nombre`'s (`uid`) own, as the systems that give
// each user a group of his own make it: his primary group, no other user listed
// in it, no other account's primary group.
bool GrupoSoloSuyo(const std::string& nombre, uid_t uid, gid_t gid)
{
    const group* g = ::getgrgid(gid);
    if (!g)
        return false;
    for (char** m = g->gr_mem; m && *m; ++m) {
        if (nombre != *m)
            return false;
    }
    bool solo = true;
    ::setpwent();
    while (const passwd* otro = ::getpwent())
        solo = solo && (otro->pw_gid != gid || otro->pw_uid == uid);
    ::endpwent();
    return solo;
}

// Accounts made for a test (root alone may), removed with the object, the last
// made first, and any group of theirs left behind after them.
class CuentasDePaso {
public:
    CuentasDePaso() = default;
    CuentasDePaso(const CuentasDePaso&) = delete;
    CuentasDePaso& operator=(const CuentasDePaso&) = delete;
    ~CuentasDePaso()
    {
        while (!usuarios_.empty())
            Quitar(usuarios_.back());
        for (const QString& g : grupos_) {
            if (::getgrnam(g.toLocal8Bit().constData()))
                QProcess::execute(QStringLiteral("groupdel"), {g});
        }
    }

    // Makes user `nombre` with useradd's `opciones` (no home); true when made.
    bool Hacer(const QString& nombre, const QStringList& opciones)
    {
        const QStringList sinCasa{QStringLiteral("-M"), QStringLiteral("-s"), QStringLiteral("/usr/sbin/nologin")};
        if (QProcess::execute(QStringLiteral("useradd"), sinCasa + opciones + QStringList{nombre}) != 0)
            return false;
        usuarios_ << nombre;
        grupos_ << nombre;  // the group of his own, where one was made
        return true;
    }

    void Quitar(const QString& nombre)
    {
        QProcess::execute(QStringLiteral("userdel"), {nombre});
        usuarios_.removeAll(nombre);
    }

private:
    QStringList usuarios_;
    QStringList grupos_;
};

}  // namespace

// A folder of one's own that umask 002 leaves group-writable (drwxrwxr-x) for
// its owner's own group, which no one else is in, is his own: his link at a
// settings file's name there is read and written through, and a file the
// programs make there keeps his umask. Once the group is another user's too
// (listed as a member of it, or as his primary group) the same folder is
// shared: the link is refused, and a file made there is opened to the group;
// another user kept out of a file of the owner's is told to join the group only
// then. As root, the owner and the others are accounts made for the test; any
// other user is the owner himself, his own group used where it is his alone and
// a group of his that others may be in for a shared folder.
TEST(SharedFolder, AFolderOfItsOwnersOwnGroupIsHisAndOneOfAGroupWithOtherMembersIsShared)
{
    const bool root = ::geteuid() == 0;
    const std::string enlace = std::strerror(ELOOP);
    quelvo::test::ReachableTempDir base(0755);
    ASSERT_TRUE(base.isValid());
    if (root && !base.reachable())
        GTEST_SKIP() << base.why();
    CuentasDePaso cuentas;
    const QString sufijo = QString::number(::getpid());
    const QString dueno = QStringLiteral("quelvo-own-") + sufijo;
    uid_t uid = ::geteuid();
    gid_t propio = ::getegid();
    std::string nombre;
    if (root) {
        ASSERT_TRUE(cuentas.Hacer(dueno, {QStringLiteral("--user-group")}));
        const passwd* pw = ::getpwnam(dueno.toLocal8Bit().constData());
        ASSERT_NE(pw, nullptr);
        uid = pw->pw_uid;
        propio = pw->pw_gid;
        nombre = pw->pw_name;
    } else {
        const passwd* pw = ::getpwuid(uid);
        ASSERT_NE(pw, nullptr);
        propio = pw->pw_gid;
        nombre = pw->pw_name;
    }
    const GrupoCompartido compartido = GrupoDeCarpetaCompartida();
    struct Caso {
        const char* nombre;
        std::function<std::string()> preparar;  // why not here, or empty once made
        bool compartida;
    };
    const std::vector<Caso> casos = {
        {"his own group, which no one else is in",
         [&]() -> std::string {
             if (root || GrupoSoloSuyo(nombre, uid, propio))
                 return {};
             return "user " + nombre + "'s primary group has other users: he has no group of his own";
         },
         false},
        {"a group with other members",
         [&]() -> std::string {
             if (root) {
                 // Another user listed in the owner's group.
                 return cuentas.Hacer(QStringLiteral("quelvo-mem-") + sufijo,
                                      {QStringLiteral("--user-group"), QStringLiteral("-G"), dueno})
                            ? std::string()
                            : "useradd failed";
             }
             if (!compartido.ok())
                 return compartido.porQue;
             propio = compartido.gid;
             return {};
         },
         true},
        {"a group that is another account's primary group",
         [&]() -> std::string {
             if (!root)
                 return "needs root, to make the other account";
             cuentas.Quitar(QStringLiteral("quelvo-mem-") + sufijo);
             const QStringList opciones{QStringLiteral("-N"), QStringLiteral("-g"), dueno};
             return cuentas.Hacer(QStringLiteral("quelvo-pri-") + sufijo, opciones) ? std::string() : "useradd failed";
         },
         true},
    };
    std::string omitidos;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        if (const std::string porQue = c.preparar(); !porQue.empty()) {
            omitidos += std::string(omitidos.empty() ? "" : "; ") + c.nombre + ": " + porQue;
            continue;
        }
        // The folder as umask 002 leaves it, with the owner's file outside it.
        const QString carpeta = base.filePath(QStringLiteral("programa-%1").arg(c.compartida));
        const QString fuera = base.filePath(QStringLiteral("fuera-%1").arg(c.compartida));
        const QString perfil = QDir(fuera).filePath(QStringLiteral("perfil.INI"));
        for (const QString& f : {carpeta, fuera})
            ASSERT_TRUE(QDir().mkdir(f));
        ASSERT_TRUE(QFile(perfil).open(QIODevice::WriteOnly));
        for (const QString& f : {carpeta, fuera, perfil}) {
            const gid_t grupo = f == carpeta ? propio : static_cast<gid_t>(-1);
            ASSERT_EQ(::chown(QFile::encodeName(f).constData(), uid, grupo), 0);
        }
        // With its set-group-ID bit where it is shared, so that the files made
        // there take its group as well where it is not the owner's primary one.
        ASSERT_EQ(::chmod(QFile::encodeName(carpeta).constData(), c.compartida ? 02775 : 0775), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(fuera).constData(), 0700), 0);
        const QString fichero = QDir(carpeta).filePath(QStringLiteral("quelvo.INI"));
        const QString log = QDir(carpeta).filePath(QStringLiteral("QuelvoNet.log"));
        // What the owner's programs do there, under umask 022 (a later login,
        // an unattended run): told as one line.
        const auto comoDueno = [&] {
            return !root || (::initgroups(nombre.c_str(), propio) == 0 && ::setgid(propio) == 0 && ::setuid(uid) == 0);
        };
        const auto enLaCarpeta = [&](std::string& texto) {
            ::umask(022);
            QFile::link(perfil, fichero);
            shareNewFilesWithFolderGroup(carpeta);
            QString motivo;
            const bool escrito = iniWrite(fichero, QStringLiteral("I"), QStringLiteral("N"), QStringLiteral("01"),
                                          &motivo);
            appendToFile(log, "run\r\n");
            char modo[8];
            std::snprintf(modo, sizeof(modo), "%04o", static_cast<unsigned>(Permisos(log)));
            texto = std::string(othersMayWrite(carpeta) ? "shared" : "own") +
                    ", read: " + readSmallFile(fichero).fault.toStdString() +
                    ", written: " + (escrito ? std::string("yes") : motivo.toStdString()) + ", log " + modo;
            return true;
        };
        std::string visto;
        ASSERT_EQ(quelvo::test::runInChild(comoDueno, enLaCarpeta, &visto), quelvo::test::ChildResult::True);
        EXPECT_EQ(visto, c.compartida ? "shared, read: " + enlace + ", written: " + enlace + ", log 0664"
                                      : "own, read: , written: yes, log 0644");
        if (root) {
            // A file of the owner's that his group may read and write, which
            // user nobody (in none of his groups) may not open.
            const QString suyo = QDir(carpeta).filePath(QStringLiteral("quelvorele.INI"));
            ASSERT_TRUE(QFile(suyo).open(QIODevice::WriteOnly));
            ASSERT_EQ(::chown(QFile::encodeName(suyo).constData(), uid, propio), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(suyo).constData(), 0660), 0);
            const auto aviso = [&suyo](std::string& texto) {
                QString grupo;
                texto = folderGroupStepForThisUser(suyo, &grupo) == GroupStep::Join ? "join " + grupo.toStdString()
                                                                                    : "no advice";
                return true;
            };
            ASSERT_EQ(quelvo::test::runInChild(quelvo::test::becomeNobody, aviso, &visto),
                      quelvo::test::ChildResult::True);
            EXPECT_EQ(visto, c.compartida ? "join " + dueno.toStdString() : "no advice");
        }
        QDir(carpeta).removeRecursively();
        QDir(fuera).removeRecursively();
    }
    if (!omitidos.empty())
        GTEST_SKIP() << "left out: " << omitidos;
}
