// The main window, its handler list and window procedure, the window
// application's pump and close handling, against real windows under Wine.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/win32/window.h"
#include "app/win32/window_app.h"
#include "tests/engine/engine_test_support.h"

namespace {

using engine_test::PumpFor;
using engine_test::TestApp;

// Records what it saw and answers one message with a fixed value.
class RecordingHandler : public CMessageHandler {
public:
    // The log is borrowed and must outlive the handler. Several handlers share one log, so its
    // order is the order of the calls.
    RecordingHandler(std::vector<std::string>* log, std::string name, UINT answered, intptr_t answer)
        : m_log(log), m_name(std::move(name)), m_answered(answered), m_answer(answer) {}
    intptr_t OnMessage(OrvHwnd, uint32_t message, uintptr_t, intptr_t) override {
        // Windows sends messages of its own while a test runs; passing them on with 0 keeps them
        // out of the log and lets their default processing go ahead.
        if (message < WM_USER) return 0;
        // Logged before the answer is chosen, so a name in the log means the walk reached this
        // handler, whatever it answered.
        m_log->push_back(m_name);
        return message == m_answered ? m_answer : 0;
    }

private:
    std::vector<std::string>* m_log;
    std::string m_name;
    UINT m_answered;
    intptr_t m_answer;
};

// The class name is a parameter because Create registers it and fails if it is still registered;
// each test brings its own.
WindowParams VisibleParams(const char* className) {
    WindowParams params;
    params.className = className;
    params.title = "orvane window test";
    params.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    params.x = 20;
    params.y = 20;
    params.width = 200;
    params.height = 150;
    return params;
}

// The list holds the window's own handler from Create until Destroy, hence the counts 1 and 0. The
// handle is copied first because GetHwnd is null after Destroy, while IsWindow still needs the old
// value.
TEST(Window, CreatesWithDefaultProcessingOfEarlyMessagesAndOwnHandlerFirst) {
    CWindow window;
    ASSERT_EQ(window.Create(VisibleParams("OrvWindowTestA"), nullptr), CWindow::kCreated);
    HWND hwnd = window.GetHwnd();
    ASSERT_NE(hwnd, nullptr);
    // WM_NCCREATE reached DefWindowProcA before the object was attached:
    // otherwise creation fails and the title is never stored.
    char title[64] = "";
    GetWindowTextA(hwnd, title, sizeof title);
    EXPECT_STREQ(title, "orvane window test");
    EXPECT_EQ(window.GetHandlers().GetCount(), 1);

    window.Destroy();
    EXPECT_EQ(window.GetHwnd(), nullptr);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(window.GetHandlers().GetCount(), 0);
}

TEST(Window, HandlersSeeMessagesInOrderAndANonzeroAnswerEndsTheWalk) {
    CWindow window;
    ASSERT_EQ(window.Create(VisibleParams("OrvWindowTestB"), nullptr), CWindow::kCreated);
    std::vector<std::string> log;
    // Its answer is 0, which means not handled, so this one never ends a walk.
    RecordingHandler first(&log, "first", WM_USER + 9, 0);
    RecordingHandler second(&log, "second", WM_USER + 1, 7);
    RecordingHandler third(&log, "third", WM_USER + 2, 9);
    window.AddHandler(&first);
    window.AddHandler(&second);
    window.AddHandler(&third);
    HWND hwnd = window.GetHwnd();

    EXPECT_EQ(SendMessageA(hwnd, WM_USER + 1, 0, 0), 7);
    // The second handler answers 7, so the third is not asked and 7 is what SendMessageA returns.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));

    log.clear();
    EXPECT_EQ(SendMessageA(hwnd, WM_USER + 2, 0, 0), 9);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "third"}));

    // Nobody answers: DefWindowProcA's result (0 for a user message), after
    // every handler saw it.
    log.clear();
    EXPECT_EQ(SendMessageA(hwnd, WM_USER + 3, 0, 0), 0);
    EXPECT_EQ(log.size(), 3u);

    window.RemoveHandler(&second);
    log.clear();
    // With the second handler gone nobody answers WM_USER + 1, so the third is reached now and the
    // result is the default 0.
    EXPECT_EQ(SendMessageA(hwnd, WM_USER + 1, 0, 0), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "third"}));
}

// A handler that takes WM_SETTEXT hides it from DefWindowProcA: the title
// stays as it was.
class SwallowSetText : public CMessageHandler {
public:
    intptr_t OnMessage(OrvHwnd, uint32_t message, uintptr_t, intptr_t) override {
        return message == WM_SETTEXT ? 1 : 0;
    }
};

TEST(Window, AHandledMessageNeverReachesDefWindowProc) {
    CWindow window;
    ASSERT_EQ(window.Create(VisibleParams("OrvWindowTestC"), nullptr), CWindow::kCreated);
    SwallowSetText swallow;
    window.AddHandler(&swallow);
    // SetWindowTextA reports the answer to WM_SETTEXT, here the handler's 1, so it claims success
    // although the text stays.
    EXPECT_TRUE(SetWindowTextA(window.GetHwnd(), "changed"));
    char title[64] = "";
    GetWindowTextA(window.GetHwnd(), title, sizeof title);
    EXPECT_STREQ(title, "orvane window test");
    window.RemoveHandler(&swallow);
    EXPECT_TRUE(SetWindowTextA(window.GetHwnd(), "changed"));
    GetWindowTextA(window.GetHwnd(), title, sizeof title);
    EXPECT_STREQ(title, "changed");
}

