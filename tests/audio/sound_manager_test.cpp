// CSoundManager: the device and output are counted (the engine's use and one
// per live handle), sounds of each kind, LoadSound's null sound for files
// that do not load, registration for the thread, and start-up settings. The
// real DirectSound backend on a machine without DirectSound hands out null
// sounds and logs the device failure.
#include <gtest/gtest.h>

#include <thread>

#include "audio/direct_sound.h"
#include "audio/sound_manager.h"
#include "audio/wave_static_sound.h"
#include "audio/wave_stream_sound.h"
#include "tests/audio/audio_test_support.h"
#include "tests/audio/expected_texts.h"
#include "tests/audio/fake_sound_output.h"

namespace {

using namespace audiotest;

class SoundManagerTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        WaveFormat format;
        format.rate = 8000;
        WriteFileBytes("fx.wav", MakeWave(format, PatternBytes(16000)));
        // The raw pointer gives the tests the fake's counters and switches, while backendPtr_ owns
        // the object. Because the fixture holds that reference, the counters can still be read
        // after a manager is destroyed.
        backend_ = new FakeBackend;
        backendPtr_ = SharedPtr<CSoundBackend>(backend_);
    }

    FakeBackend* backend_ = nullptr;
    SharedPtr<CSoundBackend> backendPtr_;
};

// Looks behind the handle at the static or streamed sound it wraps. Gives null when the sound is
// not a handle, as with the null sound, so check the kind before using the result.
CWaveSound* Held(const SharedPtr<CWaveSound>& sound) {
    CSoundHandle* handle = dynamic_cast<CSoundHandle*>(sound.Get());
    return handle != nullptr ? handle->GetHeldSound() : nullptr;
}

TEST_F(SoundManagerTest, StartSetsStreamingPositionPanVolumeAndThePrimaryFormat) {
    CSoundManager manager(backendPtr_, nullptr);
    // Constructing the manager makes no output; Start does.
    EXPECT_EQ(nullptr, manager.GetOutput());
    manager.Start();
    ASSERT_NE(nullptr, manager.GetOutput());
    EXPECT_TRUE(manager.IsDefaultStreaming());
    SharedPtr<CSoundOptions> options = manager.GetOptions();
    EXPECT_EQ(1, options->GetCurrentPositionFlag());
    EXPECT_EQ(1, options->GetPanFlag());
    EXPECT_EQ(1, options->GetVolumeFlag());
    EXPECT_EQ(0, options->GetFrequencyFlag());
    // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ((std::vector<int>{3, 1, 1}), backend_->lastOutput->primaryFormat);
    manager.Stop();
    EXPECT_EQ(nullptr, manager.GetOutput());
    // No handle was made, so the engine's use was the only one and Stop destroys the output.
    EXPECT_EQ(0, backend_->outputsAlive);
}

TEST_F(SoundManagerTest, TheOutputLivesUntilTheEngineAndTheLastHandleLetGo) {
    CSoundManager manager(backendPtr_, nullptr);
    manager.Start();
    SharedPtr<CWaveSound> a = manager.CreateSound();
    SharedPtr<CWaveSound> b = manager.CreateSound(CWaveSound::kStaticKind);
    // Three uses share one output and one device: the engine's, a's and b's. Stop leaves two,
    // releasing a leaves one, and releasing b ends the output.
    EXPECT_EQ(1, backend_->outputsMade);
    EXPECT_EQ(1, backend_->devicesMade);
    EXPECT_EQ(2, manager.GetHandleCount());
    manager.Stop();
    EXPECT_EQ(1, backend_->outputsAlive);  // the handles still use it
    a.Release();
    EXPECT_EQ(1, backend_->outputsAlive);
    EXPECT_EQ(1, manager.GetHandleCount());
    b.Release();
    EXPECT_EQ(0, backend_->outputsAlive);
    EXPECT_EQ(0, manager.GetHandleCount());
    // A new use makes a new output.
    SharedPtr<CWaveSound> c = manager.CreateSound();
    // outputsMade is a running total, unlike outputsAlive. The sound was created after Stop with
    // no new Start, so a handle alone is enough to bring up an output.
    EXPECT_EQ(2, backend_->outputsMade);
}

TEST_F(SoundManagerTest, AHandleMayOutliveItsManager) {
    SharedPtr<CWaveSound> kept;
    {
        CSoundManager manager(backendPtr_, nullptr);
        manager.Start();
        kept = manager.CreateSound();
        ASSERT_EQ(0, kept->Load("fx.wav"));
    }
    // The manager went away without a call to Stop, and its destructor gave up the engine's use.
    // Only the handle now keeps the output alive, which is why releasing it brings the count to
    // zero.
    EXPECT_EQ(1, backend_->outputsAlive);
    EXPECT_EQ(0, kept->Play());
    kept.Release();
    EXPECT_EQ(0, backend_->outputsAlive);
}

