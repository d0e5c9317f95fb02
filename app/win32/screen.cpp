// The back buffer and its presentation (the display modes are in
// screen_display_mode.cpp).
#include "app/win32/screen.h"

static_assert(sizeof(RECT) == sizeof(OrvRect), "dirty rectangles are RECTs");

CScreen::CScreen(HWND window, CMessageHandlerList& handlers, CImageFactory& factory)
    : m_backBuffer(factory.CreateImage()),
      m_presentMode(kPresentNormal),
      m_handlers(handlers),
      m_hwnd(window),
      m_fullScreen(false),
      m_savedLeft(0),
      m_savedTop(0),
      m_savedWidth(0),
      m_savedHeight(0),
      m_savedStyle(0),
      m_changeDisplay(&ChangeDisplaySettingsA) {
    // Once sized, the pixels live in a DIB section with a memory DC, which
    // is what painting copies from.
    if (m_backBuffer) m_backBuffer->SetGdiBacked(true);
    m_handlers.Add(this);
}

int CScreen::Create(int width, int height, int format) {
    if (!m_backBuffer) return 2;
    return m_backBuffer->Create(width, height, format);
}

SharedPtr<CImage> CScreen::GetBackBuffer() { return m_backBuffer; }

bool CScreen::GetMode(int* width, int* height, int* bitsPerPixel, bool* fullScreen) {
    CImage* image = m_backBuffer.Get();
    if (width != nullptr) *width = image != nullptr ? image->GetWidth() : 0;
    if (height != nullptr) *height = image != nullptr ? image->GetHeight() : 0;
    if (bitsPerPixel != nullptr) *bitsPerPixel = image != nullptr ? image->GetBitsPerPixel() : 0;
    if (fullScreen != nullptr) *fullScreen = m_fullScreen;
    return m_fullScreen;
}

bool CScreen::IsFullScreen() { return m_fullScreen; }

int CScreen::Present(CDirtyRectList& list) {
    const int count = list.GetCount();
    const OrvRect* rects = list.GetRects();
    for (int i = 0; i < count; ++i) {
        const int result = PresentRect(reinterpret_cast<const RECT*>(&rects[i]));
        if (result != 0) return result;
    }
    return 0;
}

int CScreen::PresentRect(const RECT* rect) {
    // While a movie plays it owns the window's picture.
    if (m_presentMode == kPresentSuspended) return 0;
    // A null window would invalidate every window of the desktop.
    if (m_hwnd != nullptr) InvalidateRect(m_hwnd, rect, FALSE);
    return 0;
}

void CScreen::SetPresentMode(int mode) { m_presentMode = mode; }

int CScreen::GetPresentMode() { return m_presentMode; }

intptr_t CScreen::OnMessage(OrvHwnd window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    HWND hwnd = static_cast<HWND>(window);
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC target = BeginPaint(hwnd, &paint);
            HDC source = nullptr;
            if (m_presentMode != kPresentSuspended && m_backBuffer) {
                source = static_cast<HDC>(m_backBuffer->GetDeviceContext());
            }
            if (target != nullptr && source != nullptr) {
                const RECT& area = paint.rcPaint;
                BitBlt(target, area.left, area.top, area.right - area.left, area.bottom - area.top, source,
                       area.left, area.top, SRCCOPY);
            }
            EndPaint(hwnd, &paint);
            // Later handlers still see the message; the region is valid now.
            return 0;
        }
        case WM_ERASEBKGND: {
            HDC source = nullptr;
            if (m_presentMode != kPresentSuspended && m_backBuffer) {
                source = static_cast<HDC>(m_backBuffer->GetDeviceContext());
            }
            if (source != nullptr) {
                HDC target = GetDC(hwnd);
                if (target != nullptr) {
                    BitBlt(target, 0, 0, m_backBuffer->GetWidth(), m_backBuffer->GetHeight(), source, 0, 0,
                           SRCCOPY);
                    ReleaseDC(hwnd, target);
                }
            }
            // Handled in every case: the class's white brush never paints
            // over the game or a movie.
            return 1;
        }
        default:
            return 0;
    }
}
