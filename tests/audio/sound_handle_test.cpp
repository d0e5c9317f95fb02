// CSoundHandle: the fade-out on Stop runs on the timer-event queue (a clock
// the test moves) in 10 dB steps every 10 ms, then stops the sound and puts
// its volume back; Play, Load and Release cancel a fade; switching between
// static and streamed sounds.
#include <gtest/gtest.h>

#include "app/timer_event_queue.h"
#include "audio/sound_handle.h"
#include "audio/wave_static_sound.h"
#include "audio/wave_stream_sound.h"
#include "tests/app/fake_clock.h"
#include "tests/audio/audio_test_support.h"
#include "tests/audio/fake_sound_output.h"

namespace {

using namespace audiotest;

// Every test gets a fresh fx.wav holding 16000 data bytes at 8000 Hz. The fade tests read volumes
// from the fake buffer and time from the fake clock, so no real time passes.
class SoundHandleTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        WaveFormat format;
        format.rate = 8000;
        WriteFileBytes("fx.wav", MakeWave(format, PatternBytes(16000)));
    }

    // Moves the clock to t ms after the start and runs what is due.
    void At(OrvDword t) {
        // t counts from start_, not from the previous call: At(10) followed by At(20) sets the
        // clock to 1010 and then 1020.
        clock_.now = start_ + t;
        timers_.Dispatch();
    }

    // Must stay above timers_, which is constructed from it. The handles are locals of the test
    // bodies, so they are destroyed before the queue and output whose addresses they were given.
    FakeClock clock_;
    OrvDword start_ = 1000;
    CTimerEventQueue timers_{clock_};
    FakeOutput output_;
};

TEST_F(SoundHandleTest, StopFadesInTenDecibelStepsThenStopsAndRestoresTheVolume) {
    CSoundHandle handle(&output_, &timers_);
    EXPECT_EQ(CWaveSound::kHandleKind, handle.GetKind());
    ASSERT_EQ(0, handle.Load("fx.wav"));
    FakeBuffer* buffer = output_.buffers.at(0);
    ASSERT_EQ(0, handle.SetVolume(-3000));
    ASSERT_EQ(0, handle.Play());

    EXPECT_EQ(0, handle.Stop());
    EXPECT_TRUE(handle.IsFading());
    EXPECT_EQ(-4000, buffer->Volume());  // at once
    // Stop has already taken the first step, from -3000 to -4000. The entry at 5 ms shows that
    // nothing changes between steps; six more steps then reach -10000 at 60 ms.
    const struct {
        OrvDword t;
        int32_t volume;
    } steps[] = {{5, -4000}, {10, -5000}, {20, -6000}, {30, -7000}, {40, -8000}, {50, -9000}, {60, -10000}};
    for (const auto& s : steps) {
        At(s.t);
        EXPECT_EQ(s.volume, buffer->Volume()) << "at " << s.t << " ms";
        EXPECT_TRUE(handle.IsPlay()) << "at " << s.t << " ms";
        EXPECT_EQ(-3000, handle.GetVolume());  // the volume to come back to
    }
    // Reaching -10000 does not end the fade. That level is held for one more 10 ms interval, so
    // the sound still counts as playing at 69 ms and stops at 70.
    At(69);
    EXPECT_TRUE(handle.IsPlay());
    At(70);
    EXPECT_FALSE(handle.IsPlay());
    // The buffer itself gets its volume back, otherwise the next Play would be silent.
    EXPECT_EQ(-3000, buffer->Volume());
    EXPECT_FALSE(handle.IsFading());
    EXPECT_EQ(0, timers_.GetCount());
}

TEST_F(SoundHandleTest, FromFullVolumeTheFadeTakesTenStepsAndAHundredMilliseconds) {
    CSoundHandle handle(&output_, &timers_);
    ASSERT_EQ(0, handle.Load("fx.wav"));
    ASSERT_EQ(0, handle.Play());
    handle.Stop();
    EXPECT_EQ(-1000, output_.buffers.at(0)->Volume());
    // One Dispatch has to catch up on nine due steps: -1000 after Stop, less 9 times 1000, gives
    // -10000.
    At(90);
    EXPECT_EQ(-10000, output_.buffers.at(0)->Volume());
    At(99);
    EXPECT_TRUE(handle.IsPlay());
    At(100);
    EXPECT_FALSE(handle.IsPlay());
    EXPECT_EQ(0, output_.buffers.at(0)->Volume());
}

