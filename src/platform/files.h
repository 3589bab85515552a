#pragma once
#include <QByteArray>
#include <QString>

namespace quelvo::platform {

// Replaces the file with bytes through a temporary file: a failed write (a full
// disk, a size limit) leaves the old file as it was, byte for byte, and gives
// false. True only when every byte was written and the file replaced. On a
// failure, reason (when given) receives the system's words for it ("No space
// left on device", "Permission denied", "Read-only file system"), also for a
// write cut short part-way and for an old file this process may not write.
bool writeFileReplacing(const QString& path, const QByteArray& bytes, QString* reason = nullptr);

// Appends bytes at the end of the file, creating it when missing. True only when
// every byte was written and the file closed without error. On a failure, reason
// (when given) receives the system's words for it.
bool appendToFile(const QString& path, const QByteArray& bytes, QString* reason = nullptr);

// The folder of the running program, ending in '/'.
QString programFolder();

// When `folder` is one its group may write (a program folder shared by the users
// of a group), the files this process creates from now on keep that group's read
// and write permission whatever the login's umask, so the other users' copies can
// still write them. Any other folder changes nothing.
void shareNewFilesWithFolderGroup(const QString& folder);

}  // namespace quelvo::platform
