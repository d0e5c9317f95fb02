#include "app/win32/engine.h"

#include "app/app_registry.h"
#include "app/debug_log.h"
#include "app/frame_clock.h"
#include "app/win32/engine_messages.h"
#include "audio/sound_backend.h"
#include "graphics/blend_tables.h"
#include "natives/input_system.h"
#include "natives/key_poller.h"
#include "natives/mouse_key_library.h"
#include "natives/movie_library.h"
#include "natives/sound_library.h"
#include "natives/window_library.h"
#include "resources/resource_ids.h"
#include "script/compiler/compile_driver.h"

namespace {

CEngine* g_engine = nullptr;

const char kMainProgram[] = "main.ac";

}  // namespace

CEngineRegistration::CEngineRegistration(CEngine* engine, CWindowApp& app) : m_app(app), m_engine(engine) {
    CAppRegistry::Instance().SetEngine(engine);
}

CEngineRegistration::~CEngineRegistration() { CAppRegistry::Instance().RemoveEngine(m_engine); }

CEngine::CEngine(CWindowApp& app)
    : CEngineRegistration(this, app),
      m_soundManager(SharedPtr<CSoundBackend>(new CDirectSoundBackend(app.GetHwnd(), &app.GetWindow().GetHandlers())),
                     &app.GetTimerEvents()),
      m_cursor(nullptr),
      m_previousCursor(nullptr),
      m_moviePlayer(app.GetHwnd()),
      m_mouse(SystemInputSystem(), app.GetHwnd(), app.GetWindow().GetHandlers()),
      m_screen(app.GetHwnd(), app.GetWindow().GetHandlers(), m_imageFactory),
      // The script engine's Compile operation is the built-in compiler; its
      // warnings are message boxes.
      m_scriptEngine(&CompileScript, DefaultWarningSink()),
      m_plugInManager(*this),
      m_soundLibrary(&m_soundManager),
      m_movieLibrary(&m_moviePlayer, [this](int mode) { m_screen.SetPresentMode(mode); }),
      m_fullScreenOnActivate(false),
      m_restorePending(false),
      m_nativeServices{&m_mouse, &m_keyboard, &SystemInputSystem()},
      m_handlerAdded(false),
      m_leavingOnDeactivate(false),
      m_messageBox(&MessageBoxA) {
    g_engine = this;
    SetActiveNativeServices(&m_nativeServices);
}

CEngine::~CEngine() {
    // A start-up that failed half-way never reaches Shutdown: give back what
    // it took from the window and the system.
    if (m_handlerAdded) m_app.GetWindow().RemoveHandler(this);
    ReleaseGameCursor();
    if (ActiveNativeServices() == &m_nativeServices) SetActiveNativeServices(nullptr);
    if (g_engine == this) g_engine = nullptr;
}

CEngine* CEngine::Current() { return g_engine; }

void CEngine::SetMessageBoxProc(MessageBoxProc proc) { m_messageBox = proc != nullptr ? proc : &MessageBoxA; }

int CEngine::CallScript(const char* name) {
    if (m_watchdog) m_watchdog->Arm();
    return m_scriptEngine.Call(name, nullptr, 0, nullptr);
}

bool CEngine::PumpMessages() { return m_app.PumpMessages(); }

void CEngine::LoadGameCursor() {
    HCURSOR cursor = static_cast<HCURSOR>(LoadImageA(AppInstance(), "mouse.cur", IMAGE_CURSOR, 0, 0, 0));
    if (cursor == nullptr) {
        DebugLog().WriteLine(engine_messages::kCursorLoadFailed);
        return;
    }
    m_cursor = cursor;
    m_previousCursor = SetCursor(cursor);
}

void CEngine::ReleaseGameCursor() {
    if (m_cursor == nullptr) return;
    SetCursor(m_previousCursor);
    DestroyCursor(m_cursor);
    m_cursor = nullptr;
    m_previousCursor = nullptr;
}

int CEngine::Startup() {
    LoadGameCursor();
    GetBlendTables();
    m_app.GetWindow().SetQuitOnDestroy(true);
    m_keyboard.AddSource(
        SharedPtr<CKeyState>(new CKeyPoller(SystemInputSystem(), GetHwnd(), m_app.GetWindow().GetHandlers())));
    m_soundManager.Start();
    m_frameTimer.SetFrameRate(kFrameRate);

    RegisterMouseKeyLibrary(m_scriptEngine);
    RegisterWindowLibrary(m_scriptEngine);
    RegisterSoundLibrary(m_scriptEngine);
    RegisterMovieLibrary(m_scriptEngine);

    // Plug-ins may make frame-clock timers while the program loads and in
    // "Initialize": the clock then reads the game's start, not 0.
    LatchFrameClock();
    if (m_scriptEngine.Load(kMainProgram) != 0) {
        m_messageBox(GetHwnd(), engine_messages::kScriptLoadFailed, "", MB_OK);
        return 1;
    }
    m_scriptEngine.HandOutPlugInManager(&m_plugInManager);
    StartWatchdog();
    CallScript("Initialize");

    // Last in the list: the window's, the application's, the mouse's and the
    // screen's handlers see every message first.
    m_app.GetWindow().AddHandler(this);
    m_handlerAdded = true;
    return 0;
}

