// Ogg Vorbis in memory for tests: files encoded with libvorbisenc, and read
// back through vorbisfile with I/O callbacks over the bytes, the way the
// engine's decoder reads its own file stream.
#pragma once

#include <vorbis/vorbisfile.h>

#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace audiotest {

using Bytes = std::vector<uint8_t>;

// Encodes interleaved float samples (-1..1) as Ogg Vorbis (VBR, quality 0.5).
bool EncodeVorbis(uint16_t channels, uint32_t rate, const std::vector<float>& samples, Bytes* out);

// A read position in bytes held elsewhere; vorbisfile reads it through
// kMemoryCallbacks.
struct MemorySource {
    const Bytes* data;
    size_t position;
};
extern const ov_callbacks kMemoryCallbacks;

// What an open file decodes to from where it stands to its end: 16-bit
// signed little-endian, channels interleaved.
Bytes ReadPcm16(OggVorbis_File* vf);
// What vorbisfile itself decodes from a whole file (empty when it refuses
// the file).
Bytes ReferenceVorbisPcm(const Bytes& ogg);

// Damaging an encoded file the way a hostile one is damaged: fields changed
// in place, with every page's checksum made right again so that libogg
// takes the pages. Each returns false when the file is not laid out as
// expected (then nothing useful was made).

// The identification header's channel count and rate.
bool PatchVorbisInfo(Bytes* ogg, uint8_t channels, uint32_t rate);
// The granule position (the sample count at its end) of the last page.
bool PatchLastGranule(Bytes* ogg, int64_t granule);
// Gives every codeword of the setup header's first codebook the length 1:
// a code tree with more leaves than it can hold, which the header parser
// accepts and the decoder's first set-up refuses.
bool OverfillFirstCodebook(Bytes* ogg);

}  // namespace audiotest
