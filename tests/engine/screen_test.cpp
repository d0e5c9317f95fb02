// The screen: the back buffer painted into the window through WM_PAINT,
// suspended presentation, and the switch to full screen and back with the
// display-mode call replaced by a stand-in (Xvfb refuses real mode changes).
#include <windows.h>

#include <gtest/gtest.h>

#include "app/dirty_rect_list.h"
#include "app/win32/screen.h"
#include "app/win32/window.h"
#include "tests/engine/engine_test_support.h"

namespace {

using engine_test::DisplayCall;
using engine_test::FakeDisplay;
using engine_test::PumpFor;
using engine_test::PumpUntilPainted;
using engine_test::WindowPixel;

// Drives a CScreen on a real window and checks pixels, styles and positions through Win32 calls.
// The fixture makes the window first and then the screen, which joins the window's handler list
// and so gets its messages. Drawing goes into the back buffer, a present only invalidates, and the
// pixels arrive with WM_PAINT, so the tests pump before they read a pixel. Full-screen requests
// end in FakeDisplay, which gives a preset answer and records the calls; that record is shared
// static state, reset for each test.
const DWORD kWindowStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        WindowParams params;
        params.className = "OrvScreenTest";
        params.title = "screen test";
        params.style = kWindowStyle;
        params.x = 30;
        params.y = 40;
        params.width = 240;
        params.height = 200;
        ASSERT_EQ(m_window.Create(params, nullptr), CWindow::kCreated);
        ShowWindow(Hwnd(), SW_SHOW);
        m_screen = new CScreen(Hwnd(), m_window.GetHandlers(), m_factory);
        m_screen->SetChangeDisplayProc(&FakeDisplay::Change);
        FakeDisplay::Reset(DISP_CHANGE_SUCCESSFUL);
        PumpFor(50);
    }
    void TearDown() override {
        // The screen goes before its window, because its destructor takes its handler off the
        // window's list and may have to leave full screen. A test that deleted the screen itself
        // left nullptr here, and deleting that does nothing.
        delete m_screen;
        m_window.Destroy();
    }
    HWND Hwnd() { return m_window.GetHwnd(); }
    void FillBackBuffer(OrvColor color, const OrvRect* rect = nullptr) {
        ASSERT_EQ(m_screen->GetBackBuffer()->FillRect(color, rect), 0);
    }

    CWindow m_window;
    CImageFactory m_factory;
    CScreen* m_screen = nullptr;
};

// Code may hold on to the image pointer: Create gives the same object new pixels of the new size.
// The device context exists only with pixels, so it is null before the first Create.
TEST_F(ScreenTest, TheBackBufferIsGdiBackedAndKeepsItsObjectAcrossResizes) {
    CImage* image = m_screen->GetBackBuffer().Get();
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->IsGdiBacked());
    EXPECT_EQ(image->GetDeviceContext(), nullptr);  // no pixels yet
    ASSERT_EQ(m_screen->Create(64, 48, ORV_PIXEL_BGRX32), 0);
    EXPECT_NE(image->GetDeviceContext(), nullptr);
    ASSERT_EQ(m_screen->Create(128, 96, ORV_PIXEL_BGRX32), 0);
    EXPECT_EQ(m_screen->GetBackBuffer().Get(), image);

    int width = 0, height = 0, bits = 0;
    // Starts as true so that the false expected below proves GetMode wrote it.
    bool full = true;
    EXPECT_FALSE(m_screen->GetMode(&width, &height, &bits, &full));
    EXPECT_EQ(width, 128);
    EXPECT_EQ(height, 96);
    EXPECT_EQ(bits, 32);
    EXPECT_FALSE(full);
}

