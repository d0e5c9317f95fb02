// The Win32 input system against a real window: client geometry, the cursor
// and the active-window test.
#include <windows.h>

#include <gtest/gtest.h>

#include "natives/input_system.h"

namespace {

// Gives each test a visible window with a client area of 320 x 200 and compares what the system
// input object reports with direct Win32 calls or known sizes. The window is created before each
// test and destroyed after it.
class Win32InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        RECT r = {0, 0, 320, 200};
        const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
        // Grows the rectangle by the caption and borders, so left and top can go negative; the
        // window size must therefore be taken as differences.
        AdjustWindowRect(&r, style, FALSE);
        window = CreateWindowExA(0, "STATIC", "input", style | WS_VISIBLE, 40, 30, r.right - r.left,
                                 r.bottom - r.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(nullptr, window);
    }
    void TearDown() override {
        // TearDown runs even when SetUp's assertion failed, so the handle may still be null.
        if (window != nullptr) DestroyWindow(window);
    }

    HWND window = nullptr;
    CInputSystem& input = SystemInputSystem();
};

TEST_F(Win32InputTest, ClientGeometryMatchesTheWindow) {
    int w = 0, h = 0;
    input.GetClientSize(window, &w, &h);
    EXPECT_EQ(320, w);
    EXPECT_EQ(200, h);

    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    int x = -1, y = -1;
    input.ClientOrigin(window, &x, &y);
    EXPECT_EQ(origin.x, x);
    EXPECT_EQ(origin.y, y);

    // ScreenToClient undoes the origin.
    int sx = x + 17, sy = y + 23;
    input.ScreenToClient(window, &sx, &sy);
    EXPECT_EQ(17, sx);
    EXPECT_EQ(23, sy);
}

TEST_F(Win32InputTest, CursorSizeAndTheActiveWindow) {
    int w = 0, h = 0;
    input.GetCursorSize(&w, &h);
    EXPECT_EQ(GetSystemMetrics(SM_CXCURSOR), w);
    EXPECT_EQ(GetSystemMetrics(SM_CYCURSOR), h);
    EXPECT_GT(w, 0);

    // Compared with GetActiveWindow because the new window is not assumed to have become active.
    EXPECT_EQ(GetActiveWindow() == window, input.IsActiveWindow(window));
    EXPECT_FALSE(input.IsActiveWindow(reinterpret_cast<OrvHwnd>(static_cast<intptr_t>(0x7777))));
}

TEST_F(Win32InputTest, CursorMovesAndReadsBack) {
    input.SetCursorPos(100, 90);
    int x = 0, y = 0;
    input.GetCursorPos(&x, &y);
    POINT p = {0, 0};
    // Read independently, so a wrong SetCursorPos and a wrong GetCursorPos cannot hide each other.
    GetCursorPos(&p);
    EXPECT_EQ(p.x, x);
    EXPECT_EQ(p.y, y);
    EXPECT_EQ(100, x);
    EXPECT_EQ(90, y);
}

}  // namespace
