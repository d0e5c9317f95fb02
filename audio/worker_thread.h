// CWorkerThread: a thread that runs the derived class's Run, with three
// manual-reset events that tell its state: stopped (a stop was requested or
// the thread is not running), running (cleared by a stop request) and
// started (the thread has begun). Each event keeps a flag telling whether it
// is set, which other threads may read without a lock.
//
// A derived class must Join in its own destructor: the thread calls Run on
// the object.
#pragma once

#include <atomic>

#include "plugin/orv_types.h"

class CWorkerThread {
public:
    // Start results.
    enum { kStarted = 0, kNoThread = 2 };

    CWorkerThread();
    /* 0 */ virtual ~CWorkerThread();
    // Starts the thread and waits until it has begun.
    /* 1 */ virtual int Start();
    // Waits up to ms for a stop request; true when there was one.
    /* 2 */ virtual bool WaitStopped(OrvDword ms);
    // Requests a stop and waits for the thread to end (not when called by the
    // worker itself). 0 done, 1 the wait failed.
    /* 3 */ virtual int Join();
    /* 4 */ virtual void RequestStop();
    // ORV_NO_THREAD when there is none.
    /* 5 */ virtual OrvDword GetThreadId();
    /* 6 */ virtual bool IsRunning();
    /* 7 */ virtual OrvHandle GetStoppedEvent();
    /* 8 */ virtual OrvHandle GetStartedEvent();
    /* 9 */ virtual OrvHandle GetRunningEvent();
    // The thread's work.
    /* 10 */ virtual void Run() = 0;
    /* 11 */ virtual void OnThreadBegin();
    /* 12 */ virtual void OnStart();

    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

private:
    class Event {
    public:
        // Created set; reset at once when initiallySet is false.
        explicit Event(bool initiallySet);
        ~Event();
        void Set();
        void Reset();
        bool IsSet() const { return m_set.load(std::memory_order_acquire); }
        bool Wait(OrvDword ms);
        OrvHandle Handle() const { return m_handle; }

    private:
        OrvHandle m_handle;
        std::atomic<bool> m_set;
    };

    static unsigned ThreadMain(void* self);

    OrvHandle m_thread;
    std::atomic<OrvDword> m_threadId;
    Event m_stopped;
    Event m_running;
    Event m_started;
};
