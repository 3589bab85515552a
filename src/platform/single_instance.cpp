#include "platform/single_instance.h"

#include <QDir>
#include <QLockFile>

namespace quelvo::platform {

SingleInstance::SingleInstance(const QString& name)
    : lock_(std::make_unique<QLockFile>(QDir::temp().filePath(name + QStringLiteral(".instance.lock"))))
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
