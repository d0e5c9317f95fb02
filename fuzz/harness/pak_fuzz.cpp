// The .pak reader of both layouts: the whole index, every entry's data, and
// lookups through CFile the way the engine opens "folder/name" requests.
#include <string.h>

#include <string>
#include <vector>

#include "files/pak_reader.h"
#include "fuzz/harness/fuzz_scratch.h"
#include "platform/os.h"
#include "plugin/CFile.h"

namespace {

// Enough entries to reach every path of the reader; an index of thousands
// only repeats the same work.
const size_t kMaxEntriesRead = 64;

void CheckFileContents(CFile& file) {
    // A delivered entry must be readable to its last byte.
    const OrvDword size = file.GetSize();
    const uint8_t* data = file.GetData();
    volatile uint8_t sum = 0;
    for (OrvDword i = 0; i < size; ++i) sum += data[i];
    (void)sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::WriteScratch("arc.pak", data, size)) return 0;

    const std::string archive = fuzz::ScratchPath("arc.pak");
    OrvHandle handle = os::FileOpen(archive.c_str(), ORV_GENERIC_READ, ORV_OPEN_EXISTING, ORV_FILE_SHARE_READ,
                                    ORV_FILE_ATTRIBUTE_NORMAL);
    if (handle == ORV_INVALID_HANDLE) return 0;
    pak::Layout layout;
    std::vector<pak::Entry> entries;
    std::string firstName;
    if (pak::ReadIndex(handle, &layout, &entries) == pak::kFound) {
        for (size_t i = 0; i < entries.size() && i < kMaxEntriesRead; ++i) {
            const pak::Entry& entry = entries[i];
            uint8_t* bytes = nullptr;
            if (pak::ReadEntryData(handle, entry, &bytes) == pak::kFound) {
                // The buffer holds max(size, 1) bytes: touch both ends.
                volatile uint8_t edge = bytes[0];
                if (entry.size > 1) edge = bytes[entry.size - 1];
                (void)edge;
                delete[] bytes;
            }
        }
        if (!entries.empty()) firstName = entries[0].name;
    }
    os::FileClose(handle);

    // Lookups through the file stream: the first stored name (found as
    // stored, through the case and separator rules) and a name that is
    // usually absent.
    const std::string folder = fuzz::ScratchPath("arc");
    const std::string requests[] = {folder + "/" + firstName, folder + "/NoSuchEntry.bmp", folder + "\\a\\b.png"};
    for (const std::string& request : requests) {
        CFile file;
        if (file.OpenRead(request.c_str(), false) == CFile::kOk) CheckFileContents(file);
    }
    return 0;
}
