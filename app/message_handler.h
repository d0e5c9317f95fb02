// CMessageHandler: something that wants to see the main window's messages.
// A nonzero result means the message is handled: dispatch stops there and the
// value becomes the window procedure's result. Zero passes the message on.
//
// The types have the sizes of HWND, UINT, WPARAM, LPARAM and LRESULT on
// Windows, so the window procedure hands its arguments over unchanged.
#pragma once

#include <stdint.h>

#include "plugin/orv_types.h"

class CMessageHandler {
public:
    virtual ~CMessageHandler() {}
    virtual intptr_t OnMessage(OrvHwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
};
