/*
 * Runs one thread per object and keeps its state in three events, each paired with an atomic flag.
 * Start sets the events to their idle state, creates the thread and returns once the thread has
 * marked itself as begun. The thread then calls Run, which has to notice a stop request by itself,
 * and marks itself stopped when Run returns. The thread handle stays open until Join, even after
 * the thread has ended.
 */
#include "audio/worker_thread.h"

#include "platform/os.h"
#include "platform/thread.h"

CWorkerThread::Event::Event(bool initiallySet) : m_handle(os::EventCreate(true, true)), m_set(true) {
    if (!initiallySet) Reset();
}

CWorkerThread::Event::~Event() { os::EventClose(m_handle); }

void CWorkerThread::Event::Set() {
    // The flag is set before the event and cleared after it, so a waiter woken by the event finds
    // the flag set.
    m_set.store(true, std::memory_order_release);
    os::EventSet(m_handle);
}

void CWorkerThread::Event::Reset() {
    os::EventReset(m_handle);
    m_set.store(false, std::memory_order_release);
}

bool CWorkerThread::Event::Wait(OrvDword ms) {
    if (m_handle == nullptr) {
        // Without an event object the wait still paces the caller.
        if (IsSet()) return true;
        // A Set during this sleep is noticed only once the full time has passed.
        os::SleepMs(ms);
        return IsSet();
    }
    return os::EventWait(m_handle, ms);
}

CWorkerThread::CWorkerThread()
    : m_thread(nullptr), m_threadId(ORV_NO_THREAD), m_stopped(true), m_running(false), m_started(false) {}

CWorkerThread::~CWorkerThread() {
    // The derived class has joined already; this only closes the handle of a
    // thread that ended by itself.
    Join();
}

void CWorkerThread::OnStart() {
    m_stopped.Set();
    m_running.Reset();
    m_started.Reset();
}

void CWorkerThread::OnThreadBegin() {
    m_stopped.Reset();
    m_running.Set();
    // Started comes last because it releases Start, whose caller must already see the thread as
    // running.
    m_started.Set();
}

int CWorkerThread::Start() {
    // One thread per object: a previous one is ended first.
    if (m_thread != nullptr) Join();
    // This must precede the thread's creation, or it could wipe out the started mark of the new
    // thread.
    OnStart();
    OrvDword id = ORV_NO_THREAD;
    m_thread = os::ThreadStart(ThreadMain, this, &id);
    if (m_thread == nullptr) return kNoThread;
    m_threadId.store(id);
    while (!m_started.IsSet()) m_started.Wait(20);
    return kStarted;
}

unsigned CWorkerThread::ThreadMain(void* self) {
    CWorkerThread* worker = static_cast<CWorkerThread*>(self);
    worker->OnThreadBegin();
    worker->Run();
    worker->RequestStop();
    return 0;
}

void CWorkerThread::RequestStop() {
    m_running.Reset();
    m_stopped.Set();
}

int CWorkerThread::Join() {
    RequestStop();
    // A worker joining itself would wait forever, so it only requests the stop and leaves the
    // handle for a later Join.
    if (m_thread == nullptr || m_threadId.load() == os::CurrentThreadId()) return 0;
    // After a failed wait the handle is kept, so Join can be called again.
    if (!os::ThreadJoin(m_thread)) return 1;
    os::ThreadClose(m_thread);
    m_thread = nullptr;
    m_threadId.store(ORV_NO_THREAD);
    return 0;
}

bool CWorkerThread::WaitStopped(OrvDword ms) { return m_stopped.Wait(ms); }

OrvDword CWorkerThread::GetThreadId() { return m_threadId.load(); }

bool CWorkerThread::IsRunning() { return m_running.IsSet(); }

OrvHandle CWorkerThread::GetStoppedEvent() { return m_stopped.Handle(); }
OrvHandle CWorkerThread::GetStartedEvent() { return m_started.Handle(); }
OrvHandle CWorkerThread::GetRunningEvent() { return m_running.Handle(); }
