#include "platform/single_instance.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <unistd.h>

namespace quelvo::platform {

QString instanceLockPath(const QString& name)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QFileInfo carpeta(runtime);
    const QDir dir = !runtime.isEmpty() && carpeta.isDir() && carpeta.isWritable() ? QDir(runtime) : QDir::temp();
    return dir.filePath(QStringLiteral("%1.%2.instance.lock").arg(name).arg(::getuid()));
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
