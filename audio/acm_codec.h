// The Audio Compression Manager as CACMStream uses it: a conversion stream
// from a compressed source format to PCM and one prepared stream header over
// a source and a destination buffer. The Windows side calls msacm32; builds
// without it have no driver, so every conversion is refused.
#pragma once

#include <stdint.h>

#include "audio/wave_format.h"
#include "plugin/orv_types.h"

namespace acm {

struct Converter;

// Whether an installed driver converts source to destination (a query open,
// non-real-time). source is a whole WAVEFORMATEX with its extra bytes.
bool CanConvert(const OrvWaveFormat* source, const OrvWaveFormat& destination);
// Opens a non-real-time conversion stream; nullptr on failure.
Converter* Open(const OrvWaveFormat* source, const OrvWaveFormat& destination);
// acmStreamSize, source-based (destination bytes for sourceBytes) and
// destination-based (source bytes for destinationBytes). False on failure.
bool SizeFromSource(Converter* converter, OrvDword sourceBytes, OrvDword* destinationBytes);
bool SizeFromDestination(Converter* converter, OrvDword destinationBytes, OrvDword* sourceBytes);
// Prepares the stream header over the two buffers (acmStreamPrepareHeader).
bool Prepare(Converter* converter, uint8_t* source, OrvDword sourceBytes, uint8_t* destination,
             OrvDword destinationBytes);
// Converts the first sourceLength bytes of the prepared source buffer
// (acmStreamConvert, flags 0); *produced receives the destination bytes.
bool Convert(Converter* converter, OrvDword sourceLength, OrvDword* produced);
// Unprepares the header (the buffers stay the caller's).
void Unprepare(Converter* converter);
// Closes the stream; an unprepared header is unprepared first.
void Close(Converter* converter);

}  // namespace acm
