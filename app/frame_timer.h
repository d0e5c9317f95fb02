// CFrameTimer: the frame pacer. Wait, called once per frame, sleeps to the
// end of the frame on a grid of frame lengths held in 16.16 fixed point (so
// 60 fps gives frames of 16 and 17 ms averaging 16.67 ms), and keeps the
// times of the last 32 frames to report the frame rate actually reached.
#pragma once

#include "app/time_source.h"

class CFrameTimer {
public:
    // A late frame this many ms past its target or more is forgotten.
    static const OrvDword kForgetLateMs = 250;
    static const int kRingSize = 32;

    explicit CFrameTimer(CClock& clock = SystemClock());

    /* 0 */ virtual ~CFrameTimer();
    // Restarts the grid and the statistics; 0 means unpaced.
    /* 1 */ virtual void SetFrameRate(unsigned int fps);
    /* 2 */ virtual unsigned int GetFrameRate();
    // Frames per second over the recent frames; 0 until 16 frames are known.
    /* 3 */ virtual unsigned int GetActualFrameRate();
    // True when the last frame ended three or more frame lengths late.
    /* 4 */ virtual bool IsBehind();
    /* 5 */ virtual void Wait();
    // Starts a new grid at the current time.
    /* 6 */ virtual void Resync();

    unsigned int GetFrameCount() const { return m_frameCount; }

private:
    unsigned int m_frameRate;
    bool m_behind;
    OrvDword m_frameLength;  // ms, 16.16
    OrvDword m_lastFrameTime;
    OrvDword m_fraction;  // 16.16
    OrvDword m_frameTimes[kRingSize];
    unsigned int m_fill;
    unsigned int m_frameCount;
    CClock& m_clock;
};
