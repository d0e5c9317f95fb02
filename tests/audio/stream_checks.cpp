/*
 * Drives any CAudioStream through its interface and reports mismatches as gtest failures, so tests
 * of different decoders can share the same checks. The piecewise comparison rewinds the stream
 * before each full read, so it needs one that is already open and can seek. The failure check
 * instead makes a new stream for each bad file.
 */
#include "tests/audio/stream_checks.h"

#include <gtest/gtest.h>

namespace audiotest {

Bytes ReadAll(CAudioStream& stream, OrvDword piece) {
    Bytes out;
    std::vector<uint8_t> buffer(piece);
    for (;;) {
        OrvDword got = stream.Read(buffer.data(), piece);
        EXPECT_LE(got, piece);
        // EXPECT_LE does not stop the loop, so an oversized count must end it here before the copy
        // runs past the buffer.
        if (got == 0 || got > piece) break;
        out.insert(out.end(), buffer.begin(), buffer.begin() + got);
    }
    return out;
}

void ExpectPcmFormat(const OrvWaveFormat* format, uint16_t channels, uint32_t rate, uint16_t bits) {
    ASSERT_NE(nullptr, format);
    // Unary plus passes a copy, so EXPECT_EQ does not bind a reference to the struct's field.
    EXPECT_EQ(1, +format->formatTag);
    EXPECT_EQ(channels, +format->channels);
    EXPECT_EQ(rate, +format->samplesPerSec);
    EXPECT_EQ(bits, +format->bitsPerSample);
    EXPECT_EQ(channels * bits / 8, +format->blockAlign);
    EXPECT_EQ(rate * channels * bits / 8, +format->avgBytesPerSec);
}

void ExpectSameInPieces(CAudioStream& stream, const Bytes& whole, std::initializer_list<OrvDword> pieces) {
    for (OrvDword piece : pieces) {
        ASSERT_EQ(0, stream.Seek(0)) << "piece " << piece;
        EXPECT_EQ(whole, ReadAll(stream, piece)) << "piece " << piece;
    }
}

void ExpectOpenFailures(const char* path, const std::function<std::unique_ptr<CAudioStream>()>& make,
                        const std::vector<OpenFailure>& cases) {
    for (const OpenFailure& c : cases) {
        SCOPED_TRACE(c.what);
        ClearDebugLog();
        // Clears the previous case's file, which a missing-file case would otherwise open.
        RemoveFile(path);
        if (!c.missing) WriteFileBytes(path, c.file);
        std::unique_ptr<CAudioStream> stream = make();
        EXPECT_EQ(c.code, stream->Open(path));
        EXPECT_EQ(c.lines, DebugLogLines());
        // After a failed Open the stream must act as if never opened.
        EXPECT_EQ(nullptr, stream->GetFormat());
        uint8_t buffer[16];
        EXPECT_EQ(0u, stream->Read(buffer, sizeof buffer));
        EXPECT_EQ(-1, stream->Tell());
        EXPECT_EQ(CAudioStream::kSeekNotOpen, stream->Seek(0));
    }
}

}  // namespace audiotest
