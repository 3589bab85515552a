#include "platform/files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace quelvo::platform {

namespace {

// The program folder named by shareNewFilesWithFolderGroup (its canonical path).
QString& carpetaCompartida()
{
    static QString carpeta;
    return carpeta;
}

// Writes every byte to the opened file and flushes it; false when not all of
// them reached it. A write the system cut short (a full disk, a file size limit)
// leaves Qt without the system's words for it ("Unknown error"): `reason` then
// takes them from the call that failed.
bool escribirTodo(QFileDevice& f, const QByteArray& bytes, QString* reason)
{
    errno = 0;
    const bool escrito = f.write(bytes) == bytes.size();
    const bool vaciado = f.flush();
    if (escrito && vaciado && f.error() == QFileDevice::NoError)
        return true;
    const int error = errno;
    if (reason)
        *reason = error != 0 ? qt_error_string(error) : f.errorString();
    return false;
}

// Why the file that QSaveFile would replace may not be written, in the system's
// words ("Permission denied", "Read-only file system"): QSaveFile refuses such a
// file with a text of its own that names the file and gives no reason. Empty
// when the system lets this process write it.
QString motivoNoEscribible(const QString& path)
{
    if (::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0)
        return {};
    const int error = errno;
    return error == ENOENT ? QString() : qt_error_string(error);
}

// A descriptor closed when it goes out of scope.
struct Descriptor {
    int fd = -1;
    Descriptor() = default;
    explicit Descriptor(int d) : fd(d) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // Closes it now: 0, or the system's error.
    int close()
    {
        const int r = ::close(fd);
        fd = -1;
        return r == 0 || errno == EINTR ? 0 : errno;
    }
};

// False, with the system's words for `error` in `reason`.
bool fallo(int error, QString* reason)
{
    if (reason)
        *reason = qt_error_string(error);
    return false;
}

// Writes every byte; 0, or the system's error for the write that failed (a full
// disk, a file size limit cut it short).
int escribirTodo(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype queda = bytes.size();
    while (queda > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(queda));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        p += n;
        queda -= n;
    }
    return 0;
}

