// The "Window" script namespace, called by script programs the engine runs.
#include <windows.h>

#include <gtest/gtest.h>

#include "natives/key_state.h"
#include "tests/engine/engine_game.h"

namespace {

using engine_test::FakeDisplay;
using engine_test::GameApp;
using engine_test::GameTest;

using WindowLibrary = GameTest;

// Runs small scripts in the engine and checks what the Window calls did to the window, the back
// buffer, the display and the input devices. Each test compiles its script before Play runs it.
// Script results come back through m_log, filled by Test::Log, and Test::Hook calls m_hook in the
// middle of the script, where the live window can be measured. FakeDisplay takes the display-mode
// calls, so a test picks their answer with Reset before Play.
TEST_F(WindowLibrary, SetSizeGivesABlackBackBufferAndAMatchingClientAreaInPlace) {
    Compile(
        "function main() {\n"
        "    Test::Hook(0);\n"
        "    Test::Log(Window::SetSize(320, 240) != 0);\n"
        "    Test::Hook(1);\n"
        "    return 0;\n"
        "}\n");
    RECT before = {};
    RECT after = {};
    RECT client = {};
    CImage* bufferBefore = nullptr;
    // Call 0 comes before SetSize and call 1 after it, so the window's corner and the buffer
    // object can be compared across the resize.
    m_hook = [&](int n) {
        HWND hwnd = Engine().GetHwnd();
        if (n == 0) {
            GetWindowRect(hwnd, &before);
            bufferBefore = Engine().GetScreen().GetBackBuffer().Get();
        } else {
            GetWindowRect(hwnd, &after);
            GetClientRect(hwnd, &client);
        }
        return 0;
    };
    int width = 0, height = 0, format = 0;
    // Not 0 to begin with, so the 0 expected later must come from GetPixel. (200, 100) lies inside
    // the new 320 x 240 buffer.
    OrvColor pixel = 1;
    CImage* bufferAfter = nullptr;
    Play([&](GameApp&, CEngine& engine) {
        CImage* image = engine.GetScreen().GetBackBuffer().Get();
        bufferAfter = image;
        width = image->GetWidth();
        height = image->GetHeight();
        format = image->GetFormat();
        image->GetPixel(&pixel, 200, 100);
    });
    EXPECT_EQ(m_log, (std::vector<int>{1}));
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 240);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    EXPECT_EQ(format, ORV_PIXEL_BGRX32);
    EXPECT_EQ(pixel, 0u);
    EXPECT_EQ(bufferAfter, bufferBefore);
}

// The log {1, 0} is SetTitle's nonzero result turned into 1 by the comparison, then Center's own
// 0.
TEST_F(WindowLibrary, SetTitleAndCenter) {
    Compile(
        "function main() {\n"
        "    Window::SetSize(200, 100);\n"
        "    Test::Log(Window::SetTitle(\"Orvane title\") != 0);\n"
        "    Test::Log(Window::Center());\n"
        "    Test::Hook(0);\n"
        "    return 0;\n"
        "}\n");
    char title[64] = "";
    RECT rect = {};
    m_hook = [&](int) {
        GetWindowTextA(Engine().GetHwnd(), title, sizeof title);
        GetWindowRect(Engine().GetHwnd(), &rect);
        return 0;
    };
    Play();
    EXPECT_EQ(m_log, (std::vector<int>{1, 0}));
    EXPECT_STREQ(title, "Orvane title");
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // Centred by the whole window, frame included, not by its client area. The division drops the
    // remainder: a 1024 wide area and a 207 wide window give 817 / 2 = 408.
    EXPECT_EQ(rect.left, (GetSystemMetrics(SM_CXFULLSCREEN) - width) / 2);
    EXPECT_EQ(rect.top, (GetSystemMetrics(SM_CYFULLSCREEN) - height) / 2);
}

