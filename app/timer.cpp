/*
 * Readings are computed on demand from a start mark, a pause mark and a pause count.
 */
#include "app/timer.h"

#include "app/stopwatch.h"

CTimer::CTimer(CClock& clock) : m_start(clock.Now()), m_pauseTime(0), m_pauseCount(0), m_clock(clock) {}

CTimer::~CTimer() {}

OrvDword CTimer::Elapsed() { return stopwatch::Elapsed(m_start, m_pauseTime, m_pauseCount, m_clock.Now()); }

// At clock 2000, an offset of -500 puts the start at 1500, so a running timer reads 500 at once.
void CTimer::SetStart(int offset) { m_start = m_clock.Now() + (OrvDword)offset; }

void CTimer::Reset() {
    m_start = m_clock.Now();
    m_pauseCount = 0;
}

void CTimer::Resume() { stopwatch::Resume(m_pauseCount); }

void CTimer::Pause() { stopwatch::Pause(m_pauseTime, m_pauseCount, m_clock.Now()); }
