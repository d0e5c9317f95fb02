// An input system the tests set by hand, recording the cursor moves asked of
// it.
#pragma once

#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "natives/input_system.h"

// Answers input queries from public fields that a test sets directly, so no real window or mouse
// is needed. Cursor positions are kept in screen coordinates, and the origin fields convert them
// to client ones. Methods given a window to measure fail the test if it is not the fake's own.
class FakeInputSystem : public CInputSystem {
public:
    OrvHwnd window = reinterpret_cast<OrvHwnd>(0x5678);
    int cursorX = 0, cursorY = 0;    // screen
    int originX = 100, originY = 50;  // client (0, 0) on the screen
    int clientWidth = 640, clientHeight = 480;
    int cursorWidth = 32, cursorHeight = 32;
    bool active = true;
    std::set<int> down;
    std::vector<std::pair<int, int>> cursorMoves;

    void GetCursorPos(int* x, int* y) override {
        *x = cursorX;
        *y = cursorY;
    }
    void ClientOrigin(OrvHwnd hwnd, int* x, int* y) override {
        EXPECT_EQ(window, hwnd);
        *x = originX;
        *y = originY;
    }
    // Records the move and also applies it, so a later GetCursorPos returns the new point.
    void SetCursorPos(int x, int y) override {
        cursorMoves.emplace_back(x, y);
        cursorX = x;
        cursorY = y;
    }
    void ScreenToClient(OrvHwnd hwnd, int* x, int* y) override {
        EXPECT_EQ(window, hwnd);
        *x -= originX;
        *y -= originY;
    }
    void GetClientSize(OrvHwnd hwnd, int* w, int* h) override {
        EXPECT_EQ(window, hwnd);
        *w = clientWidth;
        *h = clientHeight;
    }
    bool IsKeyDown(int vk) override {
        EXPECT_TRUE(vk >= 0 && vk < 256) << vk;
        return down.count(vk) != 0;
    }
    bool IsActiveWindow(OrvHwnd hwnd) override { return active && hwnd == window; }
    void GetCursorSize(int* w, int* h) override {
        *w = cursorWidth;
        *h = cursorHeight;
    }

    // Puts the cursor on a client point.
    void MoveTo(int x, int y) {
        // Not recorded in cursorMoves. With the default origin, MoveTo(10, 20) puts the cursor at
        // screen (110, 70).
        cursorX = originX + x;
        cursorY = originY + y;
    }
};