// The class registration goes with the window: a clash gives kRegisterClassFailed, and a window
// that cannot be made releases its class. The same second object is used for three tries, which
// shows that a failed Create leaves it usable.
TEST(Window, CreateResultsForARegisteredClassAndAFailedWindow) {
    CWindow first;
    ASSERT_EQ(first.Create(VisibleParams("OrvWindowTestD"), nullptr), CWindow::kCreated);
    // The class is still registered by the first window.
    CWindow second;
    EXPECT_EQ(second.Create(VisibleParams("OrvWindowTestD"), nullptr), CWindow::kRegisterClassFailed);
    EXPECT_EQ(second.GetHwnd(), nullptr);

    // A child window without a parent cannot be made; the class it
    // registered is given back, so a later Create can register it again.
    WindowParams child = VisibleParams("OrvWindowTestE");
    child.style = WS_CHILD | WS_VISIBLE;
    EXPECT_EQ(second.Create(child, nullptr), CWindow::kCreateWindowFailed);
    EXPECT_EQ(second.GetHwnd(), nullptr);
    EXPECT_EQ(second.Create(VisibleParams("OrvWindowTestE"), nullptr), CWindow::kCreated);

    // Once the first window is gone its class can be registered again.
    first.Destroy();
    CWindow third;
    EXPECT_EQ(third.Create(VisibleParams("OrvWindowTestD"), nullptr), CWindow::kCreated);
}

