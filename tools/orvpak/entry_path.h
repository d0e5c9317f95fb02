// Turning an archive entry name into a path that stays inside the
// extraction directory, and showing names safely on a terminal.
#pragma once

#include <string>

namespace orvpak {

// On success *relative is the name with '.' and empty components dropped,
// '\\'-separated. Refuses (with the reason) absolute names, drive letters or
// any ':', '..' components, Windows device names ("aux.txt", "COM1") in any
// component, and names with nothing left.
bool SafeRelativePath(const std::string& name, std::string* relative, std::string* reason);

// The file Windows would write for a relative path: each component without
// its trailing dots and spaces, ASCII letters in lower case. Two entries
// with the same key land in the same file there.
std::string SameFileKey(const std::string& relative);

// name as it can be printed: unchanged when it holds no control character
// (bytes 0-31 and 127) and does not start with '"'; otherwise in double
// quotes, with \t, \n, \r, \", \\ and \xNN for the other control bytes.
std::string PrintableName(const std::string& name);

}  // namespace orvpak
