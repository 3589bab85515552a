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
// write.
bool writeFileReplacing(const QString& path, const QByteArray& bytes, QString* reason = nullptr);

// Appends bytes at the end of the file, creating it when missing (shared as
// shareWithFolderGroup says). True only when every byte was written and the file
// closed without error. On a failure, reason (when given) receives the system's
// words for it.
bool appendToFile(const QString& path, const QByteArray& bytes, QString* reason = nullptr);

// The folder of the running program, ending in '/'.
QString programFolder();

// Names the program folder. When its group may write it (a program folder
// shared by the users of a group), the files this process creates from now on in
// it or below it (through writeFileReplacing, appendToFile and the one-copy
// check's lock) take that group's read and write permission whatever the user's
// umask, so the other users' copies can still write them. Files created anywhere
// else keep the user's umask: the process's umask never changes.
void shareNewFilesWithFolderGroup(const QString& folder);

// Gives the file this process has just created at `path`, open as `fd`, its
// group's read and write when it lies in the folder named above or below it, in
// a folder its group may write, and belongs to that folder's group (the folder's
// set-group-ID bit gives it). Anything else is left as it is.
void shareWithFolderGroup(int fd, const QString& path);

}  // namespace quelvo::platform
