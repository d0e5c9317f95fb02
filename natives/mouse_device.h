// CMouseDevice: the mouse as the scripts see it, sampled once per frame.
// Window messages write the raw buttons and wheel; Update turns them into
// this frame's state and the edges against the previous frame, and reads the
// cursor position in client coordinates of the main window.
//
// A button-down message also latches the button until the next Update, so a
// click that is pressed and released between two updates (a touchpad tap, a
// quick click inside one slow frame) is still down for one frame: a push
// edge, then a push-up edge on the following frame.
#pragma once

#include <stdint.h>

#include "app/message_handler.h"
#include "app/message_handler_list.h"
#include "natives/input_system.h"

// Window messages the device reads.
enum {
    ORV_WM_MOUSEMOVE = 0x200,
    ORV_WM_LBUTTONDOWN = 0x201,
    ORV_WM_LBUTTONUP = 0x202,
    ORV_WM_RBUTTONDOWN = 0x204,
    ORV_WM_RBUTTONUP = 0x205,
    ORV_WM_MOUSEWHEEL = 0x20A
};

class CMouseDevice {
public:
    // One wheel notch.
    enum { kWheelDelta = 120 };
    // Button bits of GetState.
    enum { kLeftBit = 1, kRightBit = 2 };

    // Registers the device's message handler with handlers (the main
    // window's list) until the device is destroyed.
    CMouseDevice(CInputSystem& input, OrvHwnd window, CMessageHandlerList& handlers);

    /* 0 */ virtual ~CMouseDevice();
    // Stores the position and moves the system cursor to that client point.
    /* 1 */ virtual int SetPos(int x, int y);
    /* 2 */ virtual int GetPos(int* x, int* y);
    /* 3 */ virtual bool GetLButton();
    /* 4 */ virtual bool GetRButton();
    /* 5 */ virtual void GetButtons(bool* left, bool* right);
    /* 6 */ virtual void GetState(int* x, int* y, int* buttons);
    /* 7 */ virtual bool IsPushLButton();
    /* 8 */ virtual bool IsPushRButton();
    /* 9 */ virtual bool IsPushUpLButton();
    /* 10 */ virtual bool IsPushUpRButton();
    /* 11 */ virtual bool GetReleaseOutside();
    // When set, Update drops the raw buttons while the cursor is right of or
    // below the client area.
    /* 12 */ virtual void SetReleaseOutside(bool releaseOutside);
    // Clears buttons, edges, latched presses and the wheel; the position
    // stays.
    /* 13 */ virtual void Reset();
    /* 14 */ virtual bool IsUpWheel();
    /* 15 */ virtual bool IsDownWheel();
    // The last wheel message's delta before the latest Update.
    /* 16 */ virtual int GetWheel();
    /* 17 */ virtual void Update();

    // The device's reaction to a window message; always 0 (not handled), so
    // the window goes on with the message.
    intptr_t OnMessage(OrvHwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam);

    CMouseDevice(const CMouseDevice&) = delete;
    CMouseDevice& operator=(const CMouseDevice&) = delete;

private:
    class Handler : public CMessageHandler {
    public:
        explicit Handler(CMouseDevice& device) : m_device(device) {}
        intptr_t OnMessage(OrvHwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam) override {
            return m_device.OnMessage(hwnd, message, wParam, lParam);
        }

    private:
        CMouseDevice& m_device;
    };

    Handler m_handler;
    bool m_rawRight;
    bool m_rawLeft;
    bool m_releaseOutside;
    int m_rawWheel;
    OrvHwnd m_window;
    bool m_prevRight;
    bool m_prevLeft;
    bool m_curRight;
    bool m_curLeft;
    int m_buttons;
    int m_wheel;
    int m_x;
    int m_y;
    // A down message came since the last Update.
    bool m_pressedRight;
    bool m_pressedLeft;
    CInputSystem& m_input;
    CMessageHandlerList& m_handlers;
};
