// Writing ".pak" archives of either layout from files on disk.
#pragma once

#include <string>
#include <vector>

#include "files/pak_format.h"

namespace pak {

struct SourceFile {
    std::string name;  // the entry name, backslash-separated
    std::string path;  // the file whose bytes are stored
};

// Checks that name can be stored in layout; an empty string when it can,
// else the reason.
std::string CheckEntryName(const std::string& name, Layout layout);

// Writes the archive at outPath with the files in the given order. Returns
// an empty string on success, else a message naming what failed; a failed
// archive is removed.
std::string WriteArchive(const std::string& outPath, Layout layout, const std::vector<SourceFile>& files);

}  // namespace pak
