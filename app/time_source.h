// CTimeSource: the engine's one millisecond clock, and CClock, the clock
// and sleep that the timing classes use (replaceable, e.g. by tests).
#pragma once

#include "plugin/orv_types.h"

class CTimeSource {
public:
    // The current time in ms; creates the time source on first call.
    static OrvDword Now();
    static CTimeSource& Instance();

    bool UsesMultimediaTimer() const { return m_useMultimediaTimer; }
    OrvDword Read() const;

    // At process exit: the period reference count drops and, at 0, the timer
    // period is restored.
    ~CTimeSource();

private:
    CTimeSource();

    int m_periodReferences;
    bool m_useMultimediaTimer;
};

class CClock {
public:
    virtual ~CClock() {}
    virtual OrvDword Now() = 0;
    virtual void Sleep(OrvDword ms) = 0;
};

// CTimeSource::Now and the system's Sleep.
CClock& SystemClock();
