// COggVorbisStream: mono and stereo files decode to exactly what vorbisfile
// itself decodes, in one read or in odd pieces, with the 16-bit PCM format
// built from the stream; seeking and telling in ms; open failures; files
// inside archives.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "audio/ogg_vorbis_stream.h"
#include "tests/audio/audio_test_support.h"
#include "tests/audio/expected_texts.h"
#include "tests/audio/stream_checks.h"
#include "tests/files/test_files.h"

namespace {

using namespace audiotest;

class OggVorbisStreamTest : public AudioTest {};

struct OggCase {
    uint16_t channels;
    uint32_t rate;
    double seconds;
};

TEST_F(OggVorbisStreamTest, MonoAndStereoDecodeLikeVorbisfileItself) {
    for (const OggCase& c : {OggCase{1, 22050, 1.0}, OggCase{2, 44100, 1.5}}) {
        SCOPED_TRACE(c.channels);
        Bytes ogg;
        ASSERT_TRUE(EncodeVorbis(c.channels, c.rate, SineFloat(c.channels, c.rate, c.seconds, 440, 0.5), &ogg));
        WriteFileBytes("s.ogg", ogg);
        const Bytes reference = ReferenceVorbisPcm(ogg);
        ASSERT_EQ((size_t)(c.rate * c.seconds) * c.channels * 2, reference.size());

        COggVorbisStream stream;
        ASSERT_EQ(0, stream.Open("s.ogg"));
        const OrvWaveFormat* format = stream.GetFormat();
        ASSERT_NE(nullptr, format);
        ExpectPcmFormat(format, c.channels, c.rate, 16);
        EXPECT_EQ(18, +format->extraSize);
        EXPECT_EQ(reference.size(), stream.GetLength());

        EXPECT_EQ(reference, ReadAll(stream, 1 << 20));
        ExpectSameInPieces(stream, reference, {3u, 1001u, 4097u});
        // What comes out is the tone that went in: the left channel at
        // 440 Hz (the right one at 880 Hz).
        const int16_t* samples = reinterpret_cast<const int16_t*>(reference.data());
        const size_t frames = reference.size() / (2 * c.channels);
        EXPECT_NEAR(440.0, CrossingFrequency(samples + 2048 * c.channels, frames - 4096, c.channels, c.rate), 5.0);
        if (c.channels == 2) {
            EXPECT_NEAR(880.0, CrossingFrequency(samples + 2048 * 2 + 1, frames - 4096, 2, c.rate), 10.0);
        }
    }
    EXPECT_TRUE(DebugLogLines().empty());
}

TEST_F(OggVorbisStreamTest, MonoAt22050HasBlockAlignTwoAnd44100BytesPerSecond) {
    Bytes ogg;
    ASSERT_TRUE(EncodeVorbis(1, 22050, SineFloat(1, 22050, 0.5, 300, 0.3), &ogg));
    WriteFileBytes("m.ogg", ogg);
    COggVorbisStream stream;
    ASSERT_EQ(0, stream.Open("m.ogg"));
    EXPECT_EQ(2, +stream.GetFormat()->blockAlign);
    EXPECT_EQ(44100u, +stream.GetFormat()->avgBytesPerSec);
}

TEST_F(OggVorbisStreamTest, SeekAndTellInMilliseconds) {
    Bytes ogg;
    ASSERT_TRUE(EncodeVorbis(2, 44100, SineFloat(2, 44100, 2.0, 440, 0.5), &ogg));
    WriteFileBytes("t.ogg", ogg);
    const Bytes reference = ReferenceVorbisPcm(ogg);
    COggVorbisStream stream;
    ASSERT_EQ(0, stream.Open("t.ogg"));
    EXPECT_EQ(0, stream.Tell());
    std::vector<uint8_t> second(176400);
    ASSERT_EQ(176400u, stream.Read(second.data(), 176400));
    EXPECT_EQ(1000, stream.Tell());

    ASSERT_EQ(0, stream.Seek(1500));
    EXPECT_EQ(1500, stream.Tell());
    const Bytes rest = ReadAll(stream, 5000);
    // Sample-exact seeking: the rest is the reference from 1.5 s on.
    ASSERT_EQ(reference.size() - 264600, rest.size());
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), reference.begin() + 264600));

    EXPECT_EQ(0, stream.Seek(2000));
    EXPECT_EQ(2, stream.Seek(2001));
    EXPECT_EQ(2, stream.Seek(100000));
    stream.Close();
    EXPECT_EQ(1, stream.Seek(0));
    EXPECT_EQ(-1, stream.Tell());
    EXPECT_EQ(nullptr, stream.GetFormat());
}

