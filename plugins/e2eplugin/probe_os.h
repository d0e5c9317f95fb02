// The few operating-system services the end-to-end plug-in needs beyond the
// C library: a sleep, a microsecond wall clock and the calling thread's CPU
// time. Kept apart so that the plug-in's own source never sees <windows.h>,
// whose CreateFile and CreateFont macros would rename manager operations.
#ifndef ORV_E2EPLUGIN_PROBE_OS_H
#define ORV_E2EPLUGIN_PROBE_OS_H

#include <stdint.h>

namespace probe_os {

void SleepMs(int ms);
// Dispatches the calling thread's pending window messages, as a modal wait
// does: whatever the engine invalidated gets painted.
void PumpMessages();
// Monotonic wall clock in microseconds (arbitrary origin).
int64_t WallMicros();
// CPU time (user + kernel) the calling thread has used, in microseconds.
int64_t ThreadCpuMicros();

}  // namespace probe_os

#endif
