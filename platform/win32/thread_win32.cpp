// Threads and events over Win32 (_beginthreadex, event objects).
#include <windows.h>
#include <process.h>

#include <new>

#include "platform/thread.h"

namespace os {

namespace {

// Kept on the heap because ThreadStart returns without waiting for the new thread to read it.
struct StartData {
    ThreadProc proc;
    void* argument;
};

// _beginthreadex wants a __stdcall procedure.
unsigned __stdcall Trampoline(void* raw) {
    StartData start = *static_cast<StartData*>(raw);
    // Once the thread has started, the block belongs to it; it is freed before proc runs, however
    // long that takes.
    delete static_cast<StartData*>(raw);
    return start.proc(start.argument);
}

}  // namespace

OrvHandle ThreadStart(ThreadProc proc, void* argument, OrvDword* threadId) {
    StartData* start = new (std::nothrow) StartData{proc, argument};
    if (start == nullptr) return nullptr;
    unsigned id = 0;
    uintptr_t handle = _beginthreadex(nullptr, 0, Trampoline, start, 0, &id);
    if (handle == 0) {
        // Trampoline never runs in this case, so the block is still owned here.
        delete start;
        return nullptr;
    }
    if (threadId != nullptr) *threadId = id;
    return (OrvHandle)handle;
}

bool ThreadJoin(OrvHandle thread) {
    if (thread == nullptr) return false;
    // A thread waiting for its own handle would wait forever.
    if (GetThreadId((HANDLE)thread) == GetCurrentThreadId()) return false;
    // Waiting does not close the handle, so a second join returns true at once.
    return WaitForSingleObject((HANDLE)thread, INFINITE) == WAIT_OBJECT_0;
}

void ThreadClose(OrvHandle thread) {
    // Closing the handle does not stop the thread.
    if (thread != nullptr) CloseHandle((HANDLE)thread);
}

OrvHandle EventCreate(bool manualReset, bool initiallySet) {
    return (OrvHandle)CreateEventA(nullptr, manualReset ? TRUE : FALSE, initiallySet ? TRUE : FALSE, nullptr);
}

void EventSet(OrvHandle event) {
    if (event != nullptr) SetEvent((HANDLE)event);
}

void EventReset(OrvHandle event) {
    if (event != nullptr) ResetEvent((HANDLE)event);
}

bool EventWait(OrvHandle event, OrvDword ms) {
    if (event == nullptr) return false;
    // A successful wait resets an auto-reset event by itself. A timeout and a failed wait both
    // give false.
    return WaitForSingleObject((HANDLE)event, ms == kWaitForever ? INFINITE : ms) == WAIT_OBJECT_0;
}

void EventClose(OrvHandle event) {
    if (event != nullptr) CloseHandle((HANDLE)event);
}

}  // namespace os
