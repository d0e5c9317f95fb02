#include <gtest/gtest.h>

#include "app/frame_timer.h"
#include "fake_clock.h"

namespace {

// Runs frames that each take work ms before Wait.
void RunFrames(CFrameTimer& timer, FakeClock& clock, int frames, OrvDword work) {
    for (int i = 0; i < frames; ++i) {
        clock.now += work;
        timer.Wait();
    }
}

}  // namespace

TEST(CFrameTimer, SixtyFpsSleepsTheSixteenSeventeenRhythm) {
    FakeClock clock;
    CFrameTimer timer(clock);
    EXPECT_EQ(timer.GetFrameRate(), 60u);
    RunFrames(timer, clock, 6, 0);
    // 1092266 (0x10AAAA) per frame in 16.16, just under 16 2/3 ms; the
    // fraction carries over from frame to frame.
    std::vector<OrvDword> expected = {16, 17, 16, 17, 17, 16};
    EXPECT_EQ(clock.sleeps, expected);
    EXPECT_EQ(clock.now, 1000u + 99u);
    EXPECT_FALSE(timer.IsBehind());
}

TEST(CFrameTimer, GridDoesNotDriftWithWork) {
    FakeClock clock;
    CFrameTimer timer(clock);
    RunFrames(timer, clock, 60, 5);  // 5 ms of work per frame
    // 60 x 1092266 / 65536 = 999.9994: whole milliseconds of the grid only.
    EXPECT_EQ(clock.now, 1000u + 999u);
    RunFrames(timer, clock, 600, 5);
    EXPECT_EQ(clock.now, 1000u + (660u * 1092266u >> 16));
}

TEST(CFrameTimer, ActualFrameRate) {
    FakeClock clock;
    CFrameTimer timer(clock);
    RunFrames(timer, clock, 15, 0);
    EXPECT_EQ(timer.GetActualFrameRate(), 0u);  // fewer than 16 frames
    RunFrames(timer, clock, 1, 0);
    EXPECT_EQ(timer.GetActualFrameRate(), 60u);  // 15 intervals
    RunFrames(timer, clock, 100, 3);
    EXPECT_EQ(timer.GetActualFrameRate(), 60u);  // full ring, 31 intervals

    timer.SetFrameRate(30);
    EXPECT_EQ(timer.GetActualFrameRate(), 0u);  // restarted
    RunFrames(timer, clock, 40, 0);
    EXPECT_EQ(timer.GetActualFrameRate(), 30u);
}

TEST(CFrameTimer, LongStallIsForgotten) {
    FakeClock clock;
    CFrameTimer timer(clock);
    RunFrames(timer, clock, 3, 0);
    clock.sleeps.clear();
    clock.now += 300;  // a 300 ms frame
    timer.Wait();
    EXPECT_TRUE(clock.sleeps.empty());
    EXPECT_FALSE(timer.IsBehind());
    // A fresh grid starts at the stall's end: the next frame sleeps a whole frame.
    timer.Wait();
    ASSERT_EQ(clock.sleeps.size(), 1u);
    EXPECT_GE(clock.sleeps[0], 16u);
}

TEST(CFrameTimer, SixtyMsLateIsBehindAndCatchesUp) {
    FakeClock clock;
    CFrameTimer timer(clock);
    RunFrames(timer, clock, 3, 0);  // targets 16, 17, 17 done; next is 16
    clock.sleeps.clear();
    OrvDword gridEnd = clock.now + 16;
    clock.now = gridEnd + 60;  // 60 ms past this frame's target
    timer.Wait();
    EXPECT_TRUE(timer.IsBehind());  // 60 >= 3 x 16
    EXPECT_TRUE(clock.sleeps.empty());
    // Back-to-back frames (no sleeps) until the grid is reached again.
    int backToBack = 0;
    while (clock.sleeps.empty() && backToBack < 10) {
        timer.Wait();
        if (clock.sleeps.empty()) ++backToBack;
    }
    EXPECT_EQ(backToBack, 3);  // three whole frames absorb 60 ms, then a short sleep
    EXPECT_FALSE(timer.IsBehind());
}

TEST(CFrameTimer, FrameRateZeroNeverSleepsButCounts) {
    FakeClock clock;
    CFrameTimer timer(clock);
    timer.SetFrameRate(0);
    RunFrames(timer, clock, 40, 10);
    EXPECT_TRUE(clock.sleeps.empty());
    EXPECT_EQ(timer.GetFrameCount(), 40u);
    EXPECT_EQ(timer.GetActualFrameRate(), 100u);  // 10 ms frames
}

TEST(CFrameTimer, ResyncStartsTheGridNow) {
    FakeClock clock;
    CFrameTimer timer(clock);
    clock.now += 1000;
    timer.Resync();
    timer.Wait();
    ASSERT_EQ(clock.sleeps.size(), 1u);
    EXPECT_EQ(clock.sleeps[0], 16u);
}
