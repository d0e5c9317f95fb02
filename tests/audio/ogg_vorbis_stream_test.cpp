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

TEST_F(OggVorbisStreamTest, OpenFailures) {
    COggVorbisStream stream;
    EXPECT_EQ(COggVorbisStream::kNotFound, stream.Open("none.ogg"));
    char line[256];
    snprintf(line, sizeof line, expected::kOggNotFoundFormat, "none.ogg");
    EXPECT_EQ(std::vector<std::string>{line}, DebugLogLines());

    // Data that is not Ogg Vorbis is refused without a line: the decoder
    // factory asks this decoder first about every file.
    ClearDebugLog();
    WaveFormat wave;
    WriteFileBytes("w.ogg", MakeWave(wave, PatternBytes(1000)));
    EXPECT_EQ(COggVorbisStream::kNotVorbis, stream.Open("w.ogg"));
    WriteFileBytes("empty.ogg", Bytes());
    EXPECT_EQ(COggVorbisStream::kNotVorbis, stream.Open("empty.ogg"));
    // A file cut inside its headers.
    Bytes ogg;
    ASSERT_TRUE(EncodeVorbis(1, 22050, SineFloat(1, 22050, 0.5, 300, 0.3), &ogg));
    WriteFileBytes("cut.ogg", Bytes(ogg.begin(), ogg.begin() + 60));
    EXPECT_EQ(COggVorbisStream::kNotVorbis, stream.Open("cut.ogg"));
    EXPECT_TRUE(DebugLogLines().empty());
    EXPECT_EQ(nullptr, stream.GetFormat());
    uint8_t buffer[16];
    EXPECT_EQ(0u, stream.Read(buffer, sizeof buffer));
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
