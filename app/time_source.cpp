/*
 * A single process-wide clock chooses its system timer once, on construction, and takes each later
 * reading from that same timer, so differences between readings stay meaningful.
 */
#include "app/time_source.h"

#include "platform/os.h"

CTimeSource::CTimeSource() : m_periodReferences(1), m_useMultimediaTimer(false) {
    os::TimeBeginPeriod(1);
    OrvDword minimumPeriod = 0;
    // The multimedia timer is used only when it can tick faster than 10 ms.
    if (os::TimeMinimumPeriod(&minimumPeriod)) m_useMultimediaTimer = minimumPeriod < 10;
}

CTimeSource::~CTimeSource() {
    // The count starts at 1 and nothing here raises it, so this ends the 1 ms period that the
    // constructor began.
    m_periodReferences -= 1;
    if (m_periodReferences == 0) os::TimeEndPeriod(1);
}

CTimeSource& CTimeSource::Instance() {
    static CTimeSource source;
    return source;
}

OrvDword CTimeSource::Read() const {
    return m_useMultimediaTimer ? os::MultimediaTime() : os::TickCount();
}

OrvDword CTimeSource::Now() { return Instance().Read(); }

namespace {

class SystemClockImpl : public CClock {
public:
    OrvDword Now() override { return CTimeSource::Now(); }
    void Sleep(OrvDword ms) override { os::SleepMs(ms); }
};

}  // namespace

CClock& SystemClock() {
    static SystemClockImpl clock;
    return clock;
}
