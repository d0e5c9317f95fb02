// Helpers for the tests that work with files: writing and reading files, and
// writing archives, in the test's scratch directory.
#pragma once

#include <stdint.h>
#include <stdio.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#if defined(_WIN32)
#include <direct.h>
#endif

#include "files/pak_format.h"

namespace testfiles {

// Lets the tests write paths with backslashes on every platform; on Windows the path passes
// through unchanged.
inline std::string Native(std::string path) {
#if !defined(_WIN32)
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
#endif
    return path;
}

// Creates one level only, so parents must be made first. The result is ignored, and an existing
// directory stays as it is.
inline void MakeDir(const std::string& path) {
#if defined(_WIN32)
    _mkdir(Native(path).c_str());
#else
    mkdir(Native(path).c_str(), 0755);
#endif
}

// Replaces an existing file. If it cannot be opened, for example because its directory is missing,
// nothing is written and nothing is reported.
inline void WriteFile(const std::string& path, const std::string& bytes) {
    FILE* f = fopen(Native(path).c_str(), "wb");
    if (f == nullptr) return;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// The whole file; empty when it cannot be read.
inline std::string ReadFile(const std::string& path) {
    std::string bytes;
    FILE* f = fopen(Native(path).c_str(), "rb");
    if (f == nullptr) return bytes;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    fclose(f);
    return bytes;
}

inline void RemoveFile(const std::string& path) { remove(Native(path).c_str()); }

struct ArchiveEntry {
    std::string name;   // stored as is
    std::string bytes;  // the file's data
    // When set, the stored offset and size instead of the real ones.
    bool overrideRange = false;
    uint32_t offset = 0;
    uint32_t size = 0;
};

// Builds archive bytes by hand, independent of the project's writer.
inline std::string BuildArchive(pak::Layout layout, const std::vector<ArchiveEntry>& entries,
                                uint32_t countOverride = 0xFFFFFFFFu) {
    // Lowest byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
    auto le32 = [](uint32_t v) {
        std::string s(4, '\0');
        for (int i = 0; i < 4; ++i) s[i] = (char)(v >> (8 * i));
        return s;
    };
    // The override changes only the stored count. The index and the offsets still follow the real
    // entries, so a count can be made to disagree with them.
    uint32_t count = countOverride != 0xFFFFFFFFu ? countOverride : (uint32_t)entries.size();
    std::string header;
    size_t indexSize = 0;
    if (layout == pak::Layout::kFixed) {
        header = std::string("eliFkcaP") + le32(count);
        // A record is a 32-byte name field plus two 4-byte numbers.
        indexSize = 40 * entries.size();
    } else {
        header = std::string("\x05PACK2", 6) + le32(count);
        for (const ArchiveEntry& e : entries) indexSize += 9 + e.name.size();
    }
    uint32_t offset = (uint32_t)(header.size() + indexSize);
    std::string index, data;
    for (const ArchiveEntry& e : entries) {
        // An override affects only the stored numbers; the real data is still appended and
        // counted, so later entries keep correct offsets.
        uint32_t storedOffset = e.overrideRange ? e.offset : offset;
        uint32_t storedSize = e.overrideRange ? e.size : (uint32_t)e.bytes.size();
        if (layout == pak::Layout::kFixed) {
            std::string field(32, '\0');
            field.replace(0, e.name.size() < 32 ? e.name.size() : 32, e.name.substr(0, 32));
            // Only the first half of the field is complemented, padding included: for a.png bytes
            // 5 to 15 are stored as 0xFF, bytes 16 to 31 as 0.
            for (int i = 0; i < 16; ++i) field[i] = (char)~(uint8_t)field[i];
            index += field + le32(storedSize) + le32(storedOffset);
        } else {
            // The length itself is not complemented. Names must be at most 255 bytes, as 256 would
            // be stored as 0.
            index += (char)(uint8_t)e.name.size();
            for (char c : e.name) index += (char)~(uint8_t)c;
            // Offset before size here, the reverse of the fixed record.
            index += le32(storedOffset) + le32(storedSize);
        }
        data += e.bytes;
        offset += (uint32_t)e.bytes.size();
    }
    return header + index + data;
}

}  // namespace testfiles
