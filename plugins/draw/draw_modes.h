// The drawing modes of draw_api.h turned into the image's operations.
#pragma once

#include "CImage.h"

namespace draw {

// Images accept every mode; fills and masks every mode but kModeGray (for a
// plain colour, copy and alpha are the same thing).
bool IsImageMode(int mode);
bool IsColourMode(int mode);

// Copy, Blend, BlendAdd, BlendSub, BlendGray or BlendOpacity of src's
// srcRect drawn at (x, y) with the given size. The mode must be valid.
int DrawImage(CImage* dst, int x, int y, const OrvSize& size, CImage* src, const OrvRect& srcRect, int mode);
// FillRect, FillRectAdd, FillRectSub or FillRectOpacity.
int FillArea(CImage* dst, OrvColor color, const OrvRect& rect, int mode);
// FillMask, FillMaskAdd, FillMaskSub or FillMaskOpacity, the mask
// stretched over rect.
int PaintMask(CImage* dst, OrvColor color, CImage* mask, const OrvRect& rect, int mode);

}  // namespace draw
