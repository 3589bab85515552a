#pragma once
// Detects another running copy of a program on the same program folder, whoever
// runs it: the first copy holds flock() on a lock file in that folder (`name`
// ".lock") until it ends, and the system lets it go at any end, so no lock is ever
// left stale. The lock lives in the folder itself, where only those who may write
// the folder's files can make it, never in a folder of one session or one user.
#include <QString>

namespace quelvo::platform {

class SingleInstance {
public:
    // folder: the program folder; name: the program's name (one lock per program
    // and folder).
    SingleInstance(const QString& folder, const QString& name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when no other running copy holds the folder's lock (this copy now holds
    // it). Never waits: an entry in the lock's place that is not a regular file (a
    // pipe, a link) or that cannot be opened counts as another copy's. A folder
    // this user cannot write, with no lock file in it, lets the copy run.
    bool acquire();
    bool held() const { return held_; }

    QString path() const { return path_; }

private:
    QString path_;
    int fd_ = -1;
    bool held_ = false;
};

}  // namespace quelvo::platform