// A name for the temporary file beside `nombre`, unlikely to be taken.
QByteArray nombreTemporal(const QByteArray& nombre)
{
    static constexpr char kLetras[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray sufijo(6, 'x');
    for (char& c : sufijo)
        c = kLetras[QRandomGenerator::global()->bounded(static_cast<int>(sizeof(kLetras) - 1))];
    return nombre + '.' + sufijo;
}

// writeFileReplacing in a folder others may write: every name is taken as the
// entry that stands there, never followed. The temporary file is made under a
// name of its own that must not exist yet, takes the permissions of the regular
// file it replaces (or, new, those of a new file), and takes the file's name
// only once every byte of it reached the disk.
bool reemplazarSinSeguirEnlaces(const QString& carpeta, const QString& nombre, const QByteArray& bytes,
                                QString* reason)
{
    const Descriptor dir(::open(QFile::encodeName(carpeta).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd < 0)
        return fallo(errno, reason);
    const QByteArray final = QFile::encodeName(nombre);
    struct stat viejo {};
    const bool existe = ::fstatat(dir.fd, final.constData(), &viejo, AT_SYMLINK_NOFOLLOW) == 0;
    if (!existe && errno != ENOENT)
        return fallo(errno, reason);
    if (existe && S_ISLNK(viejo.st_mode))
        return fallo(ELOOP, reason);
    if (existe && S_ISDIR(viejo.st_mode))
        return fallo(EISDIR, reason);
    // A regular file this process may not write is not taken over; any other
    // entry (a pipe, a socket) is replaced as a file that was not there.
    const bool regular = existe && S_ISREG(viejo.st_mode);
    if (regular && ::faccessat(dir.fd, final.constData(), W_OK, AT_EACCESS) != 0)
        return fallo(errno, reason);

    Descriptor f;
    QByteArray temporal;
    for (int intento = 0; f.fd < 0; ++intento) {
        temporal = nombreTemporal(final);
        f.fd = ::openat(dir.fd, temporal.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        regular ? 0600 : 0666);
        if (f.fd < 0 && (errno != EEXIST || intento == 100))
            return fallo(errno, reason);
    }
    const auto deshacer = [&](int error) {
        ::unlinkat(dir.fd, temporal.constData(), 0);
        return fallo(error, reason);
    };
    if (regular) {
        if (::fchmod(f.fd, viejo.st_mode & 0777) != 0)
            return deshacer(errno);
    } else {
        shareWithFolderGroup(f.fd, QDir(carpeta).filePath(QFile::decodeName(temporal)));
    }
    if (const int error = escribirTodo(f.fd, bytes))
        return deshacer(error);
    if (::fsync(f.fd) != 0)
        return deshacer(errno);
    if (const int error = f.close())
        return deshacer(error);
    if (::renameat(dir.fd, temporal.constData(), dir.fd, final.constData()) != 0)
        return deshacer(errno);
    return true;
}

// Whether `gid` is the private group of user `owner`: his primary group, whose
// member list names nobody but him, and no other account's primary group. False
// where the system cannot tell (a group too large for the buffer has other
// members anyway).
bool grupoPrivado(uid_t owner, gid_t gid)
{
    std::vector<char> buffer(16384);
    passwd pw {};
    passwd* cuenta = nullptr;
    if (::getpwuid_r(owner, &pw, buffer.data(), buffer.size(), &cuenta) != 0 || !cuenta || pw.pw_gid != gid ||
        !pw.pw_name)
        return false;
    const QByteArray nombre = pw.pw_name;
    group g {};
    group* grupo = nullptr;
    if (::getgrgid_r(gid, &g, buffer.data(), buffer.size(), &grupo) != 0 || !grupo)
        return false;
    for (char** m = g.gr_mem; m && *m; ++m) {
        if (nombre != *m)
            return false;
    }
    bool soloEl = true;
    ::setpwent();
    while (const passwd* otro = ::getpwent()) {
        if (otro->pw_gid == gid && otro->pw_uid != owner) {
            soloEl = false;
            break;
        }
    }
    ::endpwent();
    return soloEl;
}

}  // namespace

bool groupMayWriteFolder(unsigned mode, unsigned owner, unsigned gid)
{
    return (mode & S_IWGRP) != 0 && !grupoPrivado(owner, gid);
}

bool othersMayWrite(const QString& folder)
{
    struct stat st {};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    // Another user's folder (a member of the group may have put his own in
    // place of one of the program folder's) is his to fill.
    return (st.st_mode & S_IWOTH) != 0 || (st.st_uid != ::geteuid() && st.st_uid != 0) ||
           groupMayWriteFolder(st.st_mode, st.st_uid, st.st_gid);
}

bool writeFileReplacing(const QString& path, const QByteArray& bytes, QString* reason)
{
    const QFileInfo info(path);
    if (othersMayWrite(info.absolutePath()))
        return reemplazarSinSeguirEnlaces(info.absolutePath(), info.fileName(), bytes, reason);
    QSaveFile f(path);
    auto falloGuardado = [&f, reason] {
        if (reason)
            *reason = f.errorString();
        return false;
    };
    if (!f.open(QIODevice::WriteOnly)) {
        if (reason && QFileInfo::exists(path)) {
            if (const QString motivo = motivoNoEscribible(path); !motivo.isEmpty()) {
                *reason = motivo;
                return false;
            }
        }
        return falloGuardado();
    }
    // Content smaller than the device's buffer reaches the disk only when it is
    // flushed, and a flush that fails inside commit() is not reported: flush
    // first and replace the old file only when every byte is out.
    if (!escribirTodo(f, bytes, reason)) {
        f.cancelWriting();
        return false;
    }
    return f.commit() || falloGuardado();
}

bool appendToFile(const QString& path, const QByteArray& bytes, QString* reason)
{
    const QByteArray ruta = QFile::encodeName(path);
    Descriptor f;
    if (!othersMayWrite(QFileInfo(path).absolutePath())) {
        f.fd = ::open(ruta.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    } else {
        // Made here, or else opened as it stands: never through a link, and never
        // waiting for a reader of a pipe.
        constexpr int kSinSeguir = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
        f.fd = ::open(ruta.constData(), kSinSeguir | O_CREAT | O_EXCL, 0666);
        if (f.fd >= 0)
            shareWithFolderGroup(f.fd, path);
        else if (errno == EEXIST)
            f.fd = ::open(ruta.constData(), kSinSeguir);
    }
    if (f.fd < 0)
        return fallo(errno, reason);
    if (const int error = escribirTodo(f.fd, bytes))
        return fallo(error, reason);
    if (const int error = f.close())
        return fallo(error, reason);
    return true;
}

namespace {

// Opens the entry at `path` with `flags` (never blocking) when it is a regular
// file: its descriptor, with its status in `st`. Else -1, and `r` tells why:
// nothing at its name is `missing`, with no fault; anything else is a fault in
// the system's words where it has some, else "not a regular file".
int abrirRegular(const QString& path, int flags, struct stat& st, SmallFile& r)
{
    Descriptor f(::open(QFile::encodeName(path).constData(), flags));
    if (f.fd < 0) {
        if (errno == ENOENT)
            r.missing = true;
        else
            r.fault = qt_error_string(errno);
        return -1;
    }
    if (::fstat(f.fd, &st) != 0)
        r.fault = qt_error_string(errno);
    else if (S_ISDIR(st.st_mode))
        r.fault = qt_error_string(EISDIR);
    else if (!S_ISREG(st.st_mode))
        r.fault = QStringLiteral("not a regular file");
    if (!r.fault.isEmpty())
        return -1;
    return std::exchange(f.fd, -1);
}

// Reads the file at `path` whole, opened as abrirRegular opens it, and no more
// than `maxBytes` of it.
SmallFile leerAcotado(const QString& path, int flags, qint64 maxBytes)
{
    SmallFile r;
    const auto falla = [&r](const QString& why) {
        r.fault = why;
        r.bytes.clear();
        return r;
    };
    struct stat st {};
    const Descriptor f(abrirRegular(path, flags, st, r));
    if (f.fd < 0)
        return r;
    if (st.st_size > maxBytes)
        return falla(qt_error_string(EFBIG));
    // The file may grow while it is read: never more than the bound.
    r.bytes.reserve(static_cast<qsizetype>(st.st_size));
    char trozo[16384];
    for (ssize_t n; (n = ::read(f.fd, trozo, sizeof(trozo))) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return falla(qt_error_string(errno));
        r.bytes.append(trozo, n);
        if (r.bytes.size() > maxBytes)
            return falla(qt_error_string(EFBIG));
    }
    return r;
}

constexpr int kAbrirSinEsperar = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// How a file beside the programs is opened: never waiting, and in a folder
// others may write never through a link at its name.
int banderasJuntoAlPrograma(const QString& path)
{
    int flags = kAbrirSinEsperar;
    if (othersMayWrite(QFileInfo(path).absolutePath()))
        flags |= O_NOFOLLOW;
    return flags;
}

}  // namespace

SmallFile readSmallFile(const QString& path, qint64 maxBytes)
{
    return leerAcotado(path, banderasJuntoAlPrograma(path), maxBytes);
}

namespace {

// Why the entry at `path`, opened with `flags` as abrirRegular opens it, is not
// a regular file; empty for one, and when nothing is there.
QString faltaDeRegular(const QString& path, int flags)
{
    SmallFile r;
    struct stat st {};
    const Descriptor f(abrirRegular(path, flags, st, r));
    return r.fault;
}

}  // namespace

QString regularFileFault(const QString& path)
{
    return faltaDeRegular(path, banderasJuntoAlPrograma(path));
}

QString pickedFileFault(const QString& path)
{
    return faltaDeRegular(path, kAbrirSinEsperar);
}

PickedFile readPickedFile(const QString& path, qint64 maxBytes)
{
    // The user's own choice: his links are followed wherever the file lies.
    const SmallFile leido = leerAcotado(path, kAbrirSinEsperar, maxBytes);
    PickedFile r;
    r.bytes = leido.bytes;
    r.missing = leido.missing;
    r.fault = leido.missing ? qt_error_string(ENOENT) : leido.fault;
    return r;
}

QString programFolder()
{
    QString dir = QCoreApplication::applicationDirPath();
    if (!dir.endsWith(QChar('/')) && !dir.endsWith(QChar('\\')))
        dir += QChar('/');
    return dir;
}

void shareNewFilesWithFolderGroup(const QString& folder)
{
    carpetaCompartida() = folder.isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
}

void shareWithFolderGroup(int fd, const QString& path)
{
    const QString& compartida = carpetaCompartida();
    if (compartida.isEmpty() || fd < 0)
        return;
    const QFileInfo info(path);
    const QString carpeta = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (carpeta.isEmpty() || (carpeta != compartida && !carpeta.startsWith(compartida + QChar('/'))))
        return;
    struct stat dir {};
    struct stat fichero {};
    struct stat entrada {};
    if (::stat(QFile::encodeName(carpeta).constData(), &dir) != 0 ||
        !groupMayWriteFolder(dir.st_mode, dir.st_uid, dir.st_gid) || ::fstat(fd, &fichero) != 0 ||
        !S_ISREG(fichero.st_mode) || fichero.st_gid != dir.st_gid)
        return;
    // The file open is the one that stands at its name in that folder, not one
    // a link there leads to.
    if (::lstat(QFile::encodeName(QDir(carpeta).filePath(info.fileName())).constData(), &entrada) != 0 ||
        !S_ISREG(entrada.st_mode) || entrada.st_dev != fichero.st_dev || entrada.st_ino != fichero.st_ino)
        return;
    constexpr mode_t kGrupo = S_IRGRP | S_IWGRP;
    if ((fichero.st_mode & kGrupo) != kGrupo)
        ::fchmod(fd, (fichero.st_mode & 07777) | kGrupo);
}

}  // namespace quelvo::platform
