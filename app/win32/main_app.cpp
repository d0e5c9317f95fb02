/*
 * Ties the engine's lifetime to OnRun: it is a local there, built after the directory change and
 * destroyed before OnRun returns. Close requests reach it through a pointer that is set only
 * around its Run call.
 */
#include "app/win32/main_app.h"

#include "app/win32/engine.h"
#include "platform/os.h"

CMainApp::CMainApp() : m_accelerators(nullptr), m_engine(nullptr) {}

CMainApp::~CMainApp() {}

void CMainApp::OnRun() {
    // Every path the game uses is relative to the executable.
    os::SetCurrentDir(os::ModuleDirectory().c_str());
    CEngine engine(*this);
    RunEngine(engine);
}

void CMainApp::RunEngine(CEngine& engine) {
    m_engine = &engine;
    engine.Run();
    m_engine = nullptr;
}

int CMainApp::TranslateAccel(MSG* message) {
    if (m_accelerators == nullptr) return 0;
    return TranslateAcceleratorA(GetHwnd(), m_accelerators, message);
}

int CMainApp::PrepareWindow(WindowParams& params) {
    params.title.clear();
    params.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    // Resource accelerator tables are freed with the module.
    m_accelerators = LoadAcceleratorsA(AppInstance(), "Accel");
    return 0;
}

int CMainApp::OnCloseQuery() {
    // Null while the engine is being built or destroyed; a close request is then dropped.
    if (m_engine != nullptr) m_engine->CloseQuery();
    return 1;
}
