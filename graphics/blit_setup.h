// Clipping and nearest-sample stretching of one drawing operation.
#pragma once

#include "plugin/CImage.h"

struct BlitSetup {
    OrvRect src;       // source rectangle (after clipping)
    OrvRect dst;       // clipped destination rectangle
    bool stretched;    // false: source and destination have the same size
    // Stretched only: per axis the whole source step, its remainder and the
    // starting error term of the first drawn column (row).
    int stepX, remX, errX, dw;
    int stepY, remY, errY, dh;
};

// Set-up of an image-to-image operation: the source rectangle (null: the
// whole source) drawn at (x, y) with the given size (null: the destination's
// own size), clipped to clip (null: the whole destination) and to the
// destination. Returns 0, or 1 when nothing is left to draw.
int SetupImageBlit(int dstWidth, int dstHeight, int x, int y, const OrvSize* size, int srcWidth,
                   int srcHeight, const OrvRect* srcRect, const OrvRect* clip, BlitSetup* out);

// Clip of the rectangle fills: rect (null: the whole image) limited to the
// image. Returns 1 when it lies wholly outside, else 0 (*out may be empty).
int ClipFillRect(int width, int height, const OrvRect* rect, OrvRect* out);

// The source column (row) offsets, relative to the clipped source left
// (top), of each of the count destination columns (rows) of a stretched
// operation, stepping the error term as the destination advances.
void StretchOffsets(int step, int rem, int err, int dw, int count, int* offsets);
