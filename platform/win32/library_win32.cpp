// Dynamic libraries over LoadLibraryA.
#include <windows.h>

#include "platform/os.h"

namespace os {

void* LibraryLoad(const char* path) { return (void*)LoadLibraryA(path); }

void* LibrarySymbol(void* library, const char* name) {
    return (void*)GetProcAddress((HMODULE)library, name);
}

void LibraryFree(void* library) {
    if (library != nullptr) FreeLibrary((HMODULE)library);
}

}  // namespace os
