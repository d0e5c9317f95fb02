/*
 * Offers a window message to the handlers in turn until one returns nonzero, and to the fallback
 * if none does. Dispatch walks by index and counts itself in m_dispatchDepth; while that is above
 * zero, Remove blanks entries instead of erasing them, and the LeaveDispatch that brings it back
 * to zero compacts the list.
 */
#include "app/message_handler_list.h"

#include <algorithm>

CMessageHandlerList::CMessageHandlerList() : m_dispatchDepth(0), m_hasBlanks(false) {}

void CMessageHandlerList::Add(CMessageHandler* handler) {
    if (handler == nullptr) return;
    CScopedLock hold(m_lock);
    m_handlers.push_back(handler);
}

void CMessageHandlerList::Remove(CMessageHandler* handler) {
    if (handler == nullptr) return;
    CScopedLock hold(m_lock);
    if (m_dispatchDepth == 0) {
        m_handlers.erase(std::remove(m_handlers.begin(), m_handlers.end(), handler), m_handlers.end());
        return;
    }
    // A walk is under way somewhere up the stack: keep the indices stable.
    for (CMessageHandler*& entry : m_handlers) {
        if (entry != handler) continue;
        entry = nullptr;
        m_hasBlanks = true;
    }
}

int CMessageHandlerList::GetCount() {
    CScopedLock hold(m_lock);
    return static_cast<int>(m_handlers.size() - std::count(m_handlers.begin(), m_handlers.end(), nullptr));
}

CMessageHandler* CMessageHandlerList::EntryAt(size_t index, bool* end) {
    CScopedLock hold(m_lock);
    *end = index >= m_handlers.size();
    return *end ? nullptr : m_handlers[index];
}

void CMessageHandlerList::EnterDispatch() {
    CScopedLock hold(m_lock);
    m_dispatchDepth += 1;
}

void CMessageHandlerList::LeaveDispatch() {
    CScopedLock hold(m_lock);
    m_dispatchDepth -= 1;
    // A nested dispatch that takes the depth from 2 to 1 must not sweep, since the outer walk
    // still holds an index into the list.
    if (m_dispatchDepth != 0 || !m_hasBlanks) return;
    m_handlers.erase(std::remove(m_handlers.begin(), m_handlers.end(), nullptr), m_handlers.end());
    m_hasBlanks = false;
}

intptr_t CMessageHandlerList::Dispatch(OrvHwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam,
                                       DefaultMessageProc fallback) {
    // The lock is held only to read an entry, never while a handler runs.
    EnterDispatch();
    intptr_t result = 0;
    bool end = false;
    // The size is read afresh on each step, so a handler added during the walk is still offered
    // this message if no earlier one takes it.
    for (size_t i = 0; result == 0; ++i) {
        CMessageHandler* handler = EntryAt(i, &end);
        if (end) break;
        if (handler != nullptr) result = handler->OnMessage(hwnd, message, wParam, lParam);
    }
    LeaveDispatch();
    if (result != 0) return result;
    return fallback != nullptr ? fallback(hwnd, message, wParam, lParam) : 0;
}
