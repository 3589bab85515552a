#pragma once
// Detects another running copy of a program on the same program folder, whoever
// runs it: the first copy holds flock() on a lock file in that folder (`name`
// ".lock") until it ends, and the system lets it go at any end, so no lock is ever
// left stale. The lock lives in the folder itself, where only those who may write
// the folder's files can make it, never in a folder of one session or one user.
#include "platform/serial_port_cause.h"

#include <QString>

namespace quelvo::platform {

// What keeps a copy from running on its folder.
enum class InstanceFault {
    None,          // nothing: the copy holds the lock, or runs without one
    AnotherCopy,   // a running copy holds the lock
    NotALockFile,  // the entry at the lock's name is no regular file (a pipe, a link, a folder, a socket)
    Unusable,      // the lock file cannot be opened, or made, by this user
};

// Why a copy may not run, as the system tells it.
struct InstanceRefusal {
    InstanceFault fault = InstanceFault::None;
    QString entry;   // the lock's path
    QString system;  // the system's words for what failed (Unusable)
    QString folder;  // the program folder
    // The lock file is there, the folder's group may write the folder (a group
    // shared with others: groupMayWriteFolder), and this user may not open the
    // file: the folder's group (its name, or its number) is to be given it.
    QString group;
    // The folder's group may write it but the folder lacks its set-group-ID bit,
    // so the files made there take their maker's group instead.
    bool setGroupIdMissing = false;
    // The lock file is the folder's group's already, and the group may read and
    // write it: the user (`user`) is to join `group` (Join), or to log in again
    // to have it (LogInAgain). None: the advice above.
    GroupStep groupStep = GroupStep::None;
    QString user;
};

// The texts a refusal is told with, in the program's language.
struct InstanceTexts {
    QString notALockFile;  // %1 the entry
    QString unusable;      // %1 the lock file, %2 the system's words
    QString giveToGroup;   // %1 the lock file, %2 the group, both quoted for a shell
    QString setGroupId;    // %1 the folder quoted for a shell
    QString mend;          // what to do about any other reason
    QString joinGroup;     // %1 the user, %2 the group, %3 the command that adds the user to it
    QString logInAgain;    // %1 the user, %2 the group
};

// For a file in a program folder that the system refuses this user (EACCES on
// opening it for reading): whether joining the folder's group (Join), or
// logging in again (LogInAgain), would let him in. Only where the folder's group
// may write the folder (groupMayWriteFolder: not its owner's private group),
// the file is that group's already and groupStepForThisUser finds the group is
// what keeps him out; `group` then receives the group's name (or number). None
// for a file he may open, for anything but a regular file at `path` (a link is
// not followed) and wherever a group would not help: the file is to be mended
// by its owner or root.
// `denied` (when given) receives whether the system refuses him the file.
GroupStep folderGroupStepForThisUser(const QString& path, QString* group = nullptr, bool* denied = nullptr);

// What a user kept out of a file is to do about his groups, in the words of
// `texts` (joinGroup with the command that adds him, logInAgain); empty for
// GroupStep::None, and where `texts` has no words for the step.
QString groupStepAdvice(GroupStep step, const QString& user, const QString& group, const InstanceTexts& texts);

// groupStepAdvice for this user and a file in a program folder that the system
// refuses him (folderGroupStepForThisUser, which `denied` is given as): empty
// where joining the folder's group or logging in again would not let him in.
QString folderGroupAdviceForThisUser(const QString& path, const InstanceTexts& texts, bool* denied = nullptr);

// What the user is told when a copy may not run for any fault but AnotherCopy:
// what is wrong with the entry and what to do, one part a line (CR LF). Empty
// for None and AnotherCopy.
QString instanceRefusalText(const InstanceRefusal& refusal, const InstanceTexts& texts);

class SingleInstance {
public:
    // folder: the program folder; name: the program's name (one lock per program
    // and folder).
    SingleInstance(const QString& folder, const QString& name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when no other running copy holds the folder's lock (this copy now holds
    // it). Never waits. False when another copy holds it, or when the entry at the
    // lock's name cannot serve as a lock: not a regular file (a pipe, a link, a
    // folder, a socket: never followed, never waited on), or a file this
    // user may not open, or none that the system lets this user make (no room, no
    // free entry on the file system); refusal() then tells which. A folder this
    // user cannot write, with no lock file in it, lets the copy run.
    bool acquire();
    bool held() const { return held_; }
    // Why the last acquire() refused.
    const InstanceRefusal& refusal() const { return refusal_; }

    QString path() const { return path_; }

private:
    bool rechazar(InstanceFault fault, int error = 0);

    QString folder_;
    QString path_;
    int fd_ = -1;
    bool held_ = false;
    InstanceRefusal refusal_;
};

}  // namespace quelvo::platform
