// Checks the decoder tests share: reading a stream to its end in pieces of a
// given size, the PCM format a decoder reports, and whether reads of other
// sizes give the same bytes.
#pragma once

#include <initializer_list>

#include "audio/audio_stream.h"
#include "tests/audio/audio_test_support.h"

namespace audiotest {

// Everything from the current position to the end, read piece bytes at a
// time (a read that delivers more than asked fails the test).
Bytes ReadAll(CAudioStream& stream, OrvDword piece);

// format describes PCM of that layout: tag 1, the block of one frame and the
// bytes of one second computed from it. A null format fails.
void ExpectPcmFormat(const OrvWaveFormat* format, uint16_t channels, uint32_t rate, uint16_t bits);

// Reads of each piece size from the start give whole.
void ExpectSameInPieces(CAudioStream& stream, const Bytes& whole, std::initializer_list<OrvDword> pieces);

}  // namespace audiotest
