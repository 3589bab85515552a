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

#include <unistd.h>

using namespace quelvo;

TEST(SingleInstance, SecondCopyIsRefusedUntilTheFirstEnds)
{
    const QString name = "quelvo-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto first = std::make_unique<platform::SingleInstance>(name);
    ASSERT_TRUE(first->acquire());
    platform::SingleInstance second(name);
    EXPECT_FALSE(second.acquire());
    first.reset();
    EXPECT_TRUE(second.acquire());
}

// Sets XDG_RUNTIME_DIR (or unsets it for an empty value) for one scope.
class RuntimeDir {
public:
    explicit RuntimeDir(const QString& dir) : antes_(qEnvironmentVariable("XDG_RUNTIME_DIR")), habia_(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
    {
        if (dir.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", dir.toLocal8Bit());
    }
    ~RuntimeDir()
    {
        if (habia_)
            qputenv("XDG_RUNTIME_DIR", antes_.toLocal8Bit());
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }

private:
    QString antes_;
    bool habia_;
};

TEST(SingleInstance, LockIsTheUsersOwn)
{
    const QString name = "quelvo-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString uid = QString::number(::getuid());
    QTemporaryDir usuarioA, usuarioB;
    {
        // Each user's copy holds a lock in that user's runtime folder, so a copy of
        // one user does not refuse another user's; a user's second copy is refused.
        RuntimeDir a(usuarioA.path());
        EXPECT_EQ(platform::instanceLockPath(name), usuarioA.filePath(name + "." + uid + ".instance.lock"));
        platform::SingleInstance primeraA(name);
        ASSERT_TRUE(primeraA.acquire());
        platform::SingleInstance segundaA(name);
        EXPECT_FALSE(segundaA.acquire());
        RuntimeDir b(usuarioB.path());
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
        // In the shared temporary folder the name carries the user id, and a lock
        // left there under the program's bare name (another user's) blocks nothing.
        RuntimeDir r(c.runtime);
        EXPECT_EQ(platform::instanceLockPath(name), QDir::temp().filePath(name + "." + uid + ".instance.lock"));
        QLockFile otro(QDir::temp().filePath(name + ".instance.lock"));
        ASSERT_TRUE(otro.tryLock(0));
        platform::SingleInstance copia(name);
        EXPECT_TRUE(copia.acquire());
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
            } else if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible() && !named) {
                named = true;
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
