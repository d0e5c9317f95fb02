// The two layouts of ".pak" archives. All integers are little-endian.
//
// Fixed-record: signature (8 bytes), entry count (4), then 40-byte entries:
//   name (32 bytes, zero-terminated; bytes 0-15 stored complemented),
//   size (4), offset (4).
// Variable-record: 5, "PACK2", entry count (4), then entries:
//   name length L (1), name (L bytes, each complemented, no terminator),
//   offset (4), size (4).
#pragma once

#include <stdint.h>

namespace pak {

enum class Layout { kFixed, kVariable };

const uint8_t kFixedSignature[8] = {0x65, 0x6C, 0x69, 0x46, 0x6B, 0x63, 0x61, 0x50};  // "eliFkcaP"
const uint32_t kFixedHeaderSize = 12;
const uint32_t kFixedEntrySize = 40;
const uint32_t kFixedNameField = 32;
const uint32_t kFixedComplementedBytes = 16;
const uint32_t kFixedMaxName = 31;

const uint8_t kVariableTagLength = 5;
const uint8_t kVariableTag[5] = {0x50, 0x41, 0x43, 0x4B, 0x32};  // "PACK2"
const uint32_t kVariableHeaderSize = 10;
const uint32_t kVariableMinEntrySize = 9;  // empty name, offset, size
const uint32_t kVariableMaxName = 255;

inline uint32_t ReadLe32(const uint8_t* p) {
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

inline void WriteLe32(uint8_t* p, uint32_t v) {
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
    p[2] = (uint8_t)(v >> 16);
    p[3] = (uint8_t)(v >> 24);
}

inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }

}  // namespace pak
