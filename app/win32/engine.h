// CEngine: owns every engine service and runs the frame loop. Start-up loads
// the cursor, the key poller, the sound output and the native namespaces,
// loads "main.ac" with its plug-in modules, hands them the plug-in manager
// and calls the script function "Initialize"; each frame runs the scripts to
// their next suspend, presents the changed rectangles, waits out the frame
// and samples the input devices; shutdown calls "Uninitialize", unloads the
// program and stops the sound output.
//
// Members are built in the order below and destroyed in reverse. One engine
// exists at a time; CEngine::Current() names it for the native libraries.
#pragma once

#include <windows.h>

#include "app/dirty_rect_list.h"
#include "app/frame_timer.h"
#include "app/message_handler.h"
#include "app/win32/engine_image_factory.h"
#include "app/win32/plugin_manager.h"
#include "app/win32/screen.h"
#include "app/win32/window_app.h"
#include "audio/sound_manager.h"
#include "movie/movie_player.h"
#include "natives/keyboard_device.h"
#include "natives/mouse_device.h"
#include "natives/movie_library.h"
#include "natives/native_services.h"
#include "natives/sound_library.h"
#include "script/runtime/run_watchdog.h"
#include "script/runtime/script_engine.h"

#include <memory>

class CEngine;

// The engine's first part: its entry in the thread's application registry
// and the window application it runs in.
class CEngineRegistration {
protected:
    CEngineRegistration(CEngine* engine, CWindowApp& app);
    ~CEngineRegistration();

    CWindowApp& m_app;

private:
    CEngine* m_engine;
};

// MessageBoxA's shape; tests put a stand-in in its place.
typedef int(WINAPI* MessageBoxProc)(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

class CEngine : private CEngineRegistration, public CMessageHandler {
public:
    // Display mode of full screen.
    enum { kFullScreenWidth = 800, kFullScreenHeight = 600, kFullScreenBits = 32 };
    // Frames per second.
    enum { kFrameRate = 60 };

    // app must have created its main window.
    explicit CEngine(CWindowApp& app);
    virtual ~CEngine();

    // Startup, the frame loop while the application runs and a script frame
    // suspends, then Shutdown. Returns at once when Startup fails.
    virtual void Run();
    // Forwards to the window application.
    virtual bool PumpMessages();

    // 0 started, 1 stop without running ("main.ac" could not be loaded).
    int Startup();
    void Shutdown();
    // A user close request: asks the user while a movie plays, else lets the
    // script function "Close" decide.
    void CloseQuery();

    // The engine's window messages: Alt+Enter, the cursor, activation.
    intptr_t OnMessage(OrvHwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam) override;

    // Calls a script function by name without arguments; a name the program
    // does not define is ignored. Returns CScriptEngine::Call's result.
    int CallScript(const char* name);

    // The one engine, or null.
    static CEngine* Current();

    CWindowApp& GetWindowApp() { return m_app; }
    HWND GetHwnd() { return m_app.GetHwnd(); }
    CScreen& GetScreen() { return m_screen; }
    CDirtyRectListImpl& GetDirtyRectList() { return m_dirtyRects; }
    CScriptEngineImpl& GetScriptEngine() { return m_scriptEngine; }
    CPlugInManagerImpl& GetPlugInManager() { return m_plugInManager; }
    CMouseDevice& GetMouse() { return m_mouse; }
    CKeyboardDevice& GetKeyboard() { return m_keyboard; }
    CFrameTimer& GetFrameTimer() { return m_frameTimer; }
    CSoundManager& GetSoundManager() { return m_soundManager; }
    CSoundLibrary& GetSoundLibrary() { return m_soundLibrary; }
    HCURSOR GetGameCursor() const { return m_cursor; }
    bool IsFullScreenOnActivate() const { return m_fullScreenOnActivate; }
    bool IsRestorePending() const { return m_restorePending; }
    CMoviePlayer& GetMoviePlayer() { return m_moviePlayer; }
    bool IsMoviePlaying() { return m_moviePlayer.IsPlay(); }
    // The movie's playback is being stopped at this moment (with
    // IsMoviePlaying: Stop has begun and not yet released the graph).
    bool IsMovieStopping() { return m_moviePlayer.IsStopped(); }

    // Replaces the message box of the load failure, of the close question
    // and of the watchdog's question.
    void SetMessageBoxProc(MessageBoxProc proc);

    // The watch over scripts that do not reach "suspend": there only when
    // "main.ac" has its side file of debug information (engine_watchdog.cpp).
    CRunWatchdog* GetWatchdog() { return m_watchdog.get(); }

    CEngine(const CEngine&) = delete;
    CEngine& operator=(const CEngine&) = delete;

private:
    void LoadGameCursor();
    void ReleaseGameCursor();
    void OnActivateApp(HWND hwnd, bool active);
    void ToggleFullScreen();
    // Frame loop step that re-enters full screen after reactivation.
    void RestoreFullScreen();
    void ResetInput();
    // A playing movie's video window follows the client area after the
    // display mode changed.
    void RefitMovie();
    // Watches the scripts when the program has its debug information.
    void StartWatchdog();
    static uint32_t WatchdogClock(void* context);
    static bool AskToEndStuckScript(void* context, uint32_t seconds, const std::string& place);

    // 3. Image factory and the thread's image codec.
    CEngineImageFactory m_imageFactory;
    // 4. Sound manager, the thread's; Startup starts its output (DirectSound
    //    on the main window, a handler of its messages) and Shutdown stops
    //    it. Fades run on the application's timer events.
    CSoundManager m_soundManager;
    // 5. The game cursor and the one it replaced.
    HCURSOR m_cursor;
    HCURSOR m_previousCursor;
    // 6. The movie player: its video window covers the client area while a
    //    movie plays.
    CMoviePlayer m_moviePlayer;
    // 7. Input devices.
    CMouseDevice m_mouse;
    CKeyboardDevice m_keyboard;
    // 8. Frame pacer.
    CFrameTimer m_frameTimer;
    // 9, 10. Back buffer and the rectangles changed this frame.
    CScreen m_screen;
    CDirtyRectListImpl m_dirtyRects;
    // 11. Script engine with its machine, program and plug-in modules.
    CScriptEngineImpl m_scriptEngine;
    // 12.
    CPlugInManagerImpl m_plugInManager;
    // 13. Native libraries. Mouse and Key and Window keep no state:
    //     registering them at start-up is all they need. Sound keeps the
    //     scripts' sound handles; Movie switches the screen's presentation
    //     while a movie plays.
    CSoundLibrary m_soundLibrary;
    CMovieLibrary m_movieLibrary;
    // 14. Full-screen restore after the application was reactivated.
    bool m_fullScreenOnActivate;
    bool m_restorePending;

    // The devices as the native libraries reach them while the engine exists.
    NativeServices m_nativeServices;
    bool m_handlerAdded;
    // Set while a deactivation is handled: the window's own minimising must
    // not count as a second switch away.
    bool m_leavingOnDeactivate;
    MessageBoxProc m_messageBox;
    std::unique_ptr<CRunWatchdog> m_watchdog;
};
