// Pixel formats of images and their sizes.
#pragma once

#include "plugin/CImage.h"

enum PixelFormat {
    None = ORV_PIXEL_NONE,
    Gray8 = ORV_PIXEL_GRAY8,
    BGR24 = ORV_PIXEL_BGR24,
    BGRX32 = ORV_PIXEL_BGRX32,
    BGRA32 = ORV_PIXEL_BGRA32
};

// 1, 3 or 4 for the known formats; 0 for None and any other value.
inline int BytesPerPixel(int format) {
    switch (format) {
    case Gray8: return 1;
    case BGR24: return 3;
    case BGRX32:
    case BGRA32: return 4;
    default: return 0;
    }
}

inline int BitsPerPixel(int format) { return BytesPerPixel(format) * 8; }

inline bool IsKnownFormat(int format) { return format >= Gray8 && format <= BGRA32; }

// Bytes from one row to the next: the width rounded up to a multiple of 4
// pixels, times the bytes per pixel (so the pitch is always a multiple of 4).
inline int PitchFor(int width, int format) { return ((width + 3) & ~3) * BytesPerPixel(format); }
