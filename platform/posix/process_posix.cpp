// Executable path, current directory, debugger output and message boxes on
// POSIX; the last two go to stderr.
#include <limits.h>
#include <stdio.h>
#include <unistd.h>

#include <string>

#include "platform/os.h"

namespace os {

std::string ModuleFileName() {
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return std::string();
    return std::string(buffer, (size_t)n);
}

bool SetCurrentDir(const char* path) { return chdir(path) == 0; }

void DebugOutput(const char* text) {
    fputs(text, stderr);
    fflush(stderr);
}

void ShowMessageBox(const char* caption, const char* text) {
    fprintf(stderr, "%s: %s\n", caption, text);
    fflush(stderr);
}

}  // namespace os
