// Inner loops of the rasteriser: one row of pixels of one operation for one
// pair of pixel formats.
#pragma once

#include <stdint.h>

#include "graphics/blend_tables.h"

enum BlitOp {
    kOpCopy,
    kOpBlend,
    kOpBlendOpacity,
    kOpBlendAdd,
    kOpBlendSub,
    kOpBlendGray,
    kOpFillRect,
    kOpFillRectOpacity,
    kOpFillRectAdd,
    kOpFillRectSub,
    kOpFillMask,
    kOpFillMaskOpacity,
    kOpFillMaskAdd,
    kOpFillMaskSub,
    kOpCount
};

struct RowArgs {
    const BlendTables* tables = nullptr;
    int k = 0;               // opacity, 1..255 where used
    uint32_t color = 0;      // 0xAARRGGBB
    uint8_t c[3] = {0, 0, 0};  // the colour's blue, green, red
};

RowArgs MakeRowArgs(uint32_t color, int k);

// dst and src point at the first pixel of the row (src is the mask for the
// mask operations and unused by the fills); count pixels are processed.
typedef void (*RowFn)(uint8_t* dst, const uint8_t* src, int count, const RowArgs& args);

// True when the operation accepts the pair (fills: src format None; masks:
// the mask format).
bool AcceptsFormats(BlitOp op, int dstFormat, int srcFormat);

// The loop for the pair, or null when the pair is not accepted. The portable
// loop and the packed SSE2 loop (where there is one) give the same bytes.
RowFn SelectRow(BlitOp op, int dstFormat, int srcFormat);
RowFn SelectScalarRow(BlitOp op, int dstFormat, int srcFormat);
// The SSE2 loop of the pair; null where there is none. Only call it on a
// processor with SSE2.
RowFn SelectSse2Row(BlitOp op, int dstFormat, int srcFormat);
bool ProcessorHasSse2();
