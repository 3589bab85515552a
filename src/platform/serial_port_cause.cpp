#include "platform/serial_port_cause.h"

#include "platform/serial_device.h"
#include "platform/shell_words.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSerialPort>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

namespace quelvo::platform {
namespace {

// The depth of the walk through the device folder for the names of a device:
// deeper than its folders go (/dev/serial/by-id, /dev/bus/usb/001).
constexpr int kDevDepth = 8;

// The kernel-thread flag of a process (PF_KTHREAD), the ninth field of /proc/PID/stat.
constexpr qulonglong kKernelThread = 0x00200000;

// The lock file name the serial port class gives a device: its name without
// "/dev/", every "/" made "_", after "LCK..".
QString lockSuffix(QString device)
{
    if (device.startsWith(QLatin1String("/dev/")))
        device = device.mid(5);
    device.replace(QLatin1Char('/'), QLatin1Char('_'));
    return device;
}

QString lockName(const QString& device) { return QStringLiteral("LCK..") + lockSuffix(device); }

// Gone: no such process. Zombie (ended, not yet reaped) and KernelThread answer
// kill() but hold nothing: no program runs there.
enum class ProcessState { Gone, Zombie, KernelThread, Alive };

ProcessState processState(qint64 pid)
{
    if (pid <= 0 || pid > 0x3fffffff)
        return ProcessState::Gone;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM)
        return ProcessState::Gone;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return ProcessState::Alive;
    // "pid (name) S ppid pgrp session tty tpgid flags ...": the fields follow the
    // name's closing bracket.
    const QByteArray line = stat.read(1024);
    const qsizetype cierre = line.lastIndexOf(')');
    if (cierre < 0 || cierre + 2 >= line.size())
        return ProcessState::Alive;
    const QList<QByteArray> campos = line.mid(cierre + 2).split(' ');
    const QByteArray state = campos.value(0);
    if (state == "Z" || state == "X")
        return ProcessState::Zombie;
    bool ok = false;
    const qulonglong flags = campos.value(6).toULongLong(&ok);
    return ok && (flags & kKernelThread) != 0 ? ProcessState::KernelThread : ProcessState::Alive;
}

QString processName(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(comm.read(256)).trimmed();
}

QString systemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// A lock entry as it is looked at: never followed, never waited on, never read
// beyond what a lock file holds.
struct LockEntry {
    bool exists = false;
    bool regular = false;   // a regular file (only those are read)
    bool read = false;      // its text could be read
    bool tooLarge = false;  // larger than any lock file: not read
    QByteArray text;
};

LockEntry lookAtEntry(const QString& file)
{
    LockEntry e;
    const QByteArray path = QFile::encodeName(file);
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return e;
    e.exists = true;
    if (!S_ISREG(st.st_mode))
        return e;
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Gone meanwhile, or replaced by a link; else a file this user may not read.
        const int error = errno;
        e.exists = error != ENOENT;
        e.regular = error != ELOOP;
        return e;
    }
    // The entry may have been replaced since it was looked at: what opened is
    // what counts.
    struct stat abierto {};
    if (::fstat(fd, &abierto) != 0 || !S_ISREG(abierto.st_mode)) {
        ::close(fd);
        return e;
    }
    e.regular = true;
    e.read = true;
    if (abierto.st_size > kSerialLockFileMax) {
        e.tooLarge = true;
        ::close(fd);
        return e;
    }
    // One byte more than a lock file holds tells one that grew meanwhile.
    char buffer[kSerialLockFileMax + 1];
    size_t total = 0;
    while (total < sizeof buffer) {
        const ssize_t n = ::read(fd, buffer + total, sizeof buffer - total);
        if (n > 0)
            total += static_cast<size_t>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break;
    }
    ::close(fd);
    e.tooLarge = total > static_cast<size_t>(kSerialLockFileMax);
    if (!e.tooLarge)
        e.text = QByteArray(buffer, static_cast<qsizetype>(total));
    return e;
}

