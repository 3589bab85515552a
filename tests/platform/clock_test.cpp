#include "platform/clock.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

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
