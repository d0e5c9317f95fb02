/*
 * Walks a RIFF file from chunk header to chunk header, first across the top level, then inside a
 * chunk already found. FindForm returns a chunk whose data starts past the form type, and that
 * chunk serves as the parent for FindChunk. Both loops end at a match, at a failed header read or
 * when no further chunk fits before the limit.
 */
#include "audio/riff_reader.h"

#include <string.h>

#include "plugin/CFile.h"

namespace riff {

namespace {

uint32_t Le32(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// Header of the chunk at offset, which must lie wholly before end.
bool ReadHeader(CFile& file, uint32_t offset, uint32_t end, uint32_t* id, uint32_t* size) {
    // Testing offset first keeps the unsigned subtraction from wrapping.
    if (offset > end || end - offset < 8) return false;
    uint8_t header[8];
    if (!ReadAt(file, offset, header, 8)) return false;
    *id = Le32(header);
    *size = Le32(header + 4);
    return true;
}

// Offset of the chunk after the one at offset with the given data size
// (chunks are padded to even sizes); false when it lies at or past end.
bool NextOffset(uint32_t offset, uint32_t size, uint32_t end, uint32_t* next) {
    // Summed in 64 bits so that a huge declared size cannot wrap back to an earlier chunk. Offset
    // 12 with size 5 gives 12 + 8 + 5 + 1 = 26.
    uint64_t after = (uint64_t)offset + 8 + size + (size & 1);
    if (after >= end) return false;
    *next = (uint32_t)after;
    return true;
}

Chunk MakeChunk(uint32_t id, uint32_t dataOffset, uint32_t size, uint32_t fileSize) {
    Chunk chunk;
    chunk.id = id;
    chunk.dataOffset = dataOffset;
    chunk.size = size;
    // In a 100-byte file, data at 44 with a declared size of 80 has 56 bytes available.
    uint32_t held = dataOffset < fileSize ? fileSize - dataOffset : 0;
    chunk.available = size < held ? size : held;
    return chunk;
}

}  // namespace

bool ReadAt(CFile& file, uint32_t offset, void* buffer, uint32_t count) {
    // Cleared first, so whatever the file cannot fill stays 0.
    memset(buffer, 0, count);
    uint32_t size = file.GetSize();
    if (offset >= size) return count == 0;
    if (file.Seek((int32_t)offset, 0) != 0) return false;
    uint32_t want = count < size - offset ? count : size - offset;
    int got = file.Read(buffer, want);
    return got == (int)want;
}

bool FindForm(CFile& file, uint32_t formType, Chunk* out) {
    const uint32_t fileSize = file.GetSize();
    uint32_t offset = 0;
    for (;;) {
        uint32_t id = 0, size = 0;
        if (!ReadHeader(file, offset, fileSize, &id, &size)) return false;
        // The declared size includes the form type; below 4, the size - 4 further down would wrap.
        if (id == FourCC('R', 'I', 'F', 'F') && size >= 4 && fileSize - offset >= 12) {
            uint8_t form[4];
            if (!ReadAt(file, offset + 8, form, 4)) return false;
            if (Le32(form) == formType) {
                *out = MakeChunk(id, offset + 12, size - 4, fileSize);
                return true;
            }
        }
        if (!NextOffset(offset, size, fileSize, &offset)) return false;
    }
}

bool FindChunk(CFile& file, const Chunk& parent, uint32_t id, Chunk* out) {
    const uint32_t fileSize = file.GetSize();
    // Bounded by the bytes held, not the declared size, so a truncated parent ends where the file
    // does.
    const uint32_t end = parent.dataOffset + parent.available;
    uint32_t offset = parent.dataOffset;
    for (;;) {
        uint32_t chunkId = 0, size = 0;
        if (!ReadHeader(file, offset, end, &chunkId, &size)) return false;
        if (chunkId == id) {
            *out = MakeChunk(chunkId, offset + 8, size, fileSize);
            return true;
        }
        if (!NextOffset(offset, size, end, &offset)) return false;
    }
}

}  // namespace riff
