// CKeyPoller: the key source of the keyboard device. Each Update reads all
// 256 virtual keys. While the main window is not the active window every key
// reads as up and Update returns 1, so keys held when the game loses the
// focus go up on the next frame.
//
// The poller also watches the main window's key-down messages: a key pressed
// since the last Update counts as down for one frame even when it is up again
// by then (a stroke shorter than a frame), giving a push edge and a push-up
// edge on the frame after.
#pragma once

#include <stdint.h>

#include "app/message_handler.h"
#include "app/message_handler_list.h"
#include "natives/input_system.h"
#include "natives/key_state.h"

// Window messages the poller reads.
enum {
    ORV_WM_KEYDOWN = 0x100,
    ORV_WM_SYSKEYDOWN = 0x104
};

class CKeyPoller : public CKeyState {
public:
    // Down state of a polled key.
    enum { kDown = 0x80 };

    // Registers the poller's message handler with handlers (the main
    // window's list) until the poller is destroyed.
    CKeyPoller(CInputSystem& input, OrvHwnd window, CMessageHandlerList& handlers);
    ~CKeyPoller() override;

    int Update() override;
    // Also forgets the keys pressed since the last Update.
    void Reset() override;

    // When set, keys are read whether the window is active or not.
    void SetIgnoreActivity(bool ignore) { m_ignoreActivity = ignore; }
    bool GetIgnoreActivity() const { return m_ignoreActivity; }

    // The poller's reaction to a window message; always 0 (not handled).
    intptr_t OnMessage(OrvHwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam);

private:
    class Handler : public CMessageHandler {
    public:
        explicit Handler(CKeyPoller& poller) : m_poller(poller) {}
        intptr_t OnMessage(OrvHwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam) override {
            return m_poller.OnMessage(hwnd, message, wParam, lParam);
        }

    private:
        CKeyPoller& m_poller;
    };

    void Press(int vk);
    void ClearPressed();

    bool m_ignoreActivity;
    CInputSystem& m_input;
    OrvHwnd m_window;
    Handler m_handler;
    CMessageHandlerList& m_handlers;
    // Keys whose down message came since the last Update.
    bool m_pressed[kKeyCount];
};
