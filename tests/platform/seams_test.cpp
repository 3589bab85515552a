#include "platform/single_instance.h"
#include "support/scripted_dialogs.h"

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
