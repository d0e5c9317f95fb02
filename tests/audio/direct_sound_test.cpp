// The DirectSound device, buffers, output and sounds against Wine's real
// DirectSound, whose mixer plays into the ALSA file device of the test
// ($ORV_AUDIO_OUT).
#include <windows.h>
#include <mmsystem.h>
#include <mmreg.h>
#include <dsound.h>

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <thread>

#include "audio/direct_sound.h"
#include "audio/direct_sound_buffer.h"
#include "audio/sound_manager.h"
#include "audio/wave_output_direct_sound.h"
#include "tests/audio/audio_test_support.h"

namespace {

using namespace audiotest;

// The desktop window stands in as the owner window, so no test has to create one or run a message
// loop.
OrvHwnd Window() { return (OrvHwnd)GetDesktopWindow(); }

class DirectSoundTest : public AudioTest {};

// All 16 bytes of each GUID are compared with the SDK's own symbol, so one mistyped digit in the
// dsapi constants fails here.
TEST_F(DirectSoundTest, TheClassAndInterfaceIdsAreDirectSounds) {
    EXPECT_EQ(0, memcmp(&dsapi::kClsidDirectSound, &CLSID_DirectSound, sizeof(GUID)));
    EXPECT_EQ(0, memcmp(&dsapi::kIidDirectSound, &IID_IDirectSound, sizeof(GUID)));
}

TEST_F(DirectSoundTest, TheDeviceStartsAndThePrimaryFormatIs44100Hz16BitStereo) {
    EXPECT_TRUE(IsDirectSoundAvailable());
    CDirectSound device(Window());
    ASSERT_EQ(CDirectSound::kReady, device.GetState());
    EXPECT_NE(nullptr, device.GetDevice());
    CWaveOutputDirectSound output(&device, nullptr);
    // Before the first SetPrimaryFormat the code is -1, a value that no packed set of indices can
    // have.
    EXPECT_EQ(-1, output.GetPrimaryFormatCode());
    ASSERT_EQ(0, output.SetPrimaryFormat(3, 1, 1));
    // The three indices are packed into one number with the rate index highest: 1 + 2 * (1 + 2 *
    // 3) = 15.
    EXPECT_EQ(1 + 2 * (1 + 2 * 3), output.GetPrimaryFormatCode());
    OrvWaveFormat format = {};
    ASSERT_EQ(0, output.GetPrimaryBuffer()->GetFormat(&format));
    // Unary plus passes a copy of the value. EXPECT_EQ takes its arguments by reference, and a
    // reference cannot bind to a field of a packed struct.
    EXPECT_EQ(44100u, +format.samplesPerSec);
    EXPECT_EQ(16, +format.bitsPerSample);
    EXPECT_EQ(2, +format.channels);
    EXPECT_EQ(0, output.SetPrimaryFormat(3, 1, 1));  // unchanged
    EXPECT_TRUE(DebugLogLines().empty());
}

TEST_F(DirectSoundTest, ANewSecondaryBufferIsSilenceAndPlaysAndStops) {
    CDirectSound device(Window());
    ASSERT_EQ(CDirectSound::kReady, device.GetState());
    CWaveOutputDirectSound output(&device, nullptr);
    ASSERT_EQ(0, output.SetPrimaryFormat(3, 1, 1));
    struct Case {
        uint16_t bits;
        // PCM of 8 bits is unsigned with its middle at 0x80, while 16-bit PCM is signed around 0,
        // so silence is a different byte for each.
        uint8_t silence;
    } cases[] = {{8, 0x80}, {16, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        // PCM (tag 1), mono, 22050 Hz: the byte rate comes to 22050 for 8 bits and 44100 for 16,
        // the block align to 1 and 2.
        OrvWaveFormat format = {1, 1, 22050, 22050u * c.bits / 8, (uint16_t)(c.bits / 8), c.bits, 0};
        SharedPtr<CDirectSoundBuffer> buffer = output.CreateBufferWrapper();
        ASSERT_EQ(1, buffer->IsValid());
        // 4410 bytes last 200 ms at 8 bits and 100 ms at 16. The 1 asks for the buffer to be
        // cleared, which the silence check below relies on.
        ASSERT_EQ(0, buffer->Create(&format, 4410, 1, output.GetOptions().Get()));
        void* p1 = nullptr;
        void* p2 = nullptr;
        OrvDword n1 = 0, n2 = 0;
        ASSERT_EQ(0, buffer->Lock(0, 4410, &p1, &n1, &p2, &n2));
        ASSERT_EQ(4410u, n1 + n2);
        const uint8_t* bytes = static_cast<const uint8_t*>(p1);
        // Differing bytes are counted and checked once, so a buffer full of noise gives one
        // failure and not thousands.
        int wrong = 0;
        for (OrvDword i = 0; i < n1; ++i) wrong += bytes[i] != c.silence;
        EXPECT_EQ(0, wrong);
        ASSERT_EQ(0, buffer->Unlock(p1, n1, p2, n2));
        EXPECT_EQ(CDirectSoundBuffer::kStopped, buffer->GetStatus());
        // Played as a loop, because a buffer of 100 ms played once could run out before the status
        // is read.
        ASSERT_EQ(0, buffer->Play(1));
        EXPECT_EQ(CDirectSoundBuffer::kPlaying, buffer->GetStatus());
        EXPECT_EQ(0, buffer->Stop());
        EXPECT_EQ(CDirectSoundBuffer::kStopped, buffer->GetStatus());
    }
}

TEST_F(DirectSoundTest, StaticAndStreamedSoundsPlayIntoTheDevice) {
    // Two seconds of tone outlast the 300 ms wait below, so IsPlay cannot turn false merely
    // because the sound has ended.
    WriteFileBytes("tone.wav", [] {
        WaveFormat format;
        format.channels = 2;
        format.rate = 44100;
        return MakeWave(format, SinePcm16(2, 44100, 2.0, 440, 0.5));
    }());
    // The device's file may hold the sound of earlier runs: only what is
    // added from here on counts (unless the device starts the file anew).
    const char* out = getenv("ORV_AUDIO_OUT");
    ASSERT_NE(nullptr, out);
    const size_t before = ReadFileBytes(out).size();
    CSoundManager manager(SharedPtr<CSoundBackend>(new CDirectSoundBackend(Window(), nullptr)), nullptr);
    manager.Start();
    for (bool streamed : {false, true}) {
        SCOPED_TRACE(streamed);
        SharedPtr<CWaveSound> sound = manager.LoadSound("tone.wav", streamed);
        ASSERT_EQ(CWaveSound::kHandleKind, sound->GetKind());
        ASSERT_EQ(0, sound->Play());
        // The wait comes before the volume is lowered, so the device gets about 300 ms of the tone
        // at full level for the loudness count at the end.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_TRUE(sound->IsPlay());
        // DirectSound counts volume in hundredths of a decibel, so -1000 is -10 dB. Pan uses the
        // same unit, and 10000 is its far right end.
        EXPECT_EQ(0, sound->SetVolume(-1000));
        EXPECT_EQ(-1000, sound->GetVolume());
        EXPECT_EQ(0, sound->SetPan(10000));
        EXPECT_EQ(10000, sound->GetPan());
        // Without a timer queue the stop is immediate.
        EXPECT_EQ(0, sound->Stop());
        EXPECT_FALSE(sound->IsPlay());
    }
    // Both sounds are stopped and the manager is shut down before the device's file is read back.
    manager.Stop();
    EXPECT_TRUE(DebugLogLines().empty());
    // Something other than silence reached the device's file.
    const Bytes raw = ReadFileBytes(out);
    size_t loud = 0;
    // A file no longer than before must have been started anew, so it is read from its first byte.
    // The bound i + 1 keeps an odd last byte from being read as half a sample.
    for (size_t i = raw.size() > before ? before : 0; i + 1 < raw.size(); i += 2) {
        // The cast to 16 bits brings back the sign: bytes 0x60 0xF0 make 0xF060, which is -4000.
        int16_t s = (int16_t)(raw[i] | raw[i + 1] << 8);
        if (s > 4000 || s < -4000) ++loud;
    }
    // At 44100 Hz stereo 1000 samples are only about 11 ms of sound, so the check allows for a
    // slow start of the device but not for stray clicks.
    EXPECT_GT(loud, 1000u);
}

// Files that once loaded and then crashed the mixer (a rate near 2^31),
// sent it to a wild address (64-bit samples), aborted the ACM (PCM without
// a byte rate) or divided by zero in the decoder (a Vorbis codebook that
// cannot be built, streamed): each is the null sound now, and the device
// goes on playing what is sound.
TEST_F(DirectSoundTest, HostileFilesGiveTheNullSoundAndTheDeviceGoesOn) {
    WaveFormat highRate;
    highRate.rate = 0xFFFFFFFFu;
    WaveFormat wideSamples;
    wideSamples.bits = 64;
    WaveFormat noByteRate;
    noByteRate.overrideDerived = true;
    // The block align stays right for 16-bit mono, which leaves the zero byte rate as the only odd
    // field.
    noByteRate.blockAlign = 2;
    noByteRate.avgBytesPerSec = 0;
    const Bytes data = SinePcm16(1, 22050, 0.5, 440, 0.5);
    WriteFileBytes("rate.wav", MakeWave(highRate, data));
    WriteFileBytes("wide.wav", MakeWave(wideSamples, data));
    WriteFileBytes("norate.wav", MakeWave(noByteRate, data));
    Bytes ogg;
    ASSERT_TRUE(EncodeVorbis(1, 22050, SineFloat(1, 22050, 0.5, 440, 0.5), &ogg));
    Bytes rateOgg = ogg;
    ASSERT_TRUE(PatchVorbisInfo(&rateOgg, 1, 0x7FFFFFFF));
    WriteFileBytes("rate.ogg", rateOgg);
    Bytes bookOgg;
    ASSERT_TRUE(EncodeVorbis(2, 44100, SineFloat(2, 44100, 0.5, 440, 0.5), &bookOgg));
    ASSERT_TRUE(OverfillFirstCodebook(&bookOgg));
    WriteFileBytes("book.ogg", bookOgg);
    WaveFormat tone;
    tone.channels = 2;
    tone.rate = 44100;
    WriteFileBytes("tone.wav", MakeWave(tone, SinePcm16(2, 44100, 1.0, 440, 0.5)));

    CSoundManager manager(SharedPtr<CSoundBackend>(new CDirectSoundBackend(Window(), nullptr)), nullptr);
    manager.Start();
    for (const char* name : {"rate.wav", "wide.wav", "norate.wav", "rate.ogg", "book.ogg"}) {
        // Each file is loaded both ways, since a static sound reads its data at once and a
        // streamed one reads while it plays.
        for (bool streamed : {false, true}) {
            SCOPED_TRACE(testing::Message() << name << (streamed ? " streamed" : " static"));
            SharedPtr<CWaveSound> sound = manager.LoadSound(name, streamed);
            EXPECT_EQ(CWaveSound::kNullKind, sound->GetKind());
            // The null sound answers Play with 0 like a real one, so only GetKind and IsPlay tell
            // that nothing is heard.
            EXPECT_EQ(0, sound->Play());
            // The pause gives the mixer time to run, so trouble caused by this file shows before
            // the next one is loaded.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_FALSE(sound->IsPlay());
        }
    }
    // The same manager and device now play a good file, streamed. The tone lasts 1 s, well past
    // the 200 ms wait.
    SharedPtr<CWaveSound> sound = manager.LoadSound("tone.wav", true);
    ASSERT_EQ(CWaveSound::kHandleKind, sound->GetKind());
    ASSERT_EQ(0, sound->Play());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(sound->IsPlay());
    EXPECT_EQ(0, sound->Stop());
    manager.Stop();
}

}  // namespace