void CEngine::Run() {
    if (Startup() != 0) return;
    m_mouse.Reset();
    m_keyboard.Reset();
    LatchFrameClock();

    CScriptMachineImpl& machine = m_scriptEngine.Machine();
    bool running = PumpMessages();
    while (running) {
        if (m_fullScreenOnActivate && m_restorePending) {
            RestoreFullScreen();
        } else {
            // 0: the main program returned, or the watchdog ended it; the
            // game ends without showing this frame.
            if (m_watchdog) m_watchdog->Arm();
            if (machine.Run() == 0) break;
            m_screen.Present(m_dirtyRects);
            m_dirtyRects.Clear();
            m_frameTimer.Wait();
            LatchFrameClock();
            m_mouse.Update();
            m_keyboard.Update();
            Sleep(1);
        }
        running = PumpMessages();
    }
    Shutdown();
}

void CEngine::RestoreFullScreen() {
    m_screen.ChangeScreen(kFullScreenWidth, kFullScreenHeight, kFullScreenBits, true);
    RefitMovie();
    m_fullScreenOnActivate = false;
    m_restorePending = false;
    m_keyboard.Reset();
    m_mouse.Reset();
}

void CEngine::Shutdown() {
    // A game the watchdog ended is stuck in its scripts: none is called.
    if (!m_scriptEngine.Machine().Stopped()) CallScript("Uninitialize");
    m_watchdog.reset();
    m_scriptEngine.Unload();
    m_app.GetWindow().RemoveHandler(this);
    m_handlerAdded = false;
    ReleaseGameCursor();
    // The engine's use of the output ends; sounds the scripts still hold
    // keep it until the Sound library lets them go with the engine.
    m_soundManager.Stop();
}

void CEngine::CloseQuery() {
    if (IsMoviePlaying()) {
        char title[1024] = "";
        GetWindowTextA(GetHwnd(), title, sizeof title);
        if (m_messageBox(GetHwnd(), engine_messages::kConfirmQuit, title, MB_OKCANCEL) == IDOK) m_app.Quit();
        return;
    }
    // The scripts decide; without a "Close" the request has no effect.
    CallScript("Close");
}

void CEngine::ResetInput() {
    m_keyboard.Reset();
    m_mouse.Reset();
}

void CEngine::ToggleFullScreen() {
    ResetInput();
    m_screen.ChangeScreen(kFullScreenWidth, kFullScreenHeight, kFullScreenBits, !m_screen.IsFullScreen());
    // Called whatever the switch returned.
    CallScript("ChangeScreen");
    RefitMovie();
    ResetInput();
}

void CEngine::RefitMovie() {
    if (m_moviePlayer.IsPlay()) m_moviePlayer.FitVideoWindow();
}

void CEngine::OnActivateApp(HWND hwnd, bool active) {
    if (active) {
        if (!m_fullScreenOnActivate) return;
        m_restorePending = true;
        ShowWindow(hwnd, SW_RESTORE);
        const DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
        RECT rect = {0, 0, kFullScreenWidth, kFullScreenHeight};
        AdjustWindowRect(&rect, style, IsMenu(GetMenu(hwnd)));
        SetWindowPos(hwnd, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top, SWP_NOZORDER | SWP_NOMOVE);
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
        return;
    }
    // A movie being stopped deactivates the window for a moment: not a
    // switch away from the game.
    if (IsMoviePlaying() && IsMovieStopping()) return;
    if (m_leavingOnDeactivate) return;
    if (m_screen.IsFullScreen()) {
        m_fullScreenOnActivate = true;
        m_leavingOnDeactivate = true;
        m_screen.ChangeScreen(kFullScreenWidth, kFullScreenHeight, kFullScreenBits, false);
        RefitMovie();
        ShowWindow(hwnd, SW_MINIMIZE);
        m_leavingOnDeactivate = false;
    } else {
        m_fullScreenOnActivate = false;
    }
}

intptr_t CEngine::OnMessage(OrvHwnd window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    HWND hwnd = static_cast<HWND>(window);
    switch (message) {
        case WM_COMMAND:
            if (LOWORD(wParam) == ORV_ID_TOGGLE_FULL_SCREEN) ToggleFullScreen();
            return 0;
        case WM_SETCURSOR:
            // The class has no cursor: the system must never reset ours.
            if (m_cursor != nullptr) SetCursor(m_cursor);
            return 1;
        case WM_ACTIVATEAPP:
            OnActivateApp(hwnd, wParam != 0);
            return 0;
        default:
            return 0;
    }
}
