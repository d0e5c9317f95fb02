/*
 * Implements the script functions that resize, title, centre and close the main window and switch
 * it to and from full screen. Each function checks its argument count first, then asks for the
 * running engine, and returns 0 early when either check fails; only then does it read arguments or
 * touch the screen and the window handle. The functions keep no state of their own.
 * RegisterWindowLibrary puts them into a WindowProcs record, and RegisterWindowFunctions hands
 * them to the script engine under their script names.
 */
#include "natives/window_library.h"

#include <windows.h>

#include "app/win32/engine.h"
#include "natives/native_args.h"
#include "natives/window_functions.h"
#include "natives/window_messages.h"

namespace {

namespace text = window_messages;

// Window::SetSize(width, height): a black back buffer of that size and a
// window whose client area matches it, left where it is.
int ORV_CDECL SetSize(int argc, CScriptMachine* machine) {
    if (!CheckArgCount(machine, argc, 2, text::kSetSize)) return 0;
    CEngine* engine = CEngine::Current();
    if (engine == nullptr) return 0;
    const int width = machine->GetArgInt(0);
    const int height = machine->GetArgInt(1);

    CScreen& screen = engine->GetScreen();
    screen.Create(width, height, ORV_PIXEL_BGRX32);
    SharedPtr<CImage> backBuffer = screen.GetBackBuffer();
    if (backBuffer) backBuffer->FillRect(0, nullptr);

    HWND hwnd = engine->GetHwnd();
    const DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
    RECT rect = {0, 0, width, height};
    // Grows the client rectangle by the frame, so left and top can turn negative; the window size
    // is therefore right minus left. With a 3-pixel border, a width of 640 becomes -3 to 643,
    // which is 646.
    AdjustWindowRect(&rect, style, IsMenu(GetMenu(hwnd)));
    // SWP_NOMOVE makes the 0, 0 position irrelevant. The result goes back to the script: nonzero
    // when the call succeeded, 0 when it failed.
    return SetWindowPos(hwnd, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                        SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

// Window::SetTitle(text)
int ORV_CDECL SetTitle(int argc, CScriptMachine* machine) {
    if (!CheckArgCount(machine, argc, 1, text::kSetTitle)) return 0;
    CEngine* engine = CEngine::Current();
    if (engine == nullptr) return 0;
    const char* title = machine->GetArgString(0);
    // A null argument clears the title.
    return SetWindowTextA(engine->GetHwnd(), title != nullptr ? title : "");
}

// Window::Exit(): the loop ends after the current frame.
int ORV_CDECL Exit(int argc, CScriptMachine* machine) {
    if (!CheckArgCount(machine, argc, 0, text::kExit)) return 0;
    CEngine* engine = CEngine::Current();
    if (engine != nullptr) engine->GetWindowApp().Quit();
    return 0;
}

// Window::ChangeScreen(full): 0 switched, 1 the display refused the mode.
int ORV_CDECL ChangeScreen(int argc, CScriptMachine* machine) {
    if (!CheckArgCount(machine, argc, 1, text::kChangeScreen)) return 0;
    CEngine* engine = CEngine::Current();
    if (engine == nullptr) return 0;
    const bool fullScreen = machine->GetArgInt(0) != 0;
    const int result = engine->GetScreen().ChangeScreen(CEngine::kFullScreenWidth, CEngine::kFullScreenHeight,
                                                        CEngine::kFullScreenBits, fullScreen);
    // The scripts' own "ChangeScreen" runs nested inside this call.
    if (result == 0) engine->CallScript("ChangeScreen");
    // These resets come after the nested script function, and they happen even when the mode was
    // refused.
    engine->GetKeyboard().Reset();
    engine->GetMouse().Reset();
    return result;
}

// Window::IsFullScreen()
int ORV_CDECL IsFullScreen(int argc, CScriptMachine* machine) {
    if (!CheckArgCount(machine, argc, 0, text::kIsFullScreen)) return 0;
    CEngine* engine = CEngine::Current();
    if (engine == nullptr) return 0;
    return engine->GetScreen().IsFullScreen() ? 1 : 0;
}

// Window::Center(): the window in the middle of the screen area a
// full-screen window gets; a window larger than that gets a negative place.
int ORV_CDECL Center(int argc, CScriptMachine* machine) {
    if (!CheckArgCount(machine, argc, 0, text::kCenter)) return 0;
    CEngine* engine = CEngine::Current();
    if (engine == nullptr) return 0;
    HWND hwnd = engine->GetHwnd();
    const int screenWidth = GetSystemMetrics(SM_CXFULLSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYFULLSCREEN);
    RECT rect;
    if (!GetWindowRect(hwnd, &rect)) return 0;
    // The window rectangle includes the frame. With 1280 available and a window 646 wide, x is
    // (1280 - 646) / 2 = 317.
    const int x = (screenWidth - (rect.right - rect.left)) / 2;
    const int y = (screenHeight - (rect.bottom - rect.top)) / 2;
    SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    return 0;
}

}  // namespace

void RegisterWindowLibrary(CScriptEngine& engine) {
    WindowProcs procs;
    procs.setSize = SetSize;
    procs.setTitle = SetTitle;
    procs.exit = Exit;
    procs.changeScreen = ChangeScreen;
    procs.isFullScreen = IsFullScreen;
    procs.center = Center;
    RegisterWindowFunctions(engine, procs);
}
