// Wine's DirectSound with no sound device at all (ALSA has none): the device
// stops in its Initialize state, says so in the log, hands out null buffers,
// and sounds load and play without error and without a sound.
#include <windows.h>

#include <gtest/gtest.h>

#include "audio/direct_sound.h"
#include "audio/sound_manager.h"
#include "audio/wave_output_direct_sound.h"
#include "tests/audio/audio_test_support.h"
#include "tests/audio/expected_texts.h"

namespace {

using namespace audiotest;

class NoDeviceTest : public AudioTest {};

TEST_F(NoDeviceTest, TheDeviceFailsInitializeAndEveryLaterCallSaysItIsNotReady) {
    CDirectSound device((OrvHwnd)GetDesktopWindow());
    ASSERT_EQ(CDirectSound::kInitializeFailed, device.GetState());
    EXPECT_EQ(1, device.SetCooperativeLevel(2));
    void* buffer = &device;
    OrvSoundBufferDesc desc = {sizeof desc, 1, 0, 0, nullptr};
    EXPECT_EQ(1, device.CreateSoundBuffer(&desc, &buffer));
    EXPECT_EQ(nullptr, buffer);
    EXPECT_EQ((std::vector<std::string>{expected::kDsInitializeFailed, expected::kDsCooperativeLevelTooEarly,
                                        expected::kDsCreateBufferTooEarly}),
              DebugLogLines());
    CWaveOutputDirectSound output(&device, nullptr);
    EXPECT_EQ(3, output.SetPrimaryFormat(3, 1, 1));
    EXPECT_EQ(0, output.CreateBufferWrapper()->IsValid());
}

TEST_F(NoDeviceTest, SoundsLoadAndPlaySilently) {
    WaveFormat format;
    WriteFileBytes("fx.wav", MakeWave(format, SinePcm16(1, 22050, 0.5, 440, 0.5)));
    CSoundManager manager(SharedPtr<CSoundBackend>(new CDirectSoundBackend((OrvHwnd)GetDesktopWindow(), nullptr)),
                          nullptr);
    manager.Start();
    for (bool streamed : {false, true}) {
        SharedPtr<CWaveSound> sound = manager.LoadSound("fx.wav", streamed);
        EXPECT_EQ(CWaveSound::kHandleKind, sound->GetKind());
        EXPECT_EQ(0, sound->Play());
        EXPECT_FALSE(sound->IsPlay());
        EXPECT_EQ(0, sound->Stop());
    }
    manager.Stop();
}

}  // namespace
