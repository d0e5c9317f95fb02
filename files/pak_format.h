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

#include "app/text_helpers.h"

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

using textutil::AsciiLower;
using textutil::ReadLe32;
using textutil::WriteLe32;

}  // namespace pak
