// COM over OLE32.
#include <windows.h>
#include <objbase.h>

#include "platform/com.h"

// ComCreateInstance reinterprets OrvGuid references as CLSID and IID, which needs the same size.
static_assert(sizeof(OrvGuid) == sizeof(GUID), "OrvGuid must match GUID");

namespace os {

// A thread that is already initialised yields S_FALSE, which is also a success and needs its own
// ComUninitialize.
int32_t ComInitialize() { return (int32_t)CoInitialize(nullptr); }

void ComUninitialize() { CoUninitialize(); }

int32_t ComCreateInstance(const OrvGuid& clsid, const OrvGuid& iid, void** out) {
    *out = nullptr;
    HRESULT result = CoCreateInstance(reinterpret_cast<const CLSID&>(clsid), nullptr, CLSCTX_INPROC_SERVER,
                                      reinterpret_cast<const IID&>(iid), out);
    if (FAILED(result)) *out = nullptr;
    return (int32_t)result;
}

void ComRelease(void* object) {
    if (object != nullptr) static_cast<IUnknown*>(object)->Release();
}

}  // namespace os