TEST_F(SoundHandleTest, PlayDuringAFadeCancelsItAndPlaysAtTheSavedVolume) {
    CSoundHandle handle(&output_, &timers_);
    ASSERT_EQ(0, handle.Load("fx.wav"));
    FakeBuffer* buffer = output_.buffers.at(0);
    handle.SetVolume(-2000);
    ASSERT_EQ(0, handle.Play());
    handle.Stop();
    At(30);
    // -3000 at once, then three steps by 30 ms.
    EXPECT_EQ(-6000, buffer->Volume());
    // Changing the volume while fading only changes where it comes back to.
    EXPECT_EQ(0, handle.SetVolume(-1500));
    EXPECT_EQ(-6000, buffer->Volume());
    EXPECT_EQ(-1500, handle.GetVolume());
    EXPECT_EQ(0, handle.Stop());  // already fading: nothing new
    ASSERT_EQ(0, handle.Play());
    EXPECT_FALSE(handle.IsFading());
    // Play restores the volume set during the fade, not the -2000 that was in force when Stop was
    // called.
    EXPECT_EQ(-1500, buffer->Volume());
    // Left alone, the fade from -2000 would have stopped the sound at 80 ms. Still playing at 500
    // ms shows that no queued step survived Play.
    At(500);
    EXPECT_TRUE(handle.IsPlay());
    EXPECT_EQ(-1500, buffer->Volume());
}

TEST_F(SoundHandleTest, LoadAndReleaseCancelAFadeAndDestructionCancelsItsSteps) {
    {
        CSoundHandle handle(&output_, &timers_);
        ASSERT_EQ(0, handle.Load("fx.wav"));
        ASSERT_EQ(0, handle.Play());
        handle.Stop();
        handle.Release();
        EXPECT_FALSE(handle.IsFading());
        // Release does not wait for the clock: the volume is back on the buffer before any further
        // Dispatch.
        EXPECT_EQ(0, output_.buffers.at(0)->Volume());
        handle.Play();
        handle.Stop();
        ASSERT_EQ(0, handle.Load("fx.wav"));
        EXPECT_FALSE(handle.IsFading());
        handle.Play();
        // Leaves a fade running when the scope ends, so that the destructor has queued steps to
        // cancel. A step that ran later would work on a destroyed handle.
        handle.Stop();
    }
    // The handle is gone with steps still queued: none of them runs.
    At(1000);
    EXPECT_EQ(0, timers_.GetCount());
}

TEST_F(SoundHandleTest, WithoutATimerQueueStopIsImmediate) {
    // The queue is optional. With null there is nothing to schedule steps on, so Stop ends
    // playback within the call and leaves the volume at -700.
    CSoundHandle handle(&output_, nullptr);
    ASSERT_EQ(0, handle.Load("fx.wav"));
    handle.SetVolume(-700);
    ASSERT_EQ(0, handle.Play());
    EXPECT_EQ(0, handle.Stop());
    EXPECT_FALSE(handle.IsPlay());
    EXPECT_EQ(-700, handle.GetVolume());
}

TEST_F(SoundHandleTest, SetStreamingSwitchesTheHeldSoundOnTheSameOutput) {
    CSoundHandle handle(&output_, &timers_);
    EXPECT_FALSE(handle.IsStreaming());
    EXPECT_NE(nullptr, dynamic_cast<CWaveStaticSound*>(handle.GetHeldSound()));
    EXPECT_EQ(1, output_.GetRegisteredCount());
    ASSERT_EQ(0, handle.Load("fx.wav"));

    handle.SetStreaming(true);
    EXPECT_TRUE(handle.IsStreaming());
    EXPECT_NE(nullptr, dynamic_cast<CWaveStreamSound*>(handle.GetHeldSound()));
    // Still one: the static sound left the output's list when the streamed one joined it.
    EXPECT_EQ(1, output_.GetRegisteredCount());
    EXPECT_EQ("", handle.GetFileName());  // must be loaded again
    // Kept only to compare addresses. Replacing the sound on a repeated call would needlessly drop
    // its loaded file.
    CWaveSound* streamed = handle.GetHeldSound();
    handle.SetStreaming(true);  // unchanged: the same sound
    EXPECT_EQ(streamed, handle.GetHeldSound());
    ASSERT_EQ(0, handle.Load("fx.wav"));
    EXPECT_EQ("fx.wav", handle.GetFileName());

    handle.SetStreaming(false);
    EXPECT_NE(nullptr, dynamic_cast<CWaveStaticSound*>(handle.GetHeldSound()));
    EXPECT_EQ(1, output_.GetRegisteredCount());
}

TEST_F(SoundHandleTest, OtherOperationsReachTheHeldSound) {
    CSoundHandle handle(&output_, &timers_);
    ASSERT_EQ(0, handle.Load("fx.wav"));
    EXPECT_EQ(0, handle.SetPan(-10000));
    EXPECT_EQ(-10000, handle.GetPan());
    handle.SetLoop(true);
    EXPECT_TRUE(handle.IsLoop());
    EXPECT_EQ("fx.wav", handle.GetFileName());
    ASSERT_EQ(0, handle.Play());
    // Unlike Stop, Pause silences the sound without a fade: IsPlay is false although the clock has
    // not moved.
    handle.Pause();
    EXPECT_FALSE(handle.IsPlay());
    handle.Resume();
    EXPECT_TRUE(handle.IsPlay());
}

}  // namespace
