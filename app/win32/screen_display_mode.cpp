// Switching the display between a window on the desktop and exclusive full
// screen.
#include <algorithm>

#include "app/win32/screen.h"

namespace {

// The display-mode record as ChangeDisplaySettingsA expects it here: size,
// fields and the three values, everything else zero.
static_assert(sizeof(DEVMODEA) == 156, "DEVMODEA of the display-mode call");

const DWORD kFrameChanged = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED;
// Time given to the display and the other windows to settle after a change.
const DWORD kSettleMs = 200;
const DWORD kRestoreSettleMs = 100;

RECT WindowRectFor(HWND hwnd, int width, int height, DWORD style) {
    RECT rect = {0, 0, width, height};
    AdjustWindowRect(&rect, style, IsMenu(GetMenu(hwnd)));
    return rect;
}

}  // namespace

void CScreen::SetChangeDisplayProc(ChangeDisplayProc proc) { m_changeDisplay = proc != nullptr ? proc : &ChangeDisplaySettingsA; }

int CScreen::ChangeScreen(int width, int height, int bitsPerPixel, bool fullScreen) {
    if (fullScreen) return EnterFullScreen(width, height, bitsPerPixel);
    LeaveFullScreen(width, height);
    return kScreenChanged;
}

int CScreen::EnterFullScreen(int width, int height, int bitsPerPixel) {
    // The windowed state is saved only when leaving it: saving again while
    // full screen would make the full-screen popup the state to return to.
    const bool wasFullScreen = m_fullScreen;
    if (!wasFullScreen) {
        RECT rect;
        if (GetWindowRect(m_hwnd, &rect)) {
            m_savedLeft = rect.left;
            m_savedTop = rect.top;
            m_savedWidth = rect.right - rect.left;
            m_savedHeight = rect.bottom - rect.top;
        }
        m_savedStyle = static_cast<DWORD>(GetWindowLongA(m_hwnd, GWL_STYLE));
        SaveOtherPlacements();
    }

    DEVMODEA mode;
    ZeroMemory(&mode, sizeof mode);
    mode.dmSize = sizeof mode;
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    mode.dmPelsWidth = static_cast<DWORD>(width);
    mode.dmPelsHeight = static_cast<DWORD>(height);
    mode.dmBitsPerPel = static_cast<DWORD>(bitsPerPixel);
    if (m_changeDisplay(&mode, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL) {
        // A refused change leaves the display as it was: still in the earlier
        // full-screen mode if there was one, so that leaving it later restores
        // the desktop.
        m_fullScreen = wasFullScreen;
        return kModeRefused;
    }

    const RECT rect = WindowRectFor(m_hwnd, width, height, WS_POPUP | WS_VISIBLE);
    ShowWindow(m_hwnd, SW_HIDE);
    SetWindowLongA(m_hwnd, GWL_STYLE, WS_POPUP);
    SetWindowPos(m_hwnd, HWND_TOP, 0, 0, rect.right - rect.left, rect.bottom - rect.top, 0);
    SetWindowPos(m_hwnd, nullptr, 0, 0, 0, 0, kFrameChanged);
    ShowWindow(m_hwnd, SW_SHOW);
    Sleep(kSettleMs);
    SetForegroundWindow(m_hwnd);
    m_fullScreen = true;
    return kScreenChanged;
}

void CScreen::LeaveFullScreen(int width, int height) {
    const RECT rect = WindowRectFor(m_hwnd, width, height, m_savedStyle);
    if (!m_fullScreen) return;
    m_fullScreen = false;
    m_changeDisplay(nullptr, 0);  // back to the desktop mode of the registry
    Sleep(kSettleMs);

    SetWindowLongA(m_hwnd, GWL_STYLE, static_cast<LONG>(m_savedStyle));
    SetWindowPos(m_hwnd, nullptr, m_savedLeft, m_savedTop, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOZORDER | SWP_FRAMECHANGED);
    SetWindowPos(m_hwnd, nullptr, 0, 0, 0, 0, kFrameChanged);
    RestorePlacements();
    m_savedPlacements.clear();
}

CScreen::~CScreen() {
    if (m_fullScreen) {
        m_fullScreen = false;
        m_changeDisplay(nullptr, 0);
        SetWindowLongA(m_hwnd, GWL_STYLE, static_cast<LONG>(m_savedStyle));
        SetWindowPos(m_hwnd, nullptr, m_savedLeft, m_savedTop, m_savedWidth, m_savedHeight,
                     SWP_NOZORDER | SWP_FRAMECHANGED);
        SetWindowPos(m_hwnd, nullptr, 0, 0, 0, 0, kFrameChanged);
        RestorePlacements();
        Sleep(kRestoreSettleMs);
    }
    m_handlers.Remove(this);
}

const std::vector<SavedPlacement>& CScreen::GetSavedPlacements() { return m_savedPlacements; }

void CScreen::SavePlacement(HWND hwnd) {
    SavedPlacement saved;
    ZeroMemory(&saved, sizeof saved);
    saved.placement.length = sizeof saved.placement;
    saved.hwnd = hwnd;
    if (GetWindowPlacement(hwnd, &saved.placement)) m_savedPlacements.push_back(saved);
}

void CScreen::ClearSavedPlacements() { m_savedPlacements.clear(); }

void CScreen::SaveOtherPlacements() { EnumWindows(&CScreen::SaveWindowProc, reinterpret_cast<LPARAM>(this)); }

void CScreen::RestorePlacements() { EnumWindows(&CScreen::RestoreWindowProc, reinterpret_cast<LPARAM>(this)); }

BOOL CALLBACK CScreen::SaveWindowProc(HWND hwnd, LPARAM param) {
    CScreen* screen = reinterpret_cast<CScreen*>(param);
    if (hwnd != screen->m_hwnd && IsWindowVisible(hwnd) && GetWindow(hwnd, GW_OWNER) == nullptr) {
        screen->SavePlacement(hwnd);
    }
    return TRUE;
}

BOOL CALLBACK CScreen::RestoreWindowProc(HWND hwnd, LPARAM param) {
    CScreen* screen = reinterpret_cast<CScreen*>(param);
    // Windows that appeared while full screen are not in the list and stay
    // where they are; a handle saved twice gets its first placement.
    const std::vector<SavedPlacement>& saved = screen->m_savedPlacements;
    auto found = std::find_if(saved.begin(), saved.end(), [hwnd](const SavedPlacement& s) { return s.hwnd == hwnd; });
    if (found != saved.end()) SetWindowPlacement(hwnd, &found->placement);
    return TRUE;
}
