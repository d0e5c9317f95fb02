// The reading rules shared by CTimer and CFrameClockTimer, which differ only
// in the clock they read.
#pragma once

#include "plugin/orv_types.h"

namespace stopwatch {

inline OrvDword Elapsed(OrvDword start, OrvDword pauseTime, int pauseCount, OrvDword now) {
    return pauseCount != 0 ? pauseTime - start : now - start;
}

// The start time is not moved: the paused interval stays counted.
inline void Resume(int& pauseCount) {
    if (pauseCount != 0) pauseCount -= 1;
}

inline void Pause(OrvDword& pauseTime, int& pauseCount, OrvDword now) {
    pauseCount += 1;
    if (pauseCount == 1) pauseTime = now;
}

}  // namespace stopwatch
