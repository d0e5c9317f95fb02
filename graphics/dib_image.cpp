// CDIBImage: pixel storage, creation and release, and the load and save
// entry points that forward to an image codec.
#include "graphics/dib_image.h"

#include <new>

#include "graphics/dib_section.h"
#include "graphics/image_registries.h"
#include "graphics/pixel_format.h"
#include "plugin/CImageCodec.h"

namespace {

// Larger pixel blocks are refused rather than attempted: a 32-bit process
// cannot hold them, and a size computed from hostile dimensions must never
// wrap around to a small allocation.
const int64_t kMaxPixelBytes = int64_t(1) << 30;

}  // namespace

CDIBImage::~CDIBImage() { Release(); }

int CDIBImage::GetPitch() { return pitch_; }
int CDIBImage::GetWidth() { return width_; }
int CDIBImage::GetHeight() { return height_; }
uint8_t* CDIBImage::GetBits() { return bits_; }
int CDIBImage::GetBitsPerPixel() { return BitsPerPixel(format_); }
int CDIBImage::GetBytesPerPixel() { return BytesPerPixel(format_); }

void CDIBImage::GetSize(int* width, int* height) {
    if (width) *width = width_;
    if (height) *height = height_;
}

OrvSize CDIBImage::GetSize() {
    OrvSize size;
    size.width = width_;
    size.height = height_;
    return size;
}

int CDIBImage::GetFormat() { return format_; }
OrvHandle CDIBImage::GetDeviceContext() { return dc_; }
// Only records the wish; the next Create acts on it. Existing pixels stay as they are, and Release
// goes by the handles, not by this flag.
void CDIBImage::SetGdiBacked(bool gdiBacked) { gdiBacked_ = gdiBacked; }
bool CDIBImage::IsGdiBacked() { return gdiBacked_; }

// The old pixels are released first, so they are gone even when the new ones cannot be made. After
// a failure width, height and format keep the requested values while GetBits returns null.
int CDIBImage::Create(int width, int height, int format) {
    Release();
    width_ = width;
    height_ = height;
    format_ = format;
    // Rows are padded to a multiple of 4 pixels, not bytes: a width of 5 becomes 8, which gives
    // BGR24 a pitch of 24.
    const int64_t paddedWidth = (int64_t(width) + 3) & ~int64_t(3);
    const int64_t pitch = paddedWidth * BytesPerPixel(format);
    const int64_t bytes = pitch * height;
    // The signs are tested separately because two negative dimensions would multiply to a positive
    // byte count.
    const bool sane = width >= 0 && height >= 0 && bytes <= kMaxPixelBytes;
    pitch_ = sane ? static_cast<int32_t>(pitch) : 0;
    if (!sane) return 2;

    if (gdiBacked_) {
        DibSection section;
        switch (CreateDibSection(static_cast<int>(paddedWidth), height, BitsPerPixel(format),
                                 &section)) {
        case kDibMade:
            bits_ = section.bits;
            bitmap_ = section.bitmap;
            dc_ = section.dc;
            previousBitmap_ = section.previousBitmap;
            return 0;
        case kDibFailed:
            return 2;
        case kDibUnavailable:
            break;  // no GDI here: heap pixels, no device context
        }
    }
    // Success without pixels: callers that need them must test GetBits as well as the result. Heap
    // pixels made below are not cleared.
    if (!IsKnownFormat(format) || bytes == 0) return 0;
    bits_ = new (std::nothrow) uint8_t[static_cast<size_t>(bytes)];
    return bits_ ? 0 : 2;
}

// Pixels of a DIB section belong to its bitmap and go with it, so delete[] is used only when there
// is neither a bitmap nor a device context. The format is reset last because the heap branch still
// tests it. Width, height and pitch keep their old values.
void CDIBImage::Release() {
    if (dc_ || bitmap_) {
        DibSection section;
        section.bits = bits_;
        section.bitmap = bitmap_;
        section.dc = dc_;
        section.previousBitmap = previousBitmap_;
        DestroyDibSection(&section);
        dc_ = nullptr;
        previousBitmap_ = nullptr;
        bitmap_ = nullptr;
    } else if (bits_ && IsKnownFormat(format_)) {
        delete[] bits_;
    }
    bits_ = nullptr;
    format_ = ORV_PIXEL_NONE;
}

// Without a codec the load and save calls return -1; otherwise the codec's own result is passed
// on. The overloads without a codec argument look up the current one at each call.
int CDIBImage::LoadFromStream(CFile* stream, CImageCodec* codec) {
    return codec ? codec->Load(this, stream) : -1;
}

int CDIBImage::LoadFromStream(CFile* stream) { return LoadFromStream(stream, CurrentImageCodec()); }

int CDIBImage::LoadFromFile(const char* path, CImageCodec* codec) {
    return codec ? codec->LoadFile(this, path) : -1;
}

int CDIBImage::LoadFromFile(const char* path) { return LoadFromFile(path, CurrentImageCodec()); }

int CDIBImage::SaveToFile(const char* path, CImageCodec* codec) {
    return codec ? codec->Save(this, path) : -1;
}

int CDIBImage::SaveToFile(const char* path) { return SaveToFile(path, CurrentImageCodec()); }
