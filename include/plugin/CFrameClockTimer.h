// CFrameClockTimer: a stop-watch on the engine's frame clock, the time at
// which the current frame began. Plug-in modules create and destroy these
// through the plug-in manager and call them through the table of virtual
// functions below, whose order is fixed. All readings are in milliseconds.
#ifndef ORV_PLUGIN_CFRAMECLOCKTIMER_H
#define ORV_PLUGIN_CFRAMECLOCKTIMER_H

#include "orv_types.h"

class CFrameClockTimer {
public:
    CFrameClockTimer();  // starts at the current frame time

    /* 0 */ virtual ~CFrameClockTimer();
    // Time since the start; frozen while paused.
    /* 1 */ virtual OrvDword Elapsed();
    // Start = now + offset: the reading becomes -offset at once.
    /* 2 */ virtual void SetStart(int offset);
    // Start = now; pause count = 0.
    /* 3 */ virtual void Reset();
    // Undoes one Pause; the paused interval stays counted.
    /* 4 */ virtual void Resume();
    // Pauses can nest; the first one freezes the reading.
    /* 5 */ virtual void Pause();

private:
    OrvDword m_start;
    OrvDword m_pauseTime;
    int m_pauseCount;
};

#endif