TEST_F(SoundManagerTest, EachKindHoldsItsSound) {
    CSoundManager manager(backendPtr_, nullptr);
    manager.Start();
    // Only kHandleKind follows the default streaming setting; the static and stream kinds override
    // it. The null kind and an unknown kind such as 7 both give the null sound, not a null
    // pointer.
    struct Case {
        int kind;
        bool streamedByDefault;
        int heldKind;  // -1: the null sound itself
    } cases[] = {
        {CWaveSound::kHandleKind, true, CWaveSound::kStreamKind},
        {CWaveSound::kHandleKind, false, CWaveSound::kStaticKind},
        {CWaveSound::kStaticKind, true, CWaveSound::kStaticKind},
        {CWaveSound::kStreamKind, false, CWaveSound::kStreamKind},
        {CWaveSound::kNullKind, true, -1},
        {7, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        manager.SetDefaultStreaming(c.streamedByDefault);
        SharedPtr<CWaveSound> sound = manager.CreateSound(c.kind);
        if (c.heldKind < 0) {
            EXPECT_EQ(CWaveSound::kNullKind, sound->GetKind());
            // The null sound is not wrapped in a handle, so Held would return null for it.
            continue;
        }
        EXPECT_EQ(CWaveSound::kHandleKind, sound->GetKind());
        ASSERT_NE(nullptr, Held(sound));
        EXPECT_EQ(c.heldKind, Held(sound)->GetKind());
    }
}

TEST_F(SoundManagerTest, LoadSoundGivesTheNullSoundForFilesThatDoNotLoad) {
    CSoundManager manager(backendPtr_, nullptr);
    manager.Start();
    SharedPtr<CWaveSound> good = manager.LoadSound("fx.wav", false);
    EXPECT_EQ(CWaveSound::kHandleKind, good->GetKind());
    EXPECT_EQ(CWaveSound::kStaticKind, Held(good)->GetKind());
    EXPECT_EQ("fx.wav", good->GetFileName());
    // Without the second argument the default applies, and Start has set that to streaming.
    SharedPtr<CWaveSound> streamed = manager.LoadSound("fx.wav");
    EXPECT_EQ(CWaveSound::kStreamKind, Held(streamed)->GetKind());

    SharedPtr<CWaveSound> missing = manager.LoadSound("missing.wav");
    EXPECT_EQ(CWaveSound::kNullKind, missing->GetKind());
    // The null sound can be used like any other: Play reports success though nothing plays, and
    // IsLoop is true without a SetLoop call. Callers need no special path for a file that failed
    // to load.
    EXPECT_EQ(0, missing->Play());
    EXPECT_FALSE(missing->IsPlay());
    EXPECT_TRUE(missing->IsLoop());
    // Counts good and streamed. The null sound adds nothing to the handle count.
    EXPECT_EQ(2, manager.GetHandleCount());  // the failed one is gone
}

TEST_F(SoundManagerTest, WithoutADeviceEverySoundIsTheNullSound) {
    // Set before Start, so the manager never gets a working device. Even fx.wav, which exists,
    // then yields the null sound.
    backend_->available = false;
    CSoundManager manager(backendPtr_, nullptr);
    manager.Start();
    EXPECT_EQ(CWaveSound::kNullKind, manager.CreateSound()->GetKind());
    EXPECT_EQ(CWaveSound::kNullKind, manager.LoadSound("fx.wav")->GetKind());
}

TEST_F(SoundManagerTest, TheManagerIsRegisteredForItsThreadOnly) {
    {
        CSoundManager manager(backendPtr_, nullptr);
        EXPECT_EQ(&manager, CurrentSoundManager());
        // Starts as a non-null value so that the null found after the join must have been written
        // by the other thread. Joining first also makes it safe to read seen here.
        CSoundManager* seen = &manager;
        std::thread other([&] { seen = CurrentSoundManager(); });
        other.join();
        EXPECT_EQ(nullptr, seen);
    }
    // A destroyed manager is not found any more.
    EXPECT_EQ(nullptr, CurrentSoundManager());
}

// The engine's backend where DirectSound does not exist (the host build has
// no COM class for it): the failure is logged once per device, the primary
// format is refused, and sounds are null sounds.
TEST_F(SoundManagerTest, DirectSoundBackendWithoutDirectSound) {
#if defined(_WIN32)
    GTEST_SKIP() << "DirectSound exists on Windows";
#else
    CSoundManager manager(SharedPtr<CSoundBackend>(new CDirectSoundBackend(nullptr, nullptr)), nullptr);
    manager.Start();
    EXPECT_FALSE(IsDirectSoundAvailable());
    EXPECT_EQ(std::vector<std::string>{expected::kDsCreateFailed}, DebugLogLines());
    // An output exists even though its device could not be created. The failure shows in what its
    // calls return: a non-zero code for the primary format, and a buffer wrapper that is present
    // but not valid.
    ASSERT_NE(nullptr, manager.GetOutput());
    EXPECT_EQ(3, manager.GetOutput()->SetPrimaryFormat(3, 1, 1));
    SharedPtr<CDirectSoundBuffer> buffer = manager.GetOutput()->CreateBufferWrapper();
    EXPECT_EQ(0, buffer->IsValid());
    EXPECT_EQ(CWaveSound::kNullKind, manager.LoadSound("fx.wav")->GetKind());
    manager.Stop();
#endif
}

}  // namespace
