#pragma once
// Whether a serial line is held, and another program on a serial line, as a
// terminal program holds one: a live
// process of its own (a child that only waits) and a lock file in the classic
// form, its process id right-aligned in ten characters, in the folder where the
// programs look for lock files. The child is ended and the file removed at the end.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <csignal>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quelvo::test {

// True while the device is in exclusive mode, as a program that opened it left
// it (root passes that mode, so it is asked of the device itself).
inline bool DispositivoExclusivo(const QString& dispositivo)
{
    const int fd = ::open(dispositivo.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    int exclusivo = 0;
    const bool ok = ::ioctl(fd, TIOCGEXCL, &exclusivo) == 0;
    ::close(fd);
    return ok && exclusivo != 0;
}

// Ends a holder child of the test, once: killed and reaped.
inline void TerminarHijo(pid_t& hijo)
{
    if (hijo > 0) {
        ::kill(hijo, SIGKILL);
        ::waitpid(hijo, nullptr, 0);
        hijo = -1;
    }
}

class CerrojoAjeno {
public:
    // `dispositivo` as the programs name it ("/dev/pts/3" locks as "LCK..pts_3").
    explicit CerrojoAjeno(const QString& dispositivo)
    {
        QString nombre = QFileInfo(dispositivo).canonicalFilePath();
        if (nombre.isEmpty())
            nombre = dispositivo;
        if (nombre.startsWith(QLatin1String("/dev/")))
            nombre = nombre.mid(5);
        nombre.replace(QLatin1Char('/'), QLatin1Char('_'));
        fichero_ = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                       .filePath(QStringLiteral("LCK..") + nombre);
        hijo_ = ::fork();
        if (hijo_ == 0) {
            for (;;)
                ::pause();
        }
        contenido_ = QByteArray::number(static_cast<qint64>(hijo_)).rightJustified(10, ' ') + '\n';
        QFile f(fichero_);
        if (hijo_ > 0 && f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            escrito_ = f.write(contenido_) == contenido_.size() && f.flush();
    }
    ~CerrojoAjeno()
    {
        Terminar();
        QFile::remove(fichero_);
    }
    CerrojoAjeno(const CerrojoAjeno&) = delete;
    CerrojoAjeno& operator=(const CerrojoAjeno&) = delete;

    bool ok() const { return hijo_ > 0 && escrito_; }
    qint64 pid() const { return hijo_; }
    const QString& fichero() const { return fichero_; }
    const QByteArray& contenido() const { return contenido_; }

    // The lock as a long-running holder leaves it: written an hour ago.
    bool Envejecer()
    {
        QFile f(fichero_);
        return f.open(QIODevice::ReadWrite) &&
               f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
    }

    // True while the file holds exactly what the holder wrote.
    bool Intacto() const
    {
        QFile f(fichero_);
        return f.open(QIODevice::ReadOnly) && f.readAll() == contenido_;
    }

    // The holder ends without removing its lock file: a stale lock.
    void Terminar() { TerminarHijo(hijo_); }

private:
    QString fichero_;
    QByteArray contenido_;
    pid_t hijo_ = -1;
    bool escrito_ = false;
};

// Another program that claims the line only with flock() on the device, as a
// common terminal program does: a child process that opens the device, takes
// flock(LOCK_EX) and waits; no lock file, no exclusive mode. Ended at the end.
class FlockAjeno {
public:
    explicit FlockAjeno(const QString& dispositivo)
    {
        int tubo[2];
        if (::pipe(tubo) != 0)
            return;
        const QByteArray ruta = dispositivo.toLocal8Bit();
        hijo_ = ::fork();
        if (hijo_ == 0) {
            ::close(tubo[0]);
            const int fd = ::open(ruta.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            const char listo = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'Y' : 'N';
            if (::write(tubo[1], &listo, 1) != 1)
                ::_exit(1);
            for (;;)
                ::pause();
        }
        ::close(tubo[1]);
        char listo = 0;
        if (hijo_ > 0)
            tomado_ = ::read(tubo[0], &listo, 1) == 1 && listo == 'Y';
        ::close(tubo[0]);
    }
    ~FlockAjeno() { Terminar(); }
    FlockAjeno(const FlockAjeno&) = delete;
    FlockAjeno& operator=(const FlockAjeno&) = delete;

    bool ok() const { return hijo_ > 0 && tomado_; }
    qint64 pid() const { return hijo_; }

    void Terminar() { TerminarHijo(hijo_); }

private:
    pid_t hijo_ = -1;
    bool tomado_ = false;
};

// Another program's descriptor of the device, opened before a port takes it
// (a port's exclusive mode would keep a later opener out as any user but
// root): whether its flock() on the device fails now, someone holding it.
class DescriptorAjeno {
public:
    explicit DescriptorAjeno(const QString& dispositivo)
        : fd_(::open(dispositivo.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK))
    {
    }
    ~DescriptorAjeno()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    DescriptorAjeno(const DescriptorAjeno&) = delete;
    DescriptorAjeno& operator=(const DescriptorAjeno&) = delete;

    bool ok() const { return fd_ >= 0; }
    bool FlockFalla() const
    {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            ::flock(fd_, LOCK_UN);
            return false;
        }
        return errno == EWOULDBLOCK;
    }

private:
    int fd_ = -1;
};

}  // namespace quelvo::test
