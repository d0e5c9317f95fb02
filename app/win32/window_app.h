// CWindowApp: the window application. It owns the main window, pumps its
// messages without ever blocking and runs the due timer events; while Run
// executes, OnRun does the application's work. A user close (WM_CLOSE) is
// first offered to OnCloseQuery; only a close after Quit, or one that
// OnCloseQuery lets through, ends the running state. The window itself is
// never destroyed by WM_CLOSE.
#pragma once

#include <windows.h>

#include "app/message_handler.h"
#include "app/timer_event_queue.h"
#include "app/win32/window.h"

class CWindowApp : public CMessageHandler {
public:
    // Run results.
    enum { kRan = 0, kPrepareRefused = 1, kWindowFailed = 2 };

    // Registers the application for the calling thread (CAppRegistry).
    CWindowApp();
    virtual ~CWindowApp();

    // Creates and shows the main window, runs OnRun, returns 0, 1 when
    // PrepareWindow refused, 2 when the window could not be created.
    virtual int Run();
    virtual void OnRun() = 0;
    // Dispatches every pending message, runs the due timer events and
    // returns the running flag.
    virtual bool PumpMessages();
    // Asks the application to end: the posted WM_CLOSE clears the running
    // flag on the next pump.
    virtual void Quit();
    virtual HWND GetHwnd();
    virtual CWindow& GetWindow();
    virtual CTimerEventQueue& GetTimerEvents();
    // Nonzero: the message was an accelerator and must not be dispatched.
    virtual int TranslateAccel(MSG* message);
    // May adjust the window parameters; nonzero aborts Run with 1.
    virtual int PrepareWindow(WindowParams& params);
    // Nonzero swallows a user close request.
    virtual int OnCloseQuery();

    // The WM_CLOSE handler.
    intptr_t OnMessage(OrvHwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam) override;

    bool IsRunning() const { return m_running; }
    bool IsQuitRequested() const { return m_quitRequested; }

    CWindowApp(const CWindowApp&) = delete;
    CWindowApp& operator=(const CWindowApp&) = delete;

protected:
    // The show command handed to WinMain (SW_SHOWNORMAL outside WinMain).
    static int ShowCommand();

private:
    bool m_running;
    bool m_quitRequested;
    CWindow m_window;
    CTimerEventQueue m_timerEvents;
};
