// The rule for a name that must stay inside the folder it is taken relative
// to (a game's plug-in DLLs, files shipped into a game folder): one rule for
// the engine and the tools, the same on Windows and on the host.
#pragma once

#include <string>

#include "files/device_names.h"

namespace relpath {

// Checks that name names something inside the folder it is relative to.
// On success *relative is the name with "." and empty components dropped,
// '\\'-separated. Refused, with the reason in *reason: an empty name, an
// absolute or UNC name (a leading '\\' or '/'), any ':' (drive letters,
// stream names), a ".." component, a component ending in a dot or a space
// (Windows drops those, so ".. " is ".." and "a.dll." is "a.dll"), and a
// device name as a component.
inline bool SafeRelativePath(const std::string& name, std::string* relative, std::string* reason) {
    relative->clear();
    const auto refuse = [&](const char* why) {
        *reason = why;
        relative->clear();
        return false;
    };
    if (!name.empty() && (name[0] == '\\' || name[0] == '/')) return refuse("absolute name");
    if (name.find(':') != std::string::npos) return refuse("drive letter or stream name (':')");
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("\\/", start);
        if (end == std::string::npos) end = name.size();
        const std::string part = name.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") return refuse("'..' in the name");
        if (part.back() == '.' || part.back() == ' ') return refuse("a name part ending in a dot or a space");
        if (devname::IsDeviceName(part)) return refuse("Windows device name");
        if (!relative->empty()) *relative += '\\';
        *relative += part;
    }
    if (relative->empty()) return refuse("empty name");
    return true;
}

}  // namespace relpath
