#include "app/timer_event_queue.h"

#include <stdint.h>

#include <algorithm>

CTimerEventQueue::CTimerEventQueue(CClock& clock) : m_timer(clock), m_dispatchDepth(0) {}

void CTimerEventQueue::Add(int id, OrvDword delay, OrvDword interval, int count,
                           SharedPtr<CTimerEvent> callback) {
    Entry entry;
    entry.id = id;
    entry.due = m_timer.Elapsed() + delay;
    entry.interval = interval;
    // A negative count would only count further away from 0: it is the same
    // as no limit, without ever overflowing.
    entry.remaining = count < 0 ? 0 : count;
    entry.cancelled = false;
    entry.finished = false;
    entry.running = false;
    entry.callback = callback;
    m_entries.push_back(entry);
}

void CTimerEventQueue::Cancel(int id) {
    for (Entry& entry : m_entries) {
        if (entry.id == id) entry.cancelled = true;
    }
}

void CTimerEventQueue::RunEntry(size_t index, OrvDword now) {
    if (m_entries[index].finished || m_entries[index].running) return;
    const bool due = (int32_t)(m_entries[index].due - now) < 1;
    if (!due) {
        if (m_entries[index].cancelled) m_entries[index].finished = true;
        return;
    }
    if (!m_entries[index].cancelled) {
        // The callback may add entries (the vector may move) or cancel this
        // one: hold it by a copy and look the entry up again afterwards.
        SharedPtr<CTimerEvent> callback = m_entries[index].callback;
        m_entries[index].running = true;
        if (callback) callback->Invoke();
        m_entries[index].running = false;
    }
    Entry& entry = m_entries[index];
    if (entry.cancelled) {
        entry.finished = true;
        return;
    }
    if (entry.remaining != 0) {
        entry.remaining -= 1;
        if (entry.remaining == 0) {
            entry.finished = true;
            return;
        }
    }
    entry.due += entry.interval;
}

void CTimerEventQueue::Dispatch() {
    const OrvDword now = m_timer.Elapsed();
    const size_t count = m_entries.size();
    m_dispatchDepth += 1;
    for (size_t i = 0; i < count && i < m_entries.size(); ++i) RunEntry(i, now);
    m_dispatchDepth -= 1;
    // Entries are dropped only by the outermost dispatch, so indices stay
    // valid for a dispatch that a callback started further up the stack.
    if (m_dispatchDepth != 0) return;
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.finished; }),
                    m_entries.end());
}
