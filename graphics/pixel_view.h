// PixelView: the plain record the drawing operations work on. It describes
// pixels owned by someone else (an image, a file buffer) and never owns them.
#pragma once

#include <stdint.h>

#include "graphics/pixel_format.h"

struct PixelView {
    uint8_t* bits = nullptr;  // first byte of the top row; rows run top-down
    int width = 0;
    int height = 0;
    int pitch = 0;            // bytes from one row to the next
    int format = None;        // PixelFormat

    uint8_t* Row(int y) const { return bits + static_cast<intptr_t>(y) * pitch; }
};

// The view of an image's pixels at this moment. An image without pixels
// (no bits) gives a view of format None, which every operation refuses.
PixelView ViewOf(CImage* image);