TEST(Window, DestroyLeavesAHiddenPopupAndPostsQuitOnlyWhenAsked) {
    struct Case {
        bool quitOnDestroy;
        bool expectQuit;
    };
    const Case cases[] = {{false, false}, {true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quitOnDestroy ? "quit on destroy" : "no quit");
        PumpFor(0);  // nothing left over from earlier windows
        MSG stale;
        // A WM_QUIT left by an earlier test would be found by the last check and make the case
        // without quit fail.
        while (PeekMessageA(&stale, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        CWindow window;
        ASSERT_EQ(window.Create(VisibleParams("OrvWindowTestF"), nullptr), CWindow::kCreated);
        window.SetQuitOnDestroy(c.quitOnDestroy);
        EXPECT_EQ(window.GetQuitOnDestroy(), c.quitOnDestroy);

        // Watches the window's state as WM_DESTROY leaves it.
        struct Watcher : CMessageHandler {
            // The start values differ from what is expected, so a watcher that was never called
            // cannot pass.
            bool sawDestroy = false;
            bool visible = true;
            LONG style = 0;
            intptr_t OnMessage(OrvHwnd hwnd, uint32_t message, uintptr_t, intptr_t) override {
                if (message == WM_DESTROY) {
                    sawDestroy = true;
                    visible = IsWindowVisible(static_cast<HWND>(hwnd)) != FALSE;
                    style = GetWindowLongA(static_cast<HWND>(hwnd), GWL_STYLE);
                }
                return 0;
            }
        } watcher;
        // Added after Create, so it stands behind the window's own handler and sees the window as
        // that one leaves it.
        window.AddHandler(&watcher);
        window.Destroy();
        EXPECT_TRUE(watcher.sawDestroy);
        EXPECT_FALSE(watcher.visible);
        // The two clip styles are left out of the comparison; the rest must be exactly WS_POPUP,
        // so a leftover of WS_OVERLAPPEDWINDOW or WS_VISIBLE would show here.
        EXPECT_EQ(static_cast<DWORD>(watcher.style) & ~(WS_CLIPSIBLINGS | WS_CLIPCHILDREN), DWORD(WS_POPUP));
        MSG quit;
        // PM_REMOVE also takes the message out of the queue, so it does not reach a later test.
        EXPECT_EQ(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE, c.expectQuit);
    }
}

// Run calls prepare, makes the window, adds the application's handler and then calls onRun; a 0
// from prepare lets it go on. The values are captured inside onRun since they hold only during the
// run: afterwards the application is not running and one handler is left.
TEST(WindowApp, RunCreatesTheWindowRegistersItsHandlerAndRunsOnRun) {
    TestApp app;
    int handlersDuringRun = 0;
    bool runningDuringRun = false;
    bool visible = false;
    app.prepare = [](WindowParams& params) {
        params.className = "OrvAppTestA";
        params.title = "app";
        return 0;
    };
    app.onRun = [&](TestApp& self) {
        handlersDuringRun = self.GetWindow().GetHandlers().GetCount();
        runningDuringRun = self.IsRunning();
        visible = IsWindowVisible(self.GetHwnd()) != FALSE;
    };
    EXPECT_EQ(app.Run(), CWindowApp::kRan);
    EXPECT_EQ(handlersDuringRun, 2);  // the window's own, then the application's
    EXPECT_TRUE(runningDuringRun);
    EXPECT_TRUE(visible);
    EXPECT_FALSE(app.IsRunning());
    EXPECT_EQ(app.GetWindow().GetHandlers().GetCount(), 1);
}

// Both failures stop Run before onRun, and each has its own result: a nonzero answer from prepare
// gives kPrepareRefused, a window that cannot be made gives kWindowFailed.
TEST(WindowApp, RunReportsARefusedPreparationAndAFailedWindow) {
    struct Case {
        const char* name;
        std::function<int(WindowParams&)> prepare;
        int expected;
    };
    const Case cases[] = {
        {"refused", [](WindowParams&) { return 1; }, CWindowApp::kPrepareRefused},
        {"no window",
         [](WindowParams& params) {
             params.className = "OrvAppTestB";
             params.style = WS_CHILD;  // a child needs a parent
             return 0;
         },
         CWindowApp::kWindowFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestApp app;
        bool ran = false;
        app.prepare = c.prepare;
        app.onRun = [&](TestApp&) { ran = true; };
        EXPECT_EQ(app.Run(), c.expected);
        EXPECT_FALSE(ran);
    }
}

// A close request: swallowed when OnCloseQuery says so, else it ends the
// running state; after Quit it always does, and a second Quit only clears
// the flag again.
TEST(WindowApp, CloseRequestsGoThroughOnCloseQueryUnlessQuitWasAsked) {
    // closeQueryResult is what OnCloseQuery answers, nonzero to swallow the close; queries is how
    // often it must have been asked.
    struct Case {
        const char* name;
        int closeQueryResult;
        bool quit;
        int quits;
        bool runningAfter;
        int queries;
    };
    // The Quit rows answer 1, which would swallow an ordinary close, and still expect the run to
    // end with 0 queries: the question is skipped, not merely overruled.
    const Case cases[] = {
        {"swallowed", 1, false, 0, true, 1},
        {"let through", 0, false, 0, false, 1},
        {"after Quit", 1, true, 1, false, 0},
        {"after two Quits", 1, true, 2, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestApp app;
        app.closeQueryResult = c.closeQueryResult;
        app.prepare = [](WindowParams& params) {
            params.className = "OrvAppTestC";
            return 0;
        };
        bool running = true;
        app.onRun = [&](TestApp& self) {
            if (c.quit) {
                for (int i = 0; i < c.quits; ++i) self.Quit();
            } else {
                // Posted, not sent, so the request waits in the queue until PumpMessages takes it
                // out.
                PostMessageA(self.GetHwnd(), WM_CLOSE, 0, 0);
            }
            running = self.PumpMessages();
            // The window is never destroyed by a close.
            EXPECT_TRUE(IsWindow(self.GetHwnd()));
        };
        EXPECT_EQ(app.Run(), CWindowApp::kRan);
        EXPECT_EQ(running, c.runningAfter);
        EXPECT_EQ(app.closeQueries, c.queries);
        EXPECT_EQ(app.IsQuitRequested(), c.quit);
    }
}

class CountingEvent : public CTimerEvent {
public:
    // The counter belongs to the test, since the event itself is handed over to a SharedPtr.
    explicit CountingEvent(int* count) : m_count(count) {}
    void Invoke() override { ++*m_count; }

private:
    int* m_count;
};

// One pump must work off everything that waits, here a message, a timer event and a WM_QUIT, then
// return with the application still running.
TEST(WindowApp, PumpDispatchesPendingMessagesAndDueTimerEventsWithoutBlocking) {
    TestApp app;
    app.prepare = [](WindowParams& params) {
        params.className = "OrvAppTestD";
        return 0;
    };
    int events = 0;
    bool sawUserMessage = false;
    struct Seen : CMessageHandler {
        bool* seen;
        intptr_t OnMessage(OrvHwnd, uint32_t message, uintptr_t, intptr_t) override {
            if (message == WM_USER + 5) *seen = true;
            return 0;
        }
    } seen;
    seen.seen = &sawUserMessage;
    app.onRun = [&](TestApp& self) {
        self.GetWindow().AddHandler(&seen);
        // Due already when the pump runs, and expected to fire once in it.
        self.GetTimerEvents().Add(1, 0, 0, 1, SharedPtr<CTimerEvent>(new CountingEvent(&events)));
        PostMessageA(self.GetHwnd(), WM_USER + 5, 0, 0);
        // A WM_QUIT in the queue has no effect on the running state.
        PostQuitMessage(0);
        // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10
        // gives 0x20, or 32 ms. The wide limit is there to catch a pump that waits.
        const DWORD start = GetTickCount();
        EXPECT_TRUE(self.PumpMessages());
        EXPECT_LT(GetTickCount() - start, 2000u);
        // The handler object is destroyed before app, which owns the window, so it must leave the
        // list while both exist.
        self.GetWindow().RemoveHandler(&seen);
    };
    EXPECT_EQ(app.Run(), CWindowApp::kRan);
    EXPECT_TRUE(sawUserMessage);
    EXPECT_EQ(events, 1);
}

}  // namespace
