// The source files a program pulls in with import, found the way the
// compiler finds them.
#pragma once

#include <string>
#include <vector>

// The paths of every file imported, directly or through other imports, by
// the program whose main file is mainPath: each import's string joined to
// the directory of the file that names it, as the compiler opens it. Files
// that cannot be read are listed but not followed.
std::vector<std::string> ImportedSources(const std::string& mainPath);
