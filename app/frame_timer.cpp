/*
 * Paces frames by sleeping to the next point of a time grid and measures the rate reached. Wait
 * records the time in a ring, then moves m_lastFrameTime on by one target length, slept or late,
 * except after a forgotten stall.
 */
#include "app/frame_timer.h"

CFrameTimer::CFrameTimer(CClock& clock)
    : m_frameRate(0),
      m_behind(false),
      m_frameLength(0),
      m_lastFrameTime(0),
      m_fraction(0),
      m_frameTimes(),
      m_fill(0),
      m_frameCount(0),
      m_clock(clock) {
    SetFrameRate(60);
}

CFrameTimer::~CFrameTimer() {}

void CFrameTimer::SetFrameRate(unsigned int fps) {
    Resync();
    m_frameCount = 0;
    m_fill = 0;
    m_frameRate = fps;
    if (fps != 0) {
        m_frameLength = 65536000u / fps;
        m_fraction = 0;
    }
}

unsigned int CFrameTimer::GetFrameRate() { return m_frameRate; }

bool CFrameTimer::IsBehind() { return m_behind; }

void CFrameTimer::Resync() {
    m_lastFrameTime = m_clock.Now();
    m_behind = false;
}

void CFrameTimer::Wait() {
    OrvDword now = m_clock.Now();
    m_frameTimes[m_fill % kRingSize] = now;
    m_fill += 1;
    // Falling back from 64 to 32 keeps the same ring slot and still marks the ring as full.
    if (m_fill == 2 * kRingSize) m_fill = kRingSize;
    m_frameCount += 1;
    if (m_frameRate == 0) return;

    // The part below one millisecond carries over: at 60 fps m_frameLength is 1092266, so the
    // first two targets are 16 and 17.
    m_fraction = (m_fraction & 0xFFFF) + m_frameLength;
    OrvDword target = m_fraction >> 16;
    OrvDword elapsed = now - m_lastFrameTime;
    if (elapsed < target) {
        // Early: sleep to the grid, which does not drift with the sleep's
        // inaccuracy.
        m_behind = false;
        m_clock.Sleep(target - elapsed);
        m_lastFrameTime += target;
        return;
    }
    // Late: no sleep. A long stall is forgotten so that the game does not
    // race to catch up.
    OrvDword late = elapsed - target;
    if (late >= kForgetLateMs) late = 0;
    m_behind = late >= 3 * target;
    // With a target of 16 and 20 elapsed, late is 4, so the next frame is measured from 4 ms ago
    // and the grid holds.
    m_lastFrameTime = now - late;
}

unsigned int CFrameTimer::GetActualFrameRate() {
    if (m_fill < 16) return 0;
    OrvDword span;
    OrvDword intervals;
    if (m_fill < (unsigned)kRingSize) {
        span = m_frameTimes[m_fill - 1] - m_frameTimes[m_fill - 16];
        intervals = 15;
    } else {
        // In a full ring the next slot to be overwritten holds the oldest time.
        span = m_frameTimes[(m_fill - 1) % kRingSize] - m_frameTimes[m_fill % kRingSize];
        intervals = 31;
    }
    if (span == 0) return 0;
    return (span / 2 + intervals * 1000) / span;
}
