// Listing every file under a directory, and making directories, with the
// names as the system's narrow (ANSI) API gives them.
#pragma once

#include <string>
#include <vector>

namespace orvpak {

// Relative names of every regular file under root, '\\'-separated, sorted
// byte-wise. False (with a message) when root cannot be read.
bool ListFiles(const std::string& root, std::vector<std::string>* names, std::string* error);

// Creates path and its missing parents; '\\' and '/' both separate.
bool MakeDirectories(const std::string& path);

// root joined with a '\\'-separated relative name, in the system's form.
std::string JoinPath(const std::string& root, const std::string& relative);

}  // namespace orvpak
