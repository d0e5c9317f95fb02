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

}  // namespace audiotest
