/*
 * Wraps the system's critical section and records the nesting depth and last locker beside it.
 */
#include "app/critical_section.h"

CCriticalSection::CCriticalSection() : m_lockCount(0), m_owner(ORV_NO_THREAD) {
    os::CriticalSectionInit(&m_section);
}

CCriticalSection::~CCriticalSection() { os::CriticalSectionDelete(&m_section); }

void CCriticalSection::Lock() {
    os::CriticalSectionEnter(&m_section);
    m_lockCount += 1;
    m_owner = os::CurrentThreadId();
}

void CCriticalSection::Unlock() {
    if (m_lockCount == 0) return;
    // Both fields change before the section is left; afterwards another thread may already be
    // writing them.
    m_lockCount -= 1;
    m_owner = ORV_NO_THREAD;
    os::CriticalSectionLeave(&m_section);
}

bool CCriticalSection::IsLockedByCurrentThread() { return m_owner == os::CurrentThreadId(); }

OrvDword CCriticalSection::GetOwnerThread() { return m_owner; }
