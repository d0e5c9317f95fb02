// COM of the thin OS layer: per-thread initialisation, object creation and
// release. Interface pointers travel as opaque pointers so that callers stay
// free of <windows.h>. The POSIX side has no COM: initialisation trivially
// succeeds and no object can be created.
#pragma once

#include <stdint.h>

// Same layout as GUID.
struct OrvGuid {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};

namespace os {

// HRESULT values the callers test.
const int32_t kComOk = 0;               // S_OK
const int32_t kComFalse = 1;            // S_FALSE: already initialised on this thread
const int32_t kComClassNotRegistered = (int32_t)0x80040154;  // REGDB_E_CLASSNOTREG

// CoInitialize(nullptr) for the calling thread.
int32_t ComInitialize();
// CoUninitialize() for the calling thread.
void ComUninitialize();
// CoCreateInstance(clsid, no outer object, CLSCTX_INPROC_SERVER, iid, out).
// *out is null unless the result is a success code.
int32_t ComCreateInstance(const OrvGuid& clsid, const OrvGuid& iid, void** out);
// IUnknown::Release on a pointer ComCreateInstance delivered.
void ComRelease(void* object);

}  // namespace os
