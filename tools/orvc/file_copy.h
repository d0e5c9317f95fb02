// Copying one file through the operating-system layer, byte for byte, and
// the few other file-system steps orvc build takes.
#pragma once

#include <string>

// Copies from to to (replacing it). An empty string on success, else what
// failed.
std::string CopyWholeFile(const std::string& from, const std::string& to);

// Up to count bytes from the start of path; false when it cannot be read.
bool ReadFileStart(const std::string& path, size_t count, std::string* bytes);

// The current directory, as an absolute path; empty when it cannot be had.
std::string CurrentDirectory();

// A new empty folder of this process's own under the system's folder for
// temporary files, as an absolute path; empty when none can be made.
std::string MakeTemporaryFolder();

// Removes a folder made by MakeTemporaryFolder with the files in it.
void RemoveTemporaryFolder(const std::string& path);

// True when path is a folder.
bool FolderExists(const std::string& path);

// Removes path when it is an empty folder.
void RemoveEmptyFolder(const std::string& path);
