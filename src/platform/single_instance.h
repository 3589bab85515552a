#pragma once
// Detects another running copy of a program: the first copy holds a lock file
// until it ends. The lock is the user's own: another user of the same machine
// runs a copy of their own.
#include <QString>

#include <memory>

class QLockFile;

namespace quelvo::platform {

// The lock file of a program for the user running it, always in a folder no
// other user can write, so no one can take the lock first: the user's runtime
// folder (XDG_RUNTIME_DIR) when there is one; else "quelvo-<uid>" in the
// temporary folder, made with mode 0700 and used only while it is this user's
// alone; else the program's folder. Its name carries the user id.
QString instanceLockPath(const QString& name);

// True for a real folder (not a link) owned by this user that neither its group
// nor others may write.
bool isPrivateFolder(const QString& path);

class SingleInstance {
public:
    // name: the program's name (one lock per program and user).
    explicit SingleInstance(const QString& name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when no other running copy of this user holds the lock (this copy now holds it).
    bool acquire();
    bool held() const { return held_; }

private:
    std::unique_ptr<QLockFile> lock_;
    bool held_ = false;
};

}  // namespace quelvo::platform