// The process id a lock file's text holds: its first line (blanks around it in
// the older lock files); 0 when it holds none.
qint64 lockPid(const QByteArray& text)
{
    bool ok = false;
    const qint64 pid = text.split('\n').value(0).trimmed().toLongLong(&ok);
    return ok && pid > 0 ? pid : 0;
}

// What keeps an entry from being a lock file that can be read (Kind::None: it
// is one, and lockPid tells its process).
SerialLock::Kind entryProblem(const LockEntry& e)
{
    if (!e.regular)
        return SerialLock::Kind::Irregular;
    if (!e.read)
        return SerialLock::Kind::Unreadable;
    if (e.tooLarge || lockPid(e.text) == 0)
        return SerialLock::Kind::Bad;
    return SerialLock::Kind::None;
}

// Whether the link `name` in the folder `dfd` (at `folder`) leads, as written,
// to a path inside `root`: links out of the device folder (to /proc, as
// /dev/stdin does) are not followed.
bool linkStaysInside(int dfd, const char* name, const QByteArray& folder, const QByteArray& root)
{
    char target[PATH_MAX];
    const ssize_t n = ::readlinkat(dfd, name, target, sizeof target);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof target)
        return false;
    QByteArray destino(target, n);
    if (!destino.startsWith('/'))
        destino = folder + '/' + destino;
    const QByteArray limpio = QFile::encodeName(QDir::cleanPath(QFile::decodeName(destino)));
    return limpio.startsWith(root + '/');
}

// Whether a lock name is the device's: Unknown only where the walk of the
// device folder stopped at its bound before it met an entry of that name.
enum class Naming { Yes, No, Unknown };

// The names a lock file may give a device: as named, as it really is, and every
// name under the device folder that is or leads to the same device; each as the
// last part of its path and as its path after the device folder with "/" made
// "_". The device folder is walked once, when a name is not among the first:
// its folder "serial" first (the stable names), then the rest, within `entries`
// entries. Of the names `watched` (the lock entries' names, after "LCK.."), the
// walk notes those it met as an entry's last part or path, so that a name met
// and found to be no name of the device is not the device's even where the
// walk stopped at its bound.
class DeviceNames {
public:
    DeviceNames(const QString& device, const QString& devRoot, int entries = kSerialDeviceEntries,
                QSet<QString> watched = {})
        : root_(QDir::cleanPath(devRoot)), entries_(entries), watched_(std::move(watched))
    {
        const QString real = QFileInfo(device).canonicalFilePath();
        for (const QString& d : {device, real}) {
            if (d.isEmpty())
                continue;
            add(d.startsWith(root_ + QLatin1Char('/')) ? d.mid(root_.size() + 1) : lockSuffix(d),
                QFileInfo(d).fileName());
        }
        struct stat st {};
        if (::stat(QFile::encodeName(device).constData(), &st) == 0 && S_ISCHR(st.st_mode)) {
            device_ = true;
            rdev_ = st.st_rdev;
        }
    }

    // Whether "LCK..<suffix>" names the device.
    Naming names(const QString& suffix)
    {
        if (suffixes_.contains(suffix))
            return Naming::Yes;
        if (!walked_)
            walk();
        if (suffixes_.contains(suffix))
            return Naming::Yes;
        return complete_ || met_.contains(suffix) ? Naming::No : Naming::Unknown;
    }

    QStringList all()
    {
        if (!walked_)
            walk();
        return suffixes_;
    }

private:
    // `path` relative to the device folder (or with "/" made "_" already).
    void add(QString path, const QString& lastPart)
    {
        path.replace(QLatin1Char('/'), QLatin1Char('_'));
        for (const QString& n : {path, lastPart})
            if (!n.isEmpty() && !suffixes_.contains(n))
                suffixes_ << n;
    }

