// CWaveStaticSound on a fake output: the whole file lands in one buffer,
// play/stop/loop/pause follow the buffer, a lost buffer is reloaded, every
// load failure has its code and line, and without a device (null buffer)
// everything succeeds silently.
#include <gtest/gtest.h>

#include <string.h>

#include "audio/direct_sound_api.h"
#include "audio/wave_static_sound.h"
#include "tests/audio/audio_test_support.h"
#include "tests/audio/expected_texts.h"
#include "tests/audio/fake_sound_output.h"

namespace {

using namespace audiotest;

class StaticSoundTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        WaveFormat format;
        format.channels = 2;
        format.rate = 8000;
        data_ = PatternBytes(8000 * 4 / 2);  // half a second
        WriteFileBytes("fx.wav", MakeWave(format, data_));
    }

    FakeOutput output_;
    Bytes data_;
};

TEST_F(StaticSoundTest, LoadPutsTheWholeFileInOneBufferWithTheOptionsBits) {
    output_.GetOptions()->SetVolumeFlag(1);
    output_.GetOptions()->SetPanFlag(1);
    CWaveStaticSound sound(&output_);
    EXPECT_EQ(CWaveSound::kStaticKind, sound.GetKind());
    EXPECT_EQ(1, output_.GetRegisteredCount());
    ASSERT_EQ(0, sound.Load("fx.wav"));
    FakeBuffer* buffer = output_.buffers.at(0);
    EXPECT_EQ(data_, buffer->Contents());
    EXPECT_EQ(dsapi::kCtrlVolume | dsapi::kCtrlPan, buffer->CreateFlags());
    EXPECT_EQ("fx.wav", sound.GetFileName());
    EXPECT_TRUE(DebugLogLines().empty());
}

TEST_F(StaticSoundTest, PlaysOnceOrLoopsFromTheStart) {
    CWaveStaticSound sound(&output_);
    ASSERT_EQ(0, sound.Load("fx.wav"));
    FakeBuffer* buffer = output_.buffers.at(0);

    EXPECT_EQ(0, sound.Play());
    EXPECT_TRUE(sound.IsPlay());
    buffer->Advance((OrvDword)data_.size() + 100);
    EXPECT_FALSE(sound.IsPlay());
    EXPECT_EQ(data_, buffer->Heard());

    sound.SetLoop(true);
    EXPECT_TRUE(sound.IsLoop());
    buffer->Advance(10);  // stopped: nothing plays
    EXPECT_EQ(0, sound.Play());
    buffer->Advance((OrvDword)data_.size() * 2);
    EXPECT_TRUE(sound.IsPlay());
    Bytes twice = data_;
    twice.insert(twice.end(), data_.begin(), data_.end());
    Bytes heard = buffer->Heard();
    EXPECT_EQ(twice, Bytes(heard.begin() + data_.size(), heard.end()));
    EXPECT_EQ(0, sound.Stop());
    EXPECT_FALSE(sound.IsPlay());
    EXPECT_EQ(0, sound.Stop());  // not playing: nothing to stop
}

// Release forgets the file: the buffer still holds its bytes, but neither a
// sound that was never loaded nor a released one plays them.
TEST_F(StaticSoundTest, NothingLoadedOrReleasedIsNeverHeard) {
    CWaveStaticSound sound(&output_);
    FakeBuffer* buffer = output_.buffers.at(0);
    EXPECT_EQ(CDirectSoundBuffer::kNoBuffer, sound.Play());
    ASSERT_EQ(0, sound.Load("fx.wav"));
    ASSERT_EQ(0, sound.Play());
    buffer->Advance(100);
    EXPECT_EQ(0, sound.Release());
    EXPECT_FALSE(sound.IsPlay());
    EXPECT_EQ(CDirectSoundBuffer::kNoBuffer, sound.Play());
    EXPECT_FALSE(sound.IsPlay());
    buffer->Advance(1000);
    EXPECT_EQ(100u, buffer->Heard().size());
    // A lost buffer of a released sound is restored without reloading.
    buffer->Lose();
    EXPECT_EQ(0, sound.Restore());
    EXPECT_EQ(1, buffer->CreateCount());
    // Loading again makes it playable again.
    ASSERT_EQ(0, sound.Load("fx.wav"));
    EXPECT_EQ(0, sound.Play());
    EXPECT_TRUE(sound.IsPlay());
}

TEST_F(StaticSoundTest, PauseAndResumeNest) {
    CWaveStaticSound sound(&output_);
    ASSERT_EQ(0, sound.Load("fx.wav"));
    ASSERT_EQ(0, sound.Play());
    sound.Pause();
    sound.Pause();
    EXPECT_FALSE(sound.IsPlay());
    sound.Resume();
    EXPECT_FALSE(sound.IsPlay());
    sound.Resume();
    EXPECT_TRUE(sound.IsPlay());
    EXPECT_EQ(0, sound.Resume());  // unmatched: nothing happens
    // A sound paused while stopped starts on the matching Resume.
    sound.Stop();
    sound.Pause();
    sound.Resume();
    EXPECT_TRUE(sound.IsPlay());
}

