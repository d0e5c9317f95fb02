// Finding the chunks of a RIFF file read through a CFile, the way the
// multimedia I/O functions descend into them: the RIFF chunk of a form type
// at the top level, then chunks by id inside it. Sizes and offsets are
// checked against the file, so a damaged header never leads a reader past
// the end of the data.
#pragma once

#include <stdint.h>

#include <vector>

class CFile;

namespace riff {

// A four-character code as it is stored ("WAVE" -> 'W','A','V','E').
constexpr uint32_t FourCC(char a, char b, char c, char d) {
    return (uint32_t)(uint8_t)a | (uint32_t)(uint8_t)b << 8 | (uint32_t)(uint8_t)c << 16 |
           (uint32_t)(uint8_t)d << 24;
}

struct Chunk {
    uint32_t id = 0;
    uint32_t dataOffset = 0;  // file offset of the chunk's data
    uint32_t size = 0;        // size of the data as the header declares it
    // Bytes of the data that the file really holds (size, or less when the
    // file ends inside the chunk).
    uint32_t available = 0;
};

// The first top-level "RIFF" chunk whose form type is formType. Its data
// starts after the form type. False when there is none.
bool FindForm(CFile& file, uint32_t formType, Chunk* out);
// The first chunk with the id inside parent, searched from the start of the
// parent's data. False when there is none.
bool FindChunk(CFile& file, const Chunk& parent, uint32_t id, Chunk* out);
// Reads count bytes at offset; bytes past the end of the file read as 0.
// False when the file could not be read at all.
bool ReadAt(CFile& file, uint32_t offset, void* buffer, uint32_t count);

}  // namespace riff
