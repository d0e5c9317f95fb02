// CTimerEventQueue: callbacks run by the message pump when their time has
// come, once or repeatedly. Times are in ms on the queue's own CTimer, which
// starts when the queue is made.
//
// Callbacks may add and cancel entries (their own included) while Dispatch
// runs. A dispatch looks only at the entries that existed when it started:
// an entry added from a callback waits for the next dispatch even when it is
// already due, so a callback that re-adds itself cannot keep one dispatch
// running forever.
#pragma once

#include <vector>

#include "app/shared_ptr.h"
#include "app/time_source.h"
#include "app/timer.h"
#include "app/timer_event.h"

class CTimerEventQueue {
public:
    explicit CTimerEventQueue(CClock& clock = SystemClock());

    // Schedules callback delay ms from now, then every interval ms. count is
    // the number of runs; 0 (or a negative count) means no limit. An empty
    // callback is allowed and does nothing when due.
    void Add(int id, OrvDword delay, OrvDword interval, int count, SharedPtr<CTimerEvent> callback);
    // Cancels every entry with this id; a cancelled entry never runs again.
    void Cancel(int id);
    // Runs the due entries in list order and drops cancelled and finished ones.
    void Dispatch();

    // Entries still in the list (cancelled ones until a dispatch drops them).
    int GetCount() const { return static_cast<int>(m_entries.size()); }

    CTimerEventQueue(const CTimerEventQueue&) = delete;
    CTimerEventQueue& operator=(const CTimerEventQueue&) = delete;

private:
    struct Entry {
        int id;
        OrvDword due;
        OrvDword interval;
        int remaining;  // 0: unlimited
        bool cancelled;
        bool finished;  // to be dropped when the outermost dispatch ends
        bool running;   // its callback is on the stack (a nested dispatch skips it)
        SharedPtr<CTimerEvent> callback;
    };

    void RunEntry(size_t index, OrvDword now);

    CTimer m_timer;
    std::vector<Entry> m_entries;
    int m_dispatchDepth;
};
