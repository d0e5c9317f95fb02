// No COM on POSIX: initialisation succeeds without doing anything and no
// class is registered, so every object creation fails the way it fails on a
// Windows machine without that component.
#include "platform/com.h"

namespace os {

int32_t ComInitialize() { return kComOk; }

void ComUninitialize() {}

int32_t ComCreateInstance(const OrvGuid&, const OrvGuid&, void** out) {
    if (out != nullptr) *out = nullptr;
    return kComClassNotRegistered;
}

void ComRelease(void*) {}

}  // namespace os