TEST_F(StaticSoundTest, ALostBufferIsRestoredAndReloadedFromItsPath) {
    CWaveStaticSound sound(&output_);
    ASSERT_EQ(0, sound.Load("fx.wav"));
    FakeBuffer* buffer = output_.buffers.at(0);
    EXPECT_EQ(0, sound.Restore());  // not lost: nothing to do
    EXPECT_EQ(1, buffer->CreateCount());

    buffer->Lose();
    EXPECT_NE(data_, buffer->Contents());
    output_.RestoreAll();
    EXPECT_EQ(1, buffer->RestoreCount());
    EXPECT_EQ(data_, buffer->Contents());
    EXPECT_EQ("fx.wav", sound.GetFileName());

    buffer->Lose();
    buffer->faults().restore = true;
    EXPECT_EQ(1, sound.Restore());
    EXPECT_EQ(std::vector<std::string>{expected::kStaticRestoreFailed}, DebugLogLines());
}

TEST_F(StaticSoundTest, EveryLoadFailureHasItsCodeAndLine) {
    struct Case {
        const char* what;
        void (*fault)(FakeBuffer::Faults&);
        int code;
        const char* line;
    } cases[] = {
        {"buffer not created", [](FakeBuffer::Faults& f) { f.create = true; }, CWaveStaticSound::kCreateFailed,
         expected::kStaticCreateFailed},
        {"lock refused", [](FakeBuffer::Faults& f) { f.lock = true; }, CWaveStaticSound::kLockFailed,
         expected::kStaticLockFailed},
        {"unlock refused", [](FakeBuffer::Faults& f) { f.unlock = true; }, CWaveStaticSound::kUnlockFailed,
         expected::kStaticUnlockFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClearDebugLog();
        CWaveStaticSound sound(&output_);
        c.fault(output_.buffers.back()->faults());
        EXPECT_EQ(c.code, sound.Load("fx.wav"));
        EXPECT_EQ(std::vector<std::string>{c.line}, DebugLogLines());
        EXPECT_EQ("", sound.GetFileName());
    }
    // A file no decoder opens has no format.
    ClearDebugLog();
    CWaveStaticSound sound(&output_);
    EXPECT_EQ(CWaveStaticSound::kNoFormat, sound.Load("missing.wav"));
    EXPECT_TRUE(DebugLogLines().empty());
}

// A decoder that promises more than it delivers (a file damaged after its
// header was read).
class ShortDecoder : public CAudioStream {
public:
    ShortDecoder() { format_ = MakePcm16Format(1, 8000); }
    int Open(const char*) override { return 0; }
    void Close() override {}
    OrvDword Read(void* buffer, OrvDword bytes) override {
        OrvDword n = bytes < left_ ? bytes : left_;
        memset(buffer, 1, n);
        left_ -= n;
        return n;
    }
    const OrvWaveFormat* GetFormat() override { return &format_; }
    OrvDword GetLength() override { return 1000; }
    int Seek(OrvDword) override { return 0; }
    int Tell() override { return 0; }

private:
    OrvWaveFormat format_;
    OrvDword left_ = 600;
};

class ShortFactory : public CAudioDecoderFactory {
public:
    SharedPtr<CAudioStream> OpenDecoder(const char*) override { return SharedPtr<CAudioStream>(new ShortDecoder); }
};

TEST_F(StaticSoundTest, DataShorterThanPromisedFailsWithTheReadLine) {
    output_.GetOptions()->SetDecoderFactory(SharedPtr<CAudioDecoderFactory>(new ShortFactory));
    CWaveStaticSound sound(&output_);
    EXPECT_EQ(CWaveStaticSound::kReadFailed, sound.Load("any"));
    EXPECT_EQ(std::vector<std::string>{expected::kStaticReadFailed}, DebugLogLines());
}

TEST_F(StaticSoundTest, WithoutADeviceEverythingSucceedsAndNothingPlays) {
    output_.nullBuffers = true;
    CWaveStaticSound sound(&output_);
    EXPECT_EQ(0, sound.Load("fx.wav"));
    EXPECT_EQ(0, sound.Play());
    EXPECT_FALSE(sound.IsPlay());
    EXPECT_EQ(0, sound.SetVolume(-500));
    EXPECT_EQ(0, sound.SetPan(300));
    EXPECT_EQ(0, sound.Stop());
    EXPECT_EQ(0, sound.Restore());
    // A file that is not there still fails: there is no format to play.
    EXPECT_EQ(CWaveStaticSound::kNoFormat, sound.Load("missing.wav"));
    EXPECT_TRUE(DebugLogLines().empty());
}

TEST_F(StaticSoundTest, DestructionLeavesTheOutputsList) {
    {
        CWaveStaticSound a(&output_);
        CWaveStaticSound b(&output_);
        EXPECT_EQ(2, output_.GetRegisteredCount());
    }
    EXPECT_EQ(0, output_.GetRegisteredCount());
}

}  // namespace
