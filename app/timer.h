// CTimer: a stop-watch on the live clock. Same layout and operations as
// CFrameClockTimer (plugin/CFrameClockTimer.h), which reads the frame clock.
#pragma once

#include "app/time_source.h"

class CTimer {
public:
    explicit CTimer(CClock& clock = SystemClock());

    /* 0 */ virtual ~CTimer();
    /* 1 */ virtual OrvDword Elapsed();
    /* 2 */ virtual void SetStart(int offset);
    /* 3 */ virtual void Reset();
    /* 4 */ virtual void Resume();
    /* 5 */ virtual void Pause();

private:
    OrvDword m_start;
    OrvDword m_pauseTime;
    int m_pauseCount;
    CClock& m_clock;
};
