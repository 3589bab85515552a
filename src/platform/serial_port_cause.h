#pragma once
// Why a serial device would not open, asked of the system once the port has
// refused: the serial port class reports a device held by another program (its
// exclusive mode, or a lock file of a live process) with the same error as a
// device this user may not open, so both programs ask here before they tell the
// user what to do.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QSerialPort;

namespace quelvo::platform {

enum class SerialRefusal {
    Other,    // none of the causes below: told in the system's words
    Missing,  // no such device
    InUse,    // held by another opener: exclusive mode, flock(), a live lock file, or a lock
              // file this user may not read
    Denied,   // the device refuses this user
    StaleLock,  // the port's lock file names a process that has ended, and this user cannot remove it
    KernelLock,  // the port's lock file names a kernel thread (no program), and this user cannot remove it
    BadLock,    // a lock file of the device that cannot be one: larger than a lock file ever
                // is, or its first line no process number
    NotALock,   // an entry where a lock file of the device belongs that is not a file (a pipe,
                // a folder, a socket, a link, a device)
    UnsureLock,  // a live process's lock file that may name this line under a name of the
                 // device folder beyond the entries looked through (kSerialDeviceEntries)
};

// What joining the device's group would do for a user it refuses.
enum class GroupStep {
    None,        // nothing: the group could not let this user in (or the user is in it already)
    Join,        // joining the group lets the user in
    LogInAgain,  // the user is listed in the group, but this login does not have it yet
};

struct SerialDiagnosis {
    SerialRefusal cause = SerialRefusal::Other;
    QString system;      // the system's words: its error text, or the lock file or entry that names the holder
    qint64 holderPid = 0;  // the process a live lock file or flock() names (0: none known)
    QString holderName;    // that process's name (empty: unknown)
    QString group;         // the group `groupStep` names, when the device refuses this user
    GroupStep groupStep = GroupStep::None;
};

// What the system tells about a device that refuses a user, and the user.
struct DeviceAccessFacts {
    unsigned mode = 0;          // the device's permission bits (st_mode)
    unsigned owner = 0;         // the device's owner
    unsigned uid = 0;           // the user
    unsigned gid = 0;           // the device's group
    QString groupName;          // that group's name (empty: unknown; its number is told then)
    QList<unsigned> listedGroups;   // the user's groups as the group database lists them
    QList<unsigned> processGroups;  // the groups this login runs with
};

// Whether joining the device's group would let the user open it: only where the
// group may read and write, it is not root, everybody else may not already, and
// the user is not in it. A user listed in it whose login lacks it is to log in
// again. `group` receives the group's name (or number) when there is a step.
GroupStep deviceGroupStep(const DeviceAccessFacts& facts, QString* group = nullptr);

// deviceGroupStep for the user this program runs as, and a file (a device, a
// lock file) of permission bits `mode`, owner `owner` and group `gid`.
GroupStep groupStepForThisUser(unsigned mode, unsigned owner, unsigned gid, QString* group = nullptr);

// The processes /proc/locks (its text in `locks`) names as holding flock() on
// the file with device number major:minor and inode `inode`.
QList<qint64> flockHolders(const QByteArray& locks, unsigned major, unsigned minor, quint64 inode);

// Folders where serial lock files ("LCK..ttyUSB0") are looked for, in the order
// the serial port class tries them when it creates its own.
QStringList serialLockFolders();

// The most entries of the device folder looked through for the names of a line
// (serialLockNames), /dev/serial (the stable names of USB adapters) first: far
// more than a system's device folder holds (a host with thousands of disks has
// tens of thousands of entries), at a few microseconds an entry, so that every
// lock name is placed and only a lock of the line keeps it. A lock file whose
// name the walk never met, where it stopped at this bound, may name the line
// all the same: it keeps the line when a live process holds it.
inline constexpr int kSerialDeviceEntries = 400000;

// The most a lock file holds: a process id, a program name (at most 255 bytes),
// a host name (at most 64) and two machine ids, one a line. A larger entry is
// not a lock file, and it is never read further.
inline constexpr qint64 kSerialLockFileMax = 1024;

// Every name a lock file may give `device` ("LCK..<name>"), sorted: the name
// given and the real device, each as the last part of its path and as its path
// after `devRoot` with every "/" made "_"; and so every name under `devRoot`
// (its folders walked down, on its own file system, without following a folder
// link, within a bound of entries and depth) that is or leads to a character
// device with the same device number, by a link that stays inside `devRoot`;
// its folder `serial` walked first, and no more than kSerialDeviceEntries
// entries in all.
QStringList serialLockNames(const QString& device, const QString& devRoot = QStringLiteral("/dev"));

// Why `device` refuses to open: tries the device itself (read and write, no
// controlling terminal, not blocking; closed again at once when it opens) and
// reads the lock files of `lockFolders` that name it. A device busy in another
// opener's exclusive mode is told with its holder: the live lock file's process,
// else the process the system's lock list names as holding flock() on it (as
// both programs do while a port is open). `fallback` is the text told when the
// system gives no cause of its own.
SerialDiagnosis diagnoseSerialDevice(const QString& device, const QString& fallback = QString(),
                                     const QStringList& lockFolders = serialLockFolders());

// The lock entry that names `device` in `lockFolders` under any of its names
// (serialLockNames) and keeps the line: one of a live process other than this
// one (a process that has gone, a zombie or a kernel thread holds nothing), or
// else the first that cannot be a lock file or cannot be read; else, when the
// walk of `devRoot` stopped at its bound of `deviceEntries` entries, the first
// lock file of a live process other than this one under a name the walk never
// met (a name it met as an entry that is not the device, or does not lead to
// it, is another's). Under a name never met, an entry that names no live
// process (empty, stale, unreadable, not a regular file, too large) holds
// nothing. Entries are only looked at: an entry that is not a regular file is
// never opened, a regular one never read beyond kSerialLockFileMax bytes.
struct SerialLock {
    enum class Kind {
        None,        // no entry keeps the line
        Live,        // a live process's lock: `pid` and `name` tell it
        Irregular,   // not a regular file
        Unreadable,  // a file this user may not read: `pid` and `name` tell the process the
                     // system's lock list names as holding flock() on it, else on the device
        Bad,         // a file larger than a lock file, or whose first line is no process number
        Unsure,      // a live process's lock under a name the walk of the device folder
                     // never met within its bound: it may be the line's (`pid` and `name`
                     // tell it, as for Live)
    };
    Kind kind = Kind::None;
    QString file;
    qint64 pid = 0;
    QString name;
};
SerialLock liveSerialLock(const QString& device, const QStringList& lockFolders = serialLockFolders(),
                          const QString& devRoot = QStringLiteral("/dev"), int deviceEntries = kSerialDeviceEntries);

// Asked before a port is opened: a lock file that names `device` for a live
// process other than this one means another program is using the line, whether
// or not it took the device in exclusive mode, and whatever the file's age or
// form (the classic one, a process id right-aligned in ten characters, or the
// serial port class's own): cause InUse with the holder and the lock file. An
// entry that cannot be a lock file keeps the line too, named, before the serial
// port class reads it whole or waits on it: NotALock for one that is not a
// regular file, BadLock for a file too large or without a process number, InUse
// for one this user may not read (with the holder the system's lock list names).
// A live process's lock file that may name the line under a name beyond the
// bound of the device folder's walk: UnsureLock, with its holder. Else cause
// Other, and the port may be opened.
// Entries are only looked at, without blocking: another program's lock is never
// removed, and one whose process has gone is no obstacle.
SerialDiagnosis serialLockHolder(const QString& device, const QStringList& lockFolders = serialLockFolders());

// The lock file the serial port class takes for `device` (in the first of its
// folders that it may read and where the file is or it may write).
QString serialPortLockFile(const QString& device);

// Opens `port` on the device of the port name `name` (serialDevicePath, the
// path every check below looks at) for reading and writing, unless another program
// holds the line (serialLockHolder, and flock() on the device once opened):
// true when it opened, and the port then holds flock() on the device until it
// is closed. Otherwise `refusal` (when given) receives why, as the system tells
// it (diagnoseSerialDevice, the port's own error text as the fallback), and the
// port stays closed. An entry where the port keeps its own lock file that no
// lock file can be is never handed to the port (which would read it whole): the
// port is refused first, the entry named (serialLockHolder). The port's own lock
// file left naming this process (when it does not have the device open), a
// zombie or a kernel thread is removed first, as the port removes one whose
// process has gone; one that cannot go is named (StaleLock, KernelLock).
bool openSerialPort(QSerialPort& port, const QString& name, SerialDiagnosis* refusal = nullptr);

// The login name of the user this program runs as (not the one a variable claims).
QString currentUserName();

// The words each program tells a refusal in (its language file's, or its own).
struct SerialRefusalWords {
    QString missing;      // "no such device"
    QString denied;       // "permission denied to user"
    QString groupAdvice;  // "add the user to group %1 and log in again": %1 the device's group
    QString inUse;        // "in use by another program"
    QString process;      // "process"
    QString logInAgain;   // "the user is in group %1, but not in this login: log out and in again"
    QString staleLock;    // "lock file %1 ... process has ended ... remove it as its owner or root ..."
    QString badLock;      // "lock file %1 names no process or is too large ... remove it as its owner or root ..."
    QString notALock;     // "%1 is not a lock file ... remove it as its owner or root ..."
    QString kernelLock;   // "lock file %1 names no program but a kernel thread ... remove it as its owner or root ..."
    QString unsureLock;   // "a running program holds lock file %1, which may be this line's ... end that program"
};

// Why the device refused, as the user is told it: missing; in use, with the
// holder ("<name>, process <pid>") where known and the system's words; refused to
// this user, named, with the group step the diagnosis found (the advice to join
// and its command, the group and user quoted for a shell where they need it, or
// to log in again), else with the system's words alone; a lock entry in the way,
// named (with its holder where known) with what to do; else the system's words.
QString serialRefusalReason(const SerialDiagnosis& d, const SerialRefusalWords& words);

}  // namespace quelvo::platform
