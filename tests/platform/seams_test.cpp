#include "platform/single_instance.h"
#include "support/scripted_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLockFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace quelvo;

namespace {

// Sets an environment variable (or unsets it for an empty value) for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QString& value)
        : name_(name), antes_(qEnvironmentVariable(name)), habia_(qEnvironmentVariableIsSet(name))
    {
        if (value.isEmpty())
            qunsetenv(name_);
        else
            qputenv(name_, value.toLocal8Bit());
    }
    ~ScopedEnv()
    {
        if (habia_)
            qputenv(name_, antes_.toLocal8Bit());
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    QString antes_;
    bool habia_;
};

QString lockName(const QString& name)
{
    return name + "." + QString::number(::getuid()) + ".instance.lock";
}

// The first copy holds the lock; a second one is refused until the first ends.
void ExpectOneCopyAtATime(const QString& name)
{
    auto first = std::make_unique<platform::SingleInstance>(name);
    ASSERT_TRUE(first->acquire());
    platform::SingleInstance second(name);
    EXPECT_FALSE(second.acquire());
    first.reset();
    EXPECT_TRUE(second.acquire());
}

}  // namespace

TEST(SingleInstance, SecondCopyIsRefusedUntilTheFirstEnds)
{
    ExpectOneCopyAtATime("quelvo-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces));
}

TEST(SingleInstance, LockIsTheUsersOwn)
{
    const QString name = "quelvo-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QTemporaryDir usuarioA, usuarioB;
    {
        // Each user's copy holds a lock in that user's runtime folder, so a copy of
        // one user does not refuse another user's; a user's second copy is refused.
        ScopedEnv a("XDG_RUNTIME_DIR", usuarioA.path());
        EXPECT_EQ(platform::instanceLockPath(name), usuarioA.filePath(lockName(name)));
        platform::SingleInstance primeraA(name);
        ASSERT_TRUE(primeraA.acquire());
        platform::SingleInstance segundaA(name);
        EXPECT_FALSE(segundaA.acquire());
        ScopedEnv b("XDG_RUNTIME_DIR", usuarioB.path());
        platform::SingleInstance primeraB(name);
        EXPECT_TRUE(primeraB.acquire());
    }
    struct Caso {
        const char* nombre;
        QString runtime;
    };
    const Caso sinCarpeta[] = {{"no runtime folder", QString()}, {"runtime folder missing", usuarioA.filePath("gone")}};
    for (const Caso& c : sinCarpeta) {
        SCOPED_TRACE(c.nombre);
        // Without a runtime folder the lock goes into a folder of the user's own
        // in the shared temporary folder, made for it with mode 0700: locks that
        // another user plants in the shared folder itself, under the names a lock
        // could have there, block nothing.
        QTemporaryDir compartida;
        ScopedEnv r("XDG_RUNTIME_DIR", c.runtime);
        ScopedEnv t("TMPDIR", compartida.path());
        const QString propia = compartida.filePath("quelvo-" + QString::number(::getuid()));
        EXPECT_EQ(platform::instanceLockPath(name), propia + "/" + lockName(name));
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(propia).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        QLockFile plantado(compartida.filePath(lockName(name)));
        ASSERT_TRUE(plantado.tryLock(0));
        QLockFile plantadoSinUsuario(compartida.filePath(name + ".instance.lock"));
        ASSERT_TRUE(plantadoSinUsuario.tryLock(0));
        ExpectOneCopyAtATime(name);
    }
}

// A folder under the user's name in the shared temporary folder that someone
// else made first, or that others may write, is not used: the lock goes beside
// the program instead.
TEST(SingleInstance, ForeignOrLooseTempFolderIsRefused)
{
    const QString name = "quelvo-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const bool root = ::geteuid() == 0;
    QTemporaryDir destinoEnlace;
    struct Caso {
        const char* nombre;
        std::function<bool(const QByteArray&)> preparar;
    };
    const Caso casos[] = {
        {"writable by others",
         [](const QByteArray& p) { return ::mkdir(p.constData(), 0700) == 0 && ::chmod(p.constData(), 0777) == 0; }},
        {"writable by its group",
         [](const QByteArray& p) { return ::mkdir(p.constData(), 0700) == 0 && ::chmod(p.constData(), 0770) == 0; }},
        {"a link to a folder of the user's own",
         [&](const QByteArray& p) {
             return ::chmod(QFile::encodeName(destinoEnlace.path()).constData(), 0700) == 0 &&
                    ::symlink(QFile::encodeName(destinoEnlace.path()).constData(), p.constData()) == 0;
         }},
        // Only root can give a folder to another user (tests run as root in CI).
        {"another user's",
         [root](const QByteArray& p) {
             return root && ::mkdir(p.constData(), 0700) == 0 && ::chown(p.constData(), 65534, 65534) == 0;
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        QTemporaryDir compartida;
        ScopedEnv r("XDG_RUNTIME_DIR", QString());
        ScopedEnv t("TMPDIR", compartida.path());
        const QString ajena = compartida.filePath("quelvo-" + QString::number(::getuid()));
        if (!c.preparar(QFile::encodeName(ajena))) {
            ASSERT_FALSE(root) << "could not prepare " << ajena.toStdString();
            // Not root: "/" is a folder another user owns.
            EXPECT_FALSE(platform::isPrivateFolder(QStringLiteral("/")));
            continue;
        }
        EXPECT_FALSE(platform::isPrivateFolder(ajena));
        EXPECT_EQ(platform::instanceLockPath(name),
                  QDir(QCoreApplication::applicationDirPath()).filePath(lockName(name)));
        ExpectOneCopyAtATime(name);
    }
}

TEST(DialogSeam, ScriptAnswersAndRecords)
{
    test::ScriptedDialogs dialogs;
    dialogs.answers.push_back(platform::BoxAnswer::No);
    EXPECT_FALSE(platform::askYesNo("Quelvo ", "Delete?"));
    platform::showMessage(platform::BoxIcon::Critical, "Quelvo ", "Failed");
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].icon, platform::BoxIcon::Critical);
    EXPECT_EQ(dialogs.texts(), (QStringList{"Delete?", "Failed"}));
    dialogs.filePaths.push_back(QString("/tmp/x.csv"));
    EXPECT_EQ(platform::fileDialog({}).value_or(""), "/tmp/x.csv");
    EXPECT_FALSE(platform::fileDialog({}).has_value());
}

// The real save dialog of the seam, driven as a user would: a name of an existing
// file is taken without a question of the dialog's own (the program asks its own).
TEST(DialogSeam, SaveDialogAsksNothingOverAnExistingFile)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath("old.csv");
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    QStringList questions;
    bool named = false;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                questions << box->text();
                if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                    yes->click();
                else
                    box->accept();
            } else if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) {
                // The dialog leaves a name box that has the focus as the user
                // typed it, and the window may have been given the focus by now:
                // take it off before naming the file. Named again on every tick
                // while the dialog stays open.
                named = true;
                if (QWidget* f = d->focusWidget())
                    f->clearFocus();
                d->selectFile(existing);
                QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
            }
        }
    });
    driver.start();
    platform::FileRequest request;
    request.mode = platform::FileDialogMode::Save;
    request.title = "Save";
    request.filter = "Csv/Excel (*.csv)";
    request.directory = dir.path();
    const auto choice = platform::defaultDialogHandlers().file(request, nullptr);
    driver.stop();
    ASSERT_TRUE(named);
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(QFileInfo(choice->path).canonicalFilePath(), QFileInfo(existing).canonicalFilePath());
    EXPECT_EQ(choice->filterIndex, 0);
    EXPECT_TRUE(questions.isEmpty()) << questions.join(" | ").toStdString();
}
