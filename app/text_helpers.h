// Small helpers on bytes and names shared by every subsystem: the Shift-JIS
// lead-byte test, ASCII-only case folding, splitting paths and little-endian
// words. Each rule exists once, here.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace textutil {

// ---- Shift-JIS -------------------------------------------------------------
// True for the first byte of a double-byte character (0x81-0x9F, 0xE0-0xFC);
// the byte after it belongs to the same character, whatever its value.
inline bool IsShiftJisLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// ---- ASCII case --------------------------------------------------------------
// Only A-Z change; bytes 0x80-0xFF (Shift-JIS text) are never touched.
inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string AsciiLowerCopy(std::string s) {
    for (char& c : s) c = AsciiLower(c);
    return s;
}

inline bool EqualIgnoringAsciiCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return true;
}

// ---- Paths -------------------------------------------------------------------
// The separator that ends the directory part of a path: its last backslash,
// or, when it has none, its last slash (so in "data\\sub/a" the backslash
// wins); npos when there is neither. Every name the engine splits (files,
// archives, imports, listings) follows this one rule.
inline size_t LastPathSeparator(const std::string& path) {
    const size_t backslash = path.rfind('\\');
    return backslash != std::string::npos ? backslash : path.rfind('/');
}

// The file name with no directory part.
inline std::string FileNameOf(const std::string& path) {
    const size_t cut = LastPathSeparator(path);
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Position of the '.' that starts the extension of the file name (after
// LastPathSeparator), or npos when the file name has none.
inline size_t ExtensionDot(const std::string& path) {
    const size_t dot = path.rfind('.');
    const size_t cut = LastPathSeparator(path);
    if (dot == std::string::npos || (cut != std::string::npos && dot < cut)) return std::string::npos;
    return dot;
}

// ---- Little-endian words -------------------------------------------------------
inline uint16_t ReadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

inline uint32_t ReadLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

inline void WriteLe32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

inline void AppendLe32(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t bytes[4];
    WriteLe32(bytes, v);
    out.insert(out.end(), bytes, bytes + 4);
}

}  // namespace textutil
