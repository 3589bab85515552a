#pragma once
// Detects another running copy of a program: the first copy holds a lock file in
// the temporary folder until it ends.
#include <QString>

#include <memory>

class QLockFile;

namespace quelvo::platform {

class SingleInstance {
public:
    // name: the program's name (one lock per program).
    explicit SingleInstance(const QString& name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when no other running copy holds the lock (this copy now holds it).
    bool acquire();
    bool held() const { return held_; }

private:
    std::unique_ptr<QLockFile> lock_;
    bool held_ = false;
};

}  // namespace quelvo::platform
