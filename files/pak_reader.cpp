/*
 * Recognises either archive layout, walks its index and delivers entry data through a handle it
 * never closes. Scan does the shared work: it decodes the entries one by one and hands each to a
 * visitor, with which ReadIndex collects them all and FindEntry stops at the first match.
 * LoadEntry chains FindEntry and ReadEntryData. The handle's file position is shared state: Scan
 * and ReadEntryData seek for themselves, so neither cares where an earlier call left it, but two
 * calls must not interleave on one handle.
 */
#include "files/pak_reader.h"

#include <string.h>

#include <new>

#include "platform/os.h"

namespace pak {
namespace {

bool ReadExactly(OrvHandle file, void* buffer, uint32_t count) {
    OrvDword done = 0;
    return os::FileRead(file, buffer, count, &done) && done == count;
}

bool SeekTo(OrvHandle file, uint32_t offset) {
    // FileSeek takes a signed offset; walk there in steps that fit.
    if (os::FileSeek(file, 0, ORV_FILE_BEGIN) != 0) return false;
    // For offset 3000000000 the first step is 2147483647 and the second 852516353, each counted
    // from where the step before ended.
    while (offset > 0) {
        int32_t step = offset > 0x7FFFFFFFu ? 0x7FFFFFFF : (int32_t)offset;
        if (os::FileSeek(file, step, ORV_FILE_CURRENT) == ORV_INVALID_SET_FILE_POINTER) return false;
        offset -= (uint32_t)step;
    }
    return true;
}

// The sum is taken in 64 bits so that 32-bit offsets and sizes cannot wrap: 0xFFFFFFF0 + 0x20
// gives 0x100000010, not 0x10.
bool Fits(uint64_t start, uint64_t length, uint64_t fileSize) { return start + length <= fileSize; }

std::string UpToZero(const char* bytes, size_t length) {
    const void* zero = memchr(bytes, 0, length);
    return std::string(bytes, zero ? (size_t)((const char*)zero - bytes) : length);
}

// Must run before the search for the terminator: a zero in the first 16 bytes is stored as 0xFF
// and becomes zero only here.
void DecodeFixedName(const uint8_t* field, char* out) {
    for (uint32_t i = 0; i < kFixedNameField; ++i) {
        out[i] = (char)(i < kFixedComplementedBytes ? (uint8_t)~field[i] : field[i]);
    }
}

// Reads on from the file's current position, which is start, up to
// fileSize, a few kilobytes at a time: the variable layout's index is a run
// of small fields, each of which would otherwise be a read of its own.
class IndexReader {
public:
    IndexReader(OrvHandle file, uint64_t start, uint64_t fileSize) : m_file(file), m_left(fileSize - start) {}

    bool Read(void* out, uint32_t count) {
        uint8_t* to = static_cast<uint8_t*>(out);
        while (count > 0) {
            // A field may straddle two blocks: 8 bytes wanted at m_at 4090 of a full buffer take 6
            // here and 2 after Fill. A count of 0, as for an empty name, succeeds without touching
            // the file.
            if (m_at == m_end && !Fill()) return false;
            const uint32_t n = count < m_end - m_at ? count : m_end - m_at;
            memcpy(to, m_buffer + m_at, n);
            m_at += n;
            to += n;
            count -= n;
        }
        return true;
    }

private:
    bool Fill() {
        if (m_left == 0) return false;
        // Capped at what the file has left, because ReadExactly would treat a short last block as
        // an error.
        const uint32_t want = m_left < sizeof m_buffer ? (uint32_t)m_left : (uint32_t)sizeof m_buffer;
        if (!ReadExactly(m_file, m_buffer, want)) return false;
        m_left -= want;
        m_at = 0;
        m_end = want;
        return true;
    }

    OrvHandle m_file;
    uint64_t m_left;  // bytes of the file after the buffer
    uint32_t m_at = 0;
    uint32_t m_end = 0;
    uint8_t m_buffer[4096];
};

// One pass over the archive: the header decides the layout; then every entry
// is offered to visit(entry) in index order until it returns true.
// Returns kFound when visit accepted an entry, kNotFound when none did.
template <class Visit>
int Scan(OrvHandle archive, Layout* layout, Visit visit) {
    uint64_t fileSize = os::FileSize(archive);
    if (fileSize == ORV_INVALID_FILE_SIZE || !SeekTo(archive, 0)) return kUnrecognised;

    uint8_t header[12];
    if (fileSize >= kFixedHeaderSize && ReadExactly(archive, header, kFixedHeaderSize) &&
        memcmp(header, kFixedSignature, sizeof kFixedSignature) == 0) {
        *layout = Layout::kFixed;
        uint32_t count = ReadLe32(header + 8);
        uint64_t indexSize = (uint64_t)count * kFixedEntrySize;
        // Checked before the allocation, so a count the file cannot back, such as 0xFFFFFFFF, does
        // not request some 160 GiB.
        if (!Fits(kFixedHeaderSize, indexSize, fileSize)) return kUnrecognised;
        std::vector<uint8_t> index((size_t)indexSize);
        if (indexSize > 0 && !ReadExactly(archive, index.data(), (uint32_t)indexSize)) return kUnrecognised;
        char name[kFixedNameField];
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* record = index.data() + (size_t)i * kFixedEntrySize;
            DecodeFixedName(record, name);
            Entry entry{UpToZero(name, kFixedNameField), ReadLe32(record + 36), ReadLe32(record + 32)};
            if (visit(entry)) return kFound;
        }
        return kNotFound;
    }

