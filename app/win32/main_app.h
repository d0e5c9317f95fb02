// CMainApp: the engine's window application. It prepares the fixed-size main
// window with the Alt+Enter accelerator, and while it runs it owns the one
// CEngine and runs its frame loop. A user close request goes to the engine.
#pragma once

#include <windows.h>

#include "app/win32/window_app.h"

class CEngine;

class CMainApp : public CWindowApp {
public:
    CMainApp();
    ~CMainApp() override;

    // Makes the executable's directory current, builds the engine, runs its
    // frame loop and destroys it.
    void OnRun() override;
    int TranslateAccel(MSG* message) override;
    // Empty title, the fixed frame style, and the accelerator table "Accel".
    int PrepareWindow(WindowParams& params) override;
    // Hands the request to the engine and swallows it.
    int OnCloseQuery() override;

    // Null outside OnRun.
    CEngine* GetEngine() { return m_engine; }
    // The table loaded by PrepareWindow (null when the resource is missing).
    HACCEL GetAccelerators() const { return m_accelerators; }

protected:
    // Runs the engine's frame loop as this application's engine: close
    // requests reach it while it runs.
    void RunEngine(CEngine& engine);

private:
    HACCEL m_accelerators;
    CEngine* m_engine;
};
