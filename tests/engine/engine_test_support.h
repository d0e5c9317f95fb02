// Helpers of the engine executable's tests: message pumping with a time
// limit, a window application whose OnRun is the test's own, a stand-in for
// the display-mode call, script programs compiled to "main.ac", and the
// Shift-JIS bytes of the engine's texts.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "app/win32/window_app.h"
#include "script/compiler/compile_driver.h"
#include "script/runtime/script_engine.h"
#include "script/runtime/warning.h"
#include "tests/files/test_files.h"

namespace engine_test {

// Dispatches this thread's messages for about ms milliseconds.
inline void PumpFor(DWORD ms) {
    const DWORD start = GetTickCount();
    do {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        Sleep(5);
    } while (GetTickCount() - start < ms);
}

// Pumps until the window has no invalid region left (or 5 s passed).
inline bool PumpUntilPainted(HWND hwnd) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 5000) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (!GetUpdateRect(hwnd, nullptr, FALSE)) {
            GdiFlush();
            return true;
        }
        Sleep(5);
    }
    return false;
}

inline COLORREF WindowPixel(HWND hwnd, int x, int y) {
    HDC dc = GetDC(hwnd);
    const COLORREF pixel = GetPixel(dc, x, y);
    ReleaseDC(hwnd, dc);
    return pixel;
}

// A window application whose OnRun is whatever the test gives it.
class TestApp : public CWindowApp {
public:
    std::function<void(TestApp&)> onRun;
    std::function<int(WindowParams&)> prepare;
    int closeQueryResult = 0;
    int closeQueries = 0;

    void OnRun() override {
        if (onRun) onRun(*this);
    }
    int PrepareWindow(WindowParams& params) override { return prepare ? prepare(params) : 0; }
    int OnCloseQuery() override {
        ++closeQueries;
        return closeQueryResult;
    }
};

// Stand-in for ChangeDisplaySettingsA: records each call and answers with
// the result the test chose.
struct DisplayCall {
    bool hasMode;
    DWORD size;
    DWORD fields;
    DWORD width;
    DWORD height;
    DWORD bits;
    DWORD flags;
};

struct FakeDisplay {
    static LONG& Answer() {
        static LONG answer = DISP_CHANGE_SUCCESSFUL;
        return answer;
    }
    static std::vector<DisplayCall>& Calls() {
        static std::vector<DisplayCall> calls;
        return calls;
    }
    static void Reset(LONG answer) {
        Answer() = answer;
        Calls().clear();
    }
    static LONG WINAPI Change(DEVMODEA* mode, DWORD flags) {
        DisplayCall call = {mode != nullptr, 0, 0, 0, 0, 0, flags};
        if (mode != nullptr) {
            call.size = mode->dmSize;
            call.fields = mode->dmFields;
            call.width = mode->dmPelsWidth;
            call.height = mode->dmPelsHeight;
            call.bits = mode->dmBitsPerPel;
        }
        Calls().push_back(call);
        // Leaving full screen (no mode) always succeeds.
        return mode != nullptr ? Answer() : DISP_CHANGE_SUCCESSFUL;
    }
};

// Stand-in for MessageBoxA.
struct FakeMessageBox {
    struct Shown {
        HWND owner;
        std::string text;
        std::string caption;
        UINT type;
    };
    static std::vector<Shown>& All() {
        static std::vector<Shown> shown;
        return shown;
    }
    static int& Answer() {
        static int answer = IDOK;
        return answer;
    }
    static int WINAPI Show(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
        All().push_back({owner, text != nullptr ? text : "", caption != nullptr ? caption : "", type});
        return Answer();
    }
};

// The texts of the "WARNING" boxes shown through its sink, in order. Hand
// Sink() to the script engine under test; the capture must outlive it.
class WarningCapture {
public:
    WarningCapture() = default;
    WarningCapture(const WarningCapture&) = delete;
    WarningCapture& operator=(const WarningCapture&) = delete;

    WarningSink Sink() { return WarningSink{&Collect, this}; }
    const std::vector<std::string>& Shown() const { return shown_; }
    void Clear() { shown_.clear(); }

private:
    static void Collect(void* context, const char*, const char* text) {
        static_cast<WarningCapture*>(context)->shown_.push_back(text);
    }
    std::vector<std::string> shown_;
};

// Compiles source into "main.ac" in the current directory, as the game's
// maker would; returns the compiler's result (0 = success). The debug
// information written beside it is removed, as "orvc build --release"
// leaves it out: the games of these tests show the engine's texts alone
// (the places the side file adds are tested on their own).
inline int CompileMainProgram(const std::string& source) {
    testfiles::WriteFile("main.orv", source);
    DeleteFileA("main.ac");
    CScriptEngineImpl compiler(&CompileScript);
    const int result = compiler.Compile("main.orv", CF_SAVE);
    DeleteFileA("main.acd");
    return result;
}

// Shift-JIS bytes of the engine's texts, spelled out so the tests do not
// depend on the units they check.
const char kArgCountSuffix[] = "\x82\xcc\x88\xf8\x90\x94\x82\xcc\x90\x94\x82\xaa\x82\xa8\x82\xa9\x82\xb5\x82\xa2";
const char kScriptLoadFailed[] =
    "\x83\x58\x83\x4e\x83\x8a\x83\x76\x83\x67\x82\xcc\x83\x8d\x81\x5b\x83\x68\x92\x86\x82\xc9\x83\x47\x83\x89"
    "\x81\x5b\x82\xaa\x94\xad\x90\xb6\x82\xb5\x82\xdc\x82\xb5\x82\xbd";
const char kCursorLoadFailed[] =
    "\x83\x4a\x81\x5b\x83\x5c\x83\x8b\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x83\x8d\x81\x5b\x83\x68\x82\xc5"
    "\x82\xab\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd";

}  // namespace engine_test
