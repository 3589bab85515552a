#include "platform/single_instance.h"

#include "platform/files.h"
#include "platform/shell_words.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quelvo::platform {

GroupStep folderGroupStepForThisUser(const QString& path, QString* group, bool* denied)
{
    const QByteArray ruta = QFile::encodeName(path);
    // Only a refusal the folder's group may lift: the entry itself, never
    // waited on, opened as a settings file is read.
    const int fd = ::open(ruta.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    const bool negado = fd < 0 && errno == EACCES;
    if (fd >= 0)
        ::close(fd);
    if (denied)
        *denied = negado;
    if (!negado)
        return GroupStep::None;
    struct stat carpeta {};
    struct stat fichero {};
    if (::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &carpeta) != 0 ||
        !groupMayWriteFolder(carpeta.st_mode, carpeta.st_uid, carpeta.st_gid) ||
        ::lstat(ruta.constData(), &fichero) != 0 || !S_ISREG(fichero.st_mode) || fichero.st_gid != carpeta.st_gid)
        return GroupStep::None;
    // The file is the group's already, and the group may use it: the user is
    // not in it (or this login is not yet).
    return groupStepForThisUser(fichero.st_mode, fichero.st_uid, fichero.st_gid, group);
}

QString groupStepAdvice(GroupStep step, const QString& user, const QString& group, const InstanceTexts& texts)
{
    switch (step) {
    case GroupStep::Join:
        return texts.joinGroup.isEmpty() ? QString()
                                         : texts.joinGroup.arg(user, group, groupJoinCommand(group, user));
    case GroupStep::LogInAgain:
        return texts.logInAgain.isEmpty() ? QString() : texts.logInAgain.arg(user, group);
    case GroupStep::None:
        break;
    }
    return {};
}

QString folderGroupAdviceForThisUser(const QString& path, const InstanceTexts& texts, bool* denied)
{
    QString group;
    const GroupStep step = folderGroupStepForThisUser(path, &group, denied);
    return step == GroupStep::None ? QString() : groupStepAdvice(step, currentUserName(), group, texts);
}

QString instanceRefusalText(const InstanceRefusal& refusal, const InstanceTexts& texts)
{
    const QString salto = QStringLiteral("\r\n");
    switch (refusal.fault) {
    case InstanceFault::None:
    case InstanceFault::AnotherCopy:
        return {};
    case InstanceFault::NotALockFile:
        return texts.notALockFile.arg(refusal.entry);
    case InstanceFault::Unusable:
        break;
    }
    QString texto = texts.unusable.arg(refusal.entry, refusal.system);
    if (refusal.groupStep != GroupStep::None)
        return texto + salto + groupStepAdvice(refusal.groupStep, refusal.user, refusal.group, texts);
    if (refusal.group.isEmpty())
        return texto + salto + texts.mend;
    texto += salto + texts.giveToGroup.arg(shellQuoted(refusal.entry), shellQuoted(refusal.group));
    if (refusal.setGroupIdMissing)
        texto += salto + texts.setGroupId.arg(shellQuoted(refusal.folder));
    return texto;
}

SingleInstance::SingleInstance(const QString& folder, const QString& name)
    : folder_(QDir(folder).absolutePath()), path_(QDir(folder).filePath(name + QStringLiteral(".lock")))
{
}

SingleInstance::~SingleInstance()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool SingleInstance::rechazar(InstanceFault fault, int error)
{
    refusal_ = {};
    refusal_.fault = fault;
    refusal_.entry = path_;
    refusal_.folder = folder_;
    if (error != 0)
        refusal_.system = qt_error_string(error);
    return false;
}

bool SingleInstance::acquire()
{
    if (held_)
        return true;
    refusal_ = {};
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
        if (fd < 0) {
            const int error = errno;
            struct stat entrada {};
            if (::lstat(ruta.constData(), &entrada) == 0 && !S_ISREG(entrada.st_mode))
                return rechazar(InstanceFault::NotALockFile);  // a link, a folder, a socket
            rechazar(InstanceFault::Unusable, error);
            // Another user's file that keeps this one out: the folder's group is
            // to have it, as it has every file made in a folder with its
            // set-group-ID bit.
            struct stat carpeta {};
            if (error == EACCES && ::stat(QFile::encodeName(folder_).constData(), &carpeta) == 0 &&
                groupMayWriteFolder(carpeta.st_mode, carpeta.st_uid, carpeta.st_gid)) {
                // The file is the group's already, and the group may use it:
                // the user is not in it (or this login is not yet).
                refusal_.groupStep = folderGroupStepForThisUser(path_, &refusal_.group);
                if (refusal_.groupStep != GroupStep::None) {
                    refusal_.user = currentUserName();
                    return false;
                }
                const QString nombre = groupName(carpeta.st_gid);
                refusal_.group = nombre.isEmpty() ? QString::number(carpeta.st_gid) : nombre;
                refusal_.setGroupIdMissing = (carpeta.st_mode & S_ISGID) == 0;
            }
            return false;
        }
    } else if (errno == EACCES || errno == EROFS || errno == ENOENT) {
        // No lock file, and this user cannot make one: the folder is read-only to
        // this copy, which then can write none of the files it shares with
        // another copy (settings, logs, database) and runs without the check.
        held_ = true;
        return true;
    } else {
        return rechazar(InstanceFault::Unusable, errno);  // no room, no free entry on the file system
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return rechazar(InstanceFault::NotALockFile);  // a pipe or a device planted under the lock's name
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return rechazar(InstanceFault::AnotherCopy);
        // A file system that cannot lock: nothing can be checked there.
        held_ = true;
        return true;
    }
    fd_ = fd;
    held_ = true;
    return true;
}

}  // namespace quelvo::platform
