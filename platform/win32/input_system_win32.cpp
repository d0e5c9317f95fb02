// The input devices' OS services on Win32 (natives/input_system.h).
#include <windows.h>

#include "natives/input_system.h"

namespace {

HWND ToHwnd(OrvHwnd hwnd) { return static_cast<HWND>(hwnd); }

class CWin32InputSystem final : public CInputSystem {
public:
    void GetCursorPos(int* x, int* y) override {
        // Starts at zero so that a failed call yields (0, 0) rather than stack contents.
        POINT p = {0, 0};
        ::GetCursorPos(&p);
        *x = p.x;
        *y = p.y;
    }
    void ClientOrigin(OrvHwnd hwnd, int* x, int* y) override {
        // The client area's own origin, (0, 0), mapped to screen coordinates.
        POINT p = {0, 0};
        ::ClientToScreen(ToHwnd(hwnd), &p);
        *x = p.x;
        *y = p.y;
    }
    void SetCursorPos(int x, int y) override { ::SetCursorPos(x, y); }
    // x and y are both input and output: screen coordinates in, client coordinates out.
    void ScreenToClient(OrvHwnd hwnd, int* x, int* y) override {
        POINT p = {*x, *y};
        ::ScreenToClient(ToHwnd(hwnd), &p);
        *x = p.x;
        *y = p.y;
    }
    void GetClientSize(OrvHwnd hwnd, int* width, int* height) override {
        RECT r = {0, 0, 0, 0};
        ::GetClientRect(ToHwnd(hwnd), &r);
        *width = r.right - r.left;
        *height = r.bottom - r.top;
    }
    // The high bit tells whether the key is down now; the low bit, a press since an earlier call,
    // is masked off.
    bool IsKeyDown(int vk) override { return (::GetAsyncKeyState(vk) & 0x8000) != 0; }
    // GetActiveWindow looks only at the calling thread's windows, so another thread would get
    // false.
    bool IsActiveWindow(OrvHwnd hwnd) override { return ::GetActiveWindow() == ToHwnd(hwnd); }
    void GetCursorSize(int* width, int* height) override {
        *width = ::GetSystemMetrics(SM_CXCURSOR);
        *height = ::GetSystemMetrics(SM_CYCURSOR);
    }
};

}  // namespace

// Built on the first call and shared by all callers, who must not delete it.
CInputSystem& SystemInputSystem() {
    static CWin32InputSystem system;
    return system;
}
