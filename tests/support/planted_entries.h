#pragma once
// What another user of a shared program folder may put at the name of a file
// the programs use there: entries that are no regular file (a pipe, a link to a
// file outside the folder, a link to nothing, a folder, a socket), and a link to
// a file of the user who runs the programs (his shell profile). And the folder
// itself, made one that the users of a group share.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace quelvo::test {

// A socket file that nobody listens on any more (as a display server that died
// leaves behind). True when made.
inline bool SocketAbandonado(const QString& ruta)
{
    const QByteArray nombre = QFile::encodeName(ruta);
    sockaddr_un a {};
    a.sun_family = AF_UNIX;
    if (static_cast<std::size_t>(nombre.size()) >= sizeof(a.sun_path))
        return false;
    std::memcpy(a.sun_path, nombre.constData(), static_cast<std::size_t>(nombre.size()));
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool ok = s >= 0 && ::bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof(a)) == 0;
    if (s >= 0)
        ::close(s);
    return ok;
}

struct EntradaPlantada {
    const char* nombre;
    // Puts the entry at `ruta`; a link leads to `destino` (which the link to a
    // file makes, empty). True when done.
    std::function<bool(const QString& ruta, const QString& destino)> plantar;
    // Why a settings or language file is not read with this entry at its name in
    // a folder others may write, in the system's words (or the programs' own).
    std::string motivoAlLeer;
};

inline std::vector<EntradaPlantada> EntradasPlantadas()
{
    const auto c = [](const QString& ruta) { return QFile::encodeName(ruta); };
    const std::string enlace = std::strerror(ELOOP);
    return {
        {"a pipe", [c](const QString& ruta, const QString&) { return ::mkfifo(c(ruta).constData(), 0666) == 0; },
         "not a regular file"},
        {"a link to a file",
         [c](const QString& ruta, const QString& destino) {
             QFile f(destino);
             return f.open(QIODevice::WriteOnly) && ::symlink(c(destino).constData(), c(ruta).constData()) == 0;
         },
         enlace},
        {"a link to nothing",
         [c](const QString& ruta, const QString& destino) {
             return ::symlink(c(destino).constData(), c(ruta).constData()) == 0;
         },
         enlace},
        {"a folder", [c](const QString& ruta, const QString&) { return ::mkdir(c(ruta).constData(), 0777) == 0; },
         std::strerror(EISDIR)},
        {"a socket", [](const QString& ruta, const QString&) { return SocketAbandonado(ruta); }, std::strerror(ENXIO)},
    };
}

// Runs `caso` once for each of `entradas` (each with its `nombre` and its
// `plantar`) put at `ruta` (a link leads into a folder of the run's own,
// `destino`), under a trace naming it, and takes the entry away after each.
template <typename Entrada>
void ConCadaEntrada(const std::vector<Entrada>& entradas, const QString& ruta,
                    const std::function<void(const Entrada&, const QString& destino)>& caso)
{
    for (const Entrada& e : entradas) {
        SCOPED_TRACE(e.nombre);
        QTemporaryDir fuera;
        ASSERT_TRUE(fuera.isValid());
        const QString destino = fuera.filePath(QStringLiteral("target"));
        ASSERT_TRUE(e.plantar(ruta, destino));
        caso(e, destino);
        ASSERT_TRUE(QFile::remove(ruta) || QDir(ruta).removeRecursively());
    }
}

// ConCadaEntrada for each entry of EntradasPlantadas.
inline void ConCadaEntradaPlantada(const QString& ruta,
                                   const std::function<void(const EntradaPlantada&, const QString& destino)>& caso)
{
    ConCadaEntrada(EntradasPlantadas(), ruta, caso);
}

