// CImage: a rectangular block of pixels in one of the pixel formats below,
// with its load and save entry points and the drawing operations of the
// engine's software rasteriser.
//
// Plug-in modules receive images from the plug-in manager and call them
// through the table of virtual functions below, so the order of the
// declarations (overloads included) is fixed and must never change.
// The virtual destructor is the first entry; under the GCC (Itanium) C++ ABI
// that MinGW uses it takes two table entries (complete and deleting
// destructor), every later operation follows in declaration order.
#ifndef ORV_PLUGIN_CIMAGE_H
#define ORV_PLUGIN_CIMAGE_H

#include <stdint.h>

#include "orv_types.h"

class CFile;
class CImageCodec;

#ifndef ORV_RECT_DEFINED
#define ORV_RECT_DEFINED
// RECT: right and bottom are exclusive.
struct OrvRect {
    OrvLong left;
    OrvLong top;
    OrvLong right;
    OrvLong bottom;
};
// SIZE
struct OrvSize {
    OrvLong width;
    OrvLong height;
};
#endif

// Pixel formats, a plain integer in the interface.
enum {
    ORV_PIXEL_NONE = 0,    // no pixels
    ORV_PIXEL_GRAY8 = 1,   // one intensity byte
    ORV_PIXEL_BGR24 = 2,   // blue, green, red
    ORV_PIXEL_BGRX32 = 3,  // blue, green, red, unused byte
    ORV_PIXEL_BGRA32 = 4   // blue, green, red, alpha (255 = opaque)
};

// Colours are 32-bit words 0xAARRGGBB, the memory order of one BGRA32 pixel.
typedef uint32_t OrvColor;

class CImage {
public:
    // Results of the drawing operations.
    enum {
        kDrawOk = 0,
        kDrawNothing = 1,      // clipping left nothing, or the mask is unusable
        kDrawBadFormat = 2     // the pixel format (pair) is not supported
    };

    virtual ~CImage() {}

    // ---- Pixels (implemented by the concrete image) -----------------------
    virtual int GetPitch() = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    virtual uint8_t* GetBits() = 0;
    virtual int GetBitsPerPixel() = 0;
    virtual int GetBytesPerPixel() = 0;
    virtual void GetSize(int* width, int* height) = 0;
    virtual OrvSize GetSize() = 0;
    virtual int GetFormat() = 0;
    // The memory device context (HDC) of a GDI-backed image, else null.
    virtual OrvHandle GetDeviceContext() = 0;
    // Takes effect at the next Create.
    virtual void SetGdiBacked(bool gdiBacked) = 0;
    virtual bool IsGdiBacked() = 0;
    // 0 on success, 2 when the pixels could not be made.
    virtual int Create(int width, int height, int format) = 0;
    virtual void Release() = 0;

    // ---- Loading and saving through an image codec -----------------------
    // With an explicit codec: its result, or -1 when codec is null. Without:
    // the calling thread's codec (-1 when the thread has none).
    virtual int LoadFromStream(CFile* stream, CImageCodec* codec) = 0;
    virtual int LoadFromStream(CFile* stream) = 0;
    virtual int LoadFromFile(const char* path, CImageCodec* codec) = 0;
    virtual int LoadFromFile(const char* path) = 0;
    virtual int SaveToFile(const char* path, CImageCodec* codec) = 0;
    virtual int SaveToFile(const char* path) = 0;

    // ---- Drawing (implemented here, on the engine side) -------------------
    // size null: stretch over the whole image; srcRect null: the whole
    // source; clip null: the whole image.
    virtual int Blend(int x, int y, const OrvSize* size, CImage* source, const OrvRect* srcRect,
                      const OrvRect* clip);
    virtual int BlendOpacity(int x, int y, const OrvSize* size, CImage* source,
                             const OrvRect* srcRect, int opacity, const OrvRect* clip);
    virtual int BlendAdd(int x, int y, const OrvSize* size, CImage* source, const OrvRect* srcRect,
                         const OrvRect* clip);
    virtual int BlendSub(int x, int y, const OrvSize* size, CImage* source, const OrvRect* srcRect,
                         const OrvRect* clip);
    virtual int BlendGray(int x, int y, const OrvSize* size, CImage* source,
                          const OrvRect* srcRect, const OrvRect* clip);
    virtual int Mosaic(const OrvRect* rect, int blockSize);
    virtual int FillRect(OrvColor color, const OrvRect* rect);
    virtual int FillMask(OrvColor color, CImage* mask, const OrvRect* destRect, const OrvRect* clip);
    virtual int FillRectOpacity(OrvColor color, const OrvRect* rect, int opacity);
    virtual int FillMaskOpacity(OrvColor color, CImage* mask, const OrvRect* destRect, int opacity,
                                const OrvRect* clip);
    virtual int FillMaskAdd(OrvColor color, CImage* mask, const OrvRect* destRect,
                            const OrvRect* clip);
    virtual int FillRectAdd(OrvColor color, const OrvRect* rect);
    virtual int FillMaskSub(OrvColor color, CImage* mask, const OrvRect* destRect,
                            const OrvRect* clip);
    virtual int FillRectSub(OrvColor color, const OrvRect* rect);
    // Result: bit 1 top, 2 bottom, 4 left, 8 right band failed; 0 all drawn.
    virtual int FrameRect(OrvColor color, int thickness, const OrvRect* rect);
    virtual int SetPixel(OrvColor color, int x, int y);
    // *color receives 0x00RRGGBB, or 0 on failure.
    virtual int GetPixel(OrvColor* color, int x, int y);
    virtual int Copy(int x, int y, const OrvSize* size, CImage* source, const OrvRect* srcRect,
                     const OrvRect* clip);
};

#endif