    // The attempt at the fixed header may have moved the file position, so this one starts again
    // from 0.
    if (!SeekTo(archive, 0) || fileSize < kVariableHeaderSize || !ReadExactly(archive, header, kVariableHeaderSize) ||
        header[0] != kVariableTagLength || memcmp(header + 1, kVariableTag, kVariableTagLength) != 0) {
        return kUnrecognised;
    }
    *layout = Layout::kVariable;
    uint32_t count = ReadLe32(header + 6);
    // A lower bound from the smallest possible entries: a count of 3 needs at least 10 + 27 = 37
    // bytes. The loop then checks each entry's real length.
    if (!Fits(kVariableHeaderSize, (uint64_t)count * kVariableMinEntrySize, fileSize)) return kUnrecognised;
    // Counts the index bytes used, not the handle's position, which IndexReader moves ahead in
    // blocks; visit must therefore leave the handle alone.
    uint64_t position = kVariableHeaderSize;
    IndexReader index(archive, position, fileSize);
    char name[kVariableMaxName];
    uint8_t numbers[8];
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t length = 0;
        if (!Fits(position, 1, fileSize) || !index.Read(&length, 1)) return kUnrecognised;
        if (!Fits(position + 1, (uint64_t)length + 8, fileSize)) return kUnrecognised;
        if (!index.Read(name, length) || !index.Read(numbers, 8)) return kUnrecognised;
        position += 1 + (uint64_t)length + 8;
        for (uint8_t k = 0; k < length; ++k) name[k] = (char)~(uint8_t)name[k];
        Entry entry{UpToZero(name, length), ReadLe32(numbers), ReadLe32(numbers + 4)};
        if (visit(entry)) return kFound;
    }
    return kNotFound;
}

std::string Lower(std::string text) {
    for (char& c : text) c = AsciiLower(c);
    return text;
}

}  // namespace

// The visitor refuses every entry, so a complete walk ends as kNotFound, which is turned into
// kFound here, also for an empty index. A variable index can fail after some entries were
// collected; those are dropped again.
int ReadIndex(OrvHandle archive, Layout* layout, std::vector<Entry>* entries) {
    entries->clear();
    int result = Scan(archive, layout, [entries](const Entry& entry) {
        entries->push_back(entry);
        return false;
    });
    if (result == kUnrecognised) entries->clear();
    return result == kUnrecognised ? kUnrecognised : kFound;
}

int FindEntry(OrvHandle archive, const std::string& relativeName, Entry* found) {
    const std::string wanted = Lower(relativeName);
    std::string wantedVariable = wanted;
    for (char& c : wantedVariable) {
        if (c == '/') c = '\\';
    }
    Layout layout = Layout::kVariable;
    return Scan(archive, &layout, [&](const Entry& entry) {
        // layout is captured by reference because Scan sets it before the first visit. For
        // "Gfx/A.BMP" the key is "gfx/a.bmp" in the fixed layout and "gfx\a.bmp" in the variable
        // one. Among duplicates the earliest entry wins.
        const std::string& key = layout == Layout::kFixed ? wanted : wantedVariable;
        if (Lower(entry.name) != key) return false;
        *found = entry;
        return true;
    });
}

int LoadEntry(OrvHandle archive, const std::string& relativeName, uint8_t** data, uint32_t* size) {
    *data = nullptr;
    *size = 0;
    Entry hit{};
    int result = FindEntry(archive, relativeName, &hit);
    if (result != kFound) return result;

    uint8_t* bytes = nullptr;
    // The outputs are set only after this succeeds, so on failure the caller keeps null and 0 and
    // has nothing to free.
    result = ReadEntryData(archive, hit, &bytes);
    if (result != kFound) return result;
    *data = bytes;
    *size = hit.size;
    return kFound;
}

int ReadEntryData(OrvHandle archive, const Entry& entry, uint8_t** data) {
    *data = nullptr;
    uint64_t fileSize = os::FileSize(archive);
    if (fileSize == ORV_INVALID_FILE_SIZE || !Fits(entry.offset, entry.size, fileSize)) return kNotFound;
    // An empty entry still gets a buffer, whose one byte is not set. On success the caller owns it
    // and frees it with delete[].
    uint8_t* bytes = new (std::nothrow) uint8_t[entry.size > 0 ? entry.size : 1];
    if (bytes == nullptr) return kNotFound;
    if (!SeekTo(archive, entry.offset) || (entry.size > 0 && !ReadExactly(archive, bytes, entry.size))) {
        delete[] bytes;
        return kNotFound;
    }
    *data = bytes;
    return kFound;
}

}  // namespace pak
