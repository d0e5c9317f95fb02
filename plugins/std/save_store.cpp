/*
 * Decides which names may become files and folders, and converts payloads to the bytes of a save
 * file and back. EncodeSave frames a payload with a header and a CRC; DecodeSave checks all of
 * that before it touches its outputs. PutWord and GetWord fix the byte order by shifting, for the
 * framing and the stored numbers alike.
 */
#include "save_store.h"

#include <string.h>

namespace orvstd {

namespace {

bool IsNameByte(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Windows opens a device for these names, with any extension after them.
bool IsDeviceName(const std::string& base) {
    std::string u;
    for (char c : base) u += Upper(c);
    if (u == "CON" || u == "PRN" || u == "AUX" || u == "NUL") return true;
    // Exactly four bytes: com1 is refused, while COM10 and COMA pass.
    return u.size() == 4 && (u.compare(0, 3, "COM") == 0 || u.compare(0, 3, "LPT") == 0) && u[3] >= '0' &&
           u[3] <= '9';
}

uint32_t Crc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= b;
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutWord(std::string* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The caller makes sure that at + 4 bytes exist. Without the cast to unsigned char, a byte of 0x80
// or more could sign-extend over the higher bits.
uint32_t GetWord(const std::string& in, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    return v;
}

const char kMagic[] = "OSAV";
const size_t kHeaderSize = 4 + 1 + 4;

}  // namespace

bool IsSafeSaveName(const char* name) {
    const size_t length = strlen(name);
    if (length == 0 || length > 32) return false;
    for (size_t i = 0; i < length; ++i) {
        if (!IsNameByte(name[i])) return false;
    }
    return !IsDeviceName(name);
}

bool IsSafeGameName(const char* name) {
    const size_t length = strlen(name);
    if (length == 0 || length > 64) return false;
    if (!IsNameByte(name[0]) || !IsNameByte(name[length - 1])) return false;
    for (size_t i = 0; i < length; ++i) {
        if (!IsNameByte(name[i]) && name[i] != ' ' && name[i] != '.') return false;
    }
    if (strstr(name, "..") != nullptr) return false;
    // Trailing spaces go too, so "con .x" is tested as "con" and refused.
    std::string base(name, strcspn(name, "."));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    return !IsDeviceName(base);
}

std::string EncodeSave(int kind, const std::string& payload) {
    std::string out(kMagic, 4);
    out.push_back(static_cast<char>(kind));
    PutWord(&out, static_cast<uint32_t>(payload.size()));
    out += payload;
    PutWord(&out, Crc32(out));
    return out;
}

int DecodeSave(const std::string& bytes, int* kind, std::string* payload) {
    // The length test comes first: it keeps the reads below in bounds and the subtraction from
    // wrapping.
    if (bytes.size() < kHeaderSize + 4 || bytes.compare(0, 4, kMagic, 4) != 0) return 1;
    const uint32_t size = GetWord(bytes, 5);
    // An exact match, so cut files and trailing bytes both fail: three numbers make 25 bytes, and
    // 25 - 9 - 4 = 12.
    if (size != bytes.size() - kHeaderSize - 4) return 1;
    if (GetWord(bytes, bytes.size() - 4) != Crc32(bytes.substr(0, bytes.size() - 4))) return 1;
    *kind = static_cast<unsigned char>(bytes[4]);
    *payload = bytes.substr(kHeaderSize, size);
    return 0;
}

std::string NumbersPayload(const int32_t* values, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) PutWord(&out, static_cast<uint32_t>(values[i]));
    return out;
}

int PayloadNumber(const std::string& payload, int index) {
    return static_cast<int>(GetWord(payload, 4 * static_cast<size_t>(index)));
}

}  // namespace orvstd
