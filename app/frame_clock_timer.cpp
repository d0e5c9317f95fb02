/*
 * Measures elapsed time against the latched frame clock, so time stands still between two latches;
 * the pause arithmetic is left to the stopwatch helpers.
 */
#include "plugin/CFrameClockTimer.h"

#include "app/frame_clock.h"
#include "app/stopwatch.h"

CFrameClockTimer::CFrameClockTimer() : m_start(FrameClockNow()), m_pauseTime(0), m_pauseCount(0) {}

CFrameClockTimer::~CFrameClockTimer() {}

OrvDword CFrameClockTimer::Elapsed() {
    return stopwatch::Elapsed(m_start, m_pauseTime, m_pauseCount, FrameClockNow());
}

// An offset of -500 puts the start 500 ms before the frame time, through unsigned wraparound.
void CFrameClockTimer::SetStart(int offset) { m_start = FrameClockNow() + (OrvDword)offset; }

void CFrameClockTimer::Reset() {
    m_start = FrameClockNow();
    m_pauseCount = 0;
}

void CFrameClockTimer::Resume() { stopwatch::Resume(m_pauseCount); }

void CFrameClockTimer::Pause() { stopwatch::Pause(m_pauseTime, m_pauseCount, FrameClockNow()); }
