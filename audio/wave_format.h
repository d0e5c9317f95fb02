// OrvWaveFormat: the PCM description of sound data, with the size and layout
// of WAVEFORMATEX (18 bytes, packed), so that it is handed to the Windows
// audio APIs unchanged.
#pragma once

#include <stdint.h>

#pragma pack(push, 1)
struct OrvWaveFormat {
    uint16_t formatTag;
    uint16_t channels;
    uint32_t samplesPerSec;
    uint32_t avgBytesPerSec;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    uint16_t extraSize;
};
#pragma pack(pop)

static_assert(sizeof(OrvWaveFormat) == 18, "OrvWaveFormat must match WAVEFORMATEX");

const uint16_t kWaveFormatPcm = 1;

// What the engine plays. DirectSound mixes PCM of 8 or 16 bits into a
// stereo output, so sources have one or two channels. Rates run from 100 Hz
// (DirectSound's own lowest buffer frequency) to 192 kHz (the highest rate
// sound hardware offers); anything outside is damaged data, and a rate near
// 2^31 makes the mixer's step arithmetic divide by zero.
const uint32_t kMinChannels = 1;
const uint32_t kMaxChannels = 2;
const uint32_t kMinSampleRate = 100;
const uint32_t kMaxSampleRate = 192000;
// No compressed format takes more bytes a second than 32-bit PCM of the
// highest rate and channel count would.
const uint32_t kMaxCompressedBytesPerSec = kMaxSampleRate * kMaxChannels * 4;

// The first field of a format that the engine cannot play, named as in
// WAVEFORMATEX, and its value; field is null when the format is playable.
struct FormatFault {
    const char* field;
    uint32_t value;
    bool IsFine() const { return field == nullptr; }
};

inline FormatFault FormatFine() { return FormatFault{nullptr, 0}; }

// Channel count and rate of a source, wide enough for what a decoder library
// reports (vorbis_info has an int and a long).
inline FormatFault CheckChannelsAndRate(int64_t channels, int64_t rate) {
    if (channels < (int64_t)kMinChannels || channels > (int64_t)kMaxChannels) {
        return FormatFault{"nChannels", (uint32_t)channels};
    }
    if (rate < (int64_t)kMinSampleRate || rate > (int64_t)kMaxSampleRate) {
        return FormatFault{"nSamplesPerSec", (uint32_t)rate};
    }
    return FormatFine();
}

// PCM the output plays: tag 1, one or two channels, a rate in range, 8 or 16
// bits, and the two derived fields consistent with them (the device sizes
// and steps through its buffers by them).
inline FormatFault CheckPlayablePcm(const OrvWaveFormat& format) {
    if (format.formatTag != kWaveFormatPcm) return FormatFault{"wFormatTag", format.formatTag};
    FormatFault fault = CheckChannelsAndRate(format.channels, format.samplesPerSec);
    if (!fault.IsFine()) return fault;
    if (format.bitsPerSample != 8 && format.bitsPerSample != 16) {
        return FormatFault{"wBitsPerSample", format.bitsPerSample};
    }
    if ((uint32_t)format.blockAlign != (uint32_t)format.channels * format.bitsPerSample / 8) {
        return FormatFault{"nBlockAlign", format.blockAlign};
    }
    if ((uint64_t)format.avgBytesPerSec != (uint64_t)format.samplesPerSec * format.blockAlign) {
        return FormatFault{"nAvgBytesPerSec", format.avgBytesPerSec};
    }
    return FormatFine();
}

// A compressed source worth showing to the ACM: not PCM (PCM is read as it
// is stored, never converted), one or two channels, a rate in range, and a
// block size and byte rate that are neither zero nor absurd.
inline FormatFault CheckCompressedSource(const OrvWaveFormat& format) {
    if (format.formatTag == kWaveFormatPcm) return FormatFault{"wFormatTag", format.formatTag};
    FormatFault fault = CheckChannelsAndRate(format.channels, format.samplesPerSec);
    if (!fault.IsFine()) return fault;
    if (format.blockAlign == 0) return FormatFault{"nBlockAlign", format.blockAlign};
    if (format.avgBytesPerSec == 0 || format.avgBytesPerSec > kMaxCompressedBytesPerSec) {
        return FormatFault{"nAvgBytesPerSec", format.avgBytesPerSec};
    }
    return FormatFine();
}

// The 16-bit PCM format the converting decoders produce from a source of
// the given channels and rate (checked with CheckChannelsAndRate first). The
// extra-size field is 18, which PCM formats ignore. The derived fields are
// computed wide and saturate rather than wrap, so that a format built from
// unchecked values still fails CheckPlayablePcm.
inline OrvWaveFormat MakePcm16Format(uint16_t channels, uint32_t samplesPerSec) {
    const uint32_t blockAlign = (uint32_t)channels * 2;
    const uint64_t bytesPerSec = (uint64_t)samplesPerSec * blockAlign;
    OrvWaveFormat format;
    format.formatTag = kWaveFormatPcm;
    format.channels = channels;
    format.samplesPerSec = samplesPerSec;
    format.blockAlign = blockAlign > 0xFFFFu ? (uint16_t)0xFFFFu : (uint16_t)blockAlign;
    format.avgBytesPerSec = bytesPerSec > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)bytesPerSec;
    format.bitsPerSample = 16;
    format.extraSize = 18;
    return format;
}

// Milliseconds <-> bytes at a byte rate, in 64 bits so that long files do not
// overflow.
inline uint32_t BytesToMs(uint32_t bytes, uint32_t bytesPerSecond) {
    if (bytesPerSecond == 0) return 0;
    return (uint32_t)((uint64_t)bytes * 1000u / bytesPerSecond);
}
// To the nearest ms: a position rounded down to a whole frame still reads as
// the time it was sought to.
inline uint32_t BytesToNearestMs(uint32_t bytes, uint32_t bytesPerSecond) {
    if (bytesPerSecond == 0) return 0;
    return (uint32_t)(((uint64_t)bytes * 1000u + bytesPerSecond / 2) / bytesPerSecond);
}
inline uint32_t MsToBytes(uint32_t ms, uint32_t bytesPerSecond) {
    return (uint32_t)((uint64_t)bytesPerSecond * ms / 1000u);
}
// Rounds a byte position down to a whole sample frame: a position inside a
// frame would swap channels or split a sample.
inline uint32_t FloorToBlock(uint32_t bytes, uint32_t blockAlign) {
    return blockAlign > 1 ? bytes - bytes % blockAlign : bytes;
}