std::string BadFormat(const char* field, uint32_t value) {
    return Printed(expected::kOggBadFormatFormat, field, value);
}

// A short encoded file, damaged by patch (which must apply).
template <class Patch>
Bytes Damaged(uint16_t channels, uint32_t rate, Patch patch) {
    Bytes ogg;
    EXPECT_TRUE(EncodeVorbis(channels, rate, SineFloat(channels, rate, 0.5, 300, 0.3), &ogg));
    EXPECT_TRUE(patch(&ogg));
    return ogg;
}

Bytes WithInfo(uint8_t channels, uint32_t rate) {
    return Damaged(1, 22050, [=](Bytes* ogg) { return PatchVorbisInfo(ogg, channels, rate); });
}

TEST_F(OggVorbisStreamTest, OpenFailures) {
    WaveFormat wave;
    Bytes ogg;
    ASSERT_TRUE(EncodeVorbis(1, 22050, SineFloat(1, 22050, 0.5, 300, 0.3), &ogg));
    const int kNoInfo = COggVorbisStream::kNoInfo;
    ExpectOpenFailures<COggVorbisStream>(
        "f.ogg",
        {
            {"missing file", {}, COggVorbisStream::kNotFound, {Printed(expected::kOggNotFoundFormat, "f.ogg")}, true},
            // Data that is not Ogg Vorbis is refused without a line: the
            // decoder factory asks this decoder first about every file.
            {"a WAVE file", MakeWave(wave, PatternBytes(1000)), COggVorbisStream::kNotVorbis, {}},
            {"empty file", Bytes(), COggVorbisStream::kNotVorbis, {}},
            {"cut inside its headers", Bytes(ogg.begin(), ogg.begin() + 60), COggVorbisStream::kNotVorbis, {}},
            // Streams the device cannot play.
            {"255 channels", WithInfo(255, 22050), kNoInfo, {BadFormat("nChannels", 255)}},
            {"3 channels", WithInfo(3, 22050), kNoInfo, {BadFormat("nChannels", 3)}},
            {"rate 0x7FFFFFFF", WithInfo(1, 0x7FFFFFFF), kNoInfo, {BadFormat("nSamplesPerSec", 0x7FFFFFFF)}},
            {"rate 50", WithInfo(1, 50), kNoInfo, {BadFormat("nSamplesPerSec", 50)}},
            // Headers that parse but that libvorbis cannot set a decoder up
            // from. Its second attempt (at the first seek) would "succeed"
            // with empty codebooks and divide by zero in the first read.
            {"a codebook that cannot be built", Damaged(2, 44100, OverfillFirstCodebook), kNoInfo,
             {expected::kOggSetupFailed}},
        });
}

