// Sleep and millisecond clocks over POSIX; both clocks read CLOCK_MONOTONIC.
#include <errno.h>
#include <time.h>

#include "platform/os.h"

namespace os {

void SleepMs(OrvDword ms) {
    struct timespec wait;
    wait.tv_sec = ms / 1000;
    wait.tv_nsec = (long)(ms % 1000) * 1000000L;
    // nanosleep writes the unslept time back into wait, so a sleep interrupted by a signal resumes
    // with the remainder.
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

OrvDword TickCount() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Computed in 64 bits, then cut to OrvDword; at 32 bits the count wraps after about 49.7 days.
    return (OrvDword)((uint64_t)now.tv_sec * 1000u + (uint64_t)now.tv_nsec / 1000000u);
}

OrvDword MultimediaTime() { return TickCount(); }

void TimeBeginPeriod(OrvDword) {}

void TimeEndPeriod(OrvDword) {}

bool TimeMinimumPeriod(OrvDword* minimumPeriod) {
    *minimumPeriod = 1;
    return true;
}

}  // namespace os
