#pragma once
#include <QByteArray>
#include <QString>

namespace quelvo::platform {

// Replaces the file with bytes through a temporary file: a failed write (a full
// disk, a size limit) leaves the old file as it was, byte for byte, and gives
// false. A file replaced keeps its permissions; a new one is shared as
// shareWithFolderGroup says. True only when every byte was written and the file
// replaced. On a failure, reason (when given) receives the system's words for it
// ("No space left on device", "Permission denied", "Read-only file system"),
// also for a write cut short part-way and for an old file this process may not
// write. In a folder others may write (othersMayWrite), a link at the file's name
// is never followed: the write is refused with the system's words for a link
// refused ("Too many levels of symbolic links"), and the file replaced takes its
// permissions only from a regular file found at that name.
bool writeFileReplacing(const QString& path, const QByteArray& bytes, QString* reason = nullptr);

// Appends bytes at the end of the file, creating it when missing (shared as
// shareWithFolderGroup says). True only when every byte was written and the file
// closed without error. On a failure, reason (when given) receives the system's
// words for it. In a folder others may write, a link at the file's name is never
// followed, as for writeFileReplacing, and the write never waits on a pipe.
bool appendToFile(const QString& path, const QByteArray& bytes, QString* reason = nullptr);

// The most a file the programs read beside them (a settings file, a language
// file or display catalogue), or a file the user picks to load, can sensibly
// hold; a larger one is not read.
inline constexpr qint64 kSmallFileMax = 4 * 1024 * 1024;

// A small file as read by readSmallFile: its bytes, or why it was not read.
struct SmallFile {
    QByteArray bytes;
    bool missing = false;  // nothing at its name (reads as empty; no fault)
    QString fault;         // why the entry at its name cannot be read; empty when read or missing
    bool usable() const { return fault.isEmpty(); }
};

// Reads a small file whole without ever waiting: the open never blocks (a pipe
// at the name has no writer to wait for), only a regular file is read, and no
// more than `maxBytes` of it. In a folder others may write (othersMayWrite), a
// link at the file's name is never followed: another user may have put it
// there. Anything else at the name is a fault told in the system's words where
// it has some ("Too many levels of symbolic links", "Permission denied", "Is a
// directory", "File too large"), else "not a regular file".
SmallFile readSmallFile(const QString& path, qint64 maxBytes = kSmallFileMax);

// Why the entry at `path` is not a regular file that can be opened for reading,
// looked at as readSmallFile looks (never waiting, never through a link in a
// folder others may write), whatever its size and without reading it: the
// system's words, or "not a regular file". Empty for a regular file, and when
// nothing is there. The file is opened and closed again: not for one this
// process holds locks on (an open database).
QString regularFileFault(const QString& path);

// regularFileFault for a file the user picked (a database to import), looked
// at as readPickedFile looks: through his links wherever it lies, never
// waiting. Empty for a regular file, and when nothing is there (nor where his
// link leads).
QString pickedFileFault(const QString& path);

// A file the user picked in a dialog, as read by readPickedFile: its bytes, or
// why it was not read.
struct PickedFile {
    QByteArray bytes;
    bool missing = false;  // nothing at its name (fault: "No such file or directory")
    QString fault;         // why it was not read; empty when read
    bool read() const { return fault.isEmpty(); }
};

// Reads a file the user picked (a file to load chosen in a dialog) whole, by
// the rules of readSmallFile but for links: the user's choice is followed
// through his links wherever it lies, also in a folder others may write. The
// open never waits on a pipe, only a regular file is read and no more than
// `maxBytes` of it; anything else is a fault in the system's words where it has
// some ("No such file or directory", "Is a directory", "File too large",
// "Permission denied"), else "not a regular file".
PickedFile readPickedFile(const QString& path, qint64 maxBytes = kSmallFileMax);

// Whether the group of a folder (its permission bits `mode`, its owner and its
// group `gid`) lets users other than its owner write in it: the group may write
// it and is not the owner's private group. A private group is the owner's
// primary group, whose member list names nobody but him and which is no other
// account's primary group (the group of one's own that many systems give each
// user): such a folder, group-writable as umask 002 leaves it, is its owner's
// own. Where the accounts cannot be looked up, a group that may write counts as
// shared.
bool groupMayWriteFolder(unsigned mode, unsigned owner, unsigned gid);

// Whether users other than this one may write in the folder: everyone (/tmp),
// or its group (a program folder shared by a group) as groupMayWriteFolder
// says, or its owner when that is another user than this one and not root (a
// member of a group may have put a folder of his own in place of one of the
// program folder's). Whatever stands at a file's name there may have been put
// by one of them. False for a folder that cannot be looked at.
bool othersMayWrite(const QString& folder);

// The folder of the running program, ending in '/'.
QString programFolder();

// Names the program folder. When its group may write it (a program folder
// shared by the users of a group, as groupMayWriteFolder says), the files this
// process creates from now on in it or below it (through writeFileReplacing,
// appendToFile and the one-copy check's lock) take that group's read and write
// permission whatever the user's umask, so the other users' copies can still
// write them. Files created anywhere else keep the user's umask: the process's
// umask never changes.
void shareNewFilesWithFolderGroup(const QString& folder);

// Gives the file this process has just created at `path`, open as `fd`, its
// group's read and write when it lies in the folder named above or below it, in
// a folder its group may write (groupMayWriteFolder), and belongs to that
// folder's group (the folder's set-group-ID bit gives it). Only a regular file
// that is itself the entry at `path` (not one reached through a link) is
// changed; anything else is left as it is.
void shareWithFolderGroup(int fd, const QString& path);

}  // namespace quelvo::platform
