#include "app/win32/window_app.h"

#include "app/app_registry.h"
#include "app/program.h"

CWindowApp::CWindowApp() : m_running(false), m_quitRequested(false) {
    CAppRegistry::Instance().SetWindowApp(this);
}

CWindowApp::~CWindowApp() {
    // The window goes before the rest of the object: none of its messages
    // may reach this handler once the derived parts are gone.
    m_window.RemoveHandler(this);
    m_window.Destroy();
    CAppRegistry::Instance().RemoveWindowApp(this);
}

int CWindowApp::ShowCommand() {
    CProgram* program = CProgram::Current();
    return program != nullptr ? program->GetShowCommand() : SW_SHOWNORMAL;
}

int CWindowApp::Run() {
    WindowParams params;
    if (PrepareWindow(params) != 0) return kPrepareRefused;
    if (m_window.Create(params, nullptr) != CWindow::kCreated) return kWindowFailed;

    HWND hwnd = m_window.GetHwnd();
    ShowWindow(hwnd, ShowCommand());
    UpdateWindow(hwnd);
    m_window.AddHandler(this);

    m_running = true;
    OnRun();
    m_running = false;

    m_window.RemoveHandler(this);
    return kRan;
}

bool CWindowApp::PumpMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        // WM_QUIT is removed like any other message; the running flag alone
        // decides when the application ends.
        if (TranslateAccel(&message) != 0) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    m_timerEvents.Dispatch();
    return m_running;
}

void CWindowApp::Quit() {
    m_quitRequested = true;
    PostMessageA(m_window.GetHwnd(), WM_CLOSE, 0, 0);
}

HWND CWindowApp::GetHwnd() { return m_window.GetHwnd(); }

CWindow& CWindowApp::GetWindow() { return m_window; }

CTimerEventQueue& CWindowApp::GetTimerEvents() { return m_timerEvents; }

int CWindowApp::TranslateAccel(MSG* message) { return 0; }

int CWindowApp::PrepareWindow(WindowParams& params) { return 0; }

int CWindowApp::OnCloseQuery() { return 0; }

intptr_t CWindowApp::OnMessage(OrvHwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message != WM_CLOSE) return 0;
    if (!m_quitRequested && OnCloseQuery() != 0) return 1;
    m_running = false;
    return 1;
}
