// Image loading from a stream: BMP, PNG and JPEG. Built once per reader
// (ORV_FUZZ_IMAGE_READER = ReadBmp, ReadPng, ReadJpeg) so that each format's
// corpus stays its own, and once for the codec that picks the reader by
// content (CStandardImageCodec::Load).
#include <stddef.h>
#include <stdint.h>

#include "fuzz/harness/memory_file.h"
#include "graphics/bmp_codec.h"
#include "graphics/codec_limits.h"
#include "graphics/dib_image.h"
#include "graphics/image_codec.h"
#include "graphics/jpeg_codec.h"
#include "graphics/png_codec.h"

#ifndef ORV_FUZZ_IMAGE_READER
#error "define ORV_FUZZ_IMAGE_READER"
#endif

namespace {

[[maybe_unused]] int LoadWithCodec(CImage* image, CFile* stream) {
    CStandardImageCodec codec;
    return codec.Load(image, stream);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu) return 0;
    fuzz::MemoryFile file(data, size);
    CDIBImage image;
    if (ORV_FUZZ_IMAGE_READER(&image, &file) != 0) return 0;

    // A loaded picture has the size it claims, within the readers' limit, and
    // its first and last rows are readable (the sanitizer checks the ends of
    // the pixel block; summing up to 256 MiB per input would only slow the run).
    const int width = image.GetWidth(), height = image.GetHeight(), pitch = image.GetPitch();
    if (!ImageSizeAcceptable(width, height, image.GetFormat()) || pitch < width * image.GetBytesPerPixel() ||
        image.GetBits() == nullptr) {
        __builtin_trap();
    }
    volatile uint8_t sum = 0;
    const uint8_t* bits = image.GetBits();
    for (int i = 0; i < pitch; ++i) sum += bits[i] + bits[int64_t(pitch) * (height - 1) + i];
    (void)sum;
    return 0;
}
