// CWaveStreamSound on a fake output whose buffers play when the test moves
// their cursor (several times faster than real time): what a listener hears
// is the decoded file in order, with no gap and no repeated block, across
// many turns of the ring, looped or ending in silence; stop, pause, release
// and failures end the worker cleanly.
#include <gtest/gtest.h>

#include <string.h>

#include <chrono>
#include <thread>

#include "audio/decoder_factory.h"
#include "audio/wave_stream_sound.h"
#include "tests/audio/audio_test_support.h"
#include "tests/audio/expected_texts.h"
#include "tests/audio/fake_sound_output.h"

namespace {

using namespace audiotest;

// 8 kHz 16-bit mono: 16000 bytes a second, a 48000-byte ring.
const uint32_t kRate = 8000;
const OrvDword kBytesPerSecond = kRate * 2;

class StreamSoundTest : public AudioTest {
protected:
    // Writes a file of the given length and returns its data.
    Bytes MakeFile(const char* name, double seconds, uint32_t seed = 7) {
        WaveFormat format;
        format.rate = kRate;
        Bytes data = PatternBytes((size_t)(kBytesPerSecond * seconds) / 2 * 2, seed);
        WriteFileBytes(name, MakeWave(format, data));
        return data;
    }

    // Plays the buffer forward by 10 ms of sound every 2 ms (five times real
    // time) until done() holds or the time runs out; false on a timeout. The
    // limit is generous: under ThreadSanitizer on a busy machine a 2 ms sleep
    // can take ten times as long, which slows the playing, not the worker.
    template <class Done>
    bool PlayUntil(FakeBuffer* buffer, Done done, int timeoutMs = 180000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            buffer->Advance(kBytesPerSecond / 100);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    FakeOutput output_;
};

// Waits up to two seconds for done() to hold.
template <class Done>
bool WaitFor(Done done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool AllSilent(const Bytes& bytes, size_t from) {
    for (size_t i = from; i < bytes.size(); ++i) {
        if (bytes[i] != 0) return false;
    }
    return true;
}

TEST_F(StreamSoundTest, TheRingHoldsThreeSecondsAndStartsWithTheFirstSecond) {
    const Bytes data = MakeFile("a.wav", 5.0);
    CWaveStreamSound sound(&output_);
    EXPECT_EQ(CWaveSound::kStreamKind, sound.GetKind());
    ASSERT_EQ(0, sound.Load("a.wav"));
    FakeBuffer* buffer = output_.buffers.at(0);
    EXPECT_EQ(3 * kBytesPerSecond, buffer->CreatedBytes());
    EXPECT_EQ(Bytes(3 * kBytesPerSecond, 0), buffer->Contents());  // cleared to silence
    ASSERT_EQ(0, sound.Play());
    EXPECT_TRUE(buffer->IsLooping());  // the ring always wraps
    const Bytes ring = buffer->Contents();
    EXPECT_EQ(Bytes(data.begin(), data.begin() + kBytesPerSecond), Bytes(ring.begin(), ring.begin() + kBytesPerSecond));
    EXPECT_EQ(0, sound.Stop());
}

TEST_F(StreamSoundTest, LongFilesPlayThroughInOrderAndEndInSilence) {
    for (double seconds : {0.4, 2.5, 7.3}) {
        SCOPED_TRACE(seconds);
        const Bytes data = MakeFile("long.wav", seconds);
        FakeOutput output;
        CWaveStreamSound sound(&output);
        ASSERT_EQ(0, sound.Load("long.wav"));
        FakeBuffer* buffer = output.buffers.at(0);
        ASSERT_EQ(0, sound.Play());
        ASSERT_TRUE(PlayUntil(buffer, [&] { return !sound.IsPlay(); }));
        const Bytes heard = buffer->Heard();
        ASSERT_GE(heard.size(), data.size());
        EXPECT_TRUE(std::equal(data.begin(), data.end(), heard.begin())) << "the file was not heard as it is";
        EXPECT_TRUE(AllSilent(heard, data.size())) << "something else than silence after the end";
        // It stops soon after the end, not a ring later.
        EXPECT_LT(heard.size() - data.size(), kBytesPerSecond / 2);
        // The worker ends by itself right after it stopped the sound.
        EXPECT_TRUE(WaitFor([&] { return !sound.IsWorkerRunning(); }));
    }
    EXPECT_TRUE(DebugLogLines().empty());
}

TEST_F(StreamSoundTest, LoopedFilesRepeatWithoutGapOrRepeatedBlock) {
    // Shorter than a refill, shorter than the ring, longer than the ring.
    for (double seconds : {0.3, 1.7, 3.4}) {
        SCOPED_TRACE(seconds);
        const Bytes data = MakeFile("loop.wav", seconds);
        FakeOutput output;
        CWaveStreamSound sound(&output);
        ASSERT_EQ(0, sound.Load("loop.wav"));
        sound.SetLoop(true);
        FakeBuffer* buffer = output.buffers.at(0);
        ASSERT_EQ(0, sound.Play());
        const size_t want = std::max<size_t>(3 * data.size(), 8 * kBytesPerSecond);
        ASSERT_TRUE(PlayUntil(buffer, [&] { return buffer->Heard().size() >= want; }));
        EXPECT_TRUE(sound.IsPlay());
        const Bytes heard = buffer->Heard();
        for (size_t i = 0; i < want; ++i) {
            if (heard[i] != data[i % data.size()]) {
                FAIL() << "byte " << i << " (turn " << i / data.size() << ") is not the file's";
            }
        }
        EXPECT_EQ(0, sound.Stop());
        EXPECT_FALSE(sound.IsPlay());
        EXPECT_FALSE(sound.IsWorkerRunning());
        const size_t stopped = buffer->Heard().size();
        buffer->Advance(1000);
        EXPECT_EQ(stopped, buffer->Heard().size());
    }
}

TEST_F(StreamSoundTest, StopEndsTheWorkerAndPlayStartsAgainFromTheBeginning) {
    const Bytes data = MakeFile("s.wav", 6.0);
    CWaveStreamSound sound(&output_);
    ASSERT_EQ(0, sound.Load("s.wav"));
    FakeBuffer* buffer = output_.buffers.at(0);
    ASSERT_EQ(0, sound.Play());
    ASSERT_TRUE(PlayUntil(buffer, [&] { return buffer->Heard().size() >= 2 * kBytesPerSecond; }));
    EXPECT_EQ(0, sound.Stop());
    EXPECT_FALSE(sound.IsPlay());
    EXPECT_FALSE(sound.IsWorkerRunning());
    const Bytes first = buffer->Heard();
    EXPECT_TRUE(std::equal(first.begin(), first.end(), data.begin()));

    ASSERT_EQ(0, sound.Play());
    ASSERT_TRUE(PlayUntil(buffer, [&] { return buffer->Heard().size() >= first.size() + 3 * kBytesPerSecond; }));
    const Bytes all = buffer->Heard();
    EXPECT_TRUE(std::equal(all.begin() + first.size(), all.end(), data.begin()));
}

TEST_F(StreamSoundTest, PauseHoldsTheSoundAndStopDoesNothingWhilePaused) {
    const Bytes data = MakeFile("p.wav", 6.0);
    CWaveStreamSound sound(&output_);
    ASSERT_EQ(0, sound.Load("p.wav"));
    FakeBuffer* buffer = output_.buffers.at(0);
    ASSERT_EQ(0, sound.Play());
    ASSERT_TRUE(PlayUntil(buffer, [&] { return buffer->Heard().size() >= kBytesPerSecond; }));
    sound.Pause();
    sound.Pause();
    EXPECT_FALSE(sound.IsPlay());
    EXPECT_EQ(0, sound.Stop());
    EXPECT_TRUE(sound.IsWorkerRunning());
    sound.Resume();
    EXPECT_FALSE(sound.IsPlay());
    sound.Resume();
    EXPECT_TRUE(sound.IsPlay());
    ASSERT_TRUE(PlayUntil(buffer, [&] { return !sound.IsPlay(); }));
    const Bytes heard = buffer->Heard();
    ASSERT_GE(heard.size(), data.size());
    EXPECT_TRUE(std::equal(data.begin(), data.end(), heard.begin()));
}

TEST_F(StreamSoundTest, ReleaseAndDestructionEndAPlayingOrPausedWorker) {
    MakeFile("r.wav", 6.0);
    {
        CWaveStreamSound sound(&output_);
        ASSERT_EQ(0, sound.Load("r.wav"));
        ASSERT_EQ(0, sound.Play());
        sound.Pause();
        EXPECT_EQ(0, sound.Release());
        EXPECT_FALSE(sound.IsWorkerRunning());
        EXPECT_FALSE(sound.IsPlay());
        EXPECT_EQ("", sound.GetFileName());
        ASSERT_EQ(0, sound.Load("r.wav"));
        ASSERT_EQ(0, sound.Play());
        EXPECT_TRUE(sound.IsWorkerRunning());
        // Destroyed while playing.
    }
    EXPECT_EQ(0, output_.GetRegisteredCount());
}

// The ring still holds the released sound's first second; a Play after
// Release must not start the worker or let those bytes be heard.
TEST_F(StreamSoundTest, AReleasedSoundIsNotHeardAgain) {
    MakeFile("c.wav", 2.0);
    CWaveStreamSound sound(&output_);
    FakeBuffer* buffer = output_.buffers.at(0);
    EXPECT_EQ(CDirectSoundBuffer::kNoBuffer, sound.Play());
    ASSERT_EQ(0, sound.Load("c.wav"));
    ASSERT_EQ(0, sound.Play());
    ASSERT_TRUE(PlayUntil(buffer, [&] { return buffer->Heard().size() >= kBytesPerSecond / 2; }));
    ASSERT_EQ(0, sound.Release());
    const size_t heard = buffer->Heard().size();
    EXPECT_EQ(CDirectSoundBuffer::kNoBuffer, sound.Play());
    EXPECT_FALSE(sound.IsPlay());
    EXPECT_FALSE(sound.IsWorkerRunning());
    buffer->Advance(kBytesPerSecond);
    EXPECT_EQ(heard, buffer->Heard().size());
}

// A file emptied or damaged while it plays: the decoder delivers its first
// bytes once, then nothing, even after a rewind.
class DriedUpDecoder : public CAudioStream {
public:
    explicit DriedUpDecoder(const Bytes& data) : data_(data) { format_ = MakePcm16Format(1, kRate); }
    int Open(const char*) override { return 0; }
    void Close() override {}
    OrvDword Read(void* buffer, OrvDword bytes) override {
        OrvDword n = (OrvDword)(data_.size() - offset_) < bytes ? (OrvDword)(data_.size() - offset_) : bytes;
        memcpy(buffer, data_.data() + offset_, n);
        offset_ += n;
        return n;
    }
    const OrvWaveFormat* GetFormat() override { return &format_; }
    OrvDword GetLength() override { return (OrvDword)data_.size() * 4; }
    int Seek(OrvDword) override { return 0; }
    int Tell() override { return 0; }

private:
    Bytes data_;
    size_t offset_ = 0;
    OrvWaveFormat format_;
};

class DriedUpFactory : public CAudioDecoderFactory {
public:
    explicit DriedUpFactory(const Bytes& data) : data_(data) {}
    SharedPtr<CAudioStream> OpenDecoder(const char*) override {
        return SharedPtr<CAudioStream>(new DriedUpDecoder(data_));
    }

private:
    Bytes data_;
};

// Looping must not rewind forever into nothing: the ring would go on
// playing its old bytes. The sound ends as if it did not loop.
TEST_F(StreamSoundTest, ALoopedSoundWhoseFileGivesNothingAfterARewindEnds) {
    const Bytes data = PatternBytes(kBytesPerSecond * 2, 11);
    output_.GetOptions()->SetDecoderFactory(SharedPtr<CAudioDecoderFactory>(new DriedUpFactory(data)));
    CWaveStreamSound sound(&output_);
    ASSERT_EQ(0, sound.Load("any"));
    FakeBuffer* buffer = output_.buffers.at(0);
    sound.SetLoop(true);
    ASSERT_EQ(0, sound.Play());
    ASSERT_TRUE(PlayUntil(buffer, [&] { return !sound.IsPlay(); }, 15000)) << "still looping the ring";
    EXPECT_TRUE(WaitFor([&] { return !sound.IsWorkerRunning(); }));
    const Bytes heard = buffer->Heard();
    ASSERT_GE(heard.size(), data.size());
    EXPECT_TRUE(std::equal(data.begin(), data.end(), heard.begin()));
    EXPECT_TRUE(AllSilent(heard, data.size())) << "old bytes of the ring were heard again";
}

TEST_F(StreamSoundTest, FailuresHaveTheirCodesAndLines) {
    MakeFile("f.wav", 4.0);
    {
        CWaveStreamSound sound(&output_);
        EXPECT_EQ(CWaveStreamSound::kNoFormat, sound.Load("missing.wav"));
        output_.buffers.back()->faults().create = true;
        EXPECT_EQ(CWaveStreamSound::kCreateFailed, sound.Load("f.wav"));
        EXPECT_EQ(std::vector<std::string>{expected::kStreamCreateFailed}, DebugLogLines());
    }
    ClearDebugLog();
    {
        CWaveStreamSound sound(&output_);
        ASSERT_EQ(0, sound.Load("f.wav"));
        output_.buffers.back()->faults().lock = true;
        EXPECT_EQ(CWaveStreamSound::kPlayLockFailed, sound.Play());
        EXPECT_EQ(std::vector<std::string>{expected::kStreamPlayLockFailed}, DebugLogLines());
        EXPECT_FALSE(sound.IsWorkerRunning());
    }
    ClearDebugLog();
    {
        // A refill that cannot lock ends the worker and stops the sound.
        CWaveStreamSound sound(&output_);
        ASSERT_EQ(0, sound.Load("f.wav"));
        FakeBuffer* buffer = output_.buffers.back();
        ASSERT_EQ(0, sound.Play());
        buffer->faults().lock = true;
        ASSERT_TRUE(PlayUntil(buffer, [&] { return !sound.IsPlay(); }));
        EXPECT_EQ(std::vector<std::string>{expected::kStreamRefillLockFailed}, DebugLogLines());
        EXPECT_TRUE(WaitFor([&] { return !sound.IsWorkerRunning(); }));
    }
}

TEST_F(StreamSoundTest, ALostBufferIsRestored) {
    MakeFile("l.wav", 2.0);
    CWaveStreamSound sound(&output_);
    ASSERT_EQ(0, sound.Load("l.wav"));
    FakeBuffer* buffer = output_.buffers.at(0);
    EXPECT_EQ(0, sound.Restore());
    EXPECT_EQ(0, buffer->RestoreCount());
    buffer->Lose();
    EXPECT_EQ(0, sound.Restore());
    EXPECT_EQ(1, buffer->RestoreCount());
    buffer->Lose();
    buffer->faults().restore = true;
    EXPECT_EQ(1, sound.Restore());
    EXPECT_EQ(std::vector<std::string>{expected::kStreamRestoreFailed}, DebugLogLines());
}

TEST_F(StreamSoundTest, WithoutADeviceNothingIsStreamed) {
    MakeFile("n.wav", 2.0);
    output_.nullBuffers = true;
    CWaveStreamSound sound(&output_);
    EXPECT_EQ(0, sound.Load("n.wav"));
    EXPECT_EQ(0, sound.Play());
    EXPECT_FALSE(sound.IsPlay());
    EXPECT_FALSE(sound.IsWorkerRunning());
    EXPECT_EQ(0, sound.Stop());
    EXPECT_TRUE(DebugLogLines().empty());
}

TEST_F(StreamSoundTest, AnOggFileStreamsAsVorbisfileDecodesIt) {
    Bytes ogg;
    ASSERT_TRUE(EncodeVorbis(1, 11025, SineFloat(1, 11025, 4.0, 440, 0.5), &ogg));
    WriteFileBytes("bgm.ogg", ogg);
    const Bytes reference = ReferenceVorbisPcm(ogg);
    CWaveStreamSound sound(&output_);
    ASSERT_EQ(0, sound.Load("bgm.ogg"));
    FakeBuffer* buffer = output_.buffers.at(0);
    ASSERT_EQ(3u * 22050, buffer->CreatedBytes());
    ASSERT_EQ(0, sound.Play());
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (sound.IsPlay() && std::chrono::steady_clock::now() < end) {
        buffer->Advance(22050 / 100);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    EXPECT_FALSE(sound.IsPlay());
    const Bytes heard = buffer->Heard();
    ASSERT_GE(heard.size(), reference.size());
    EXPECT_TRUE(std::equal(reference.begin(), reference.end(), heard.begin()));
    EXPECT_TRUE(AllSilent(heard, reference.size()));
}

}  // namespace
