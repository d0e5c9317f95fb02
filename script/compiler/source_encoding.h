// Telling a UTF-8 source from a Shift-JIS one.
//
// The compiler reads Shift-JIS. A source is taken as UTF-8 when it starts
// with the UTF-8 byte order mark, or when all of its bytes form valid UTF-8
// (shortest forms, no surrogates, nothing above U+10FFFF) and at least one
// character takes several bytes, unless every such character is a two-byte
// one that Shift-JIS reads as two half-width katakana (a first byte
// 0xC2-0xDF, a second 0xA1-0xBF): such text is legal Shift-JIS and stays
// Shift-JIS. Japanese written in UTF-8 always has three-byte characters,
// while Shift-JIS text is valid UTF-8 almost never (its lead bytes
// 0x81-0x9F are UTF-8 continuation bytes, and its double-byte characters
// rarely line up as UTF-8 sequences over a whole file). Pure ASCII is both.
#pragma once

#include <stddef.h>

#include <string>

struct SourceEncoding {
    bool utf8 = false;
    bool bom = false;    // starts with EF BB BF
    size_t offset = 0;   // utf8: where the evidence starts (0 for a BOM)
};

SourceEncoding DetectSourceEncoding(const std::string& text);

// Turns UTF-8 text into Shift-JIS: false when a character has no Shift-JIS
// form (or the text is no valid UTF-8), *badOffset then being its byte
// offset. os::Utf8ToShiftJis is one.
typedef bool (*SourceConverter)(const std::string& utf8, std::string* sjis, size_t* badOffset);

// The 1-based line of the byte at offset (line feeds before it + 1).
int LineAtOffset(const std::string& text, size_t offset);
