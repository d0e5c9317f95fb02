// The orvpak commands: create, list, extract and cat of ".pak" archives.
#pragma once

#include <stdio.h>

#include <string>
#include <vector>

namespace orvpak {

enum ExitCode { kExitOk = 0, kExitFailed = 1, kExitUnrecognised = 2, kExitUsage = 64 };

// Runs one command line (without the program name); normal output goes to
// out, messages to err. Returns the exit status.
int Run(const std::vector<std::string>& args, FILE* out, FILE* err);

}  // namespace orvpak
