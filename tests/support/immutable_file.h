#pragma once
// A regular file that can be read but not replaced nor written, not even by
// root: the file system's immutable flag, taken off again when the object goes.
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace quelvo::test {

class FicheroInmutable {
public:
    explicit FicheroInmutable(const QString& ruta) : ruta_(QFile::encodeName(ruta)) { ok_ = poner(true); }
    ~FicheroInmutable()
    {
        if (ok_)
            poner(false);
    }
    FicheroInmutable(const FicheroInmutable&) = delete;
    FicheroInmutable& operator=(const FicheroInmutable&) = delete;
    // False where the file system has no such flag, or this user may not set it.
    bool ok() const { return ok_; }

private:
    bool poner(bool si)
    {
        const int fd = ::open(ruta_.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool hecho = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (hecho) {
            flags = si ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            hecho = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return hecho;
    }

    QByteArray ruta_;
    bool ok_ = false;
};

}  // namespace quelvo::test
