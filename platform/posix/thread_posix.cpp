// Threads and events over pthreads.
#include <errno.h>
#include <pthread.h>
#include <time.h>

#include <new>

#include "platform/os.h"
#include "platform/thread.h"

namespace os {

namespace {

struct Thread {
    pthread_t thread;
    // Set once pthread_join has succeeded, since a pthread may be joined only once; ThreadJoin and
    // ThreadClose both test it.
    bool joined = false;
};

// Handed to the new thread; lives on the starter's stack until the thread
// has published its id.
struct StartData {
    ThreadProc proc;
    void* argument;
    pthread_mutex_t mutex;
    pthread_cond_t ready;
    bool idKnown;
    OrvDword id;
};

// Copies proc and argument before publishing the id: as soon as ThreadStart sees idKnown it may
// return, which ends the life of the StartData on its stack.
void* Trampoline(void* raw) {
    StartData* start = static_cast<StartData*>(raw);
    ThreadProc proc = start->proc;
    void* argument = start->argument;
    pthread_mutex_lock(&start->mutex);
    start->id = CurrentThreadId();
    start->idKnown = true;
    pthread_cond_signal(&start->ready);
    pthread_mutex_unlock(&start->mutex);
    // start is gone from here on.
    proc(argument);
    // The unsigned result of proc is dropped; ThreadJoin does not ask for one.
    return nullptr;
}

// The mutex guards set; manualReset is written in EventCreate and only read afterwards.
struct Event {
    pthread_mutex_t mutex;
    pthread_cond_t changed;
    bool manualReset;
    bool set;
};

}  // namespace

OrvHandle ThreadStart(ThreadProc proc, void* argument, OrvDword* threadId) {
    Thread* thread = new (std::nothrow) Thread;
    if (thread == nullptr) return nullptr;
    StartData start;
    start.proc = proc;
    start.argument = argument;
    start.idKnown = false;
    start.id = ORV_NO_THREAD;
    pthread_mutex_init(&start.mutex, nullptr);
    pthread_cond_init(&start.ready, nullptr);
    // If creation fails, no thread will ever set idKnown, so the wait below must be skipped.
    bool started = pthread_create(&thread->thread, nullptr, Trampoline, &start) == 0;
    if (started) {
        pthread_mutex_lock(&start.mutex);
        while (!start.idKnown) pthread_cond_wait(&start.ready, &start.mutex);
        pthread_mutex_unlock(&start.mutex);
    }
    pthread_cond_destroy(&start.ready);
    pthread_mutex_destroy(&start.mutex);
    if (!started) {
        delete thread;
        return nullptr;
    }
    if (threadId != nullptr) *threadId = start.id;
    return thread;
}

bool ThreadJoin(OrvHandle handle) {
    Thread* thread = static_cast<Thread*>(handle);
    if (thread == nullptr) return false;
    // A repeated join reports success without touching the pthread again.
    if (thread->joined) return true;
    if (pthread_join(thread->thread, nullptr) != 0) return false;
    thread->joined = true;
    return true;
}

void ThreadClose(OrvHandle handle) {
    Thread* thread = static_cast<Thread*>(handle);
    if (thread == nullptr) return;
    // Detaching lets the system reclaim the thread when it ends. A joined thread is already
    // reclaimed, so its id must not be used again.
    if (!thread->joined) pthread_detach(thread->thread);
    delete thread;
}

OrvHandle EventCreate(bool manualReset, bool initiallySet) {
    Event* event = new (std::nothrow) Event;
    if (event == nullptr) return nullptr;
    pthread_mutex_init(&event->mutex, nullptr);
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    // EventWait computes its deadline on CLOCK_MONOTONIC, so the condition must measure by the
    // same clock; the default is the realtime clock.
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    pthread_cond_init(&event->changed, &attr);
    pthread_condattr_destroy(&attr);
    event->manualReset = manualReset;
    event->set = initiallySet;
    return event;
}

void EventSet(OrvHandle handle) {
    Event* event = static_cast<Event*>(handle);
    if (event == nullptr) return;
    pthread_mutex_lock(&event->mutex);
    event->set = true;
    // Wakes every waiter. With an auto-reset event the first one to get the mutex clears set, and
    // the others find it false and wait on.
    pthread_cond_broadcast(&event->changed);
    pthread_mutex_unlock(&event->mutex);
}

void EventReset(OrvHandle handle) {
    Event* event = static_cast<Event*>(handle);
    if (event == nullptr) return;
    pthread_mutex_lock(&event->mutex);
    event->set = false;
    pthread_mutex_unlock(&event->mutex);
}

bool EventWait(OrvHandle handle, OrvDword ms) {
    Event* event = static_cast<Event*>(handle);
    if (event == nullptr) return false;
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    // The deadline is absolute, so early wake-ups do not lengthen the wait. For 2500 ms from 10.7
    // s, the sums give 12 s and 1200000000 ns, which the carry turns into 13 s and 200000000 ns.
    deadline.tv_sec += ms / 1000;
    deadline.tv_nsec += (long)(ms % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    pthread_mutex_lock(&event->mutex);
    while (!event->set) {
        int result = ms == kWaitForever ? pthread_cond_wait(&event->changed, &event->mutex)
                                        : pthread_cond_timedwait(&event->changed, &event->mutex, &deadline);
        if (result == ETIMEDOUT) break;
    }
    // Read again under the mutex, so an event set just as the wait timed out still counts.
    bool signalled = event->set;
    if (signalled && !event->manualReset) event->set = false;
    pthread_mutex_unlock(&event->mutex);
    return signalled;
}

void EventClose(OrvHandle handle) {
    Event* event = static_cast<Event*>(handle);
    if (event == nullptr) return;
    // No thread may still be waiting on the event here.
    pthread_cond_destroy(&event->changed);
    pthread_mutex_destroy(&event->mutex);
    delete event;
}

}  // namespace os
