// Executable path, current directory, debugger output and message boxes on
// Win32.
#include <windows.h>

#include <string>

#include "platform/os.h"

namespace os {

std::string ModuleFileName() {
    char buffer[MAX_PATH + 1];
    DWORD n = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return std::string();
    return std::string(buffer, n);
}

bool SetCurrentDir(const char* path) { return SetCurrentDirectoryA(path) != FALSE; }

void DebugOutput(const char* text) { OutputDebugStringA(text); }

void ShowMessageBox(const char* caption, const char* text) {
    MessageBoxA(nullptr, text, caption, MB_OK);
}

}  // namespace os
