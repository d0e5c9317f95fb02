// CMessageHandlerList: the handlers of one window, in registration order,
// which is the order in which they see each message.
//
// Handlers may add or remove handlers (themselves included) from inside
// OnMessage, and a handler may cause a nested dispatch (a message sent while
// handling another). Removal during a dispatch only blanks the entry; the
// blanks are swept out when the outermost dispatch returns, so no walk ever
// steps over a shifted or freed slot and a removed handler is never called
// again.
#pragma once

#include <stdint.h>

#include <vector>

#include "app/critical_section.h"
#include "app/message_handler.h"

// What a message no handler took is given to (DefWindowProcA on Windows).
typedef intptr_t (*DefaultMessageProc)(OrvHwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam);

class CMessageHandlerList {
public:
    CMessageHandlerList();

    // Appends the handler (not owned). Null is ignored.
    void Add(CMessageHandler* handler);
    // Removes every entry equal to the handler.
    void Remove(CMessageHandler* handler);

    // Offers the message to each handler front to back; the first nonzero
    // result is returned. When every handler returns 0: fallback's result, or
    // 0 when there is no fallback.
    intptr_t Dispatch(OrvHwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam,
                      DefaultMessageProc fallback);

    // Number of registered handlers (entries removed during a running
    // dispatch no longer count).
    int GetCount();

    CMessageHandlerList(const CMessageHandlerList&) = delete;
    CMessageHandlerList& operator=(const CMessageHandlerList&) = delete;

private:
    // The handler at index, or null when it was removed or the index is past
    // the end (*end tells which).
    CMessageHandler* EntryAt(size_t index, bool* end);
    void EnterDispatch();
    void LeaveDispatch();

    CCriticalSection m_lock;
    std::vector<CMessageHandler*> m_handlers;  // null: removed during a dispatch
    int m_dispatchDepth;
    bool m_hasBlanks;
};
