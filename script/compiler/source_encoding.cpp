#include "script/compiler/source_encoding.h"

namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the UTF-8 character at text[pos] (lead byte >= 0x80), or 0
// when the bytes there are no valid UTF-8.
size_t Utf8SequenceLength(const std::string& text, size_t pos) {
    const unsigned char c = static_cast<unsigned char>(text[pos]);
    size_t length;
    unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0) low = 0xA0;   // no overlong forms
        if (c == 0xED) high = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (pos + length > text.size()) return 0;
    const unsigned char second = static_cast<unsigned char>(text[pos + 1]);
    if (second < low || second > high) return 0;
    for (size_t i = 2; i < length; ++i) {
        if (!IsContinuation(static_cast<unsigned char>(text[pos + i]))) return 0;
    }
    return length;
}

// Two bytes that Shift-JIS reads as two half-width katakana.
bool IsKatakanaPair(const std::string& text, size_t pos) {
    const unsigned char first = static_cast<unsigned char>(text[pos]);
    const unsigned char second = static_cast<unsigned char>(text[pos + 1]);
    return first >= 0xC2 && first <= 0xDF && second >= 0xA1 && second <= 0xBF;
}

}  // namespace

SourceEncoding DetectSourceEncoding(const std::string& text) {
    SourceEncoding result;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        result.utf8 = true;
        result.bom = true;
        return result;
    }
    size_t evidence = std::string::npos;  // the first character that only UTF-8 explains
    size_t first = std::string::npos;     // the first multibyte character
    for (size_t pos = 0; pos < text.size();) {
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            ++pos;
            continue;
        }
        const size_t length = Utf8SequenceLength(text, pos);
        if (length == 0) return result;  // not UTF-8: Shift-JIS
        if (first == std::string::npos) first = pos;
        if (evidence == std::string::npos && !(length == 2 && IsKatakanaPair(text, pos))) evidence = pos;
        pos += length;
    }
    if (evidence == std::string::npos) return result;
    result.utf8 = true;
    result.offset = first;
    return result;
}

int LineAtOffset(const std::string& text, size_t offset) {
    int line = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') ++line;
    }
    return line;
}
