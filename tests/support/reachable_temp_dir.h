#pragma once
// A temporary folder that user nobody, the tests' other user (child_process.h),
// can reach. TMPDIR may be a folder of this user's own that no one else may enter
// (mode 0700, as the per-user temporary folder of a login is), so the folder is
// made under the first of TMPDIR, /tmp, /var/tmp and the test's build folder that
// every folder on the way from "/" lets others through, and given `mode` (0700,
// as QTemporaryDir's own, for a case that opens it itself). Removed with the
// object. A case that hands it to another user skips, telling why(), when there
// is no such place (reachable() false).
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <sys/stat.h>

namespace quelvo::test {

// Whether every folder of `path`, from "/" on, both as named and as it really
// lies (its links followed), lets others through.
inline bool OthersMayPass(const QString& path)
{
    const auto porCadaCarpeta = [](QString p) {
        for (;;) {
            struct stat st {};
            if (::stat(QFile::encodeName(p).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || !(st.st_mode & S_IXOTH))
                return false;
            if (p == QStringLiteral("/"))
                return true;
            p = QFileInfo(p).path();
        }
    };
    const QString real = QFileInfo(path).canonicalFilePath();
    return !real.isEmpty() && porCadaCarpeta(QDir::cleanPath(QDir(path).absolutePath())) && porCadaCarpeta(real);
}

class ReachableTempDir {
public:
    explicit ReachableTempDir(mode_t mode)
    {
        QStringList lugares{QDir::tempPath(), QStringLiteral("/tmp"), QStringLiteral("/var/tmp")};
        if (QCoreApplication::instance())
            lugares << QCoreApplication::applicationDirPath();
        for (const QString& lugar : lugares) {
            if (!OthersMayPass(lugar))
                continue;
            auto dir = std::make_unique<QTemporaryDir>(QDir(lugar).filePath(QStringLiteral("quelvo-test-XXXXXX")));
            if (dir->isValid() && ::chmod(QFile::encodeName(dir->path()).constData(), mode) == 0) {
                dir_ = std::move(dir);
                return;
            }
        }
        // None: one under TMPDIR, for the cases that need no other user.
        dir_ = std::make_unique<QTemporaryDir>();
        if (dir_->isValid())
            ::chmod(QFile::encodeName(dir_->path()).constData(), mode);
        por_que_ = "no folder user nobody may reach can be made under TMPDIR, /tmp, /var/tmp or the build folder (" +
                   lugares.join(QStringLiteral(", ")).toStdString() + ")";
    }

    bool reachable() const { return por_que_.empty(); }
    // Why the folder is not reachable (for the skip).
    const std::string& why() const { return por_que_; }

    bool isValid() const { return dir_->isValid(); }
    QString path() const { return dir_->path(); }
    QString filePath(const QString& nombre) const { return dir_->filePath(nombre); }
    // The folder outlives the object (a shell test removes it).
    void keep() { dir_->setAutoRemove(false); }

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::string por_que_;
};

}  // namespace quelvo::test
