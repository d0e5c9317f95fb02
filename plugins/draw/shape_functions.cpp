// Rectangles, frames, mosaic and single pixels.
#include <string.h>

#include "draw_functions.h"
#include "draw_messages.h"
#include "draw_modes.h"
#include "geometry.h"
#include "native_call.h"

namespace draw {

// Validates sizes and mode before drawing, then marks the rectangle dirty if the target was the
// back buffer. Other images need no marking, as they are not shown directly.
int ORV_CDECL Fill(int argc, CScriptMachine* vm) {
    NativeCall call("Fill", argc, 7, vm);
    bool toScreen = false;
    CImage* dst = call.Image(0, &toScreen);
    const int x = call.Int(1), y = call.Int(2), w = call.Int(3), h = call.Int(4);
    const OrvColor color = static_cast<OrvColor>(call.Int(5));
    const int mode = call.Int(6);
    if (!call.Ok()) return call.Code();
    // A zero width or height is accepted; it gives an empty rectangle, which MarkDirty ignores.
    if (w < 0 || h < 0) return call.Fail(kBadValue, draw_msg::kBadSize);
    if (!IsColourMode(mode)) return call.Fail(kBadValue, draw_msg::kBadMode);
    const OrvRect rect = RectOf(x, y, w, h);
    const int result = FillArea(dst, color, rect, mode);
    // Marked only after a successful fill. The rectangle may reach outside the image, since
    // MarkDirty clips it.
    if (result == kOk && toScreen) MarkDirty(call.Manager(), dst, rect);
    return result;
}

// Unlike Fill, this returns a bit mask of failed sides once the arguments pass, so a nonzero
// result can still mean that part of the frame was drawn.
int ORV_CDECL Frame(int argc, CScriptMachine* vm) {
    NativeCall call("Frame", argc, 7, vm);
    bool toScreen = false;
    CImage* dst = call.Image(0, &toScreen);
    const int x = call.Int(1), y = call.Int(2), w = call.Int(3), h = call.Int(4);
    const OrvColor color = static_cast<OrvColor>(call.Int(5));
    const int thickness = call.Int(6);
    if (!call.Ok()) return call.Code();
    if (w < 0 || h < 0 || thickness < 0) return call.Fail(kBadValue, draw_msg::kBadSize);
    const OrvRect rect = RectOf(x, y, w, h);
    // The result is the rasteriser's: a bit for each side that was not
    // drawn (1 top, 2 bottom, 4 left, 8 right).
    const int failedSides = dst->FrameRect(color, ClampCoord(thickness), &rect);
    // 15 is 1 + 2 + 4 + 8, all four sides failed. A result of 7 means the right side was drawn, so
    // the area still has to be marked; the whole rectangle is used, not just that side.
    if (failedSides != 15 && thickness > 0 && toScreen) MarkDirty(call.Manager(), dst, rect);
    return failedSides;
}

int ORV_CDECL Mosaic(int argc, CScriptMachine* vm) {
    NativeCall call("Mosaic", argc, 6, vm);
    bool toScreen = false;
    CImage* dst = call.Image(0, &toScreen);
    const int x = call.Int(1), y = call.Int(2), w = call.Int(3), h = call.Int(4);
    const int block = call.Int(5);
    if (!call.Ok()) return call.Code();
    if (w < 0 || h < 0) return call.Fail(kBadValue, draw_msg::kBadSize);
    const OrvRect rect = RectOf(x, y, w, h);
    const int result = dst->Mosaic(&rect, block);
    // The block size is not checked beforehand but passed on to the image. A block of zero or less
    // marks nothing, even when the result is kOk.
    if (result == kOk && block > 0 && toScreen) MarkDirty(call.Manager(), dst, rect);
    return result;
}

int ORV_CDECL SetPixel(int argc, CScriptMachine* vm) {
    NativeCall call("SetPixel", argc, 4, vm);
    bool toScreen = false;
    CImage* dst = call.Image(0, &toScreen);
    const int x = call.Int(1), y = call.Int(2);
    const OrvColor color = static_cast<OrvColor>(call.Int(3));
    if (!call.Ok()) return call.Code();
    const int result = dst->SetPixel(color, x, y);
    // A single pixel is marked as a 1 by 1 rectangle: (5, 7) becomes 5, 7 to 6, 8.
    if (result == kOk && toScreen) MarkDirty(call.Manager(), dst, RectOf(x, y, 1, 1));
    return result;
}

int ORV_CDECL GetPixel(int argc, CScriptMachine* vm) {
    NativeCall call("GetPixel", argc, 4, vm);
    CImage* image = call.Image(0);
    const int x = call.Int(1), y = call.Int(2);
    void* out = call.Pointer(3);
    if (!call.Ok()) return call.Code();
    // The word is written to the script even when the read fails, so it needs a defined starting
    // value.
    OrvColor color = 0;
    const int result = image->GetPixel(&color, x, y);
    // Script variables are 32-bit words with no alignment promise.
    const int32_t word = static_cast<int32_t>(color);
    // Copies bytes because a direct int32_t store would require an aligned address.
    memcpy(out, &word, sizeof word);
    return result;
}

}  // namespace draw
