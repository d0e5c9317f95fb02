/*
 * Keeps one process-wide frame time, set by latching and read unchanged until the next latch.
 */
#include "app/frame_clock.h"

namespace {
OrvDword g_frameClock = 0;
}

void LatchFrameClock(CClock& clock) { g_frameClock = clock.Now(); }

OrvDword FrameClockNow() { return g_frameClock; }
