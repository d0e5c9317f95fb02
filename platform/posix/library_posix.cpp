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

}  // namespace os