    void walk()
    {
        walked_ = true;
        const QByteArray raiz = QFile::encodeName(root_);
        struct stat st {};
        if (!device_ || ::stat(raiz.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            return;
        const dev_t sistema = st.st_dev;  // its own file system only (not /dev/pts, /dev/shm)
        int entradas = 0;
        // The last is walked first: the stable names under "serial", which the
        // walk of the folder itself then passes by.
        const QByteArray estables = QByteArrayLiteral("serial");
        std::vector<std::pair<QByteArray, int>> pendientes{{QByteArray(), 0}, {estables, 1}};
        while (!pendientes.empty()) {
            if (entradas >= entries_) {
                complete_ = false;
                return;
            }
            const auto [relativa, hondura] = pendientes.back();
            pendientes.pop_back();
            const QByteArray carpeta = relativa.isEmpty() ? raiz : raiz + '/' + relativa;
            const int dfd = ::open(carpeta.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (dfd < 0)
                continue;
            struct stat propia {};
            DIR* dir = ::fstat(dfd, &propia) == 0 && propia.st_dev == sistema ? ::fdopendir(dfd) : nullptr;
            if (!dir) {
                ::close(dfd);
                continue;
            }
            while (const dirent* e = ::readdir(dir)) {
                if (++entradas > entries_) {
                    complete_ = false;
                    break;
                }
                const char* nombre = e->d_name;
                if (std::strcmp(nombre, ".") == 0 || std::strcmp(nombre, "..") == 0)
                    continue;
                const QByteArray ruta = relativa.isEmpty() ? QByteArray(nombre) : relativa + '/' + nombre;
                if (!watched_.isEmpty())
                    meet(ruta, nombre);
                struct stat est {};
                unsigned char tipo = e->d_type;
                if (tipo == DT_UNKNOWN || tipo == DT_DIR || tipo == DT_CHR) {
                    if (::fstatat(dfd, nombre, &est, AT_SYMLINK_NOFOLLOW) != 0)
                        continue;
                    tipo = IFTODT(est.st_mode);
                }
                if (tipo == DT_DIR) {
                    if (hondura + 1 < kDevDepth && est.st_dev == sistema && ruta != estables)
                        pendientes.push_back({ruta, hondura + 1});
                } else if (tipo == DT_CHR) {
                    if (est.st_rdev == rdev_)
                        add(QFile::decodeName(ruta), QFile::decodeName(nombre));
                } else if (tipo == DT_LNK) {
                    if (linkStaysInside(dfd, nombre, carpeta, raiz) && ::fstatat(dfd, nombre, &est, 0) == 0 &&
                        S_ISCHR(est.st_mode) && est.st_rdev == rdev_)
                        add(QFile::decodeName(ruta), QFile::decodeName(nombre));
                }
            }
            ::closedir(dir);
        }
    }

    // An entry met by the walk, `path` relative to the device folder: its names
    // that lock entries bear.
    void meet(QByteArray path, const char* lastPart)
    {
        path.replace('/', '_');
        for (const QString& n : {QFile::decodeName(path), QFile::decodeName(lastPart)})
            if (watched_.contains(n))
                met_.insert(n);
    }

    QString root_;
    int entries_;
    QSet<QString> watched_;
    QSet<QString> met_;  // the names of `watched_` the walk met
    QStringList suffixes_;
    bool device_ = false;
    dev_t rdev_ = 0;
    bool walked_ = false;
    bool complete_ = true;  // every entry of the device folder was looked at
};

// The names of a folder's lock entries ("LCK..*"), read without looking at them.
QStringList lockEntries(const QString& folder)
{
    QStringList names;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    while (const dirent* e = ::readdir(dir)) {
        const QString name = QFile::decodeName(e->d_name);
        if (name.startsWith(QLatin1String("LCK..")) && name.size() > 5)
            names << name;
    }
    ::closedir(dir);
    names.sort();
    return names;
}

// The process that holds flock() on the file at `path` (a device, a lock file),
// as /proc/locks tells it: the first other than this one (0 when none is told).
qint64 flockHolder(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray texto = locks.readAll();
    for (const qint64 pid : flockHolders(texto, ::major(st.st_dev), ::minor(st.st_dev), st.st_ino))
        if (pid != ::getpid())
            return pid;
    return 0;
}

// A lock file this user may not read: its holder as the system's lock list
// tells it, the process holding flock() on the file itself (as the serial port
// class holds its own) or else on the device (as both programs do).
void nameUnreadableHolder(SerialLock& l, const QString& device)
{
    l.pid = flockHolder(l.file);
    if (l.pid == 0)
        l.pid = flockHolder(device);
    if (l.pid > 0)
        l.name = processName(l.pid);
}

// The first lock entry naming `device` whose process is alive and is not this
// one; else the first that cannot be a lock file or cannot be read; else the
// first of a live process other than this one whose name the walk of the device
// folder, stopped at its bound of `entries`, never met (Unsure). Any other entry
// under such a name holds nothing.
SerialLock findLiveLock(const QString& device, const QStringList& lockFolders, const QString& devRoot,
                        int entries = kSerialDeviceEntries)
{
    // The lock entries of every folder (each folder once), and their names,
    // which the walk of the device folder watches for.
    std::vector<std::pair<QString, QString>> entradas;  // folder, name
    QSet<QString> sufijos;
    QStringList seen;
    for (const QString& folder : lockFolders) {
        const QString real = QFileInfo(folder).canonicalFilePath();
        if (real.isEmpty() || seen.contains(real))
            continue;
        seen << real;
        for (const QString& name : lockEntries(folder)) {
            entradas.emplace_back(folder, name);
            sufijos.insert(name.mid(5));
        }
    }
    DeviceNames nombres(device, devRoot, entries, std::move(sufijos));
    const qint64 self = ::getpid();
    SerialLock problema;
    SerialLock dudoso;
    for (const auto& [folder, name] : entradas) {
        const Naming nombra = nombres.names(name.mid(5));
        if (nombra == Naming::No)
            continue;
        const QString file = QDir(folder).filePath(name);
        const LockEntry e = lookAtEntry(file);
        if (!e.exists)
            continue;
        SerialLock l;
        l.file = file;
        l.kind = entryProblem(e);
        // Under a name the walk never met, only a live process's lock keeps
        // the line.
        if (nombra == Naming::Unknown && l.kind != SerialLock::Kind::None)
            continue;
        if (l.kind == SerialLock::Kind::None) {
            // First line the holder's process id, then, in the serial port
            // class's own, its program name.
            const qint64 pid = lockPid(e.text);
            if (pid == self || processState(pid) != ProcessState::Alive)
                continue;
            l.kind = SerialLock::Kind::Live;
            l.pid = pid;
            l.name = processName(pid);
            if (l.name.isEmpty())
                l.name = QString::fromLocal8Bit(e.text.split('\n').value(1).trimmed());
        } else if (l.kind == SerialLock::Kind::Unreadable) {
            nameUnreadableHolder(l, device);
        }
        if (nombra == Naming::Unknown) {
            if (dudoso.kind == SerialLock::Kind::None) {
                dudoso = l;
                dudoso.kind = SerialLock::Kind::Unsure;
            }
            continue;
        }
        if (l.kind == SerialLock::Kind::Live)
            return l;
        if (problema.kind == SerialLock::Kind::None)
            problema = l;
    }
    return problema.kind != SerialLock::Kind::None ? problema : dudoso;
}

// The refusal a lock entry that keeps the line gives (cause Other for none).
SerialDiagnosis lockRefusal(const SerialLock& l)
{
    SerialDiagnosis d;
    if (l.kind == SerialLock::Kind::None)
        return d;
    d.system = l.file;
    d.holderPid = l.pid;
    d.holderName = l.name;
    switch (l.kind) {
    case SerialLock::Kind::Live:
    case SerialLock::Kind::Unreadable: d.cause = SerialRefusal::InUse; break;
    case SerialLock::Kind::Irregular: d.cause = SerialRefusal::NotALock; break;
    case SerialLock::Kind::Bad: d.cause = SerialRefusal::BadLock; break;
    case SerialLock::Kind::Unsure: d.cause = SerialRefusal::UnsureLock; break;
    case SerialLock::Kind::None: break;
    }
    return d;
}

// Whether another opener holds flock() on the descriptor's device.
bool flockTaken(int fd)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return false;
    return errno == EWOULDBLOCK;
}

// Whether an opener holds `device` as a port does: in exclusive mode (which the
// serial port class sets at every opening) or with flock().
bool heldByAPort(const QString& device)
{
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == EBUSY;
    int exclusivo = 0;
    const bool held = (::ioctl(fd, TIOCGEXCL, &exclusivo) == 0 && exclusivo != 0) || flockTaken(fd);
    ::close(fd);
    return held;
}

// Names in `d` the process that holds flock() on `device`, where the system's
// lock list tells one.
void nameFlockHolder(const QString& device, SerialDiagnosis& d)
{
    d.holderPid = flockHolder(device);
    if (d.holderPid > 0)
        d.holderName = processName(d.holderPid);
}

SerialDiagnosis flockRefusal(const QString& device)
{
    SerialDiagnosis d;
    d.cause = SerialRefusal::InUse;
    nameFlockHolder(device, d);
    return d;
}

// The user's groups as the group database lists them, and as this login has them.
QList<unsigned> listedGroups()
{
    QList<unsigned> grupos;
    const passwd* pw = ::getpwuid(::getuid());
    if (!pw || !pw->pw_name)
        return grupos;
    const QByteArray nombre(pw->pw_name);
    const gid_t base = pw->pw_gid;
    int n = 64;
    std::vector<gid_t> lista;
    for (int intento = 0; intento < 4; ++intento) {
        lista.assign(static_cast<size_t>(n), 0);
        int cuantos = n;
        if (::getgrouplist(nombre.constData(), base, lista.data(), &cuantos) >= 0) {
            for (int i = 0; i < cuantos; ++i)
                grupos << static_cast<unsigned>(lista[static_cast<size_t>(i)]);
            return grupos;
        }
        n = cuantos > n ? cuantos : n * 2;
    }
    return grupos;
}

QList<unsigned> processGroups()
{
    QList<unsigned> grupos = {static_cast<unsigned>(::getegid())};
    const int n = ::getgroups(0, nullptr);
    if (n > 0) {
        std::vector<gid_t> lista(static_cast<size_t>(n));
        const int cuantos = ::getgroups(n, lista.data());
        for (int i = 0; i < cuantos; ++i)
            grupos << static_cast<unsigned>(lista[static_cast<size_t>(i)]);
    }
    return grupos;
}

// What joining the device's group would do for this user.
void findGroupStep(const QByteArray& path, SerialDiagnosis& d)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(path.constData(), &st) != 0)
        return;
    d.groupStep = groupStepForThisUser(st.st_mode, st.st_uid, st.st_gid, &d.group);
}

