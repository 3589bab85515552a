#include "platform/clock.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

using namespace quelvo::platform;

class ClockTest : public ::testing::Test {
protected:
    void TearDown() override { setTimeScale(1); }
};

TEST_F(ClockTest, PauseRunsEventsAndHonoursScale)
{
    setTimeScale(20);
    bool fired = false;
    QTimer::singleShot(realMs(100), [&] { fired = true; });
    QElapsedTimer real;
    real.start();
    const qint64 t0 = tickCount();
    pause(1000);
    EXPECT_TRUE(fired);                      // events ran during the pause
    EXPECT_GE(tickCount() - t0, 1000);
    EXPECT_LT(real.elapsed(), 600);          // 1000 ms at 20x is about 50 ms
}

TEST_F(ClockTest, WaitForEndsOnConditionOrTimeout)
{
    bool flag = false;
    QTimer::singleShot(20, [&] { flag = true; wakeWaits(); });
    QElapsedTimer real;
    real.start();
    EXPECT_TRUE(waitFor([&] { return flag; }, 5000));
    EXPECT_LT(real.elapsed(), 2000);

    real.restart();
    EXPECT_FALSE(waitFor([] { return false; }, 100));
    EXPECT_GE(real.elapsed(), 90);
}

TEST_F(ClockTest, NestedWaitsBothFinish)
{
    bool inner = false, outer = false;
    QTimer::singleShot(10, [&] {
        waitFor([&] { return inner; }, 2000);  // a wait started from an event handler
        outer = true;
        wakeWaits();
    });
    QTimer::singleShot(30, [&] { inner = true; wakeWaits(); });
    EXPECT_TRUE(waitFor([&] { return outer; }, 3000));
}

TEST_F(ClockTest, ConditionIsCheckedWithoutAWakeAndPausesSleepToTheirEnd)
{
    // waitFor notices a condition nobody announces within its 50 ms turns.
    bool flag = false;
    QTimer::singleShot(20, [&] { flag = true; });
    QElapsedTimer real;
    real.start();
    EXPECT_TRUE(waitFor([&] { return flag; }, 5000));
    EXPECT_LT(real.elapsed(), 1000);

    // A pause wakes for its end, not every 50 ms: an idle pause costs nothing.
    auto* dispatcher = QAbstractEventDispatcher::instance();
    ASSERT_NE(dispatcher, nullptr);
    int sleeps = 0;
    const auto c = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [&] { ++sleeps; });
    real.restart();
    pause(600);
    QObject::disconnect(c);
    EXPECT_GE(real.elapsed(), 600);
    EXPECT_LT(sleeps, 5);  // 50 ms turns would make twelve
}

// Waits nested three deep (each started from an event handler while the one
// below runs) all end, innermost first, once their condition holds; a wait whose
// condition throws gives its place back, so the waits after it still nest and
// wake (the second round).
TEST_F(ClockTest, DeepNestingAndThrowingConditions)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        bool go = false, outer = false;
        std::vector<int> order;
        for (int depth = 1; depth <= 3; ++depth)
            QTimer::singleShot(5 * depth, [&, depth] {
                waitFor([&] { return go; }, 5000);
                order.push_back(depth);
                if (depth == 1)
                    outer = true;
                wakeWaits();
            });
        QTimer::singleShot(40, [&] { go = true; wakeWaits(); });
        QElapsedTimer real;
        real.start();
        EXPECT_TRUE(waitFor([&] { return outer; }, 5000));
        EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
        EXPECT_LT(real.elapsed(), 2000);

        int calls = 0;
        EXPECT_THROW(waitFor(
                         [&]() -> bool {
                             if (++calls == 2)
                                 throw std::runtime_error("condition failed");
                             return false;
                         },
                         5000),
                     std::runtime_error);
    }
}

TEST_F(ClockTest, PausesNeverEndEarlyToTheMicrosecond)
{
    // Whole milliseconds run in the event loop and the last fraction is slept: a
    // pause is never shorter than asked, however its start falls between ticks.
    for (double scale : {1.0, 3.0}) {
        setTimeScale(scale);
        for (int ms : {1, 2, 3, 7, 10, 15}) {
            SCOPED_TRACE(testing::Message() << ms << " ms at " << scale << "x");
            QElapsedTimer real;
            real.start();
            pause(ms);
            EXPECT_GE(real.nsecsElapsed(), static_cast<qint64>(ms / scale * 1e6));
        }
    }
}

TEST_F(ClockTest, WaitStartHooksRunInsideEachWaitUntilRemoved)
{
    std::vector<int> depths;
    const int id = addWaitStartHook([&] { depths.push_back(waitDepth()); });
    EXPECT_EQ(waitDepth(), 0);
    pause(5);
    QTimer::singleShot(0, [] { waitFor([] { return false; }, 5); });  // nested in the next wait
    waitFor([] { return false; }, 30);
    removeWaitStartHook(id);
    pause(5);
    EXPECT_EQ(depths, std::vector<int>({1, 1, 2}));
}
