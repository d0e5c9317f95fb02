/*
 * Wraps Win32 sleeping, message dispatch and two clocks as free functions; the one value kept
 * between calls is the counter frequency cached in WallMicros.
 */
#include "probe_os.h"

#include <windows.h>

namespace probe_os {

void SleepMs(int ms) { Sleep(static_cast<DWORD>(ms < 0 ? 0 : ms)); }

void PumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

int64_t WallMicros() {
    static LARGE_INTEGER frequency = {};
    if (frequency.QuadPart == 0) QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    // Split so that the multiplication cannot overflow for long uptimes.
    const int64_t seconds = now.QuadPart / frequency.QuadPart;
    const int64_t rest = now.QuadPart % frequency.QuadPart;
    // At 10,000,000 ticks a second, 25,000,003 ticks give 2 seconds and a rest of 5,000,003, hence
    // 2,500,000; the fraction is cut.
    return seconds * 1000000 + rest * 1000000 / frequency.QuadPart;
}

int64_t ThreadCpuMicros() {
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return -1;
    ULARGE_INTEGER k, u;
    // A FILETIME need not be aligned for 64-bit access, so its halves are copied, not cast.
    k.LowPart = kernel.dwLowDateTime;
    k.HighPart = kernel.dwHighDateTime;
    u.LowPart = user.dwLowDateTime;
    u.HighPart = user.dwHighDateTime;
    // FILETIME counts 100 ns units.
    return static_cast<int64_t>((k.QuadPart + u.QuadPart) / 10);
}

}  // namespace probe_os
