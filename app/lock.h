// CLock: the lock interface of the engine.
#pragma once

#include "plugin/orv_types.h"

class CLock {
public:
    /* 0 */ virtual ~CLock() {}
    /* 1 */ virtual void Lock() = 0;
    /* 2 */ virtual void Unlock() = 0;
    /* 3 */ virtual bool IsLockedByCurrentThread() = 0;
    // The thread id of the last locker, ORV_NO_THREAD when unlocked.
    /* 4 */ virtual OrvDword GetOwnerThread() = 0;
};

// Holds a lock for the lifetime of a scope.
class CScopedLock {
public:
    explicit CScopedLock(CLock& lock) : m_lock(lock) { m_lock.Lock(); }
    ~CScopedLock() { m_lock.Unlock(); }
    CScopedLock(const CScopedLock&) = delete;
    CScopedLock& operator=(const CScopedLock&) = delete;

private:
    CLock& m_lock;
};
