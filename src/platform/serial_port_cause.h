#pragma once
// Why a serial device would not open, asked of the system once the port has
// refused: the serial port class reports a device held by another program (its
// exclusive mode, or a lock file of a live process) with the same error as a
// device this user may not open, so both programs ask here before they tell the
// user what to do.
#include <QString>
#include <QStringList>

class QSerialPort;

namespace quelvo::platform {

enum class SerialRefusal {
    Other,    // none of the causes below: told in the system's words
    Missing,  // no such device
    InUse,    // held by another opener (exclusive mode) or named by a live lock file
    Denied,   // the device refuses this user
};

struct SerialDiagnosis {
    SerialRefusal cause = SerialRefusal::Other;
    QString system;      // the system's words: its error text, or the lock file that names the holder
    qint64 holderPid = 0;  // the process a live lock file names (0: none known)
    QString holderName;    // that process's name (empty: unknown)
    QString group;         // the device's group, when it refuses this user (empty: unknown)
};

// Folders where serial lock files ("LCK..ttyUSB0") are looked for, in the order
// the serial port class tries them when it creates its own.
QStringList serialLockFolders();

// Why `device` refuses to open: tries the device itself (read and write, no
// controlling terminal, not blocking; closed again at once when it opens) and
// reads the lock files of `lockFolders` that name it. `fallback` is the text told
// when the system gives no cause of its own.
SerialDiagnosis diagnoseSerialDevice(const QString& device, const QString& fallback = QString(),
                                     const QStringList& lockFolders = serialLockFolders());

// The lock file that names `device` in `lockFolders` and the live process it
// names; pid 0 when there is none or its process has gone.
struct SerialLock {
    QString file;
    qint64 pid = 0;
    QString name;
};
SerialLock liveSerialLock(const QString& device, const QStringList& lockFolders = serialLockFolders());

// Asked before a port is opened: a lock file that names `device` for a live
// process other than this one means another program is using the line, whether
// or not it took the device in exclusive mode, and whatever the file's age or
// form (the classic one, a process id right-aligned in ten characters, or the
// serial port class's own). Cause InUse with the holder and the lock file then;
// else cause Other, and the port may be opened. The file is only read: another
// program's lock is never removed, and one whose process has gone is no obstacle.
SerialDiagnosis serialLockHolder(const QString& device, const QStringList& lockFolders = serialLockFolders());

// Opens `port` on `device` for reading and writing, unless a live lock file of
// another program names the device (serialLockHolder): true when it opened.
// Otherwise `refusal` (when given) receives why, as the system tells it
// (diagnoseSerialDevice, the port's own error text as the fallback), and the
// port stays closed.
bool openSerialPort(QSerialPort& port, const QString& device, SerialDiagnosis* refusal = nullptr);

// The login name of the user this program runs as (not the one a variable claims).
QString currentUserName();

// The words each program tells a refusal in (its language file's, or its own).
struct SerialRefusalWords {
    QString missing;      // "no such device"
    QString denied;       // "permission denied to user"
    QString groupAdvice;  // "add the user to group %1 and log in again": %1 the device's group
    QString inUse;        // "in use by another program"
    QString process;      // "process"
};

// Why the device refused, as the user is told it: missing; in use, with the
// holder ("<name>, process <pid>") where known and the system's words; refused to
// this user, named, with the group advice and its command for the device's own
// group (dialout when it is not known); else the system's words.
QString serialRefusalReason(const SerialDiagnosis& d, const SerialRefusalWords& words);

}  // namespace quelvo::platform
