// DIB sections through GDI.
#include <windows.h>

#include <string.h>

#include "graphics/dib_section.h"

namespace {

// BITMAPINFO with a full 256-entry colour table, all zero.
struct BitmapInfo256 {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
};

}  // namespace

DibSectionResult CreateDibSection(int paddedWidth, int height, int bitCount, DibSection* out) {
    *out = DibSection();
    BitmapInfo256 info;
    memset(&info, 0, sizeof(info));
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = paddedWidth;
    info.header.biHeight = -height;  // top-down rows
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<WORD>(bitCount);
    info.header.biCompression = BI_RGB;

    // The screen DC only serves as the model for the bitmap and the memory DC, and is given back
    // on both paths.
    HDC screen = GetDC(nullptr);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                      &bits, nullptr, 0);
    if (!bitmap) {
        ReleaseDC(nullptr, screen);
        return kDibFailed;
    }
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    out->bits = static_cast<uint8_t*>(bits);
    out->bitmap = bitmap;
    out->dc = dc;
    // SelectObject returns the object it displaces, which has to be kept so that DestroyDibSection
    // can put it back.
    if (dc) out->previousBitmap = SelectObject(dc, bitmap);
    return kDibMade;
}

void DestroyDibSection(DibSection* section) {
    HDC dc = static_cast<HDC>(section->dc);
    if (dc) {
        // The order matters: GDI does not delete a bitmap that is still selected into a DC, so the
        // old one goes back first. Deleting the bitmap also frees the memory behind bits.
        if (section->previousBitmap) SelectObject(dc, static_cast<HGDIOBJ>(section->previousBitmap));
        DeleteDC(dc);
    }
    if (section->bitmap) DeleteObject(static_cast<HGDIOBJ>(section->bitmap));
    *section = DibSection();
}
