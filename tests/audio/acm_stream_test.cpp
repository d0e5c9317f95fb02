// CACMStream: open failures with their codes and log lines on every build;
// on Windows, IMA ADPCM and MS ADPCM files (made by sox when the tests are
// built) decode through the real ACM to the same samples sox decodes, with
// seeking and odd-sized reads.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "audio/acm_stream.h"
#include "tests/audio/audio_test_support.h"
#include "tests/audio/expected_texts.h"
#include "tests/audio/stream_checks.h"

namespace {

using namespace audiotest;

class AcmStreamTest : public AudioTest {};

// A compressed format as a WAVE file declares it: IMA ADPCM, mono, 22050 Hz,
// 512-byte blocks.
WaveFormat Compressed(uint16_t tag = 0x11) {
    WaveFormat format;
    format.formatTag = tag;
    format.bits = 4;
    format.fmtSize = 20;
    format.overrideDerived = true;
    format.blockAlign = 512;
    format.avgBytesPerSec = 11100;
    return format;
}

std::string BadFormat(const char* field, uint32_t value) {
    return Printed(expected::kAcmBadFormatFormat, field, value);
}

TEST_F(AcmStreamTest, OpenFailuresBeforeTheDriverHaveTheirCodesAndLogLines) {
    const WaveFormat ima = Compressed();
    const Bytes data = PatternBytes(512);
    Bytes noFmt = MakeWave(ima, data);
    noFmt[12] = 'f', noFmt[13] = 'm', noFmt[14] = 'x';
    Bytes noData = MakeWave(ima, data);
    noData[40] = 'd', noData[41] = 'a', noData[42] = 't', noData[43] = 'x';
    // What the PCM decoder refused reaches this one next: PCM with no byte
    // rate must not be handed to the ACM either.
    WaveFormat pcm;
    pcm.overrideDerived = true;
    pcm.blockAlign = 2;
    pcm.avgBytesPerSec = 0;
    WaveFormat manyChannels = Compressed();
    manyChannels.channels = 255;
    WaveFormat highRate = Compressed();
    highRate.rate = 0x7FFFFFFF;
    WaveFormat noBlock = Compressed();
    noBlock.blockAlign = 0;
    WaveFormat noByteRate = Compressed();
    noByteRate.avgBytesPerSec = 0;
    WaveFormat hugeByteRate = Compressed();
    hugeByteRate.avgBytesPerSec = 0xFFFFFFFFu;
    const int kNoDriver = CACMStream::kNoDriver;
    ExpectOpenFailures<CACMStream>(
        "c.wav",
        {
            {"missing file", {}, CACMStream::kNotFound, {Printed(expected::kAcmNotFoundFormat, "c.wav")}, true},
            {"not RIFF", Bytes(100, 'z'), CACMStream::kNoWaveChunk, {expected::kAcmNoWaveChunk}},
            {"no fmt chunk", noFmt, CACMStream::kNoFmtChunk, {expected::kAcmNoFmtChunk}},
            {"no data chunk", noData, CACMStream::kNoDataChunk, {expected::kAcmNoDataChunk}},
            {"PCM", MakeWave(pcm, data), kNoDriver, {BadFormat("wFormatTag", 1)}},
            {"255 channels", MakeWave(manyChannels, data), kNoDriver, {BadFormat("nChannels", 255)}},
            {"rate 0x7FFFFFFF", MakeWave(highRate, data), kNoDriver, {BadFormat("nSamplesPerSec", 0x7FFFFFFF)}},
            {"no block size", MakeWave(noBlock, data), kNoDriver, {BadFormat("nBlockAlign", 0)}},
            {"no bytes a second", MakeWave(noByteRate, data), kNoDriver, {BadFormat("nAvgBytesPerSec", 0)}},
            {"4 GB a second", MakeWave(hugeByteRate, data), kNoDriver,
             {BadFormat("nAvgBytesPerSec", 0xFFFFFFFFu)}},
        });
}

TEST_F(AcmStreamTest, AFormatNoDriverConvertsIsRefused) {
    // A format tag no ACM driver knows; without an ACM (host build) the
    // same goes for every compressed format.
    WriteFileBytes("u.wav", MakeWave(Compressed(0x7A7A), PatternBytes(512)));
    CACMStream stream;
    EXPECT_EQ(CACMStream::kNoDriver, stream.Open("u.wav"));
    EXPECT_EQ(std::vector<std::string>{expected::kAcmNoDriver}, DebugLogLines());
    EXPECT_EQ(nullptr, stream.GetFormat());
}

#if defined(_WIN32)

// The sox-made fixtures sit in the test's working directory; each test runs
// one directory below it.
std::string Fixture(const char* name) { return std::string("..\\") + name; }

struct AdpcmCase {
    const char* file;
    const char* reference;  // sox's own decoding, raw 16-bit
    uint16_t channels;
    uint32_t rate;
    // Largest difference from sox's samples: IMA ADPCM decodes alike; the MS
    // ADPCM decoders round their predictions differently.
    int tolerance;
};

const AdpcmCase kAdpcm[] = {
    {"ima_mono.wav", "ima_mono.raw", 1, 22050, 2},
    {"ima_stereo.wav", "ima_stereo.raw", 2, 44100, 2},
    {"ms_stereo.wav", "ms_stereo.raw", 2, 22050, 128},
};

TEST_F(AcmStreamTest, AdpcmDecodesThroughTheAcmToTheSamplesSoxDecodes) {
    for (const AdpcmCase& c : kAdpcm) {
        SCOPED_TRACE(c.file);
        CACMStream stream;
        ASSERT_EQ(0, stream.Open(Fixture(c.file).c_str()));
        ExpectPcmFormat(stream.GetFormat(), c.channels, c.rate, 16);

        const Bytes pcm = ReadAll(stream, 1 << 20);
        const Bytes reference = ReadFileBytes(Fixture(c.reference));
        ASSERT_FALSE(reference.empty());
        EXPECT_EQ(stream.GetLength(), pcm.size());
        // Both decoders may treat the padding of the last block differently;
        // everything they both produce must agree.
        const size_t common = std::min(pcm.size(), reference.size());
        EXPECT_GT(common, reference.size() * 9 / 10);
        const int16_t* got = reinterpret_cast<const int16_t*>(pcm.data());
        const int16_t* want = reinterpret_cast<const int16_t*>(reference.data());
        int worst = 0;
        for (size_t i = 0; i < common / 2; ++i) worst = std::max(worst, abs(got[i] - want[i]));
        EXPECT_LE(worst, c.tolerance);
        const size_t frames = common / (2 * c.channels);
        EXPECT_NEAR(440.0, CrossingFrequency(got, frames, c.channels, c.rate), 5.0);

        ExpectSameInPieces(stream, pcm, {5u, 1001u});
    }
    EXPECT_TRUE(DebugLogLines().empty());
}

TEST_F(AcmStreamTest, SeekStartsAtTheBlockHoldingTheTimeAndTellFollowsTheReads) {
    CACMStream stream;
    ASSERT_EQ(0, stream.Open(Fixture("ima_stereo.wav").c_str()));
    const Bytes pcm = ReadAll(stream, 65536);
    ASSERT_EQ(0, stream.Seek(0));
    std::vector<uint8_t> part(176400 / 2);
    ASSERT_EQ(part.size(), stream.Read(part.data(), (OrvDword)part.size()));
    EXPECT_EQ(500, stream.Tell());

    ASSERT_EQ(0, stream.Seek(600));
    const int at = stream.Tell();
    EXPECT_LE(at, 600);
    EXPECT_GT(at, 550);  // within one ADPCM block before the time
    const Bytes rest = ReadAll(stream, 4096);
    const size_t offset = (size_t)at * 176400 / 1000 / 4 * 4;
    ASSERT_GE(pcm.size(), offset);
    EXPECT_NEAR((double)(pcm.size() - offset), (double)rest.size(), 4.0 * 512);
    // The samples after the seek are the decoding from that block on.
    const size_t start = pcm.size() - rest.size();
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), pcm.begin() + start));

    EXPECT_EQ(2, stream.Seek(5000));
}

#endif

}  // namespace