// Why the port's own lock file keeps the port from opening, when the device
// itself would: a process that has ended (or is this one, and no port holds it)
// or a kernel thread, and a file this user cannot remove; or a file that names
// no process.
void diagnosePortLock(const QString& device, SerialDiagnosis& d)
{
    const QString file = serialPortLockFile(device);
    if (file.isEmpty())
        return;
    const LockEntry e = lookAtEntry(file);
    if (!e.exists)
        return;
    SerialLock l;
    l.file = file;
    l.kind = entryProblem(e);
    if (l.kind != SerialLock::Kind::None) {
        if (l.kind == SerialLock::Kind::Unreadable)
            nameUnreadableHolder(l, device);
        d = lockRefusal(l);
        return;
    }
    const qint64 pid = lockPid(e.text);
    if (pid == ::getpid()) {
        // Another port of this program holds the line; else a leftover.
        d.cause = heldByAPort(device) ? SerialRefusal::InUse : SerialRefusal::StaleLock;
        d.system = file;
        return;
    }
    switch (processState(pid)) {
    case ProcessState::Alive: return;
    case ProcessState::KernelThread: d.cause = SerialRefusal::KernelLock; break;
    case ProcessState::Gone:
    case ProcessState::Zombie: d.cause = SerialRefusal::StaleLock; break;
    }
    d.system = file;
}

