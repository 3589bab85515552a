#include "platform/single_instance.h"
#include "support/scripted_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <gtest/gtest.h>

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
