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

// The 16-bit PCM format the converting decoders produce from a source of
// the given channels and rate. The extra-size field is 18, which PCM formats
// ignore.
inline OrvWaveFormat MakePcm16Format(uint16_t channels, uint32_t samplesPerSec) {
    OrvWaveFormat format;
    format.formatTag = kWaveFormatPcm;
    format.channels = channels;
    format.samplesPerSec = samplesPerSec;
    format.blockAlign = (uint16_t)(channels * 2);
    format.avgBytesPerSec = samplesPerSec * channels * 2;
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