TEST_F(ScreenTest, PresentingInvalidatesAndWmPaintCopiesTheBackBuffer) {
    ASSERT_EQ(m_screen->Create(160, 120, ORV_PIXEL_BGRX32), 0);
    FillBackBuffer(0xFF2060A0);
    ASSERT_EQ(m_screen->PresentRect(nullptr), 0);
    ASSERT_TRUE(PumpUntilPainted(Hwnd()));
    // The fill colour is laid out 0xAARRGGBB while RGB builds a COLORREF with red in the low byte,
    // so 0xFF2060A0 is compared as red 0x20, green 0x60, blue 0xA0.
    EXPECT_EQ(WindowPixel(Hwnd(), 80, 60), RGB(0x20, 0x60, 0xA0));

    // Only the listed rectangles are presented.
    FillBackBuffer(0xFF10C030);
    CDirtyRectListImpl dirty;
    dirty.AddRect(0, 0, 20, 10);
    dirty.AddRect(100, 100, 110, 110);
    ASSERT_EQ(m_screen->Present(dirty), 0);
    RECT pending;
    ASSERT_TRUE(GetUpdateRect(Hwnd(), &pending, FALSE));
    ASSERT_TRUE(PumpUntilPainted(Hwnd()));
    EXPECT_EQ(WindowPixel(Hwnd(), 5, 5), RGB(0x10, 0xC0, 0x30));
    EXPECT_EQ(WindowPixel(Hwnd(), 105, 105), RGB(0x10, 0xC0, 0x30));
    // (60, 60) is in neither rectangle but inside the box that bounds both, so copying the whole
    // box would give this pixel the new colour and fail here.
    EXPECT_EQ(WindowPixel(Hwnd(), 60, 60), RGB(0x20, 0x60, 0xA0));

    // Uncovered areas are repainted from the back buffer without a present.
    InvalidateRect(Hwnd(), nullptr, TRUE);
    ASSERT_TRUE(PumpUntilPainted(Hwnd()));
    EXPECT_EQ(WindowPixel(Hwnd(), 60, 60), RGB(0x10, 0xC0, 0x30));
}

