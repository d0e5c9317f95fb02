/*
 * Builds an archive in two passes over the source files. The first checks names and collects
 * sizes, from which every offset and the final length are known before the output exists. The
 * second writes the header, the index from IndexBytes and then each file's bytes through CopyInto,
 * in the same order as the index. Errors travel as message strings, where an empty one means
 * success, and a failure after the output was created deletes it.
 */
#include "files/pak_writer.h"

#include <string.h>

#include "platform/os.h"

namespace pak {
namespace {

// Borrows the handle: WriteArchive opens and closes it. A short write counts as a failure.
struct Output {
    OrvHandle file = ORV_INVALID_HANDLE;
    bool Write(const void* bytes, uint32_t count) {
        OrvDword done = 0;
        return os::FileWrite(file, bytes, count, &done) && done == count;
    }
};

// Gives each file the offset where the one before it ends. Two files of 100 and 50 bytes in the
// fixed layout start at 12 + 2 * 40 = 92 and at 192. Needs sizes in step with files, and names
// that passed CheckEntryName, since the copy into the fixed record does not check the length
// itself.
std::string IndexBytes(Layout layout, const std::vector<SourceFile>& files, const std::vector<uint32_t>& sizes,
                       uint32_t firstOffset) {
    std::string index;
    uint32_t offset = firstOffset;
    uint8_t number[4];
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string& name = files[i].name;
        if (layout == Layout::kFixed) {
            uint8_t record[kFixedEntrySize] = {};
            memcpy(record, name.data(), name.size());
            // Runs over all 16 bytes, not just the name, so the zero padding among them is stored
            // as 0xFF, as DecodeFixedName expects.
            for (uint32_t k = 0; k < kFixedComplementedBytes; ++k) record[k] = (uint8_t)~record[k];
            WriteLe32(record + 32, sizes[i]);
            WriteLe32(record + 36, offset);
            index.append((const char*)record, sizeof record);
        } else {
            index += (char)(uint8_t)name.size();
            for (char c : name) index += (char)~(uint8_t)c;
            WriteLe32(number, offset);
            index.append((const char*)number, 4);
            WriteLe32(number, sizes[i]);
            index.append((const char*)number, 4);
        }
        // Cannot wrap: WriteArchive has already refused a total above 0xFFFFFFFF, and the offset
        // after the last file equals that total.
        offset += sizes[i];
    }
    return index;
}

// Copies whatever the file holds now, in pieces of up to 64 KiB, without comparing it to the size
// in the index; WriteArchive checks the archive's length afterwards.
std::string CopyInto(Output& out, const std::string& path) {
    OrvHandle in = os::FileOpen(path.c_str(), ORV_GENERIC_READ, ORV_OPEN_EXISTING, ORV_FILE_SHARE_READ,
                                ORV_FILE_ATTRIBUTE_NORMAL);
    if (in == ORV_INVALID_HANDLE) return "cannot open " + path;
    std::vector<uint8_t> buffer(1 << 16);
    std::string error;
    for (;;) {
        OrvDword done = 0;
        if (!os::FileRead(in, buffer.data(), (OrvDword)buffer.size(), &done)) {
            error = "cannot read " + path;
            break;
        }
        // A read that succeeds with no bytes marks the end of the file.
        if (done == 0) break;
        if (!out.Write(buffer.data(), done)) {
            error = "cannot write the archive";
            break;
        }
    }
    os::FileClose(in);
    return error;
}

}  // namespace

std::string CheckEntryName(const std::string& name, Layout layout) {
    if (name.empty()) return "empty entry name";
    // Reading cuts a name at its first zero byte, so such an entry could not be found under its
    // full name.
    if (name.find('\0') != std::string::npos) return "entry name contains a zero byte";
    // One byte of the 32-byte field is kept for the terminator.
    if (layout == Layout::kFixed && name.size() > kFixedMaxName) {
        return "name \"" + name + "\" is " + std::to_string(name.size()) +
               " bytes long; the fixed layout stores at most 31 (use --layout variable)";
    }
    if (layout == Layout::kVariable && name.size() > kVariableMaxName) {
        return "name \"" + name + "\" is " + std::to_string(name.size()) +
               " bytes long; the variable layout stores at most 255";
    }
    return std::string();
}

