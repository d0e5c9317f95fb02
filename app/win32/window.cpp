/*
 * Creates, serves and tears down one top-level window together with the window class registered
 * for it. Create registers the class, makes the window, stores the object pointer in the window's
 * user data and then puts the object into its own handler list. From then on WindowProc takes the
 * pointer back from the handle and passes messages to that list, with DefaultWindowProc as the
 * fallback. Destroy ends the window before the class, because Windows refuses to unregister a
 * class that still has windows.
 */
#include "app/win32/window.h"

#include "app/program.h"

// Create and Destroy both ask here, because a class is found again only under the module it was
// registered with. The fallback is the executable's own module, the same handle Windows passes to
// WinMain.
HINSTANCE AppInstance() {
    CProgram* program = CProgram::Current();
    if (program != nullptr && program->GetInstance() != nullptr) {
        return static_cast<HINSTANCE>(program->GetInstance());
    }
    return GetModuleHandleA(nullptr);
}

intptr_t DefaultWindowProc(OrvHwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return DefWindowProcA(static_cast<HWND>(hwnd), message, wParam, lParam);
}

CWindow::CWindow() : m_hwnd(nullptr), m_quitOnDestroy(false) {}

CWindow::~CWindow() { Destroy(); }

int CWindow::Create(const WindowParams& params, HWND parent) {
    // One window per object: a second one would be lost to Destroy.
    if (m_hwnd != nullptr) return kCreateWindowFailed;

    HINSTANCE instance = AppInstance();
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = &CWindow::WindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, "icon");
    windowClass.hIconSm = LoadIconA(instance, "icon");
    windowClass.hCursor = nullptr;  // the engine sets the cursor itself
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = params.className.c_str();
    if (RegisterClassExA(&windowClass) == 0) return kRegisterClassFailed;
    // Set only after a successful registration, so Destroy leaves alone a class of this name that
    // something else registered.
    m_registeredClass = params.className;

    HWND hwnd = CreateWindowExA(0, params.className.c_str(), params.title.c_str(), params.style, params.x,
                                params.y, params.width, params.height, parent, params.menu, instance, nullptr);
    if (hwnd == nullptr) {
        // Without this the name would stay taken and the next Create would fail at registration.
        UnregisterClassA(m_registeredClass.c_str(), instance);
        m_registeredClass.clear();
        return kCreateWindowFailed;
    }
    m_hwnd = hwnd;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_handlers.Add(this);
    return kCreated;
}

void CWindow::Destroy() {
    if (m_hwnd != nullptr) {
        DestroyWindow(m_hwnd);
        // WM_NCDESTROY has forgotten the handle; a window destroyed by
        // another thread's call never sent it here, so forget it anyway.
        m_hwnd = nullptr;
    }
    if (!m_registeredClass.empty()) {
        UnregisterClassA(m_registeredClass.c_str(), AppInstance());
        m_registeredClass.clear();
    }
    // Removed last: DestroyWindow sends WM_DESTROY and WM_NCDESTROY before it returns, and
    // OnMessage sees them only while the object is in the list.
    m_handlers.Remove(this);
}

HWND CWindow::GetHwnd() { return m_hwnd; }

CMessageHandlerList& CWindow::GetHandlers() { return m_handlers; }

void CWindow::SetQuitOnDestroy(bool quit) { m_quitOnDestroy = quit; }

bool CWindow::GetQuitOnDestroy() { return m_quitOnDestroy; }

void CWindow::AddHandler(CMessageHandler* handler) { m_handlers.Add(handler); }

void CWindow::RemoveHandler(CMessageHandler* handler) { m_handlers.Remove(handler); }

intptr_t CWindow::OnMessage(OrvHwnd window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    HWND hwnd = static_cast<HWND>(window);
    switch (message) {
        case WM_DESTROY:
            ShowWindow(hwnd, SW_HIDE);
            SetWindowLongA(hwnd, GWL_STYLE, WS_POPUP);
            // The style set above reaches the window's frame only through SWP_FRAMECHANGED.
            SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0,
                         SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
            if (m_quitOnDestroy) PostQuitMessage(0);
            break;
        case WM_NCDESTROY:
            // Lets GetHwnd and Destroy see that the window is gone even when something other than
            // Destroy ended it.
            if (hwnd == m_hwnd) m_hwnd = nullptr;
            break;
        default:
            break;
    }
    return 0;
}

LRESULT CALLBACK CWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages sent while CreateWindowExA runs arrive before the object is
    // attached: default processing.
    CWindow* window = reinterpret_cast<CWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (window == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
    LRESULT result = window->m_handlers.Dispatch(hwnd, message, wParam, lParam, &DefaultWindowProc);
    // Nothing of the object may be reached through a handle that is gone.
    if (message == WM_NCDESTROY) SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    return result;
}
