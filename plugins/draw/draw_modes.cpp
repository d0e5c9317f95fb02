/*
 * Checks a script's drawing mode and turns it into the matching CImage call for images, filled
 * areas and masks. The drawing functions do not validate: whatever their switch does not name is
 * taken as an opacity mode. Callers must therefore test with IsImageMode or IsColourMode first.
 */
#include "draw_modes.h"

#include "draw_api.h"

namespace draw {

namespace {

// Both ends count: 0x1000 is opacity 0 and 0x1100 is opacity 256.
bool IsOpacityMode(int mode) { return mode >= kModeOpacity && mode <= kModeOpacity + kMaxOpacity; }

}  // namespace

bool IsImageMode(int mode) { return (mode >= kModeCopy && mode <= kModeGray) || IsOpacityMode(mode); }

// Grey conversion needs source pixels, so a plain colour cannot use it. Let through to FillArea,
// mode 4 would reach the default case as opacity 4 - 4096 = -4092.
bool IsColourMode(int mode) { return IsImageMode(mode) && mode != kModeGray; }

int DrawImage(CImage* dst, int x, int y, const OrvSize& size, CImage* src, const OrvRect& srcRect, int mode) {
    switch (mode) {
    case kModeCopy: return dst->Copy(x, y, &size, src, &srcRect, nullptr);
    case kModeAlpha: return dst->Blend(x, y, &size, src, &srcRect, nullptr);
    case kModeAdd: return dst->BlendAdd(x, y, &size, src, &srcRect, nullptr);
    case kModeSub: return dst->BlendSub(x, y, &size, src, &srcRect, nullptr);
    case kModeGray: return dst->BlendGray(x, y, &size, src, &srcRect, nullptr);
    default: return dst->BlendOpacity(x, y, &size, src, &srcRect, mode - kModeOpacity, nullptr);
    }
}

int FillArea(CImage* dst, OrvColor color, const OrvRect& rect, int mode) {
    switch (mode) {
    case kModeCopy:
    case kModeAlpha: return dst->FillRect(color, &rect);
    case kModeAdd: return dst->FillRectAdd(color, &rect);
    case kModeSub: return dst->FillRectSub(color, &rect);
    default: return dst->FillRectOpacity(color, &rect, mode - kModeOpacity);
    }
}

int PaintMask(CImage* dst, OrvColor color, CImage* mask, const OrvRect& rect, int mode) {
    switch (mode) {
    case kModeCopy:
    case kModeAlpha: return dst->FillMask(color, mask, &rect, nullptr);
    case kModeAdd: return dst->FillMaskAdd(color, mask, &rect, nullptr);
    case kModeSub: return dst->FillMaskSub(color, mask, &rect, nullptr);
    default: return dst->FillMaskOpacity(color, mask, &rect, mode - kModeOpacity, nullptr);
    }
}

}  // namespace draw