// The port's own lock file, where it names this process (and no port holds the
// device), a zombie or a kernel thread: a leftover that the port would
// otherwise take for a live holder. Removed as the port removes a lock whose
// process has gone.
void removeLeftoverLock(const QString& device)
{
    const QString file = serialPortLockFile(device);
    if (file.isEmpty())
        return;
    const LockEntry e = lookAtEntry(file);
    if (entryProblem(e) != SerialLock::Kind::None)
        return;
    const qint64 pid = lockPid(e.text);
    const bool propio = pid == ::getpid() && !heldByAPort(device);
    const ProcessState estado = pid == ::getpid() ? ProcessState::Alive : processState(pid);
    const bool difunto = estado == ProcessState::Zombie || estado == ProcessState::KernelThread;
    if (propio || difunto)
        ::unlink(QFile::encodeName(file).constData());
}


}  // namespace

GroupStep deviceGroupStep(const DeviceAccessFacts& f, QString* group)
{
    if ((f.mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP) || f.gid == 0 || f.uid == f.owner ||
        (f.mode & (S_IROTH | S_IWOTH)) == (S_IROTH | S_IWOTH) || f.processGroups.contains(f.gid))
        return GroupStep::None;
    if (group)
        *group = f.groupName.isEmpty() ? QString::number(f.gid) : f.groupName;
    return f.listedGroups.contains(f.gid) ? GroupStep::LogInAgain : GroupStep::Join;
}

