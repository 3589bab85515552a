#include "platform/single_instance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace quelvo::platform {

bool isPrivateFolder(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

namespace {

// "quelvo-<uid>" in the temporary folder, made with mode 0700 when missing; empty
// when it cannot be made or is not this user's alone (another user made it first,
// or loosened it).
QString privateTempFolder()
{
    const QString path = QDir::temp().filePath(QStringLiteral("quelvo-%1").arg(::getuid()));
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
        return {};
    return isPrivateFolder(path) ? path : QString();
}

QDir lockFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QFileInfo carpeta(runtime);
    if (!runtime.isEmpty() && carpeta.isDir() && carpeta.isWritable())
        return QDir(runtime);
    const QString own = privateTempFolder();
    return QDir(own.isEmpty() ? QCoreApplication::applicationDirPath() : own);
}

}  // namespace

QString instanceLockPath(const QString& name)
{
    return lockFolder().filePath(QStringLiteral("%1.%2.instance.lock").arg(name).arg(::getuid()));
}

SingleInstance::SingleInstance(const QString& name) : lock_(std::make_unique<QLockFile>(instanceLockPath(name)))
{
    lock_->setStaleLockTime(0);  // a lock is stale only when its process is gone
}

SingleInstance::~SingleInstance()
{
    if (held_)
        lock_->unlock();
}

bool SingleInstance::acquire()
{
    if (!held_)
        held_ = lock_->tryLock(0);
    return held_;
}

}  // namespace quelvo::platform