// The group a test gives a folder that the users of a group share: one that
// other users than its owner may be in, so that the programs count the folder
// as shared (a group of one's own, which umask 002 leaves group-writable,
// would make it its owner's own). For root, group daemon (root's own group has
// no other member on most systems, and user nobody is in neither); for another
// user, a group of his login other than his primary group, or that primary
// group where it lists other members. `porQue` says why there is none here (a
// user whose only group is his own): what needs one is then left out, saying so.
struct GrupoCompartido {
    gid_t gid = 0;
    std::string porQue;
    bool ok() const { return porQue.empty(); }
};

inline GrupoCompartido GrupoDeCarpetaCompartida()
{
    GrupoCompartido r;
    if (::geteuid() == 0) {
        const group* daemon = ::getgrnam("daemon");
        if (daemon)
            r.gid = daemon->gr_gid;
        else
            r.porQue = "this system has no group daemon to share a folder with";
        return r;
    }
    const passwd* pw = ::getpwuid(::geteuid());
    if (!pw) {
        r.porQue = "this user has no account to look his groups up in";
        return r;
    }
    const std::string usuario = pw->pw_name;
    const gid_t primario = pw->pw_gid;
    std::vector<gid_t> grupos(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
    grupos.resize(static_cast<std::size_t>(std::max(::getgroups(static_cast<int>(grupos.size()), grupos.data()), 0)));
    for (const gid_t g : grupos) {
        if (g != primario) {
            r.gid = g;
            return r;
        }
    }
    if (const group* propio = ::getgrgid(primario)) {
        for (char** m = propio->gr_mem; m && *m; ++m) {
            if (usuario != *m) {
                r.gid = primario;
                return r;
            }
        }
    }
    r.porQue = "user " + usuario +
               "'s only group is his own, with no other member: a folder shared by a group needs a group of his "
               "that others may be in";
    return r;
}

// A folder that the users of its group share: group-writable, with its
// set-group-ID bit, of GrupoDeCarpetaCompartida's group. True when done; false
// also where there is no such group here (a test asks GrupoDeCarpetaCompartida
// first and skips, saying why).
inline bool HacerCarpetaDelGrupo(const QString& carpeta, mode_t modo = 02770)
{
    const GrupoCompartido grupo = GrupoDeCarpetaCompartida();
    const QByteArray c = QFile::encodeName(carpeta);
    return grupo.ok() && ::chown(c.constData(), static_cast<uid_t>(-1), grupo.gid) == 0 &&
           ::chmod(c.constData(), modo) == 0;
}

// A file of the user who runs the programs, outside the shared folder (his
// shell profile in a folder of the test's own), that another user of the group
// links to from the folder: made with a few bytes and permissions 0600, or,
// `existe` false, not made at all (a link may make a new file of the user's).
class FicheroDelUsuario {
public:
    explicit FicheroDelUsuario(bool existe, const QString& nombre = QStringLiteral(".bash_profile"))
        : ruta_(casa_.filePath(nombre)), existe_(existe)
    {
        if (!existe)
            return;
        QFile f(ruta_);
        if (f.open(QIODevice::WriteOnly) && f.write(kContenido) == kContenido.size()) {
            f.close();
            ::chmod(QFile::encodeName(ruta_).constData(), 0600);
        }
    }
    const QString& ruta() const { return ruta_; }
    // What changed in it since it was made: empty when nothing did (the same
    // bytes and permissions, or still not there).
    std::string Cambio() const
    {
        struct stat st {};
        const bool esta = ::stat(QFile::encodeName(ruta_).constData(), &st) == 0;
        if (esta != existe_)
            return esta ? "made" : "gone";
        if (!esta)
            return {};
        QFile f(ruta_);
        if (!f.open(QIODevice::ReadOnly) || f.readAll() != kContenido)
            return "bytes changed";
        return (st.st_mode & 07777) == 0600 ? std::string() : "permissions changed";
    }

private:
    inline static const QByteArray kContenido = "export PATH=$HOME/bin:$PATH\n";
    QTemporaryDir casa_;
    QString ruta_;
    bool existe_;
};

}  // namespace quelvo::test
