// CTimerEvent: the callback of a timer-event queue entry.
#pragma once

class CTimerEvent {
public:
    virtual ~CTimerEvent() {}
    virtual void Invoke() = 0;
};
