// Dynamic libraries over dlopen.
#include <dlfcn.h>

#include <string>

#include "platform/os.h"

namespace os {

void* LibraryLoad(const char* path) {
    std::string name(path);
    for (char& c : name) {
        if (c == '\\') c = '/';
    }
    // dlopen searches the library path for a bare name; a name with a
    // directory part (even "./x.so") is taken relative to the current one.
    if (name.find('/') == std::string::npos) name = "./" + name;
    return dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* LibrarySymbol(void* library, const char* name) { return dlsym(library, name); }

void LibraryFree(void* library) {
    if (library != nullptr) dlclose(library);
}

void* LibraryOfAddress(const void* address) {
    Dl_info info;
    if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fname == nullptr) return nullptr;
    // RTLD_NOLOAD finds the library among the loaded ones by the name it was
    // loaded under and hands out the very handle dlopen gave its loader; the
    // reference that adds is given back at once.
    void* library = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    if (library != nullptr) dlclose(library);
    return library;
}

}  // namespace os
