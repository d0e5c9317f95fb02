// CAudioStream: a decoder that turns a sound file into PCM bytes on demand.
// Sizes are in bytes, times in milliseconds. A decoder is used by one thread
// at a time.
#pragma once

#include <stdint.h>

#include "audio/wave_format.h"
#include "plugin/orv_types.h"

class CAudioStream {
public:
    // Seek results.
    enum { kSeekOk = 0, kSeekNotOpen = 1, kSeekBeyondEnd = 2, kSeekRefused = 3 };

    /* 0 */ virtual ~CAudioStream() {}
    // 0 when ready; a positive code of the decoder on failure (the decoder is
    // then closed and the failure logged).
    /* 1 */ virtual int Open(const char* path) = 0;
    /* 2 */ virtual void Close() = 0;
    // Bytes delivered, never more than asked; 0 at the end.
    /* 3 */ virtual OrvDword Read(void* buffer, OrvDword bytes) = 0;
    // The PCM format of the delivered bytes; null for the null decoder.
    /* 4 */ virtual const OrvWaveFormat* GetFormat() = 0;
    // Total PCM bytes.
    /* 5 */ virtual OrvDword GetLength() = 0;
    /* 6 */ virtual int Seek(OrvDword ms) = 0;
    // Current position in ms, -1 when nothing is open.
    /* 7 */ virtual int Tell() = 0;
};

// Stands in when no file could be opened: every operation answers 0 and does
// nothing (so GetFormat gives null).
class CNullAudioStream : public CAudioStream {
public:
    int Open(const char*) override { return 0; }
    void Close() override {}
    OrvDword Read(void*, OrvDword) override { return 0; }
    const OrvWaveFormat* GetFormat() override { return nullptr; }
    OrvDword GetLength() override { return 0; }
    int Seek(OrvDword) override { return 0; }
    int Tell() override { return 0; }
};
