// The software rasteriser behind every drawing operation of an image.
//
// Each operation works on PixelViews: it clips (and, when the destination
// size differs from the source rectangle, stretches by nearest sample) the
// source onto the destination, picks the inner loop for the pair of pixel
// formats and applies its per-pixel rule. Results: 0 done (also when the
// operation has nothing to do), 1 clipping left nothing or the mask format is
// unusable, 2 the format (pair) is not supported.
#pragma once

#include <stdint.h>

#include "graphics/pixel_view.h"

namespace blit {

enum Result { kOk = 0, kNothing = 1, kBadFormat = 2 };

// Image to image. size null: the destination's own size; srcRect null: the
// whole source; clip null: the whole destination.
int Copy(const PixelView& dst, int x, int y, const OrvSize* size, const PixelView& src,
         const OrvRect* srcRect, const OrvRect* clip);
int Blend(const PixelView& dst, int x, int y, const OrvSize* size, const PixelView& src,
          const OrvRect* srcRect, const OrvRect* clip);
// opacity above 255 performs Blend; below 1 does nothing.
int BlendOpacity(const PixelView& dst, int x, int y, const OrvSize* size, const PixelView& src,
                 const OrvRect* srcRect, int opacity, const OrvRect* clip);
int BlendAdd(const PixelView& dst, int x, int y, const OrvSize* size, const PixelView& src,
             const OrvRect* srcRect, const OrvRect* clip);
int BlendSub(const PixelView& dst, int x, int y, const OrvSize* size, const PixelView& src,
             const OrvRect* srcRect, const OrvRect* clip);
int BlendGray(const PixelView& dst, int x, int y, const OrvSize* size, const PixelView& src,
              const OrvRect* srcRect, const OrvRect* clip);

// Rectangle fills; rect null: the whole image.
int FillRect(const PixelView& dst, OrvColor color, const OrvRect* rect);
// opacity 256 or more performs FillRect; 0 or less does nothing.
int FillRectOpacity(const PixelView& dst, OrvColor color, const OrvRect* rect, int opacity);
int FillRectAdd(const PixelView& dst, OrvColor color, const OrvRect* rect);
int FillRectSub(const PixelView& dst, OrvColor color, const OrvRect* rect);

// A colour painted through a Gray8 or BGRA32 mask (its byte, or its alpha),
// the mask stretched over destRect (null: the whole destination).
int FillMask(const PixelView& dst, OrvColor color, const PixelView& mask, const OrvRect* destRect,
             const OrvRect* clip);
int FillMaskOpacity(const PixelView& dst, OrvColor color, const PixelView& mask,
                    const OrvRect* destRect, int opacity, const OrvRect* clip);
int FillMaskAdd(const PixelView& dst, OrvColor color, const PixelView& mask,
                const OrvRect* destRect, const OrvRect* clip);
// Gray8 masks only.
int FillMaskSub(const PixelView& dst, OrvColor color, const PixelView& mask,
                const OrvRect* destRect, const OrvRect* clip);

// Four FillRect bands (top, bottom, left, right) of the given thickness;
// the result has bit 1, 2, 4, 8 set for each band whose fill failed.
int FrameRect(const PixelView& dst, OrvColor color, int thickness, const OrvRect* rect);

int SetPixel(const PixelView& dst, OrvColor color, int x, int y);
// *color receives 0x00RRGGBB, or 0 when the result is not 0.
int GetPixel(const PixelView& dst, OrvColor* color, int x, int y);

// Pixelates rect (null: the whole image) with square blocks of blockSize.
int Mosaic(const PixelView& dst, const OrvRect* rect, int blockSize);

}  // namespace blit
