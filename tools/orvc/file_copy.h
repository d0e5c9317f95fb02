// Copying one file through the operating-system layer, byte for byte.
#pragma once

#include <string>

// Copies from to to (replacing it). An empty string on success, else what
// failed.
std::string CopyWholeFile(const std::string& from, const std::string& to);
