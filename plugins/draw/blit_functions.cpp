// Images drawn onto images: whole, a part, a part stretched, and masks
// painted in a colour.
#include "draw_functions.h"
#include "draw_messages.h"
#include "draw_modes.h"
#include "geometry.h"
#include "native_call.h"

namespace draw {

namespace {

// What every image-onto-image function does once its arguments are read:
// the checks the rasteriser cannot make, the drawing, the dirty rectangle.
// The part of the destination (x, y, w, h) that a draw of the source
// rectangle (sx, sy, sw, sh) changes. Unscaled, only the part of the source
// rectangle that lies on the source image is drawn, and the destination
// shrinks with it; a stretch draws nothing unless its source lies inside.
OrvRect ChangedArea(int x, int y, int w, int h, CImage* src, int sx, int sy, int sw, int sh) {
    OrvRect area = RectOf(x, y, w, h);
    if (w != sw || h != sh) return area;
    const long long cutLeft = sx < 0 ? -static_cast<long long>(sx) : 0;
    const long long cutTop = sy < 0 ? -static_cast<long long>(sy) : 0;
    const long long overRight = static_cast<long long>(sx) + sw - src->GetWidth();
    const long long overBottom = static_cast<long long>(sy) + sh - src->GetHeight();
    area.left = ClampCoord(area.left + cutLeft);
    area.top = ClampCoord(area.top + cutTop);
    if (overRight > 0) area.right = ClampCoord(area.right - overRight);
    if (overBottom > 0) area.bottom = ClampCoord(area.bottom - overBottom);
    return area;
}

// The source rectangle is (sx, sy, sw, sh); the destination (x, y, w, h).
int DrawChecked(NativeCall& call, CImage* dst, bool toScreen, int x, int y, int w, int h, CImage* src, int sx,
                int sy, int sw, int sh, int mode) {
    if (!call.Ok()) return call.Code();
    if (!IsImageMode(mode)) return call.Fail(kBadValue, draw_msg::kBadMode);
    // Source rows would be overwritten while they are still being read.
    if (src == dst) return call.Fail(kBadValue, draw_msg::kSelfDraw);
    const OrvSize size = {w, h};
    const int result = DrawImage(dst, x, y, size, src, RectOf(sx, sy, sw, sh), mode);
    if (result == kOk && toScreen) MarkDirty(call.Manager(), dst, ChangedArea(x, y, w, h, src, sx, sy, sw, sh));
    return result;
}

bool AnyNegative(int a, int b, int c = 0, int d = 0) { return a < 0 || b < 0 || c < 0 || d < 0; }

}  // namespace

int ORV_CDECL Blit(int argc, CScriptMachine* vm) {
    NativeCall call("Blit", argc, 5, vm);
    bool toScreen = false;
    CImage* dst = call.Image(0, &toScreen);
    const int x = call.Int(1), y = call.Int(2);
    CImage* src = call.Image(3);
    const int mode = call.Int(4);
    if (!call.Ok()) return call.Code();
    const int w = src->GetWidth(), h = src->GetHeight();
    return DrawChecked(call, dst, toScreen, x, y, w, h, src, 0, 0, w, h, mode);
}

int ORV_CDECL BlitPart(int argc, CScriptMachine* vm) {
    NativeCall call("BlitPart", argc, 9, vm);
    bool toScreen = false;
    CImage* dst = call.Image(0, &toScreen);
    const int x = call.Int(1), y = call.Int(2);
    CImage* src = call.Image(3);
    const int sx = call.Int(4), sy = call.Int(5), sw = call.Int(6), sh = call.Int(7);
    const int mode = call.Int(8);
    if (call.Ok() && AnyNegative(sw, sh)) call.Fail(kBadValue, draw_msg::kBadSize);
    return DrawChecked(call, dst, toScreen, x, y, sw, sh, src, sx, sy, sw, sh, mode);
}

int ORV_CDECL BlitStretch(int argc, CScriptMachine* vm) {
    NativeCall call("BlitStretch", argc, 11, vm);
    bool toScreen = false;
    CImage* dst = call.Image(0, &toScreen);
    const int x = call.Int(1), y = call.Int(2), w = call.Int(3), h = call.Int(4);
    CImage* src = call.Image(5);
    const int sx = call.Int(6), sy = call.Int(7), sw = call.Int(8), sh = call.Int(9);
    const int mode = call.Int(10);
    if (call.Ok() && AnyNegative(w, h, sw, sh)) call.Fail(kBadValue, draw_msg::kBadSize);
    return DrawChecked(call, dst, toScreen, x, y, w, h, src, sx, sy, sw, sh, mode);
}

int ORV_CDECL Mask(int argc, CScriptMachine* vm) {
    NativeCall call("Mask", argc, 6, vm);
    bool toScreen = false;
    CImage* dst = call.Image(0, &toScreen);
    const int x = call.Int(1), y = call.Int(2);
    CImage* mask = call.Image(3);
    const OrvColor color = static_cast<OrvColor>(call.Int(4));
    const int mode = call.Int(5);
    if (!call.Ok()) return call.Code();
    if (!IsColourMode(mode)) return call.Fail(kBadValue, draw_msg::kBadMode);
    if (mask == dst) return call.Fail(kBadValue, draw_msg::kSelfDraw);
    const OrvRect rect = RectOf(x, y, mask->GetWidth(), mask->GetHeight());
    const int result = PaintMask(dst, color, mask, rect, mode);
    if (result == kOk && toScreen) MarkDirty(call.Manager(), dst, rect);
    return result;
}

}  // namespace draw
