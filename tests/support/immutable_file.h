#pragma once
// A regular file that can be read but not replaced nor written, not even by
// root: the file system's immutable flag, taken off again when the object goes.
// And one that this user, whoever he is, can read but neither replace nor
// write: read-only where permissions bind him, immutable where they do not.
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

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

// A file this user can read but neither replace nor write. For a user whom
// permissions bind, the file and its folder are made read-only (a replacing save
// cannot make its new file beside the old one, nor write the old one); for one
// they do not bind (root), the file system's immutable flag. Put back as it was
// when the object goes. Other files already in the folder stay writable, but no
// new one can be made there meanwhile. ok() false, with why(), where neither
// way holds here.
class FicheroIrreemplazable {
public:
    explicit FicheroIrreemplazable(const QString& ruta)
        : fichero_(QFile::encodeName(ruta)), carpeta_(QFile::encodeName(QFileInfo(ruta).absolutePath()))
    {
        struct stat f {}, c {};
        if (::stat(fichero_.constData(), &f) != 0 || ::stat(carpeta_.constData(), &c) != 0) {
            por_que_ = "the file or its folder is not there";
            return;
        }
        modoFichero_ = f.st_mode & 07777;
        modoCarpeta_ = c.st_mode & 07777;
        permisos_ = true;
        const bool soloLectura = ::chmod(fichero_.constData(), modoFichero_ & ~0222) == 0 &&
                                 ::chmod(carpeta_.constData(), modoCarpeta_ & ~0222) == 0;
        if (soloLectura && !Escribible(fichero_) && !Escribible(carpeta_)) {
            ok_ = true;
            return;
        }
        Devolver();
        inmutable_ = std::make_unique<FicheroInmutable>(ruta);
        ok_ = inmutable_->ok();
        if (!ok_)
            por_que_ = "permissions do not bind this user, and the file system here keeps no file immutable for him";
    }
    ~FicheroIrreemplazable()
    {
        inmutable_.reset();
        Devolver();
    }
    FicheroIrreemplazable(const FicheroIrreemplazable&) = delete;
    FicheroIrreemplazable& operator=(const FicheroIrreemplazable&) = delete;

    bool ok() const { return ok_; }
    // Why the file can be replaced after all (for the skip).
    const std::string& why() const { return por_que_; }

private:
    static bool Escribible(const QByteArray& ruta)
    {
        return ::faccessat(AT_FDCWD, ruta.constData(), W_OK, AT_EACCESS) == 0;
    }
    void Devolver()
    {
        if (permisos_) {
            ::chmod(carpeta_.constData(), modoCarpeta_);
            ::chmod(fichero_.constData(), modoFichero_);
            permisos_ = false;
        }
    }

    QByteArray fichero_;
    QByteArray carpeta_;
    mode_t modoFichero_ = 0;
    mode_t modoCarpeta_ = 0;
    bool permisos_ = false;  // the modes may have been changed, and are to be put back
    std::unique_ptr<FicheroInmutable> inmutable_;
    bool ok_ = false;
    std::string por_que_;
};

}  // namespace quelvo::test
