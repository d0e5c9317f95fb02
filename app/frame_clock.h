// The frame clock: the time at which the current frame began, latched once
// per frame by the frame loop. 0 until first latched.
#pragma once

#include "app/time_source.h"

// Frame clock = clock.Now().
void LatchFrameClock(CClock& clock = SystemClock());
OrvDword FrameClockNow();
