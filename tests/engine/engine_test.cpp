// The engine and its frame loop run by the real application: start-up and
// shutdown order, the end of a game, programs that cannot be loaded, close
// requests, the Alt+Enter toggle, the cursor and the activation changes.
#include <windows.h>

#include <gtest/gtest.h>

#include "app/program.h"
#include "tests/engine/engine_game.h"

namespace {

using engine_test::FakeDisplay;
using engine_test::FakeMessageBox;
using engine_test::GameApp;
using engine_test::GameTest;

using EngineRun = GameTest;

// Handlers on the main window while a game runs: the window's own, the
// application's, the mouse device's, the key poller's (key presses between
// two frames), the screen's, the sound output's and, last, the engine's.
const int kHandlersWhileRunning = 7;
// Shutdown takes the engine's away and stops the sound output. A start-up
// that failed never added the engine's; the sound output it started stays
// until the engine is destroyed.
const int kHandlersAfterShutdown = kHandlersWhileRunning - 2;
// With seven handlers while running, a normal shutdown leaves 5 and a failed start-up leaves 6.
// Adding a handler to the engine means changing only the base count, unless the new one also goes
// away at shutdown.
const int kHandlersAfterFailedStart = kHandlersWhileRunning - 1;

// Window::Exit() does not cut the current frame short: 4 is logged after it, up to the suspend.
// The next frame does not run, so 5 is missing, and Uninitialize adds the 9.
TEST_F(EngineRun, InitializeFramesAndUninitializeRunInOrderAndExitEndsAfterTheFrame) {
    Compile(
        "function Initialize() { Test::Log(1); }\n"
        "function Uninitialize() { Test::Log(9); }\n"
        "function main() {\n"
        "    Test::Log(2); Test::Hook(0); suspend;\n"
        "    Test::Log(3); Window::Exit(); Test::Log(4); suspend;\n"
        "    Test::Log(5); suspend;\n"
        "    return 0;\n"
        "}\n");
    int handlers = 0;
    // Test::Hook(0) calls this from inside a script frame, so the count is taken while the game
    // runs and can be compared with the one after shutdown.
    m_hook = [&](int) {
        handlers = Engine().GetWindowApp().GetWindow().GetHandlers().GetCount();
        return 0;
    };
    // The callback runs after the game has ended but while the application and engine still exist,
    // which is the one point where their state after shutdown can be read.
    Play([&](GameApp& app, CEngine& engine) {
        // Shutdown gave back what start-up took.
        EXPECT_EQ(app.GetWindow().GetHandlers().GetCount(), kHandlersAfterShutdown);
        EXPECT_EQ(engine.GetGameCursor(), nullptr);
        EXPECT_TRUE(app.GetWindow().GetQuitOnDestroy());
        EXPECT_EQ(engine.GetFrameTimer().GetFrameRate(), 60u);
        EXPECT_EQ(engine.GetScriptEngine().PlugInCount(), 0u);
    });
    EXPECT_EQ(m_log, (std::vector<int>{1, 2, 3, 4, 9}));
    EXPECT_EQ(handlers, kHandlersWhileRunning);
    EXPECT_TRUE(FakeMessageBox::All().empty());
}

// Hook(1) lists a rectangle and Hook(2) just reads the count. Frame one adds one; frame two logs 0
// because presenting cleared it, then adds another and returns from main, so one rectangle is left
// over.
TEST_F(EngineRun, AFrameThatEndsTheProgramIsNotPresentedAndUninitializeStillRuns) {
    Compile(
        "function Uninitialize() { Test::Log(9); }\n"
        "function main() {\n"
        "    Test::Hook(1); suspend;\n"
        "    Test::Log(Test::Hook(2)); Test::Hook(1);\n"
        "    return 0;\n"
        "}\n");
    m_hook = [&](int n) {
        CDirtyRectListImpl& dirty = Engine().GetDirtyRectList();
        if (n == 1) dirty.AddRect(0, 0, 8, 8);
        return dirty.GetCount();
    };
    // Starts at a value no count can have, so the check below also fails if the callback was not
    // run.
    int left = -1;
    Play([&](GameApp&, CEngine& engine) { left = engine.GetDirtyRectList().GetCount(); });
    // The first frame's rectangle was presented and cleared; the last
    // frame's is still listed.
    EXPECT_EQ(m_log, (std::vector<int>{0, 9}));
    EXPECT_EQ(left, 1);
}

TEST_F(EngineRun, AProgramThatCannotBeLoadedShowsTheMessageAndEndsCleanly) {
    struct Case {
        const char* name;
        std::string bytes;  // empty: no main.ac at all
    };
    // The length is given because the data contains null bytes; built from the bare literal, the
    // string would end after its first byte.
    std::string hugeSizes("\x01\0\0\0\0\xF0\xFF\xFF\x7F\xF0\xFF\xFF\x7F", 13);
    const Case cases[] = {
        {"missing", ""},
        {"shorter than its header", std::string("\x01\x02\x03", 3)},
        {"sizes beyond the file", hugeSizes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the program left by an earlier case or test, as the "missing" case writes no
        // file of its own.
        DeleteFileA("main.ac");
        if (!c.bytes.empty()) testfiles::WriteFile("main.ac", c.bytes);
        // The list of shown boxes is static and outlives each game, so it is emptied to let every
        // case expect exactly one box.
        FakeMessageBox::All().clear();
        m_log.clear();
        HWND window = nullptr;
        Play([&](GameApp& app, CEngine& engine) {
            // The handle is copied here for comparison with the box's owner later, when the
            // application can no longer be asked for it.
            window = app.GetHwnd();
            EXPECT_EQ(app.GetWindow().GetHandlers().GetCount(), kHandlersAfterFailedStart);
        });
        ASSERT_EQ(FakeMessageBox::All().size(), 1u);
        const FakeMessageBox::Shown& shown = FakeMessageBox::All()[0];
        EXPECT_EQ(shown.text, engine_test::kScriptLoadFailed);
        EXPECT_EQ(shown.caption, "");
        EXPECT_EQ(shown.type, UINT(MB_OK));
        EXPECT_EQ(shown.owner, window);
        EXPECT_TRUE(m_log.empty());
    }
}

// The call to an unknown native stops the program at load time, before any script code: neither
// Initialize nor Uninitialize leaves a number in the log.
TEST_F(EngineRun, AProgramWhoseNativesAreMissingIsNotStarted) {
    Compile(
        "function Initialize() { Test::Log(1); }\n"
        "function Uninitialize() { Test::Log(9); }\n"
        "function main() { Nowhere::Call(); return 0; }\n");
    Play();
    ASSERT_EQ(FakeMessageBox::All().size(), 1u);
    EXPECT_EQ(FakeMessageBox::All()[0].text, engine_test::kScriptLoadFailed);
    EXPECT_TRUE(m_log.empty());
}

// A user close goes to the script function "Close"; without one the game
// goes on.
TEST_F(EngineRun, CloseRequestsAreLeftToTheScripts) {
    struct Case {
        const char* name;
        const char* close;
        std::vector<int> log;
    };
    // The close request is made in the second frame, after 2 is logged. Close therefore logs 7
    // between the second and third frames: if it exits, 3 and 4 are missing; if not, the frames
    // carry on to 4.
    const Case cases[] = {
        {"Close exits", "function Close() { Test::Log(7); Window::Exit(); }\n", {1, 2, 7, 9}},
        {"Close ignores it", "function Close() { Test::Log(7); }\n", {1, 2, 7, 3, 4, 9}},
        {"no Close", "", {1, 2, 3, 4, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Compile(std::string(c.close) +
                "function Uninitialize() { Test::Log(9); }\n"
                "function main() {\n"
                "    Test::Log(1); suspend;\n"
                "    Test::Log(2); Test::Hook(0); suspend;\n"
                "    Test::Log(3); suspend;\n"
                "    Test::Log(4); suspend;\n"
                "    return 0;\n"
                "}\n");
        m_log.clear();
        m_hook = [&](int) {
            // Posted rather than sent, so the request waits in the message queue until the script
            // frame is over instead of being handled inside the hook.
            PostMessageA(Engine().GetHwnd(), WM_CLOSE, 0, 0);
            return 0;
        };
        // The window must outlast the close request, whichever way the script answered it.
        Play([&](GameApp& app, CEngine&) { EXPECT_TRUE(IsWindow(app.GetHwnd())); });
        EXPECT_EQ(m_log, c.log);
        // No movie plays: the user is never asked.
        EXPECT_TRUE(FakeMessageBox::All().empty());
    }
}

TEST_F(EngineRun, AltEnterTogglesFullScreenAndCallsChangeScreenWhateverTheResult) {
    struct Case {
        const char* name;
        LONG display;
        std::vector<int> log;
    };
    // ChangeScreen logs 100 plus the full-screen state. An accepted mode gives 101, then 100 on
    // the way back; a refused one leaves the game windowed, so both toggles log 100.
    const Case cases[] = {
        {"mode accepted", DISP_CHANGE_SUCCESSFUL, {101, 100}},
        {"mode refused", DISP_CHANGE_BADMODE, {100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Compile(
            "function ChangeScreen() { Test::Log(100 + Window::IsFullScreen()); }\n"
            "function main() {\n"
            "    Test::Hook(0); suspend;\n"
            "    Test::Hook(0); suspend;\n"
            "    return 0;\n"
            "}\n");
        FakeDisplay::Reset(c.display);
        m_log.clear();
        m_hook = [&](int) {
            // What the accelerator turns Alt+Enter into.
            SendMessageA(Engine().GetHwnd(), WM_COMMAND, MAKEWPARAM(40001, 1), 0);
            return 0;
        };
        Play();
        EXPECT_EQ(m_log, c.log);
    }
}

TEST_F(EngineRun, TheAcceleratorTableMapsAltEnterToTheToggle) {
    Compile("function main() { return 0; }\n");
    // Has room for more than the one expected entry, so that an extra accelerator would show up in
    // the count.
    ACCEL entries[4] = {};
    int count = 0;
    Play([&](GameApp& app, CEngine&) {
        // A failed assertion leaves just this lambda. The count then stays 0, and the assertion
        // after Play ends the test before the entries are read.
        ASSERT_NE(app.GetAccelerators(), nullptr);
        count = CopyAcceleratorTableA(app.GetAccelerators(), entries, 4);
    });
    ASSERT_EQ(count, 1);
    EXPECT_EQ(entries[0].key, VK_RETURN);
    EXPECT_EQ(entries[0].fVirt & (FVIRTKEY | FALT | FSHIFT | FCONTROL), FVIRTKEY | FALT);
    EXPECT_EQ(entries[0].cmd, 40001);
}

TEST_F(EngineRun, TheGameCursorComesFromTheResourcesAndWmSetCursorIsAlwaysTaken) {
    struct Case {
        const char* name;
        bool foreignModule;  // resources looked up in a module without them
    };
    const Case cases[] = {{"cursor resource", false}, {"no cursor resource", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Compile("function main() { Test::Hook(0); return 0; }\n");
        DeleteFileA("debug.txt");
        CProgram* program = nullptr;
        // Made before Play and deleted after it, so that it exists for the whole run and the
        // cursor is looked up in a module that lacks it.
        if (c.foreignModule) program = new CProgram(GetModuleHandleA("kernel32.dll"), nullptr, nullptr, SW_SHOWNORMAL);
        HCURSOR loaded = nullptr;
        HCURSOR current = nullptr;
        LRESULT setCursor = 0;
        m_hook = [&](int) {
            loaded = Engine().GetGameCursor();
            setCursor = SendMessageA(Engine().GetHwnd(), WM_SETCURSOR, reinterpret_cast<WPARAM>(Engine().GetHwnd()),
                                     MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
            // Read straight after the synchronous send, so it shows the cursor the handler has
            // just set.
            current = GetCursor();
            return 0;
        };
        Play();
        delete program;
        EXPECT_EQ(setCursor, 1);
        const std::string log = testfiles::ReadFile("debug.txt");
        if (c.foreignModule) {
            EXPECT_EQ(loaded, nullptr);
            EXPECT_NE(log.find(engine_test::kCursorLoadFailed), std::string::npos);
        } else {
            EXPECT_NE(loaded, nullptr);
            EXPECT_EQ(current, loaded);
            EXPECT_EQ(log.find(engine_test::kCursorLoadFailed), std::string::npos);
        }
    }
}

// Frame one enters full screen and logs the result 0. In frame two the hook takes the activation
// away and gives it back. Frame three logs 1, as full screen has been restored by then.
TEST_F(EngineRun, LosingTheActivationLeavesFullScreenUntilTheGameIsActiveAgain) {
    Compile(
        "function main() {\n"
        "    Test::Log(Window::ChangeScreen(1)); suspend;\n"
        "    Test::Hook(0); suspend;\n"
        "    Test::Log(Window::IsFullScreen()); suspend;\n"
        "    return 0;\n"
        "}\n");
    // Each flag starts at the opposite of what is expected, so a hook that did not run fails the
    // test.
    bool fullAfterDeactivate = true;
    bool iconic = false;
    bool flagged = false;
    bool pending = false;
    m_hook = [&](int) {
        HWND hwnd = Engine().GetHwnd();
        SendMessageA(hwnd, WM_ACTIVATEAPP, FALSE, 0);
        fullAfterDeactivate = Engine().GetScreen().IsFullScreen();
        iconic = IsIconic(hwnd) != FALSE;
        flagged = Engine().IsFullScreenOnActivate();
        SendMessageA(hwnd, WM_ACTIVATEAPP, TRUE, 0);
        // Regaining the activation just marks the restore as pending; the display mode is set
        // later, outside this message.
        pending = Engine().IsRestorePending();
        return 0;
    };
    Play([&](GameApp&, CEngine& engine) {
        // Both flags must be cleared once the restore is done, or a later activation could trigger
        // it again.
        EXPECT_FALSE(engine.IsFullScreenOnActivate());
        EXPECT_FALSE(engine.IsRestorePending());
    });
    EXPECT_FALSE(fullAfterDeactivate);
    EXPECT_TRUE(iconic);
    EXPECT_TRUE(flagged);
    EXPECT_TRUE(pending);
    // Entered, left on deactivation, entered again by the frame loop before
    // the next script frame.
    EXPECT_EQ(m_log, (std::vector<int>{0, 1}));
    int entries = 0;
    // Leaving full screen passes no mode and is not counted, so the two entries are the script's
    // own and the restore.
    for (const engine_test::DisplayCall& call : FakeDisplay::Calls()) entries += call.hasMode ? 1 : 0;
    EXPECT_EQ(entries, 2);
}

TEST_F(EngineRun, DeactivationWhileWindowedChangesNothing) {
    Compile("function main() { Test::Log(Test::Hook(0)); suspend; return 0; }\n");
    m_hook = [&](int) {
        SendMessageA(Engine().GetHwnd(), WM_ACTIVATEAPP, FALSE, 0);
        SendMessageA(Engine().GetHwnd(), WM_ACTIVATEAPP, TRUE, 0);
        // Logs 1 if either flag was set by the pair of messages, so the expected 0 covers both.
        return Engine().IsFullScreenOnActivate() || Engine().IsRestorePending() ? 1 : 0;
    };
    Play();
    EXPECT_EQ(m_log, (std::vector<int>{0}));
    // Not even a call that leaves full screen may reach the display when the game was windowed all
    // along.
    EXPECT_TRUE(FakeDisplay::Calls().empty());
}

}  // namespace
