// CCriticalSection: a recursive lock that remembers its last locker.
#pragma once

#include "app/lock.h"
#include "platform/os.h"

class CCriticalSection : public CLock {
public:
    CCriticalSection();
    ~CCriticalSection() override;

    void Lock() override;
    // Does nothing when not locked. Clears the owner on every call, also
    // while a recursive lock is still held.
    void Unlock() override;
    bool IsLockedByCurrentThread() override;
    OrvDword GetOwnerThread() override;

    int GetLockCount() const { return m_lockCount; }

    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

private:
    os::CriticalSection m_section;
    int m_lockCount;
    OrvDword m_owner;
};
