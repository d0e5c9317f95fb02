// Rectangles from the (x, y, width, height) a script passes, and the dirty
// rectangles of the back buffer.
#pragma once

#include "CPlugInManager.h"

namespace draw {

// Coordinates are held within +-kCoordLimit: far beyond any image, so the
// drawing is the same, and the rasteriser's edge arithmetic (an edge plus a
// thickness) stays inside 32 bits.
const int kCoordLimit = 1 << 29;

int ClampCoord(long long value);

// (x, y) to (x + width, y + height), clamped as above.
OrvRect RectOf(int x, int y, int width, int height);

// Adds the part of rect that lies on the image (the back buffer) to the
// engine's dirty list; nothing when that part is empty.
void MarkDirty(CPlugInManager* manager, CImage* screen, const OrvRect& rect);

}  // namespace draw