std::string WriteArchive(const std::string& outPath, Layout layout, const std::vector<SourceFile>& files) {
    std::vector<uint32_t> sizes;
    uint64_t indexSize = 0;
    // Everything that can be refused up front is checked before the output is opened, so a bad
    // name or size leaves an existing file at outPath as it was.
    for (const SourceFile& file : files) {
        std::string problem = CheckEntryName(file.name, layout);
        if (!problem.empty()) return problem;
        OrvHandle in = os::FileOpen(file.path.c_str(), ORV_GENERIC_READ, ORV_OPEN_EXISTING, ORV_FILE_SHARE_READ,
                                    ORV_FILE_ATTRIBUTE_NORMAL);
        if (in == ORV_INVALID_HANDLE) return "cannot open " + file.path;
        uint64_t size = 0;
        const bool sized = os::FileSize64(in, &size);
        os::FileClose(in);
        if (!sized) return "cannot read the size of " + file.path;
        // Sizes and offsets are 32-bit: the whole archive stays below 4 GiB.
        if (size >= 0xFFFFFFFFull) {
            return file.path + " is " + std::to_string(size) +
                   " bytes long; an archive holds only files smaller than 4 GiB (4294967295 bytes)";
        }
        sizes.push_back((uint32_t)size);
        // A variable entry costs its length byte, its name and two 4-byte numbers: a 7-byte name
        // makes 16 bytes.
        indexSize += layout == Layout::kFixed ? kFixedEntrySize : 1 + file.name.size() + 8;
    }
    uint64_t headerSize = layout == Layout::kFixed ? kFixedHeaderSize : kVariableHeaderSize;
    uint64_t total = headerSize + indexSize;
    for (uint32_t size : sizes) total += size;
    if (total > 0xFFFFFFFFull) return "the archive would exceed 4 GiB";

    uint8_t header[12];
    if (layout == Layout::kFixed) {
        memcpy(header, kFixedSignature, 8);
        WriteLe32(header + 8, (uint32_t)files.size());
    } else {
        header[0] = kVariableTagLength;
        memcpy(header + 1, kVariableTag, kVariableTagLength);
        WriteLe32(header + 6, (uint32_t)files.size());
    }
    // Data begin right after the index, so its size had to be known before the first offset could
    // be written.
    std::string index = IndexBytes(layout, files, sizes, (uint32_t)(headerSize + indexSize));

    Output out;
    // Replaces an existing file at outPath; from here on each failure has to pass the deletion at
    // the end.
    out.file = os::FileOpen(outPath.c_str(), ORV_GENERIC_WRITE, ORV_CREATE_ALWAYS, 0, ORV_FILE_ATTRIBUTE_NORMAL);
    if (out.file == ORV_INVALID_HANDLE) return "cannot create " + outPath;
    std::string error;
    if (!out.Write(header, (uint32_t)headerSize) || !out.Write(index.data(), (uint32_t)index.size())) {
        error = "cannot write the archive";
    }
    // Stops at the first file that fails and keeps its message.
    for (size_t i = 0; error.empty() && i < files.size(); ++i) error = CopyInto(out, files[i].path);
    // Closed before the length check, since the handle was opened for writing only and without
    // sharing.
    os::FileClose(out.file);
    if (error.empty()) {
        // A file that changed size while being packed would leave the index wrong.
        OrvHandle check = os::FileOpen(outPath.c_str(), ORV_GENERIC_READ, ORV_OPEN_EXISTING, ORV_FILE_SHARE_READ,
                                       ORV_FILE_ATTRIBUTE_NORMAL);
        uint64_t written = 0;
        const bool sized = check != ORV_INVALID_HANDLE && os::FileSize64(check, &written);
        os::FileClose(check);
        if (!sized || written != total) error = "a packed file changed while the archive was written";
    }
    if (!error.empty()) os::FileDelete(outPath.c_str());
    return error;
}

}  // namespace pak
