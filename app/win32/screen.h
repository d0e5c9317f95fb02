// CScreen: the back buffer the game draws into and its way to the main
// window. Presenting invalidates the changed rectangles; the screen's message
// handler answers the resulting WM_PAINT by copying the invalid region 1:1
// from the back buffer with BitBlt. The other half of the screen switches
// the display between a window on the desktop and exclusive full screen,
// saving and restoring the placements of the other windows on the desktop.
#pragma once

#include <windows.h>

#include <vector>

#include "app/message_handler.h"
#include "app/message_handler_list.h"
#include "app/shared_ptr.h"
#include "graphics/image_factory.h"
#include "plugin/CDirtyRectList.h"
#include "plugin/CImage.h"

// ChangeDisplaySettingsA's shape; tests put a stand-in in its place.
typedef LONG(WINAPI* ChangeDisplayProc)(DEVMODEA* mode, DWORD flags);

struct SavedPlacement {
    WINDOWPLACEMENT placement;
    HWND hwnd;
};

class CScreen : public CMessageHandler {
public:
    // Presentation modes.
    enum { kPresentNormal = 0, kPresentSuspended = 2 };
    // ChangeScreen results.
    enum { kScreenChanged = 0, kModeRefused = 1 };

    // Makes the (empty, GDI-backed) back buffer with factory and registers
    // the screen's message handler on the window's list.
    CScreen(HWND window, CMessageHandlerList& handlers, CImageFactory& factory);
    // Leaves full screen first, then removes the message handler.
    ~CScreen() override;

    // WM_PAINT and WM_ERASEBKGND from the back buffer.
    intptr_t OnMessage(OrvHwnd hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    // Sizes the back buffer; the image's Create result (0 = success).
    virtual int Create(int width, int height, int format);
    // The same image object for the whole run; its pixels move on resize.
    virtual SharedPtr<CImage> GetBackBuffer();
    // 0 switched (or nothing to do), 1 the display refused the mode.
    virtual int ChangeScreen(int width, int height, int bitsPerPixel, bool fullScreen);
    // The back buffer's size and bits per pixel and the full-screen flag;
    // returns the flag. Any pointer may be null.
    virtual bool GetMode(int* width, int* height, int* bitsPerPixel, bool* fullScreen);
    virtual bool IsFullScreen();
    // Invalidates every listed rectangle; the first nonzero PresentRect
    // result, else 0.
    virtual int Present(CDirtyRectList& list);
    // Invalidates rect (null: the whole client area) unless presentation is
    // suspended. Always 0.
    virtual int PresentRect(const RECT* rect);
    virtual void SetPresentMode(int mode);
    virtual int GetPresentMode();
    virtual const std::vector<SavedPlacement>& GetSavedPlacements();
    // Appends the window's current placement to the saved list.
    virtual void SavePlacement(HWND hwnd);
    virtual void ClearSavedPlacements();

    // Replaces the display-mode call (ChangeDisplaySettingsA by default).
    void SetChangeDisplayProc(ChangeDisplayProc proc);
    HWND GetWindowHandle() const { return m_hwnd; }

    CScreen(const CScreen&) = delete;
    CScreen& operator=(const CScreen&) = delete;

private:
    int EnterFullScreen(int width, int height, int bitsPerPixel);
    void LeaveFullScreen(int width, int height);
    // Saves every visible unowned top-level window other than the main one.
    void SaveOtherPlacements();
    // Gives the saved windows that still exist their saved placements.
    void RestorePlacements();
    static BOOL CALLBACK SaveWindowProc(HWND hwnd, LPARAM screen);
    static BOOL CALLBACK RestoreWindowProc(HWND hwnd, LPARAM screen);

    SharedPtr<CImage> m_backBuffer;
    int m_presentMode;
    CMessageHandlerList& m_handlers;
    HWND m_hwnd;
    bool m_fullScreen;
    int m_savedLeft;
    int m_savedTop;
    int m_savedWidth;
    int m_savedHeight;
    DWORD m_savedStyle;
    std::vector<SavedPlacement> m_savedPlacements;
    ChangeDisplayProc m_changeDisplay;
};
