// Turning an archive entry name into a path that stays inside the
// extraction directory.
#pragma once

#include <string>

namespace orvpak {

// On success *relative is the name with '.' and empty components dropped,
// '\\'-separated. Refuses (with the reason) absolute names, drive letters or
// any ':', '..' components, and names with nothing left.
bool SafeRelativePath(const std::string& name, std::string* relative, std::string* reason);

}  // namespace orvpak
