// CWaveStream: PCM WAVE files of every sample layout read back byte for byte,
// in one read or in odd pieces; seeking and telling in ms; every way an open
// fails, with its code and its log line; files inside archives.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "audio/wave_stream.h"
#include "tests/audio/audio_test_support.h"
#include "tests/audio/expected_texts.h"
#include "tests/audio/stream_checks.h"
#include "tests/files/test_files.h"

namespace {

using namespace audiotest;

// Builds WAVE files in memory with MakeWave, writes them to disk and checks what CWaveStream makes
// of them. A WaveFormat describes the header, including false values where a test wants them, and
// PatternBytes supplies sample data that can be compared byte for byte. The tests share little
// state beyond the debug log, which they compare whole: empty after a clean open, one exact line
// after a failure or a truncated chunk. Open comes first in each test, and the reads, seeks and
// tells that follow depend on the position left by the previous call.
struct LayoutCase {
    const char* what;
    WaveFormat wave;
    // A whole number of frames for its layout, for example 3001 * 2 bytes for 8-bit stereo. The
    // same number seeds the pattern, so the cases don't share their data.
    size_t dataBytes;
};

class WaveStreamTest : public AudioTest {};

TEST_F(WaveStreamTest, EveryPcmLayoutReadsBackItsOwnFormatAndBytes) {
    WaveFormat mono8;
    mono8.channels = 1, mono8.rate = 11025, mono8.bits = 8;
    WaveFormat stereo8;
    stereo8.channels = 2, stereo8.rate = 22050, stereo8.bits = 8, stereo8.fmtSize = 18;
    WaveFormat mono16;
    mono16.channels = 1, mono16.rate = 22050, mono16.bits = 16, mono16.listChunk = true;
    WaveFormat stereo16;
    stereo16.channels = 2, stereo16.rate = 44100, stereo16.bits = 16;
    // Between them the rows move the data chunk: a longer fmt chunk or a LIST chunk ahead of it
    // shifts its start, so a reader that assumed a fixed header size would return wrong bytes.
    const LayoutCase cases[] = {
        {"8-bit mono, 16-byte fmt", mono8, 11025},
        {"8-bit stereo, 18-byte fmt", stereo8, 3001 * 2},
        {"16-bit mono, LIST chunk before data", mono16, 4410 * 2},
        {"16-bit stereo", stereo16, 44100 * 4},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes data = PatternBytes(c.dataBytes, (uint32_t)c.dataBytes);
        WriteFileBytes("a.wav", MakeWave(c.wave, data));
        CWaveStream stream;
        ASSERT_EQ(0, stream.Open("a.wav"));
        ExpectPcmFormat(stream.GetFormat(), c.wave.channels, c.wave.rate, c.wave.bits);
        EXPECT_EQ(c.dataBytes, stream.GetLength());

        EXPECT_EQ(data, ReadAll(stream, 65536));
        // At the end a further Read gives 0 bytes, which is how a caller learns that the data is
        // used up.
        uint8_t more[16];
        EXPECT_EQ(0u, stream.Read(more, sizeof more));
        // Odd-sized pieces give exactly the bytes of one read.
        ExpectSameInPieces(stream, data, {1u, 7u, 333u, 1001u});
    }
    // Checked once after the four layouts: neither the 18-byte fmt chunk nor the LIST chunk may
    // cause a log line.
    EXPECT_TRUE(DebugLogLines().empty());
}

TEST_F(WaveStreamTest, SeekAndTellCountMillisecondsOnWholeFrames) {
    WaveFormat format;
    format.channels = 2, format.rate = 44100, format.bits = 16;
    // 44100 frames of 4 bytes make 176400 bytes a second, so this is exactly two seconds and the
    // valid positions run from 0 to 2000 ms.
    const Bytes data = PatternBytes(176400 * 2);
    WriteFileBytes("two.wav", MakeWave(format, data));
    CWaveStream stream;
    ASSERT_EQ(0, stream.Open("two.wav"));
    EXPECT_EQ(0, stream.Tell());

    std::vector<uint8_t> second(176400);
    ASSERT_EQ(176400u, stream.Read(second.data(), 176400));
    // Tell follows the bytes consumed by Read, not just the last Seek: 176400 bytes are 1000 ms.
    EXPECT_EQ(1000, stream.Tell());

    ASSERT_EQ(0, stream.Seek(500));
    EXPECT_EQ(500, stream.Tell());
    uint8_t piece[8];
    ASSERT_EQ(8u, stream.Read(piece, 8));
    // 500 ms is 176400 / 2 = 88200 bytes into the data, counted from the start of the samples and
    // not of the file.
    EXPECT_EQ(Bytes(data.begin() + 88200, data.begin() + 88208), Bytes(piece, piece + 8));

    // 7 ms is 1234.8 bytes: the position falls back to the frame at 1232,
    // never into the middle of a sample.
    ASSERT_EQ(0, stream.Seek(7));
    ASSERT_EQ(8u, stream.Read(piece, 8));
    EXPECT_EQ(Bytes(data.begin() + 1232, data.begin() + 1240), Bytes(piece, piece + 8));

    // The very end is a valid position with nothing left; past it is not.
    EXPECT_EQ(0, stream.Seek(2000));
    EXPECT_EQ(0u, stream.Read(piece, 8));
    // One millisecond past the end is refused with 2. The stream stays usable afterwards: the next
    // Seek(0) succeeds and the whole data reads back.
    EXPECT_EQ(2, stream.Seek(2001));
    EXPECT_EQ(0, stream.Seek(0));
    EXPECT_EQ(data, ReadAll(stream, 4096));
}

// A PCM format with the given fields; the block align and byte rate follow
// from them unless given.
WaveFormat Pcm(uint16_t channels, uint32_t rate, uint16_t bits) {
    WaveFormat format;
    format.channels = channels, format.rate = rate, format.bits = bits;
    return format;
}

// The base format is 16-bit stereo at 22050, whose true values are a block align of 4 and 88200
// bytes a second. Passing one true and one false value puts the error in a single field: (2,
// 88200) is wrong only in the align, (4, 0) only in the byte rate.
WaveFormat PcmDeclaring(uint16_t blockAlign, uint32_t avgBytesPerSec) {
    WaveFormat format = Pcm(2, 22050, 16);
    format.overrideDerived = true;
    format.blockAlign = blockAlign, format.avgBytesPerSec = avgBytesPerSec;
    return format;
}

// The log line must carry both the field's name and the refused value, so a row fails if the wrong
// field is blamed.
std::string BadFormat(const char* field, uint32_t value) {
    return Printed(expected::kWaveBadFormatFormat, field, value);
}

TEST_F(WaveStreamTest, EveryOpenFailureHasItsCodeAndLogLineAndLeavesTheStreamClosed) {
    WaveFormat pcm;
    const Bytes data = PatternBytes(100);
    Bytes notRiff(64, 'x');
    Bytes avi = MakeWave(pcm, data);
    // Bytes 8 to 11 hold the RIFF form type. The RIFF mark itself stays intact, so the refusal has
    // to come from the form.
    avi[8] = 'A', avi[9] = 'V', avi[10] = 'I', avi[11] = ' ';
    Bytes noFmt = MakeWave(pcm, data);
    // The first chunk's id starts at byte 12, after the 12-byte RIFF header. Renaming it leaves
    // the sizes valid, so the chunk is walked over and not found.
    noFmt[12] = 'f', noFmt[13] = 'm', noFmt[14] = 'x';
    WaveFormat shortFmt;
    shortFmt.fmtSize = 14;  // two bytes short of a PCM format
    WaveFormat adpcm;
    adpcm.formatTag = 0x11;
    // The bit count is unusual too, yet the row expects the not-PCM line and no wBitsPerSample
    // line: the tag decides.
    adpcm.bits = 4;
    Bytes noData = MakeWave(pcm, data);
    // With a 16-byte fmt chunk the data id sits at 12 + 8 + 16 = 36. This offset holds only while
    // the default WaveFormat writes that layout.
    noData[36] = 'd', noData[37] = 'a', noData[38] = 't', noData[39] = 'x';
    const int kNotPcm = CWaveStream::kNotPcm;
    // The missing and the empty file both carry no bytes; the trailing true sets them apart, and
    // they must end in different codes.
    ExpectOpenFailures<CWaveStream>(
        "s.wav",
        {
            {"missing file", {}, CWaveStream::kNotFound, {Printed(expected::kWaveNotFoundFormat, "s.wav")}, true},
            {"empty file", Bytes(), CWaveStream::kNoWaveChunk, {expected::kWaveNoWaveChunk}},
            {"not RIFF", notRiff, CWaveStream::kNoWaveChunk, {expected::kWaveNoWaveChunk}},
            {"RIFF of another form", avi, CWaveStream::kNoWaveChunk, {expected::kWaveNoWaveChunk}},
            {"no fmt chunk", noFmt, CWaveStream::kNoFmtChunk, {expected::kWaveNoFmtChunk}},
            {"fmt chunk too short", MakeWave(shortFmt, data), CWaveStream::kNoFmtChunk, {expected::kWaveNoFmtChunk}},
            {"compressed format", MakeWave(adpcm, data), kNotPcm, {expected::kWaveNotPcm}},
            {"no data chunk", noData, CWaveStream::kNoDataChunk, {expected::kWaveNoDataChunk}},
            // PCM the device cannot play, refused before anything is sized
            // from it; the line names the field.
            {"no channels", MakeWave(Pcm(0, 22050, 16), data), kNotPcm, {BadFormat("nChannels", 0)}},
            {"three channels", MakeWave(Pcm(3, 22050, 16), data), kNotPcm, {BadFormat("nChannels", 3)}},
            {"rate 0xFFFFFFFF", MakeWave(Pcm(1, 0xFFFFFFFFu, 16), data), kNotPcm,
             {BadFormat("nSamplesPerSec", 0xFFFFFFFFu)}},
            {"rate 0", MakeWave(Pcm(1, 0, 8), data), kNotPcm, {BadFormat("nSamplesPerSec", 0)}},
            {"64 bits a sample", MakeWave(Pcm(1, 22050, 64), data), kNotPcm, {BadFormat("wBitsPerSample", 64)}},
            {"24 bits a sample", MakeWave(Pcm(2, 22050, 24), data), kNotPcm, {BadFormat("wBitsPerSample", 24)}},
            {"block align of another layout", MakeWave(PcmDeclaring(2, 88200), data), kNotPcm,
             {BadFormat("nBlockAlign", 2)}},
            {"no bytes a second", MakeWave(PcmDeclaring(4, 0), data), kNotPcm, {BadFormat("nAvgBytesPerSec", 0)}},
            {"4 GB a second", MakeWave(PcmDeclaring(4, 0xFFFFFFFFu), data), kNotPcm,
             {BadFormat("nAvgBytesPerSec", 0xFFFFFFFFu)}},
        });
}

TEST_F(WaveStreamTest, TheNotPcmLineIsShiftJis) {
    WaveFormat adpcm;
    adpcm.formatTag = 2;
    WriteFileBytes("c.wav", MakeWave(adpcm, PatternBytes(64)));
    CWaveStream stream;
    ASSERT_EQ(CWaveStream::kNotPcm, stream.Open("c.wav"));
    // "フォーマットではありません" as Shift-JIS bytes.
    const std::string text = "CWaveStream : PCM Wave "
                             "\x83\x74\x83\x48\x81\x5b\x83\x7d\x83\x62\x83\x67"
                             "\x82\xc5\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1";
    // The bytes are spelled out here instead of taken from the expected texts, so a change of
    // encoding there can't slip through unnoticed.
    EXPECT_EQ(std::vector<std::string>{text}, DebugLogLines());
}

TEST_F(WaveStreamTest, ADataChunkCutShortPlaysWhatTheFileHolds) {
    WaveFormat format;
    format.overrideDataSize = true;
    format.dataSize = 100000;  // the file holds 3000 bytes
    const Bytes data = PatternBytes(3000);
    WriteFileBytes("cut.wav", MakeWave(format, data));
    CWaveStream stream;
    // A declared size larger than the file is not a failure: Open still returns 0, the length
    // drops to the 3000 bytes present, and one log line reports the cut.
    ASSERT_EQ(0, stream.Open("cut.wav"));
    EXPECT_EQ(3000u, stream.GetLength());
    EXPECT_EQ(data, ReadAll(stream, 1024));
    EXPECT_EQ(std::vector<std::string>{Printed(expected::kWaveDataTruncatedFormat, "cut.wav")}, DebugLogLines());
    // Seeking is bounded by what is there.
    EXPECT_EQ(2, stream.Seek(1000));
}

TEST_F(WaveStreamTest, AFileInsideAnArchiveReadsLikeALooseOne) {
    WaveFormat format;
    format.channels = 2;
    const Bytes data = PatternBytes(22050 * 4 / 2);
    const Bytes file = MakeWave(format, data);
    // The string is built from iterators because WAVE bytes contain zeros, at which a C string
    // would end.
    testfiles::WriteFile("snd.pak", testfiles::BuildArchive(pak::Layout::kVariable,
                                                            {{"a.wav", std::string(file.begin(), file.end())}}));
    CWaveStream stream;
    // The folder part of the path names the archive: snd\a.wav is found as the entry a.wav of
    // snd.pak.
    ASSERT_EQ(0, stream.Open("snd\\a.wav"));
    ASSERT_NE(nullptr, stream.GetFormat());
    // The unary plus hands gtest a promoted copy, so it compares int with int and holds no
    // reference to the field.
    EXPECT_EQ(2, +stream.GetFormat()->channels);
    EXPECT_EQ(data.size(), stream.GetLength());
    EXPECT_EQ(data, ReadAll(stream, 777));
    ASSERT_EQ(0, stream.Seek(250));
    EXPECT_EQ(250, stream.Tell());
    EXPECT_TRUE(DebugLogLines().empty());
}

}  // namespace
