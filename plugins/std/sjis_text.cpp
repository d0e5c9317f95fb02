/*
 * Copies, formats, parses and compares zero-terminated Shift-JIS text in buffers owned by the
 * caller. The functions share no state and report trouble only through their return values.
 * PutText cuts a text that is too long, whereas FormatNumber writes the whole number or none of
 * it.
 */
#include "sjis_text.h"

#include <string.h>

namespace orvstd {

// The gap from 0xA0 to 0xDF holds the single-byte half-width katakana, which must not swallow the
// byte after them.
bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

int LengthWithin(const char* text, int capacity) {
    for (int i = 0; i < capacity; ++i) {
        if (text[i] == '\0') return i;
    }
    return -1;
}

int PutText(char* dst, int capacity, int at, const char* src) {
    int length = at;
    size_t i = 0;
    while (src[i] != '\0') {
        // A lead byte whose second byte is missing counts as one character.
        const int span = IsLeadByte(static_cast<unsigned char>(src[i])) && src[i + 1] != '\0' ? 2 : 1;
        // One byte stays reserved for the zero. With capacity 5, three single bytes and then a
        // double-byte character stop at length 3, as 3 + 2 exceeds 4.
        if (length + span > capacity - 1) break;
        memcpy(dst + length, src + i, span);
        length += span;
        i += span;
    }
    dst[length] = '\0';
    return length;
}

int FormatNumber(char* dst, int capacity, int value, int width, int flags) {
    char digits[16];
    int count = 0;
    const char* sign = "";
    uint32_t v = static_cast<uint32_t>(value);
    if (flags & kHex) {
        do {
            digits[count++] = "0123456789ABCDEF"[v & 15];
            v >>= 4;
        } while (v != 0);
    } else {
        if (value < 0) {
            sign = "-";
            // Unsigned negation also works for the smallest int, giving 2147483648, where -value
            // would overflow.
            v = 0u - v;
        } else if (flags & kPlusSign) {
            sign = "+";
        }
        // The body runs before the test, so zero still yields one digit. Digits come out lowest
        // first and are copied in reverse below.
        do {
            digits[count++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v != 0);
    }
    const int signLength = static_cast<int>(strlen(sign));
    const int body = signLength + count;
    const int total = body < width ? width : body;
    // For -42 at width 6, total is 6 and pad 3; zero padding gives "-00042", which needs a
    // capacity of 7.
    if (total + 1 > capacity) {
        if (capacity > 0) dst[0] = '\0';
        return -1;
    }
    const int pad = total - body;
    char* p = dst;
    // Left alignment wins over zero padding, since zeros after the digits would change the number.
    const bool zeros = (flags & kZeroPad) && !(flags & kLeftAlign);
    if (!zeros && !(flags & kLeftAlign)) p = static_cast<char*>(memset(p, ' ', pad)) + pad;
    memcpy(p, sign, signLength);
    p += signLength;
    if (zeros) p = static_cast<char*>(memset(p, '0', pad)) + pad;
    while (count > 0) *p++ = digits[--count];
    if (flags & kLeftAlign) p = static_cast<char*>(memset(p, ' ', pad)) + pad;
    *p = '\0';
    return total;
}

namespace {

int DigitValue(char c, int base) {
    // 99 lies above either base, so a byte that is no digit ends as -1.
    int d = 99;
    if (c >= '0' && c <= '9') d = c - '0';
    if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    return d < base ? d : -1;
}

}  // namespace

int ParseNumber(const char* text, int* value) {
    int i = 0;
    while (text[i] == ' ' || text[i] == '\t') ++i;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
    int base = 10;
    // The prefix counts only with a hexadecimal digit after it: "0xg" reads as decimal 0 and uses
    // one byte.
    if (text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') && DigitValue(text[i + 2], 16) >= 0) {
        base = 16;
        i += 2;
    }
    // Decimal numbers up to 2^31 (the magnitude of the smallest int),
    // hexadecimal ones up to 2^32 - 1.
    const uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    const int first = i;
    uint64_t magnitude = 0;
    for (int d; (d = DigitValue(text[i], base)) >= 0; ++i) {
        magnitude = magnitude * base + d;
        // Testing after each digit keeps magnitude far below 64 bits, however long the run of
        // digits.
        if (magnitude > limit) return 0;
    }
    if (i == first) return 0;
    const uint32_t bits = static_cast<uint32_t>(magnitude);
    *value = static_cast<int>(negative ? 0u - bits : bits);
    return i;
}

int CompareText(const char* a, const char* b) {
    const int c = strcmp(a, b);  // compares as unsigned char
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace orvstd
