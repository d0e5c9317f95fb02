// Damaged and hostile sound files on a fake output: whatever a file or a
// decoder declares, a static or a streamed sound never makes a buffer for a
// format the device cannot play, nor a buffer larger than the data can
// fill, and a Vorbis file whose decoder cannot be set up is refused before
// the streamed sound's first seek and read.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "audio/decoder_factory.h"
#include "audio/wave_static_sound.h"
#include "audio/wave_stream_sound.h"
#include "tests/audio/audio_test_support.h"
#include "tests/audio/expected_texts.h"
#include "tests/audio/fake_sound_output.h"

namespace {

using namespace audiotest;

class DamagedSoundTest : public AudioTest {
protected:
    FakeOutput output_;
};

// Loads path into a new sound of each kind and expects both refused with
// their no-format result, before any buffer was made.
void ExpectRefusedBeforeABuffer(FakeOutput* output, const char* path) {
    {
        CWaveStaticSound sound(output);
        EXPECT_EQ(CWaveStaticSound::kNoFormat, sound.Load(path)) << "static";
        EXPECT_EQ(0, output->buffers.back()->CreateCount()) << "static";
        EXPECT_EQ(CDirectSoundBuffer::kNoBuffer, sound.Play()) << "static";
    }
    {
        CWaveStreamSound sound(output);
        EXPECT_EQ(CWaveStreamSound::kNoFormat, sound.Load(path)) << "streamed";
        EXPECT_EQ(0, output->buffers.back()->CreateCount()) << "streamed";
        EXPECT_EQ(CDirectSoundBuffer::kNoBuffer, sound.Play()) << "streamed";
        EXPECT_FALSE(sound.IsWorkerRunning());
    }
}

WaveFormat PcmDeclaring(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t avgBytesPerSec) {
    WaveFormat format;
    format.channels = channels, format.rate = rate, format.bits = bits;
    format.overrideDerived = true;
    format.blockAlign = (uint16_t)(channels * bits / 8);
    format.avgBytesPerSec = avgBytesPerSec;
    return format;
}

Bytes DamagedOgg(uint16_t channels, uint32_t rate, bool (*patch)(Bytes*)) {
    Bytes ogg;
    EXPECT_TRUE(EncodeVorbis(channels, rate, SineFloat(channels, rate, 0.5, 300, 0.3), &ogg));
    EXPECT_TRUE(patch(&ogg));
    return ogg;
}

// The hostile files that once loaded and then crashed the mixer, jumped to
// a wild address, aborted in the ACM or divided by zero in the decoder.
TEST_F(DamagedSoundTest, HostileFilesAreRefusedByBothKindsBeforeABufferIsMade) {
    const Bytes data = PatternBytes(4000);
    const struct {
        const char* name;
        Bytes file;
    } files[] = {
        {"rate.wav", MakeWave(PcmDeclaring(1, 0xFFFFFFFFu, 16, 0xFFFFFFFEu), data)},
        {"bits64.wav", MakeWave(PcmDeclaring(1, 22050, 64, 176400), data)},
        {"norate.wav", MakeWave(PcmDeclaring(2, 22050, 16, 0), data)},
        {"4gbs.wav", MakeWave(PcmDeclaring(2, 22050, 16, 0xFFFFFFFFu), data)},
        {"rate.ogg", DamagedOgg(1, 22050, [](Bytes* ogg) { return PatchVorbisInfo(ogg, 1, 0x7FFFFFFF); })},
        {"channels.ogg", DamagedOgg(1, 22050, [](Bytes* ogg) { return PatchVorbisInfo(ogg, 255, 22050); })},
        {"codebook.ogg", DamagedOgg(2, 44100, OverfillFirstCodebook)},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        WriteFileBytes(f.name, f.file);
        ExpectRefusedBeforeABuffer(&output_, f.name);
    }
}

// A decoder that opens with whatever format it is given.
class FixedFormatDecoder : public CAudioStream {
public:
    FixedFormatDecoder(const OrvWaveFormat& format, OrvDword length) : format_(format), length_(length) {}
    int Open(const char*) override { return 0; }
    void Close() override {}
    OrvDword Read(void* buffer, OrvDword bytes) override {
        OrvDword n = bytes < 4096 ? bytes : 4096;
        memset(buffer, 0, n);
        return n;
    }
    const OrvWaveFormat* GetFormat() override { return &format_; }
    OrvDword GetLength() override { return length_; }
    int Seek(OrvDword) override { return 0; }
    int Tell() override { return 0; }

private:
    OrvWaveFormat format_;
    OrvDword length_;
};

class FixedFormatFactory : public CAudioDecoderFactory {
public:
    FixedFormatFactory(const OrvWaveFormat& format, OrvDword length) : format_(format), length_(length) {}
    SharedPtr<CAudioStream> OpenDecoder(const char*) override {
        return SharedPtr<CAudioStream>(new FixedFormatDecoder(format_, length_));
    }

private:
    OrvWaveFormat format_;
    OrvDword length_;
};

OrvWaveFormat Pcm(uint16_t channels, uint32_t rate, uint16_t bits, uint16_t blockAlign, uint32_t avgBytesPerSec) {
    OrvWaveFormat format = {};
    format.formatTag = 1;
    format.channels = channels;
    format.samplesPerSec = rate;
    format.bitsPerSample = bits;
    format.blockAlign = blockAlign;
    format.avgBytesPerSec = avgBytesPerSec;
    return format;
}

// The sounds check the format themselves: the options may hold a decoder
// factory of the game's own.
TEST_F(DamagedSoundTest, AFormatTheDeviceCannotPlayIsRefusedWhateverDecoderGivesIt) {
    const struct {
        const char* what;
        OrvWaveFormat format;
        const char* field;
        uint32_t value;
    } cases[] = {
        {"64 bits a sample", Pcm(1, 22050, 64, 8, 176400), "wBitsPerSample", 64},
        // Three seconds of it wrap round to a 2-byte ring, smaller than the
        // half second a refill waits for: the worker would wait forever.
        {"a byte rate whose ring wraps round", Pcm(2, 22050, 16, 4, 0x55555556), "nAvgBytesPerSec", 0x55555556},
        {"a block align that is not a frame", Pcm(2, 22050, 16, 3, 66150), "nBlockAlign", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        output_.GetOptions()->SetDecoderFactory(SharedPtr<CAudioDecoderFactory>(new FixedFormatFactory(c.format, 8000)));
        ClearDebugLog();
        ExpectRefusedBeforeABuffer(&output_, "any");
        EXPECT_EQ((std::vector<std::string>{Printed(expected::kStaticBadFormatFormat, c.field, c.value),
                                            Printed(expected::kStreamBadFormatFormat, c.field, c.value)}),
                  DebugLogLines());
    }
}

TEST_F(DamagedSoundTest, AStaticSoundLongerThanAnyDeviceBufferIsRefusedBeforeTheBufferIsMade) {
    const OrvDword length = CWaveStaticSound::kMaxBufferBytes + 1;
    output_.GetOptions()->SetDecoderFactory(
        SharedPtr<CAudioDecoderFactory>(new FixedFormatFactory(Pcm(2, 44100, 16, 4, 176400), length)));
    CWaveStaticSound sound(&output_);
    EXPECT_EQ(CWaveStaticSound::kCreateFailed, sound.Load("any"));
    EXPECT_EQ(0, output_.buffers.back()->CreateCount());
    EXPECT_EQ(std::vector<std::string>{Printed(expected::kStaticTooLongFormat, (unsigned)length)}, DebugLogLines());
}

// The last page of 14 kB of Vorbis claims 120 million samples (240 MB): the
// buffer is sized by what the file can hold, not by the claim, and the load
// then fails as one whose data runs short.
TEST_F(DamagedSoundTest, AVorbisLengthClaimDoesNotSizeTheStaticBuffer) {
    Bytes ogg;
    ASSERT_TRUE(EncodeVorbis(1, 22050, SineFloat(1, 22050, 8.0, 300, 0.3), &ogg));
    // Several audio pages: the claim of the last one is not taken back by
    // the start offset the first one gives.
    ASSERT_TRUE(PatchLastGranule(&ogg, 120000000));
    WriteFileBytes("claim.ogg", ogg);
    CWaveStaticSound sound(&output_);
    EXPECT_EQ(CWaveStaticSound::kReadFailed, sound.Load("claim.ogg"));
    EXPECT_EQ(1, output_.buffers.back()->CreateCount());
    // Each packet costs at least a byte and yields at most 4096 samples.
    EXPECT_LE(output_.buffers.back()->CreatedBytes(), ogg.size() * 4096 * 2);
    EXPECT_EQ(std::vector<std::string>{expected::kStaticReadFailed}, DebugLogLines());
}

}  // namespace
