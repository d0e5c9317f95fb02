// Shared helpers of the audio tests: sound files made in memory (PCM WAVE;
// Ogg Vorbis and its reference decoding come from vorbis_memory.h), files
// and the debug log of the scratch directory.
#pragma once

#include <gtest/gtest.h>

#include <stdint.h>

#include <string>
#include <vector>

#include "tests/audio/vorbis_memory.h"
#include "tests/files/debug_log.h"
#include "tests/files/scratch_dir.h"

namespace audiotest {

struct WaveFormat {
    uint16_t formatTag = 1;
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint16_t bits = 16;
    // Size of the fmt chunk: 16 (PCMWAVEFORMAT) or 18 (WAVEFORMATEX).
    uint32_t fmtSize = 16;
    // A LIST chunk between fmt and data.
    bool listChunk = false;
    // When set, the data chunk declares this size instead of the real one.
    bool overrideDataSize = false;
    uint32_t dataSize = 0;
    // When set, these are written instead of the block align and byte rate
    // that follow from the fields above.
    bool overrideDerived = false;
    uint16_t blockAlign = 0;
    uint32_t avgBytesPerSec = 0;
};

// A RIFF/WAVE file with the given format and data.
Bytes MakeWave(const WaveFormat& format, const Bytes& data);
// printf into a string (log lines with a field or a path in them).
std::string Printed(const char* format, ...);
// count bytes of a pattern in which no short run repeats.
Bytes PatternBytes(size_t count, uint32_t seed = 1);
// Interleaved 16-bit samples of a sine, little-endian.
Bytes SinePcm16(uint16_t channels, uint32_t rate, double seconds, double hz, double amplitude);

// Interleaved float samples of a sine, each channel at its own multiple of
// hz (so that swapped channels show), for EncodeVorbis.
std::vector<float> SineFloat(uint16_t channels, uint32_t rate, double seconds, double hz, double amplitude);

void WriteFileBytes(const std::string& path, const Bytes& bytes);
Bytes ReadFileBytes(const std::string& path);
void RemoveFile(const std::string& path);

using testfiles::ClearDebugLog;
using testfiles::DebugLogLines;

// Frequency estimate of 16-bit samples of one channel by zero crossings
// (with a dead band of +-1000 against coding noise).
double CrossingFrequency(const int16_t* samples, size_t frames, size_t stride, uint32_t rate);
double Rms(const int16_t* samples, size_t frames, size_t stride);

// Every test in a fresh scratch directory with an empty debug log.
class AudioTest : public ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        ClearDebugLog();
    }
};

}  // namespace audiotest
