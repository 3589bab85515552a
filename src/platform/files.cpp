#include "platform/files.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace

bool writeFileReplacing(const QString& path, const QByteArray& bytes, QString* reason)
{
    const bool nuevo = !QFileInfo::exists(path);
    QSaveFile f(path);
    auto fallo = [&f, reason] {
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
        return fallo();
    }
    // A file replaced keeps its permissions (QSaveFile copies them); a new one,
    // still under its temporary name, takes the group's where it is shared.
    if (nuevo)
        shareWithFolderGroup(f.handle(), path);
    // Content smaller than the device's buffer reaches the disk only when it is
    // flushed, and a flush that fails inside commit() is not reported: flush
    // first and replace the old file only when every byte is out.
    if (!escribirTodo(f, bytes, reason)) {
        f.cancelWriting();
        return false;
    }
    return f.commit() || fallo();
}

bool appendToFile(const QString& path, const QByteArray& bytes, QString* reason)
{
    const bool nuevo = !QFileInfo::exists(path);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (reason)
            *reason = f.errorString();
        return false;
    }
    if (nuevo)
        shareWithFolderGroup(f.handle(), path);
    const bool ok = escribirTodo(f, bytes, reason);
    f.close();
    if (ok && f.error() != QFileDevice::NoError) {
        if (reason)
            *reason = f.errorString();
        return false;
    }
    return ok;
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
    const QString carpeta = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    if (carpeta.isEmpty() || (carpeta != compartida && !carpeta.startsWith(compartida + QChar('/'))))
        return;
    struct stat dir {};
    struct stat fichero {};
    if (::stat(QFile::encodeName(carpeta).constData(), &dir) != 0 || (dir.st_mode & S_IWGRP) == 0 ||
        ::fstat(fd, &fichero) != 0 || !S_ISREG(fichero.st_mode) || fichero.st_gid != dir.st_gid)
        return;
    constexpr mode_t kGrupo = S_IRGRP | S_IWGRP;
    if ((fichero.st_mode & kGrupo) != kGrupo)
        ::fchmod(fd, (fichero.st_mode & 07777) | kGrupo);
}

}  // namespace quelvo::platform