GroupStep groupStepForThisUser(unsigned mode, unsigned owner, unsigned gid, QString* group)
{
    DeviceAccessFacts f;
    f.mode = mode;
    f.owner = owner;
    f.uid = ::geteuid();
    f.gid = gid;
    f.groupName = groupName(gid);
    f.listedGroups = listedGroups();
    f.processGroups = processGroups();
    return deviceGroupStep(f, group);
}

QList<qint64> flockHolders(const QByteArray& locks, unsigned major, unsigned minor, quint64 inode)
{
    // "1: FLOCK  ADVISORY  WRITE 1234 00:1a:5 0 EOF"; waiters carry "->" after
    // the number and hold nothing.
    QList<qint64> pids;
    for (const QByteArray& line : locks.split('\n')) {
        const QList<QByteArray> campos = line.simplified().split(' ');
        if (campos.size() < 6 || campos.at(1) != "FLOCK")
            continue;
        const QList<QByteArray> id = campos.at(5).split(':');
        if (id.size() != 3)
            continue;
        bool ok1 = false, ok2 = false, ok3 = false, ok4 = false;
        const unsigned ma = id.at(0).toUInt(&ok1, 16);
        const unsigned mi = id.at(1).toUInt(&ok2, 16);
        const quint64 ino = id.at(2).toULongLong(&ok3);
        const qint64 pid = campos.at(4).toLongLong(&ok4);
        if (ok1 && ok2 && ok3 && ok4 && ma == major && mi == minor && ino == inode && pid > 0 && !pids.contains(pid))
            pids << pid;
    }
    return pids;
}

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

QString serialPortLockFile(const QString& device)
{
    const QString name = lockName(device);
    for (const QString& folder : serialLockFolders()) {
        const QByteArray path = QFile::encodeName(folder);
        if (::access(path.constData(), R_OK) != 0)
            continue;
        const QString file = folder + QLatin1Char('/') + name;
        struct stat st {};
        if (::lstat(QFile::encodeName(file).constData(), &st) == 0 || ::access(path.constData(), W_OK) == 0)
            return file;
    }
    return {};
}

QStringList serialLockNames(const QString& device, const QString& devRoot)
{
    QStringList names;
    for (const QString& n : DeviceNames(device, devRoot).all())
        names << QStringLiteral("LCK..") + n;
    names.sort();
    return names;
}

SerialLock liveSerialLock(const QString& device, const QStringList& lockFolders, const QString& devRoot,
                          int deviceEntries)
{
    return findLiveLock(device, lockFolders, devRoot, deviceEntries);
}

SerialDiagnosis serialLockHolder(const QString& device, const QStringList& lockFolders)
{
    return lockRefusal(findLiveLock(device, lockFolders, QStringLiteral("/dev")));
}

