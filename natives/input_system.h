// CInputSystem: the operating-system services the input devices use. The
// engine passes SystemInputSystem() (Win32); tests pass a fake.
#pragma once

#include "plugin/orv_types.h"

class CInputSystem {
public:
    virtual ~CInputSystem() {}
    // The cursor in screen coordinates (GetCursorPos).
    virtual void GetCursorPos(int* x, int* y) = 0;
    // The screen position of the window's client point (0, 0) (ClientToScreen).
    virtual void ClientOrigin(OrvHwnd hwnd, int* x, int* y) = 0;
    // Moves the cursor to a screen point (SetCursorPos).
    virtual void SetCursorPos(int x, int y) = 0;
    // Turns a screen point into client coordinates of the window in place
    // (ScreenToClient).
    virtual void ScreenToClient(OrvHwnd hwnd, int* x, int* y) = 0;
    // The client area's width and height (GetClientRect).
    virtual void GetClientSize(OrvHwnd hwnd, int* width, int* height) = 0;
    // The virtual key is down now (top bit of GetAsyncKeyState).
    virtual bool IsKeyDown(int vk) = 0;
    // The window is the thread's active window (GetActiveWindow() == hwnd).
    virtual bool IsActiveWindow(OrvHwnd hwnd) = 0;
    // The system cursor's size (SM_CXCURSOR, SM_CYCURSOR).
    virtual void GetCursorSize(int* width, int* height) = 0;
};

// The Win32 input system (platform/win32/input_system_win32.cpp; Windows
// builds only).
CInputSystem& SystemInputSystem();
