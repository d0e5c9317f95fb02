// Text of Text::* and Save::*: zero-terminated Shift-JIS bytes. Lengths and
// capacities count bytes; a text is never cut between the two bytes of a
// double-byte character, and nothing is written at or past the capacity.
#pragma once

#include <stdint.h>

namespace orvstd {

// Flags of FormatNumber.
enum NumberFlags {
    kZeroPad = 1,    // pad with zeros after the sign instead of spaces before it
    kPlusSign = 2,   // '+' before zero and positive numbers
    kHex = 4,        // the 32 bits in upper-case hexadecimal, no sign
    kLeftAlign = 8,  // pad with spaces after the number
    kAllNumberFlags = 15
};
const int kMaxWidth = 255;

// The first byte of a double-byte Shift-JIS character.
bool IsLeadByte(unsigned char c);

// The length of text within capacity bytes: the index of its zero, or -1
// when none of the first capacity bytes is zero.
int LengthWithin(const char* text, int capacity);

// Writes src at dst + at (at < capacity), as many whole characters as fit
// before the capacity with the terminating zero; returns the new length of
// dst. src may not overlap dst.
int PutText(char* dst, int capacity, int at, const char* src);

// Writes value as text (width 0 .. kMaxWidth, flags of NumberFlags) into dst
// with its zero; returns its length, or -1 when it needs more than capacity
// bytes (dst then holds "" if capacity > 0).
int FormatNumber(char* dst, int capacity, int value, int width, int flags);

// Reads a number at the start of text: blanks (space, tab), an optional
// sign, then decimal digits or "0x" and hexadecimal digits. Returns how many
// bytes it used (blanks included) and stores the value; 0 when the text
// does not start with a number or the number does not fit in 32 bits
// (nothing stored). Hexadecimal numbers are 32-bit patterns: 0xFFFFFFFF is -1.
int ParseNumber(const char* text, int* value);

// -1, 0 or 1 as a sorts before, equals or sorts after b, byte by byte
// (bytes compared as unsigned numbers).
int CompareText(const char* a, const char* b);

}  // namespace orvstd
