// CKeyState: 256 key states as of this frame and the frame before, for the
// key sources and the keyboard device. A state is 0 for up, nonzero for down.
// Key numbers outside 0 to 255 are always up.
#pragma once

#include <stdint.h>

class CKeyState {
public:
    enum { kKeyCount = 256 };

    CKeyState();

    /* 0 */ virtual ~CKeyState();
    // Reads the new states; the result is the object's own (0 when fine).
    /* 1 */ virtual int Update() = 0;
    /* 2 */ virtual bool GetKey(int key);
    // Down now, up the frame before.
    /* 3 */ virtual bool IsPushKey(int key);
    // Up now, down the frame before.
    /* 4 */ virtual bool IsPushUpKey(int key);
    // This frame's 256 states.
    /* 5 */ virtual uint8_t* GetBuffer();
    // Every key up in both frames.
    /* 6 */ virtual void Reset();

    CKeyState(const CKeyState&) = delete;
    CKeyState& operator=(const CKeyState&) = delete;

protected:
    // Makes the older array the current one and clears it.
    void BeginFrame();
    uint8_t* Current() { return m_states[m_current]; }
    uint8_t* Previous() { return m_states[m_current ^ 1]; }
    static bool InRange(int key) { return key >= 0 && key < kKeyCount; }

    int m_current;  // 0 or 1
    uint8_t m_states[2][kKeyCount];
};
