// The start of reading a RIFF/WAVE file, the same for the PCM and the ACM
// decoder: the file opened for reading, its WAVE form and its fmt chunk
// found. The decoders differ only in the lines they log.
#pragma once

#include "audio/riff_reader.h"

class CFile;

namespace wave_file {

// Results; the decoders' own Open results start with the same four.
enum { kOk = 0, kNotFound = 1, kOpenFailed = 2, kNoWaveChunk = 3, kNoFmtChunk = 4 };

// The debug-log line of each failure (notFound: a format taking the path).
struct FailureTexts {
    const char* notFound;
    const char* openFailed;
    const char* noWaveChunk;
    const char* noFmtChunk;
};

// Opens path into file and finds the WAVE form and, inside it, a fmt chunk
// of at least the 16 bytes of a PCM format. A failure is logged with its
// line; the file may be left open for the caller to close.
int OpenWaveFile(CFile& file, const char* path, const FailureTexts& texts, riff::Chunk* wave, riff::Chunk* fmt);

}  // namespace wave_file
