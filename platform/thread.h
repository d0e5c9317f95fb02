// Threads and events of the thin OS layer. The Win32 side uses
// _beginthreadex and manual/auto-reset event objects; the POSIX side builds
// the same behaviour on pthreads.
#pragma once

#include <stdint.h>

#include "plugin/orv_types.h"

namespace os {

// Waits that never time out.
const OrvDword kWaitForever = 0xFFFFFFFFu;

// ---- Threads -------------------------------------------------------------
typedef unsigned (*ThreadProc)(void* argument);

// Starts a thread running proc(argument). Returns nullptr when it could not
// be created; otherwise *threadId receives the id that CurrentThreadId()
// returns inside the new thread.
OrvHandle ThreadStart(ThreadProc proc, void* argument, OrvDword* threadId);
// Waits without limit until the thread has ended. False when the wait failed
// (for instance a thread waiting for itself). The handle stays valid.
bool ThreadJoin(OrvHandle thread);
// Frees the handle. A thread that was not joined keeps running detached.
void ThreadClose(OrvHandle thread);

// ---- Events --------------------------------------------------------------
// A manual-reset event stays set until reset; an auto-reset event is reset
// by the wait that sees it set. Returns nullptr on failure.
OrvHandle EventCreate(bool manualReset, bool initiallySet);
void EventSet(OrvHandle event);
void EventReset(OrvHandle event);
// True when the event was set within ms milliseconds (kWaitForever: no
// limit), false on a timeout or failure.
bool EventWait(OrvHandle event, OrvDword ms);
void EventClose(OrvHandle event);

}  // namespace os
