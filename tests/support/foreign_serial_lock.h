#pragma once
// Whether a serial line is held, and another program on a serial line, as a
// terminal program holds one: a live
// process of its own (a child that only waits) and a lock file in the classic
// form, its process id right-aligned in ten characters, in the folder where the
// programs look for lock files. The child is ended and the file removed at the end.
// Also the stable names of a USB adapter, links under /dev/serial.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <csignal>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <vector>

namespace quelvo::test {

// The name the system gives this process (/proc/self/comm): a holder that is a
// copy of it (CerrojoAjeno, FlockAjeno) is named so.
inline QString NombreDeEsteProceso()
{
    QFile comm(QStringLiteral("/proc/self/comm"));
    return comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll()).trimmed() : QString();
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
    // `dispositivo` as the programs name it ("/dev/pts/3" locks as "LCK..pts_3"),
    // or the name after "LCK.." that the other program gives the line, when given.
    explicit CerrojoAjeno(const QString& dispositivo, const QString& comoLoNombra = QString())
    {
        QString nombre = QFileInfo(dispositivo).canonicalFilePath();
        if (nombre.isEmpty())
            nombre = dispositivo;
        if (nombre.startsWith(QLatin1String("/dev/")))
            nombre = nombre.mid(5);
        nombre.replace(QLatin1Char('/'), QLatin1Char('_'));
        if (!comoLoNombra.isEmpty())
            nombre = comoLoNombra;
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

// Another program holding a line from a child process of the test: `tomar` runs
// in the child (true when it took what it holds), which then only waits, holding
// it. Ended at the end.
class HijoTitular {
public:
    explicit HijoTitular(const std::function<bool()>& tomar)
    {
        int tubo[2];
        if (::pipe(tubo) != 0)
            return;
        hijo_ = ::fork();
        if (hijo_ == 0) {
            ::close(tubo[0]);
            const char listo = tomar() ? 'Y' : 'N';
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
    ~HijoTitular() { Terminar(); }
    HijoTitular(const HijoTitular&) = delete;
    HijoTitular& operator=(const HijoTitular&) = delete;

    bool ok() const { return hijo_ > 0 && tomado_; }
    qint64 pid() const { return hijo_; }

    void Terminar() { TerminarHijo(hijo_); }

private:
    pid_t hijo_ = -1;
    bool tomado_ = false;
};

// Another program that claims the line only with flock() on the device, as a
// common terminal program does: a child process that opens the device, takes
// flock(LOCK_EX) and waits; no lock file, no exclusive mode. With `exclusivo`,
// it also puts the device in exclusive mode, as a port of either program holds
// a line, whose lock file this user does not see. Any other file is held with
// flock() the same way. Ended at the end.
class FlockAjeno : public HijoTitular {
public:
    explicit FlockAjeno(const QString& dispositivo, bool exclusivo = false)
        : HijoTitular([ruta = dispositivo.toLocal8Bit(), exclusivo] {
              const int fd = ::open(ruta.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
              return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && (!exclusivo || ::ioctl(fd, TIOCEXCL) == 0);
          })
    {
    }
};

// Another program's descriptor of the device, opened before a port takes it
// (a port's exclusive mode would keep a later opener out as any user but
// root): whether its flock() on the device fails now, someone holding it, and
// whether the line is in exclusive mode now. That mode belongs to the line, not
// to a descriptor, so this one reads it as the program that opened the line
// later left it; a new opening to ask would be refused by that very mode to
// any user but root, and a refusal tells nothing. Holding this descriptor (no
// flock(), no lock file, no exclusive mode) keeps neither program off the line.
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
    bool Exclusivo() const
    {
        int exclusivo = 0;
        return ::ioctl(fd_, TIOCGEXCL, &exclusivo) == 0 && exclusivo != 0;
    }

private:
    int fd_ = -1;
};

// A stable name of a USB adapter as udev makes it, unique to this process:
// `carpeta` "by-id" or "by-path" under /dev/serial.
inline QString NombreEstableUsb(const QString& carpeta = QStringLiteral("by-id"))
{
    const QString cual = QString::number(::getpid());
    return QStringLiteral("serial/") + carpeta + QLatin1Char('/') +
           (carpeta == QLatin1String("by-path") ? QStringLiteral("pci-0000:00:14.0-usb-0:%1:1.0-port0").arg(cual)
                                                : QStringLiteral("usb-FTDI_FT232R_USB_UART_Q%1-if00-port0").arg(cual));
}

// The ways another program holds a line reached under a stable name (`enlace`,
// a path under /dev, a link to `dispositivo`), whichever name each program was
// given: set to the plain device, the other program locked it as the link's
// last part or as its path with "/" made "_"; set to the link, the other locked
// it as the plain device; and each named without "/dev/", as users write it.
struct CasoNombreEstable {
    const char* que;
    QString nombre;       // the device as the program is set to it (section PUERTOS)
    QString dispositivo;  // that device as the program opens it and names it
    QString cerrojo;      // the other program's lock name, after "LCK.."
};
inline std::vector<CasoNombreEstable> CasosNombreEstable(const QString& dispositivo, const QString& enlace)
{
    QString comoRuta = enlace;
    comoRuta.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString sinDev = dispositivo.mid(5);  // after "/dev/"
    QString llano = sinDev;
    llano.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString estable = QStringLiteral("/dev/") + enlace;
    return {
        {"set to the device, locked as the link's last part", dispositivo, dispositivo, QFileInfo(enlace).fileName()},
        {"set to the device, locked as the link's path", dispositivo, dispositivo, comoRuta},
        {"set to the link, locked as the device", estable, estable, llano},
        {"set to the device without /dev/, locked as the link's path", sinDev, dispositivo, comoRuta},
        {"set to the device without /dev/, locked as the link's last part", sinDev, dispositivo,
         QFileInfo(enlace).fileName()},
        {"set to the link without /dev/, locked as the device", enlace, estable, llano},
    };
}

// Links under /dev to a device, as udev names a USB adapter by its links in
// /dev/serial/by-id and /dev/serial/by-path (relative, as udev writes them):
// `nombres` are paths under /dev. The folders are created where missing (root
// only), and the links and the folders this made are removed at the end.
// Tests take turns on the folders (flock() on /dev itself, held until the end),
// so that none removes a folder that another's links are in: one per test.
class EnlacesEnDev {
public:
    EnlacesEnDev(const QString& dispositivo, const QStringList& nombres)
    {
        turno_ = ::open("/dev", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (turno_ < 0 || ::flock(turno_, LOCK_EX) != 0)
            return;
        for (const QString& nombre : nombres) {
            const QString ruta = QStringLiteral("/dev/") + nombre;
            QString carpeta = QStringLiteral("/dev");
            for (const QString& parte : QFileInfo(nombre).path().split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
                if (parte == QLatin1String("."))
                    continue;
                carpeta += QLatin1Char('/') + parte;
                if (::mkdir(QFile::encodeName(carpeta).constData(), 0755) == 0)
                    hechas_.prepend(carpeta);
                else if (errno != EEXIST)
                    return;
            }
            const QString destino = QDir(carpeta).relativeFilePath(dispositivo);
            if (::symlink(QFile::encodeName(destino).constData(), QFile::encodeName(ruta).constData()) != 0)
                return;
            enlaces_ << ruta;
        }
        ok_ = true;
    }
    ~EnlacesEnDev()
    {
        for (const QString& e : enlaces_)
            ::unlink(QFile::encodeName(e).constData());
        for (const QString& c : hechas_)
            ::rmdir(QFile::encodeName(c).constData());
        if (turno_ >= 0) {
            ::flock(turno_, LOCK_UN);
            ::close(turno_);
        }
    }
    EnlacesEnDev(const EnlacesEnDev&) = delete;
    EnlacesEnDev& operator=(const EnlacesEnDev&) = delete;

    bool ok() const { return ok_; }

private:
    int turno_ = -1;
    QStringList enlaces_;
    QStringList hechas_;  // deepest first
    bool ok_ = false;
};

}  // namespace quelvo::test
