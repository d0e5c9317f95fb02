// Sleep, tick counts and the multimedia timer over Win32.
#include <windows.h>
#include <mmsystem.h>

#include "platform/os.h"

namespace os {

void SleepMs(OrvDword ms) { Sleep(ms); }

OrvDword TickCount() { return GetTickCount(); }

// A different clock from TickCount, so values of the two should not be subtracted from each other.
OrvDword MultimediaTime() { return timeGetTime(); }

void TimeBeginPeriod(OrvDword ms) { timeBeginPeriod(ms); }

// Each TimeBeginPeriod needs a matching call here with the same ms.
void TimeEndPeriod(OrvDword ms) { timeEndPeriod(ms); }

bool TimeMinimumPeriod(OrvDword* minimumPeriod) {
    TIMECAPS caps;
    if (timeGetDevCaps(&caps, sizeof caps) != TIMERR_NOERROR) return false;
    *minimumPeriod = caps.wPeriodMin;
    return true;
}

}  // namespace os
