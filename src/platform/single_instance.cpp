#include "platform/single_instance.h"

#include "platform/files.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quelvo::platform {

SingleInstance::SingleInstance(const QString& folder, const QString& name)
    : path_(QDir(folder).filePath(name + QStringLiteral(".lock")))
{
}

SingleInstance::~SingleInstance()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool SingleInstance::acquire()
{
    if (held_)
        return true;
    const QByteArray ruta = QFile::encodeName(path_);
    // Never follows a link, never waits on a pipe, never passes to a program
    // this one starts.
    constexpr int kModo = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::open(ruta.constData(), O_RDWR | O_CREAT | O_EXCL | kModo, 0666);
    if (fd >= 0) {
        // Made now: the group's other users must be able to open it too.
        shareWithFolderGroup(fd, path_);
    } else if (errno == EEXIST) {
        fd = ::open(ruta.constData(), O_RDWR | kModo);
        // One this user may only read still takes the lock (but NFS, where an
        // exclusive lock needs a file open for writing).
        if (fd < 0 && (errno == EACCES || errno == EROFS))
            fd = ::open(ruta.constData(), O_RDONLY | kModo);
        if (fd < 0)
            return false;  // a link, a folder, or another user's file: in use
    } else if (errno == EACCES || errno == EROFS || errno == ENOENT) {
        // No lock file, and this user cannot make one: the folder is read-only to
        // this copy, which then can write none of the files it shares with
        // another copy (settings, logs, database) and runs without the check.
        held_ = true;
        return true;
    } else {
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;  // a pipe or a device planted under the lock's name
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return false;
        // A file system that cannot lock: nothing can be checked there.
        held_ = true;
        return true;
    }
    fd_ = fd;
    held_ = true;
    return true;
}

}  // namespace quelvo::platform
