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

// Finds the module containing address. The reference count is left unchanged, so the result must
// not be given to LibraryFree unless the caller holds a load of its own.
void* LibraryOfAddress(const void* address) {
    HMODULE module = nullptr;
    const DWORD flags = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
    if (address == nullptr || !GetModuleHandleExA(flags, (LPCSTR)address, &module)) return nullptr;
    return (void*)module;
}

}  // namespace os