// Window::ChangeScreen returns the screen's result, calls the scripts'
// "ChangeScreen" only after a switch that happened, and IsFullScreen
// follows.
TEST_F(WindowLibrary, ChangeScreenCallsTheScriptsBackOnlyAfterASwitch) {
    struct Case {
        const char* name;
        LONG display;
        std::vector<int> log;
    };
    const Case cases[] = {
        // enter: 0, callback 51; IsFullScreen 1; leave: 0, callback 50; 0
        {"mode accepted", DISP_CHANGE_SUCCESSFUL, {51, 0, 1, 50, 0, 0}},
        // enter refused: 1, no callback; 0; leaving a window changes nothing
        // and still calls back
        {"mode refused", DISP_CHANGE_BADMODE, {1, 0, 50, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The callback runs inside Window::ChangeScreen, so its entry comes before the logged
        // result: entering gives 51 and then 0. It already sees the new state, which is why it
        // logs 50 plus 1.
        Compile(
            "function ChangeScreen() { Test::Log(50 + Window::IsFullScreen()); }\n"
            "function main() {\n"
            "    Test::Log(Window::ChangeScreen(1));\n"
            "    Test::Log(Window::IsFullScreen());\n"
            "    Test::Log(Window::ChangeScreen(0));\n"
            "    Test::Log(Window::IsFullScreen());\n"
            "    return 0;\n"
            "}\n");
        FakeDisplay::Reset(c.display);
        m_log.clear();
        Play();
        EXPECT_EQ(m_log, c.log);
    }
}

// A key source whose key 65 is always held.
class HeldKey : public CKeyState {
public:
    // Writes the held state again on every update and never lets go, so a second push of this key
    // can only come from a device reset.
    int Update() override {
        BeginFrame();
        Current()[65] = 0x80;
        return 0;
    }
};

// The input devices are reset after every Window::ChangeScreen, accepted or
// refused: a key held through the switch is pushed again on the next frame.
TEST_F(WindowLibrary, ChangeScreenResetsTheInputDevicesWhateverTheResult) {
    // The log 1, 0, 1, 0, 1 reads in order: pushed on the first frame that sees the key; on the
    // next no longer a push, but held; not held right after ChangeScreen in that same frame;
    // pushed anew one frame later. Without the reset the last two would be 1 and 0.
    const LONG answers[] = {DISP_CHANGE_SUCCESSFUL, DISP_CHANGE_BADMODE};
    for (LONG answer : answers) {
        SCOPED_TRACE(answer);
        Compile(
            "function main() {\n"
            "    Test::Hook(0); suspend;\n"
            "    Test::Log(Key::IsPushKey(3)); suspend;\n"
            "    Test::Log(Key::IsPushKey(3)); Test::Log(Key::GetKey(3));\n"
            "    Window::ChangeScreen(1);\n"
            "    Test::Log(Key::GetKey(3)); suspend;\n"
            "    Test::Log(Key::IsPushKey(3));\n"
            "    return 0;\n"
            "}\n");
        FakeDisplay::Reset(answer);
        m_log.clear();
        // Runs in the script's first frame; the suspend after it lets the devices update before
        // the first query. Script key 3 is tied to the source's key 65 through the number
        // AddSource returned.
        m_hook = [&](int) {
            CKeyboardDevice& keyboard = Engine().GetKeyboard();
            const int source = keyboard.AddSource(SharedPtr<CKeyState>(new HeldKey));
            keyboard.RegKey(3, source, 65);
            return 0;
        };
        Play();
        EXPECT_EQ(m_log, (std::vector<int>{1, 0, 1, 0, 1}));
    }
}

// Each bad call logs 0 and adds one warning, in call order. The window size and the empty
// FakeDisplay record show that the work itself was skipped too.
TEST_F(WindowLibrary, AWrongArgumentCountShowsItsWarningAndDoesNothing) {
    const std::string suffix = engine_test::kArgCountSuffix;
    Compile(
        "function main() {\n"
        "    Test::Log(Window::SetSize(10));\n"
        "    Test::Log(Window::SetTitle());\n"
        "    Test::Log(Window::Exit(1));\n"
        "    Test::Log(Window::ChangeScreen());\n"
        "    Test::Log(Window::IsFullScreen(1));\n"
        "    Test::Log(Window::Center(1, 2));\n"
        "    suspend;\n"
        "    Test::Log(7);\n"
        "    return 0;\n"
        "}\n");
    RECT client = {};
    Play([&](GameApp& app, CEngine&) { GetClientRect(app.GetHwnd(), &client); });
    // Exit(1) did not end the game: the second frame ran.
    EXPECT_EQ(m_log, (std::vector<int>{0, 0, 0, 0, 0, 0, 7}));
    EXPECT_EQ(m_warnings.Shown(), (std::vector<std::string>{
                                      "Window::SetSize" + suffix,
                                      "Window::SetTitle" + suffix,
                                      "Window::Exit" + suffix,
                                      "Window::ChangeScreen" + suffix,
                                      "Window::IsFullScreen" + suffix,
                                      "Window::Center" + suffix,
                                  }));
    EXPECT_NE(client.right, 10);
    EXPECT_TRUE(FakeDisplay::Calls().empty());
}

}  // namespace
