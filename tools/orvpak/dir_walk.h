// Listing every file under a directory, and making directories, with the
// names as the system's narrow (ANSI) API gives them.
#pragma once

#include <string>
#include <vector>

namespace orvpak {

// Relative names of every regular file under root, '\\'-separated, sorted
// byte-wise. Symbolic links (and junctions) are followed while they lead to
// a place inside root. False, with a message naming the file, when root
// cannot be read, when a name cannot be a file on Windows (a device name
// such as "aux.txt", or a name holding a backslash), or when a link leads
// outside root or into a folder that contains it.
bool ListFiles(const std::string& root, std::vector<std::string>* names, std::string* error);

// True when path itself (not what it leads to) is a symbolic link or
// another reparse point.
bool IsLink(const std::string& path);

// Creates path and its missing parents; '\\' and '/' both separate.
bool MakeDirectories(const std::string& path);

// root joined with a '\\'-separated relative name, in the system's form.
std::string JoinPath(const std::string& root, const std::string& relative);

}  // namespace orvpak
