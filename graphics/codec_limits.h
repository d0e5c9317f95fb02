// The largest picture the image readers (and the font) agree to allocate.
// Files state their dimensions; a reader checks them here before asking for
// any memory, so a hostile or broken header cannot make it allocate absurd
// amounts or overflow the size computations.
#pragma once

#include <stdint.h>

#include "graphics/pixel_format.h"

// 256 MiB of pixels: far above any picture a game uses, well inside what a
// 32-bit process can allocate.
const uint64_t kMaxImageBytes = uint64_t(256) << 20;

// True when an image of these dimensions and format can be created: both
// dimensions positive and the pixel block (pitch x height) within the limit.
inline bool ImageSizeAcceptable(int64_t width, int64_t height, int format) {
    if (width <= 0 || height <= 0 || width > INT32_MAX - 3 || height > INT32_MAX) return false;
    const uint64_t pitch = uint64_t((width + 3) & ~int64_t(3)) * uint64_t(BytesPerPixel(format));
    if (pitch == 0) return false;
    return pitch <= kMaxImageBytes / uint64_t(height);
}
