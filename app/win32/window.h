// CWindow: one top-level window and the list of message handlers that see its
// messages. A single window procedure serves every CWindow: it finds the
// object through GWLP_USERDATA and hands each message to the handler list,
// whose first handler returning nonzero ends the walk; unhandled messages go
// to DefWindowProcA. The window's own handler comes first in the list.
#pragma once

#include <windows.h>

#include <string>

#include "app/message_handler.h"
#include "app/message_handler_list.h"
#include "app/win32/window_params.h"

class CWindow : public CMessageHandler {
public:
    // Create results.
    enum { kCreated = 0, kRegisterClassFailed = 1, kCreateWindowFailed = 2 };

    CWindow();
    // Destroys the window if it still exists.
    virtual ~CWindow();

    // Registers the window class and creates the window. A class of the same
    // name that is still registered makes this fail with 1.
    virtual int Create(const WindowParams& params, HWND parent);
    // Destroys the window (if any) and unregisters the class this object
    // registered, so a later Create can register it again.
    virtual void Destroy();
    // Null before creation and after WM_NCDESTROY.
    virtual HWND GetHwnd();
    virtual CMessageHandlerList& GetHandlers();
    // When set, WM_DESTROY posts WM_QUIT.
    virtual void SetQuitOnDestroy(bool quit);
    virtual bool GetQuitOnDestroy();
    virtual void AddHandler(CMessageHandler* handler);
    virtual void RemoveHandler(CMessageHandler* handler);

    // The window's own handler: WM_DESTROY leaves the window hidden as a
    // plain popup (and posts WM_QUIT when asked); WM_NCDESTROY forgets the
    // handle. Always returns 0 so later handlers see every message.
    intptr_t OnMessage(OrvHwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam) override;

    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_hwnd;
    CMessageHandlerList m_handlers;
    bool m_quitOnDestroy;
    // The class this object registered, unregistered again by Destroy.
    std::string m_registeredClass;
};

// The module whose resources the application uses: the instance handed to
// WinMain, or the executable's module outside WinMain.
HINSTANCE AppInstance();

// DefWindowProcA in the handler list's calling convention.
intptr_t DefaultWindowProc(OrvHwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam);
