// The drawing operations of CImage: each takes views of this image (and of
// the source or mask) and hands them to the rasteriser.
#include "graphics/blitter.h"
#include "graphics/pixel_view.h"
#include "plugin/CImage.h"

// The view borrows the image's pixels and copies its measures, so it must not be kept across a
// Create or Release. A null image yields a default-constructed view, which lets the operations
// below pass on a null source or mask without a test of their own.
PixelView ViewOf(CImage* image) {
    PixelView view;
    if (!image) return view;
    view.bits = image->GetBits();
    view.width = image->GetWidth();
    view.height = image->GetHeight();
    view.pitch = image->GetPitch();
    // An image can name a format and yet have no pixels, as CDIBImage does after a failed Create;
    // the view then reports no format.
    view.format = view.bits ? image->GetFormat() : ORV_PIXEL_NONE;
    return view;
}

// Null size, srcRect and clip are passed on untouched, since the rasteriser supplies their
// defaults. If source is this image, both views point at the same pixels.
int CImage::Blend(int x, int y, const OrvSize* size, CImage* source, const OrvRect* srcRect,
                  const OrvRect* clip) {
    return blit::Blend(ViewOf(this), x, y, size, ViewOf(source), srcRect, clip);
}

// opacity is not clamped here: the rasteriser needs the raw value to tell 255 from anything above
// it, which means a plain Blend.
int CImage::BlendOpacity(int x, int y, const OrvSize* size, CImage* source, const OrvRect* srcRect,
                         int opacity, const OrvRect* clip) {
    return blit::BlendOpacity(ViewOf(this), x, y, size, ViewOf(source), srcRect, opacity, clip);
}

int CImage::BlendAdd(int x, int y, const OrvSize* size, CImage* source, const OrvRect* srcRect,
                     const OrvRect* clip) {
    return blit::BlendAdd(ViewOf(this), x, y, size, ViewOf(source), srcRect, clip);
}

int CImage::BlendSub(int x, int y, const OrvSize* size, CImage* source, const OrvRect* srcRect,
                     const OrvRect* clip) {
    return blit::BlendSub(ViewOf(this), x, y, size, ViewOf(source), srcRect, clip);
}

int CImage::BlendGray(int x, int y, const OrvSize* size, CImage* source, const OrvRect* srcRect,
                      const OrvRect* clip) {
    return blit::BlendGray(ViewOf(this), x, y, size, ViewOf(source), srcRect, clip);
}

int CImage::Mosaic(const OrvRect* rect, int blockSize) {
    return blit::Mosaic(ViewOf(this), rect, blockSize);
}

int CImage::FillRect(OrvColor color, const OrvRect* rect) {
    return blit::FillRect(ViewOf(this), color, rect);
}

int CImage::FillMask(OrvColor color, CImage* mask, const OrvRect* destRect, const OrvRect* clip) {
    return blit::FillMask(ViewOf(this), color, ViewOf(mask), destRect, clip);
}

int CImage::FillRectOpacity(OrvColor color, const OrvRect* rect, int opacity) {
    return blit::FillRectOpacity(ViewOf(this), color, rect, opacity);
}

int CImage::FillMaskOpacity(OrvColor color, CImage* mask, const OrvRect* destRect, int opacity,
                            const OrvRect* clip) {
    return blit::FillMaskOpacity(ViewOf(this), color, ViewOf(mask), destRect, opacity, clip);
}

int CImage::FillMaskAdd(OrvColor color, CImage* mask, const OrvRect* destRect,
                        const OrvRect* clip) {
    return blit::FillMaskAdd(ViewOf(this), color, ViewOf(mask), destRect, clip);
}

int CImage::FillRectAdd(OrvColor color, const OrvRect* rect) {
    return blit::FillRectAdd(ViewOf(this), color, rect);
}

int CImage::FillMaskSub(OrvColor color, CImage* mask, const OrvRect* destRect,
                        const OrvRect* clip) {
    return blit::FillMaskSub(ViewOf(this), color, ViewOf(mask), destRect, clip);
}

int CImage::FillRectSub(OrvColor color, const OrvRect* rect) {
    return blit::FillRectSub(ViewOf(this), color, rect);
}

// Unlike the other operations this returns a set of bits, not a blit::Result: 5 means that the top
// (1) and left (4) bands failed, and 2 means the bottom band, not a bad format.
int CImage::FrameRect(OrvColor color, int thickness, const OrvRect* rect) {
    return blit::FrameRect(ViewOf(this), color, thickness, rect);
}

// Each call builds a new view through five virtual calls, a cost that loops over many pixels pay
// per pixel; the same holds for GetPixel.
int CImage::SetPixel(OrvColor color, int x, int y) {
    return blit::SetPixel(ViewOf(this), color, x, y);
}

int CImage::GetPixel(OrvColor* color, int x, int y) {
    return blit::GetPixel(ViewOf(this), color, x, y);
}

int CImage::Copy(int x, int y, const OrvSize* size, CImage* source, const OrvRect* srcRect,
                 const OrvRect* clip) {
    return blit::Copy(ViewOf(this), x, y, size, ViewOf(source), srcRect, clip);
}
