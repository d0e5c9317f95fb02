// CKeyPoller: the key source of the keyboard device. Each Update reads all
// 256 virtual keys. While the main window is not the active window every key
// reads as up and Update returns 1, so keys held when the game loses the
// focus go up on the next frame.
#pragma once

#include "natives/input_system.h"
#include "natives/key_state.h"

class CKeyPoller : public CKeyState {
public:
    // Down state of a polled key.
    enum { kDown = 0x80 };

    CKeyPoller(CInputSystem& input, OrvHwnd window);

    int Update() override;

    // When set, keys are read whether the window is active or not.
    void SetIgnoreActivity(bool ignore) { m_ignoreActivity = ignore; }
    bool GetIgnoreActivity() const { return m_ignoreActivity; }

private:
    bool m_ignoreActivity;
    CInputSystem& m_input;
    OrvHwnd m_window;
};
