#include "platform/serial_port_cause.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quelvo::platform {
namespace {

// The lock file name the serial port class gives a device: its name without
// "/dev/", every "/" made "_", after "LCK..".
QString lockName(QString device)
{
    if (device.startsWith(QLatin1String("/dev/")))
        device = device.mid(5);
    device.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStringLiteral("LCK..") + device;
}

bool processAlive(qint64 pid)
{
    if (pid <= 0 || pid > 0x3fffffff)
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

QString processName(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(comm.read(256)).trimmed();
}

QString systemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The group that owns the device, when its members may read and write it (what
// a user must belong to, to open it); empty when that group is no way in.
QString deviceGroup(const QByteArray& path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(path.constData(), &st) != 0)
        return {};
    if ((st.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP))
        return {};
    const group* gr = ::getgrgid(st.st_gid);
    if (gr && gr->gr_name && *gr->gr_name)
        return QString::fromLocal8Bit(gr->gr_name);
    return QString::number(st.st_gid);
}

// The first lock file naming `device` whose process is alive and is not `skip`.
SerialLock findLiveLock(const QString& device, const QStringList& lockFolders, qint64 skip)
{
    // The device as it was named and as it really is (a link in /dev/serial/by-id
    // names the same port as the ttyUSB it points to).
    QStringList names = {lockName(device)};
    const QString real = QFileInfo(device).canonicalFilePath();
    if (!real.isEmpty() && !names.contains(lockName(real)))
        names << lockName(real);
    for (const QString& folder : lockFolders) {
        for (const QString& name : names) {
            QFile lock(QDir(folder).filePath(name));
            if (!lock.open(QIODevice::ReadOnly))
                continue;
            // First line the holder's process id (blanks around it in the older
            // lock files), then, in the serial port class's own, its program name.
            const QList<QByteArray> lines = lock.read(4096).split('\n');
            bool ok = false;
            const qint64 pid = lines.value(0).trimmed().toLongLong(&ok);
            if (!ok || pid == skip || !processAlive(pid))
                continue;
            SerialLock l;
            l.file = lock.fileName();
            l.pid = pid;
            l.name = processName(pid);
            if (l.name.isEmpty())
                l.name = QString::fromLocal8Bit(lines.value(1).trimmed());
            return l;
        }
    }
    return {};
}

}  // namespace

QStringList serialLockFolders()
{
    QStringList folders = {QStringLiteral("/var/lock"),       QStringLiteral("/etc/locks"),
                           QStringLiteral("/var/spool/locks"), QStringLiteral("/var/spool/uucp"),
                           QStringLiteral("/tmp"),             QStringLiteral("/var/tmp"),
                           QStringLiteral("/var/lock/lockdev"), QStringLiteral("/run/lock")};
    const QString temp = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    if (!temp.isEmpty() && !folders.contains(temp))
        folders << temp;
    return folders;
}

SerialLock liveSerialLock(const QString& device, const QStringList& lockFolders)
{
    return findLiveLock(device, lockFolders, 0);
}

SerialDiagnosis serialLockHolder(const QString& device, const QStringList& lockFolders)
{
    SerialDiagnosis d;
    const SerialLock lock = findLiveLock(device, lockFolders, ::getpid());
    if (lock.pid <= 0)
        return d;
    d.cause = SerialRefusal::InUse;
    d.system = lock.file;
    d.holderPid = lock.pid;
    d.holderName = lock.name;
    return d;
}

SerialDiagnosis diagnoseSerialDevice(const QString& device, const QString& fallback, const QStringList& lockFolders)
{
    SerialDiagnosis d;
    d.system = fallback;
    const QByteArray path = QFile::encodeName(device);
    int error = 0;
    const int fd = path.isEmpty() ? -1 : ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0)
        ::close(fd);
    else
        error = path.isEmpty() ? ENOENT : errno;
    const SerialLock lock = liveSerialLock(device, lockFolders);
    if (lock.pid > 0) {
        d.holderPid = lock.pid;
        d.holderName = lock.name;
    }
    switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        d.cause = SerialRefusal::Missing;
        d.system = systemText(error);
        return d;
    case EBUSY:
        // Held in exclusive mode: by the lock file's process, when one names it.
        d.cause = SerialRefusal::InUse;
        d.system = systemText(error);
        return d;
    case EACCES:
    case EPERM:
        d.cause = SerialRefusal::Denied;
        d.system = systemText(error);
        d.group = deviceGroup(path);
        return d;
    case 0:
        // The device opens for this user: what stops the port is a lock file of a
        // live process (root passes the exclusive mode, the lock still holds).
        if (lock.pid > 0) {
            d.cause = SerialRefusal::InUse;
            d.system = lock.file;
        }
        return d;
    default:
        d.system = systemText(error);
        return d;
    }
}

bool openSerialPort(QSerialPort& port, const QString& device, SerialDiagnosis* refusal)
{
    port.setPortName(device);
    SerialDiagnosis d = serialLockHolder(device);
    if (d.cause != SerialRefusal::InUse) {
        if (port.open(QIODevice::ReadWrite))
            return true;
        d = diagnoseSerialDevice(device, port.errorString());
    }
    if (refusal)
        *refusal = d;
    return false;
}

QString currentUserName()
{
    const passwd* pw = ::getpwuid(::getuid());
    if (pw && pw->pw_name && *pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(::getuid());
}

QString serialRefusalReason(const SerialDiagnosis& d, const SerialRefusalWords& words)
{
    switch (d.cause) {
        case SerialRefusal::Missing:
            return words.missing;
        case SerialRefusal::Denied: {
            const QString user = currentUserName();
            const QString group = d.group.isEmpty() ? QStringLiteral("dialout") : d.group;
            QString advice = words.groupAdvice;
            advice.replace(QLatin1String("%1"), group);
            return words.denied + QLatin1Char(' ') + user + QStringLiteral(": ") + advice +
                   QStringLiteral(" (sudo usermod -aG ") + group + QLatin1Char(' ') + user + QLatin1Char(')');
        }
        case SerialRefusal::InUse: {
            QString reason = words.inUse;
            if (d.holderPid > 0)
                reason += QStringLiteral(" (") +
                          (d.holderName.isEmpty() ? QString() : d.holderName + QStringLiteral(", ")) + words.process +
                          QLatin1Char(' ') + QString::number(d.holderPid) + QLatin1Char(')');
            if (!d.system.isEmpty())
                reason += QStringLiteral(": ") + d.system;
            return reason;
        }
        case SerialRefusal::Other:
            break;
    }
    return d.system;
}

}  // namespace quelvo::platform
