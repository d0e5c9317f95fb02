// Thread ids, critical sections and named mutexes over Win32.
#include <windows.h>

#include <new>

#include "platform/os.h"

namespace os {

static_assert(sizeof(CRITICAL_SECTION) <= sizeof(CriticalSection::storage),
              "CriticalSection storage too small");

OrvDword CurrentThreadId() { return GetCurrentThreadId(); }

static CRITICAL_SECTION* SectionOf(CriticalSection* cs) {
    return reinterpret_cast<CRITICAL_SECTION*>(cs->storage);
}

void CriticalSectionInit(CriticalSection* cs) {
    // Builds the section inside the caller's storage, so the CriticalSection must stay at the same
    // address until CriticalSectionDelete.
    InitializeCriticalSection(new (cs->storage) CRITICAL_SECTION);
}

void CriticalSectionEnter(CriticalSection* cs) { EnterCriticalSection(SectionOf(cs)); }

void CriticalSectionLeave(CriticalSection* cs) { LeaveCriticalSection(SectionOf(cs)); }

void CriticalSectionDelete(CriticalSection* cs) { DeleteCriticalSection(SectionOf(cs)); }

OrvHandle NamedMutexCreate(const char* name, bool* alreadyExists) {
    // TRUE asks for ownership, but it is ignored when the mutex already exists. That case still
    // returns a valid handle and shows only in GetLastError, which must be read before another API
    // call.
    HANDLE h = CreateMutexA(nullptr, TRUE, name);
    *alreadyExists = h != nullptr && GetLastError() == ERROR_ALREADY_EXISTS;
    return (OrvHandle)h;
}

void NamedMutexClose(OrvHandle mutex) {
    if (mutex != nullptr) CloseHandle((HANDLE)mutex);
}

}  // namespace os
