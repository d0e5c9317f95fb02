// Reading ".pak" archives of either layout through an open file handle.
// Both functions check the archive against its length: an index that does
// not fit in the file makes the archive unrecognised, and an entry whose data
// run past the end is never delivered.
#pragma once

#include <string>
#include <vector>

#include "files/pak_format.h"
#include "plugin/orv_types.h"

namespace pak {

enum Result { kFound = 0, kNotFound = 1, kUnrecognised = 2 };

struct Entry {
    std::string name;  // as stored, decoded, up to its first zero byte
    uint32_t offset;
    uint32_t size;
};

// Reads the whole index in order. kFound, or kUnrecognised for an unknown
// header or an index that does not fit.
int ReadIndex(OrvHandle archive, Layout* layout, std::vector<Entry>* entries);

// Loads an entry's bytes into a new[] buffer of max(size, 1) bytes.
// kFound, or kNotFound when its data do not lie inside the archive or cannot
// be read.
int ReadEntryData(OrvHandle archive, const Entry& entry, uint8_t** data);

// Finds the entry the engine would take for relativeName (ASCII
// case-insensitive; slashes become backslashes for the variable layout
// only), without reading its data: kFound, kNotFound or kUnrecognised.
int FindEntry(OrvHandle archive, const std::string& relativeName, Entry* found);

// Looks up relativeName as the engine does (ASCII case-insensitive; slashes
// become backslashes for the variable layout only) and loads the first
// matching entry's bytes into a new[] buffer of max(size, 1) bytes.
// kFound, kNotFound (no entry, or its data do not fit or cannot be read),
// or kUnrecognised.
int LoadEntry(OrvHandle archive, const std::string& relativeName, uint8_t** data, uint32_t* size);

}  // namespace pak