// Suspending cuts the window off from the back buffer, not the buffer from drawing: the second
// fill still lands there and PresentRect still returns 0. The first colour stays on the window
// until the mode is normal again and a new present is made.
TEST_F(ScreenTest, WhilePresentationIsSuspendedNothingTouchesTheWindow) {
    ASSERT_EQ(m_screen->Create(160, 120, ORV_PIXEL_BGRX32), 0);
    FillBackBuffer(0xFF402010);
    m_screen->PresentRect(nullptr);
    ASSERT_TRUE(PumpUntilPainted(Hwnd()));
    ASSERT_EQ(WindowPixel(Hwnd(), 50, 50), RGB(0x40, 0x20, 0x10));

    m_screen->SetPresentMode(CScreen::kPresentSuspended);
    EXPECT_EQ(m_screen->GetPresentMode(), CScreen::kPresentSuspended);
    FillBackBuffer(0xFFF0F0F0);
    EXPECT_EQ(m_screen->PresentRect(nullptr), 0);
    EXPECT_FALSE(GetUpdateRect(Hwnd(), nullptr, FALSE));
    // A repaint Windows asks for copies nothing, and the background is not
    // erased either: WM_ERASEBKGND is answered all the same.
    InvalidateRect(Hwnd(), nullptr, TRUE);
    ASSERT_TRUE(PumpUntilPainted(Hwnd()));
    EXPECT_EQ(WindowPixel(Hwnd(), 50, 50), RGB(0x40, 0x20, 0x10));
    HDC dc = GetDC(Hwnd());
    // A nonzero answer tells Windows that the background is dealt with; erasing it would wipe the
    // old pixels while nothing could be copied over them.
    EXPECT_EQ(SendMessageA(Hwnd(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);
    ReleaseDC(Hwnd(), dc);

    m_screen->SetPresentMode(CScreen::kPresentNormal);
    m_screen->PresentRect(nullptr);
    ASSERT_TRUE(PumpUntilPainted(Hwnd()));
    EXPECT_EQ(WindowPixel(Hwnd(), 50, 50), RGB(0xF0, 0xF0, 0xF0));
}

TEST_F(ScreenTest, EraseBackgroundIsAnsweredEvenWithoutPixels) {
    HDC dc = GetDC(Hwnd());
    EXPECT_EQ(SendMessageA(Hwnd(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);
    ReleaseDC(Hwnd(), dc);
    // WM_PAINT with no back-buffer pixels draws nothing and is no error.
    InvalidateRect(Hwnd(), nullptr, FALSE);
    EXPECT_TRUE(PumpUntilPainted(Hwnd()));
}

// A client rectangle starts at (0, 0), so its right and bottom are the width and height.
RECT ClientRect(HWND hwnd) {
    RECT rect;
    GetClientRect(hwnd, &rect);
    return rect;
}

// One round trip: enter, enter again, leave, leave again. The other window is saved on entry and
// put back on leaving, the newcomer was never saved and so stays where it is, and the display is
// called three times, as the last leave finds nothing to undo.
TEST_F(ScreenTest, FullScreenAndBackRestoresTheWindowAndTheOtherWindows) {
    RECT before;
    GetWindowRect(Hwnd(), &before);

    // Another visible top-level window on the desktop, moved while the game
    // is full screen; a third one appears only then.
    CWindow other;
    WindowParams otherParams;
    otherParams.className = "OrvScreenOther";
    otherParams.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    otherParams.x = 300;
    otherParams.y = 50;
    otherParams.width = 150;
    otherParams.height = 120;
    ASSERT_EQ(other.Create(otherParams, nullptr), CWindow::kCreated);
    WINDOWPLACEMENT otherBefore = {};
    otherBefore.length = sizeof otherBefore;
    GetWindowPlacement(other.GetHwnd(), &otherBefore);

    ASSERT_EQ(m_screen->ChangeScreen(800, 600, 32, true), CScreen::kScreenChanged);
    EXPECT_TRUE(m_screen->IsFullScreen());
    ASSERT_EQ(FakeDisplay::Calls().size(), 1u);
    const DisplayCall& enter = FakeDisplay::Calls()[0];
    EXPECT_TRUE(enter.hasMode);
    EXPECT_EQ(enter.size, 156u);
    EXPECT_EQ(enter.fields, 0x1C0000u);
    EXPECT_EQ(enter.width, 800u);
    EXPECT_EQ(enter.height, 600u);
    EXPECT_EQ(enter.bits, 32u);
    EXPECT_EQ(enter.flags, DWORD(CDS_FULLSCREEN));

    // A popup at the origin whose client area is the display mode.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(Hwnd(), GWL_STYLE)) & (WS_POPUP | WS_CAPTION), DWORD(WS_POPUP));
    RECT full;
    GetWindowRect(Hwnd(), &full);
    EXPECT_EQ(full.left, 0);
    EXPECT_EQ(full.top, 0);
    EXPECT_EQ(ClientRect(Hwnd()).right, 800);
    EXPECT_EQ(ClientRect(Hwnd()).bottom, 600);
    bool savedOther = false;
    // The desktop may hold further windows, so the list is searched and not counted.
    for (const SavedPlacement& saved : m_screen->GetSavedPlacements()) {
        EXPECT_NE(saved.hwnd, Hwnd());
        if (saved.hwnd == other.GetHwnd()) savedOther = true;
    }
    EXPECT_TRUE(savedOther);

    // A second request while full screen keeps the windowed state to return to.
    ASSERT_EQ(m_screen->ChangeScreen(800, 600, 32, true), CScreen::kScreenChanged);

    SetWindowPos(other.GetHwnd(), nullptr, 500, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    CWindow newcomer;
    otherParams.className = "OrvScreenNewcomer";
    otherParams.x = 400;
    ASSERT_EQ(newcomer.Create(otherParams, nullptr), CWindow::kCreated);
    SetWindowPos(newcomer.GetHwnd(), nullptr, 410, 310, 0, 0, SWP_NOSIZE | SWP_NOZORDER);

    ASSERT_EQ(m_screen->ChangeScreen(800, 600, 32, false), CScreen::kScreenChanged);
    EXPECT_FALSE(m_screen->IsFullScreen());
    ASSERT_EQ(FakeDisplay::Calls().size(), 3u);
    // Calls 0 and 1 were the two entries, so 2 is the leave. A call without a mode returns the
    // display to the settings stored in the registry.
    EXPECT_FALSE(FakeDisplay::Calls()[2].hasMode);
    EXPECT_EQ(FakeDisplay::Calls()[2].flags, 0u);
    EXPECT_TRUE(m_screen->GetSavedPlacements().empty());

    // Back at the old place and style, at a client size of 800 x 600.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(Hwnd(), GWL_STYLE)) & kWindowStyle, kWindowStyle);
    RECT after;
    GetWindowRect(Hwnd(), &after);
    // Only the corner is compared: the window was made 240 x 200 and now has an 800 x 600 client
    // area, so its right and bottom must differ.
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(ClientRect(Hwnd()).right, 800);
    EXPECT_EQ(ClientRect(Hwnd()).bottom, 600);

    WINDOWPLACEMENT otherAfter = {};
    otherAfter.length = sizeof otherAfter;
    GetWindowPlacement(other.GetHwnd(), &otherAfter);
    EXPECT_EQ(otherAfter.rcNormalPosition.left, otherBefore.rcNormalPosition.left);
    EXPECT_EQ(otherAfter.rcNormalPosition.top, otherBefore.rcNormalPosition.top);
    RECT newcomerRect;
    GetWindowRect(newcomer.GetHwnd(), &newcomerRect);
    EXPECT_EQ(newcomerRect.left, 410);
    EXPECT_EQ(newcomerRect.top, 310);

    // Leaving again changes nothing.
    EXPECT_EQ(m_screen->ChangeScreen(800, 600, 32, false), CScreen::kScreenChanged);
    EXPECT_EQ(FakeDisplay::Calls().size(), 3u);
}

// A refusal must leave no trace on the window, so place and style are compared with copies taken
// beforehand. The single recorded call is the refused one.
TEST_F(ScreenTest, ARefusedModeLeavesTheWindowAsItWas) {
    FakeDisplay::Reset(DISP_CHANGE_BADMODE);
    RECT before;
    GetWindowRect(Hwnd(), &before);
    const LONG styleBefore = GetWindowLongA(Hwnd(), GWL_STYLE);

    EXPECT_EQ(m_screen->ChangeScreen(800, 600, 32, true), CScreen::kModeRefused);
    EXPECT_FALSE(m_screen->IsFullScreen());
    EXPECT_EQ(GetWindowLongA(Hwnd(), GWL_STYLE), styleBefore);
    RECT after;
    GetWindowRect(Hwnd(), &after);
    EXPECT_TRUE(EqualRect(&before, &after));
    // Leaving a full screen that was never entered does not touch the display.
    EXPECT_EQ(m_screen->ChangeScreen(800, 600, 32, false), CScreen::kScreenChanged);
    EXPECT_EQ(FakeDisplay::Calls().size(), 1u);
}

// The second Reset drops the record of the successful entry, so the refused request is call 0 and
// the leave is call 1. If a refusal cleared the full-screen state, the leave would find nothing to
// undo and the display would keep its mode.
TEST_F(ScreenTest, ARefusedModeWhileFullScreenStaysFullScreen) {
    ASSERT_EQ(m_screen->ChangeScreen(800, 600, 32, true), CScreen::kScreenChanged);
    FakeDisplay::Reset(DISP_CHANGE_BADMODE);
    EXPECT_EQ(m_screen->ChangeScreen(640, 480, 16, true), CScreen::kModeRefused);
    // The display is still in the earlier mode, so the desktop must still be
    // restored on the way out.
    EXPECT_TRUE(m_screen->IsFullScreen());
    EXPECT_EQ(m_screen->ChangeScreen(800, 600, 32, false), CScreen::kScreenChanged);
    ASSERT_EQ(FakeDisplay::Calls().size(), 2u);
    EXPECT_FALSE(FakeDisplay::Calls()[1].hasMode);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(Hwnd(), GWL_STYLE)) & kWindowStyle, kWindowStyle);
}

TEST_F(ScreenTest, DestroyingTheScreenWhileFullScreenRestoresTheDesktop) {
    RECT before;
    GetWindowRect(Hwnd(), &before);
    ASSERT_EQ(m_screen->ChangeScreen(800, 600, 32, true), CScreen::kScreenChanged);
    // Taken while the screen is registered; one fewer afterwards shows that the destructor removed
    // its handler, without which the window would go on calling a deleted object.
    const int handlers = m_window.GetHandlers().GetCount();
    delete m_screen;
    m_screen = nullptr;
    ASSERT_EQ(FakeDisplay::Calls().size(), 2u);
    EXPECT_FALSE(FakeDisplay::Calls()[1].hasMode);
    EXPECT_EQ(m_window.GetHandlers().GetCount(), handlers - 1);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(Hwnd(), GWL_STYLE)) & kWindowStyle, kWindowStyle);
    RECT after;
    GetWindowRect(Hwnd(), &after);
    // A leave through ChangeScreen sets the client size it is given; destruction brings back the
    // whole old rectangle.
    EXPECT_TRUE(EqualRect(&before, &after));
}

}  // namespace
