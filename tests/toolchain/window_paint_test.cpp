// A real window under the test X server: what WM_PAINT fills is what GDI
// reads back from the window, both with GetPixel and with a BitBlt into a DIB.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

const COLORREF kFill = RGB(12, 200, 34);
const COLORREF kCorner = RGB(250, 16, 128);
// Set by PaintProc and cleared in SetUp, since a global would otherwise carry over from the test
// before.
bool g_painted = false;

LRESULT CALLBACK PaintProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    // BeginPaint also validates the update region; without it Windows would keep sending WM_PAINT.
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    HBRUSH fill = CreateSolidBrush(kFill);
    FillRect(dc, &client, fill);
    DeleteObject(fill);
    RECT corner = {0, 0, 8, 8};
    HBRUSH mark = CreateSolidBrush(kCorner);
    // Drawn second so that it covers the fill. The right and bottom edges are exclusive: pixels 0
    // to 7 are marked.
    FillRect(dc, &corner, mark);
    DeleteObject(mark);
    EndPaint(hwnd, &ps);
    g_painted = true;
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

void PumpUntilPainted(DWORD timeout_ms) {
  const DWORD start = GetTickCount();
  // The unsigned difference stays right even when the tick count wraps around to zero.
  while (!g_painted && GetTickCount() - start < timeout_ms) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    Sleep(10);
  }
}

class WindowPaint : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = PaintProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "OrvPaintTest";
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClassA(&wc);  // fails harmlessly when already registered
    g_painted = false;
    hwnd_ = CreateWindowExA(0, "OrvPaintTest", "paint test", WS_OVERLAPPEDWINDOW, 40, 40, 240, 180,
                            nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(hwnd_, nullptr) << "CreateWindowEx failed: " << GetLastError();
    ShowWindow(hwnd_, SW_SHOW);
    // Sends WM_PAINT straight to PaintProc if an area is already invalid; the pump below covers a
    // paint that comes later.
    UpdateWindow(hwnd_);
    PumpUntilPainted(10000);
    ASSERT_TRUE(g_painted) << "no WM_PAINT within 10 s";
    // GDI may batch drawing calls, so they are flushed before a test reads pixels.
    GdiFlush();
  }
  void TearDown() override {
    if (hwnd_) DestroyWindow(hwnd_);
  }
  HWND hwnd_ = nullptr;
};

TEST_F(WindowPaint, GetPixelReadsThePaintedColours) {
  HDC dc = GetDC(hwnd_);
  ASSERT_NE(dc, nullptr);
  // (100, 60) lies outside the 8 by 8 corner, (3, 3) inside it.
  EXPECT_EQ(GetPixel(dc, 100, 60), kFill);
  EXPECT_EQ(GetPixel(dc, 3, 3), kCorner);
  ReleaseDC(hwnd_, dc);
}

TEST_F(WindowPaint, BitBltCopiesTheClientAreaIntoADib) {
  RECT client;
  GetClientRect(hwnd_, &client);
  const int w = client.right, h = client.bottom;
  ASSERT_GT(w, 16);
  ASSERT_GT(h, 16);

  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  // With row 0 at the top and 4 bytes per pixel, rows need no padding and pixel (x, y) is px[y * w
  // + x].
  bi.bmiHeader.biHeight = -h;  // top-down
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC window_dc = GetDC(hwnd_);
  HDC mem = CreateCompatibleDC(window_dc);
  HBITMAP dib = CreateDIBSection(window_dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  HGDIOBJ old = SelectObject(mem, dib);
  ASSERT_TRUE(BitBlt(mem, 0, 0, w, h, window_dc, 0, 0, SRCCOPY));
  // The bits are read directly through memory, so the blit must have finished first.
  GdiFlush();

  // COLORREF keeps red in the low byte, the DIB keeps blue there: kFill is 0x22C80C as a COLORREF
  // but 0x0CC822 here. The mask drops the unused top byte.
  const auto* px = static_cast<const uint32_t*>(bits);
  // DIB pixels are 0x00RRGGBB.
  EXPECT_EQ(px[60 * w + 100] & 0xFFFFFF, 0x0CC822u);
  EXPECT_EQ(px[3 * w + 3] & 0xFFFFFF, 0xFA1080u);

  // A bitmap must be deselected from its DC before it can be deleted.
  SelectObject(mem, old);
  DeleteObject(dib);
  DeleteDC(mem);
  ReleaseDC(hwnd_, window_dc);
}

}  // namespace
