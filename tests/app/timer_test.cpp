/*
 * Moves a fake clock by hand, so that elapsed times come out exact. CTimer follows the clock it
 * was given at once, while CFrameClockTimer sees a change after the next LatchFrameClock. The last
 * test reads the real clock and therefore checks a range.
 */
#include <gtest/gtest.h>

#include "app/frame_clock.h"
#include "app/time_source.h"
#include "app/timer.h"
#include "fake_clock.h"
#include "plugin/CFrameClockTimer.h"

TEST(CTimer, ElapsedSetStartReset) {
    FakeClock clock;
    CTimer timer(clock);
    clock.now += 250;
    EXPECT_EQ(timer.Elapsed(), 250u);
    timer.SetStart(100);  // count-down: reads -100 at once
    // The unsigned result holds 2^32 - 100, which the cast shows as -100; 150 ms later it has run
    // through zero to 50.
    EXPECT_EQ((int32_t)timer.Elapsed(), -100);
    clock.now += 150;
    EXPECT_EQ(timer.Elapsed(), 50u);
    timer.Pause();
    timer.Reset();  // clears the pause count too
    clock.now += 7;
    EXPECT_EQ(timer.Elapsed(), 7u);
}

TEST(CTimer, PauseTwiceResumeOnce) {
    FakeClock clock;
    CTimer timer(clock);
    clock.now += 10;
    timer.Pause();
    clock.now += 5;
    timer.Pause();  // nested: does not move the pause time
    clock.now += 5;
    timer.Resume();
    clock.now += 5;
    EXPECT_EQ(timer.Elapsed(), 10u);  // still frozen
    timer.Resume();
    // All four steps count: 10 + 5 + 5 + 5.
    EXPECT_EQ(timer.Elapsed(), 25u);  // the paused interval is counted
    timer.Resume();                   // extra Resume: nothing
    clock.now += 1;
    EXPECT_EQ(timer.Elapsed(), 26u);
}

TEST(CTimer, WrapAround) {
    FakeClock clock;
    clock.now = 0xFFFFFFF0u;
    CTimer timer(clock);
    // The clock lands on 0x10, and 0x10 - 0xFFFFFFF0 in 32 bits is 0x20.
    clock.now += 0x20;  // wraps
    EXPECT_EQ(timer.Elapsed(), 0x20u);
}

TEST(CFrameClockTimer, ReadsTheLatchedFrameClock) {
    FakeClock clock;
    clock.now = 5000;
    // Latched before the timer is made, so that its start is 5000.
    LatchFrameClock(clock);
    CFrameClockTimer timer;
    clock.now += 40;
    EXPECT_EQ(timer.Elapsed(), 0u);  // unchanged until the next latch
    LatchFrameClock(clock);
    EXPECT_EQ(timer.Elapsed(), 40u);
    timer.Pause();
    timer.Pause();
    clock.now += 10;
    LatchFrameClock(clock);
    timer.Resume();
    EXPECT_EQ(timer.Elapsed(), 40u);
    timer.Resume();
    EXPECT_EQ(timer.Elapsed(), 50u);
    timer.SetStart(-5);
    EXPECT_EQ(timer.Elapsed(), 5u);
    timer.Reset();
    EXPECT_EQ(timer.Elapsed(), 0u);
}

TEST(CTimeSource, RealClockAdvances) {
    OrvDword start = CTimeSource::Now();
    SystemClock().Sleep(30);
    OrvDword elapsed = CTimeSource::Now() - start;
    EXPECT_GE(elapsed, 20u);
    EXPECT_LT(elapsed, 2000u);
}