SerialDiagnosis diagnoseSerialDevice(const QString& device, const QString& fallback, const QStringList& lockFolders)
{
    SerialDiagnosis d;
    d.system = fallback;
    const QByteArray path = QFile::encodeName(device);
    int error = 0;
    bool flockHeld = false;
    const int fd = path.isEmpty() ? -1 : ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        flockHeld = flockTaken(fd);
        ::close(fd);
    } else {
        error = path.isEmpty() ? ENOENT : errno;
    }
    const SerialLock lock = liveSerialLock(device, lockFolders);
    if (lock.kind == SerialLock::Kind::Live || lock.kind == SerialLock::Kind::Unreadable) {
        d.holderPid = lock.pid;  // a live lock's process, or the one holding an unreadable lock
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
        // Held in exclusive mode: by the lock file's process, when one names it,
        // else by the one that holds flock() on it (as a port of either program
        // does while open).
        d.cause = SerialRefusal::InUse;
        d.system = systemText(error);
        if (d.holderPid == 0)
            nameFlockHolder(device, d);
        return d;
    case EACCES:
    case EPERM:
        d.cause = SerialRefusal::Denied;
        d.system = systemText(error);
        findGroupStep(path, d);
        return d;
    case 0:
        // The device opens for this user: what stops the port is a lock entry
        // of another program (root passes the exclusive mode, the lock still
        // holds) or one that cannot be a lock, flock() of another opener, or the
        // port's own lock file that cannot go.
        if (lock.kind != SerialLock::Kind::None)
            d = lockRefusal(lock);
        else if (flockHeld)
            d = flockRefusal(device);
        else
            diagnosePortLock(device, d);
        return d;
    default:
        d.system = systemText(error);
        return d;
    }
}

bool openSerialPort(QSerialPort& port, const QString& name, SerialDiagnosis* refusal)
{
    // The device the port opens, looked at under that path by every check.
    const QString device = serialDevicePath(name);
    port.setPortName(device);
    // Also an entry where the port keeps its lock that cannot be one: the port
    // would read it whole, or wait on it.
    SerialDiagnosis d = serialLockHolder(device);
    if (d.cause == SerialRefusal::Other) {
        removeLeftoverLock(device);
        if (port.open(QIODevice::ReadWrite)) {
            // Held with flock() while open, so that programs that lock the line
            // that way see it taken; one that holds it already keeps it.
            const int fd = static_cast<int>(port.handle());
            if (fd < 0 || !flockTaken(fd))
                return true;
            port.close();
            d = flockRefusal(device);
        } else {
            d = diagnoseSerialDevice(device, port.errorString());
        }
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
    // A text of the words with its %1 (a group, a lock file) filled in.
    const auto naming = [](QString text, const QString& what) { return text.replace(QLatin1String("%1"), what); };
    // The holder, where known: " (<name>, process <pid>)".
    QString holder;
    if (d.holderPid > 0)
        holder = QStringLiteral(" (") + (d.holderName.isEmpty() ? QString() : d.holderName + QStringLiteral(", ")) +
                 words.process + QLatin1Char(' ') + QString::number(d.holderPid) + QLatin1Char(')');
    switch (d.cause) {
        case SerialRefusal::Missing:
            return words.missing;
        case SerialRefusal::Denied: {
            const QString user = currentUserName();
            QString reason = words.denied + QLatin1Char(' ') + user;
            switch (d.groupStep) {
                case GroupStep::Join:
                    return reason + QStringLiteral(": ") + naming(words.groupAdvice, d.group) + QStringLiteral(" (") +
                           groupJoinCommand(d.group, user) + QLatin1Char(')');
                case GroupStep::LogInAgain:
                    return reason + QStringLiteral(": ") + naming(words.logInAgain, d.group);
                case GroupStep::None:
                    break;
            }
            if (!d.system.isEmpty())
                reason += QStringLiteral(": ") + d.system;
            return reason;
        }
        case SerialRefusal::StaleLock:
            return naming(words.staleLock, d.system);
        case SerialRefusal::BadLock:
            return naming(words.badLock, d.system);
        case SerialRefusal::NotALock:
            return naming(words.notALock, d.system);
        case SerialRefusal::KernelLock:
            return naming(words.kernelLock, d.system);
        case SerialRefusal::UnsureLock:
            return naming(words.unsureLock, d.system + holder);
        case SerialRefusal::InUse: {
            QString reason = words.inUse + holder;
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