// How a streamed sound uses the decoder: a seek to the start before the
// first read, reads of a third of the ring, a seek back at the end.
TEST_F(OggVorbisStreamTest, ACodebookThatCannotBeBuiltIsRefusedBeforeAnySeekOrRead) {
    WriteFileBytes("b.ogg", Damaged(2, 44100, OverfillFirstCodebook));
    // vorbisfile itself opens the file; the refusal is the decoder's own.
    const Bytes file = ReadFileBytes("b.ogg");
    MemorySource source{&file, 0};
    OggVorbis_File vf;
    ASSERT_EQ(0, ov_open_callbacks(&source, &vf, nullptr, 0, kMemoryCallbacks));
    ov_clear(&vf);

    COggVorbisStream stream;
    ASSERT_EQ(COggVorbisStream::kNoInfo, stream.Open("b.ogg"));
    EXPECT_EQ(CAudioStream::kSeekNotOpen, stream.Seek(0));
    std::vector<uint8_t> third(44100 * 4);
    EXPECT_EQ(0u, stream.Read(third.data(), (OrvDword)third.size()));
}

TEST_F(OggVorbisStreamTest, ALengthBeyondWhatTheDataCanHoldIsCutToIt) {
    Bytes ogg;
    ASSERT_TRUE(EncodeVorbis(1, 22050, SineFloat(1, 22050, 8.0, 300, 0.3), &ogg));
    const Bytes reference = ReferenceVorbisPcm(ogg);
    // The last of several audio pages claims 120 million samples (240 MB of
    // PCM) for a file of 14 kB.
    ASSERT_TRUE(PatchLastGranule(&ogg, 120000000));
    WriteFileBytes("long.ogg", ogg);
    COggVorbisStream stream;
    ASSERT_EQ(0, stream.Open("long.ogg"));
    // No packet yields more than 4096 samples (half the largest Vorbis
    // block), and each costs at least one byte of the file.
    EXPECT_LE(stream.GetLength(), ogg.size() * 4096 * 2);
    EXPECT_GE(stream.GetLength(), reference.size());
    // What is there still decodes (the end is no longer cut to the length
    // the real last granule position gave).
    const Bytes pcm = ReadAll(stream, 4096);
    const size_t common = std::min(pcm.size(), reference.size());
    EXPECT_EQ(reference.size(), common);
    EXPECT_TRUE(std::equal(reference.begin(), reference.begin() + common, pcm.begin()));
}

TEST_F(OggVorbisStreamTest, AFileCutInsideItsAudioPlaysItsCompletePages) {
    Bytes ogg;
    ASSERT_TRUE(EncodeVorbis(2, 44100, SineFloat(2, 44100, 2.0, 440, 0.5), &ogg));
    const Bytes full = ReferenceVorbisPcm(ogg);
    struct Case {
        const char* what;
        size_t bytes;
        bool someAudio;
    } cases[] = {
        {"cut in the last pages", ogg.size() * 8 / 10, true},
        {"cut before the first audio page ends", 4400, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes cut(ogg.begin(), ogg.begin() + c.bytes);
        WriteFileBytes("cut.ogg", cut);
        COggVorbisStream stream;
        ASSERT_EQ(0, stream.Open("cut.ogg"));
        const Bytes pcm = ReadAll(stream, 4096);
        EXPECT_EQ(stream.GetLength(), pcm.size());
        EXPECT_EQ(c.someAudio, !pcm.empty());
        EXPECT_LT(pcm.size(), full.size());
        EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), full.begin()));
    }
}

TEST_F(OggVorbisStreamTest, AFileInsideAnArchiveDecodesLikeALooseOne) {
    Bytes ogg;
    ASSERT_TRUE(EncodeVorbis(2, 22050, SineFloat(2, 22050, 1.0, 440, 0.5), &ogg));
    testfiles::WriteFile("music.pak", testfiles::BuildArchive(pak::Layout::kFixed,
                                                              {{"bgm.ogg", std::string(ogg.begin(), ogg.end())}}));
    COggVorbisStream stream;
    ASSERT_EQ(0, stream.Open("music\\bgm.ogg"));
    EXPECT_EQ(ReferenceVorbisPcm(ogg), ReadAll(stream, 10000));
    ASSERT_EQ(0, stream.Seek(500));
    EXPECT_EQ(500, stream.Tell());
}

}  // namespace
