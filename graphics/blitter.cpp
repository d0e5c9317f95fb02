// The drawing operations: set-up, choice of the inner loop, row walking.
#include "graphics/blitter.h"

#include <string.h>

#include <algorithm>
#include <vector>

#include "graphics/blit_rows.h"
#include "graphics/blit_setup.h"

namespace {

// The bytes an image's rows span, whichever way its pitch runs.
void SpanOf(const PixelView& v, uintptr_t* lo, uintptr_t* hi) {
    // A negative pitch makes Row(0) the highest address, so both end rows are taken and ordered by
    // address. With a height of 0 both calls use row 0.
    const uintptr_t first = reinterpret_cast<uintptr_t>(v.Row(0));
    const uintptr_t last = reinterpret_cast<uintptr_t>(v.Row(v.height > 0 ? v.height - 1 : 0));
    *lo = first < last ? first : last;
    *hi = (first < last ? last : first) + static_cast<uintptr_t>(v.width) * BytesPerPixel(v.format);
}

// Tests two half-open ranges for overlap: [100, 200) and [200, 300) do not share. The ranges
// include row padding, so two views that lie side by side in one buffer count as sharing although
// no pixel is common. That errs towards the slower paths in RunRows.
bool SharesMemory(const PixelView& a, const PixelView& b) {
    uintptr_t alo, ahi, blo, bhi;
    SpanOf(a, &alo, &ahi);
    SpanOf(b, &blo, &bhi);
    return alo < bhi && blo < ahi;
}

// One row of 32-bit samples: out[x] = the word at s + offsets[x] (offsets in
// bytes), four at a time.
void GatherWords(uint8_t* out, const uint8_t* s, const int* offsets, int count) {
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        uint32_t w0, w1, w2, w3;
        // All four words are read before the first is written, so the result differs from
        // pixel-by-pixel copying if out overlaps s. RunRows therefore calls this only when they
        // cannot overlap. memcpy also spares the pointers any alignment requirement.
        memcpy(&w0, s + offsets[x], 4);
        memcpy(&w1, s + offsets[x + 1], 4);
        memcpy(&w2, s + offsets[x + 2], 4);
        memcpy(&w3, s + offsets[x + 3], 4);
        memcpy(out + x * 4, &w0, 4);
        memcpy(out + x * 4 + 4, &w1, 4);
        memcpy(out + x * 4 + 8, &w2, 4);
        memcpy(out + x * 4 + 12, &w3, 4);
    }
    // The one to three samples left over: with a count of 6, the loop above does 0 to 3 and this
    // one 4 and 5.
    for (; x < count; ++x) memcpy(out + x * 4, s + offsets[x], 4);
}

// Walks the rows of a set-up operation, unscaled or stretched, handing each
// destination row and its (gathered) source row to the loop.
void RunRows(const BlitSetup& st, const PixelView& dst, const PixelView& src, RowFn row,
             const RowArgs& args, bool plainCopy) {
    const int db = BytesPerPixel(dst.format);
    const int sb = BytesPerPixel(src.format);
    const int width = st.dst.right - st.dst.left;
    const int height = st.dst.bottom - st.dst.top;
    if (!st.stretched) {
        // Whole rows of images without row padding: one run of pixels.
        if (width == dst.width && width == src.width && dst.pitch == width * db &&
            src.pitch == width * sb && height > 1) {
            // Clipping keeps both rectangles inside their images, so a full width means both left
            // edges are 0 and no column offset is needed. A 640 by 480 image becomes one call of
            // 307200 pixels. An image with a negative pitch fails the pitch test and is walked row
            // by row below.
            row(dst.Row(st.dst.top), src.Row(st.src.top), width * height, args);
            return;
        }
        for (int y = 0; y < height; ++y) {
            row(dst.Row(st.dst.top + y) + st.dst.left * db, src.Row(st.src.top + y) + st.src.left * sb,
                width, args);
        }
        return;
    }
    std::vector<int> columns(static_cast<size_t>(width));
    // The offsets are the same for all rows, so they are worked out once. An unclipped 2-pixel
    // source over 4 columns has step 0, remainder 2 and error -5. The error runs -3, -1, 1, and
    // the offset moves on only when it reaches 0 or more, giving 0, 0, 0, 1.
    StretchOffsets(st.stepX, st.remX, st.errX, st.dw, width, columns.data());
    // Turns offsets relative to the clipped source left into byte offsets from the row's start,
    // which is what the sampling below adds to s. With offsets 0 and 2, a left of 10 and 4 bytes
    // per pixel, they become 40 and 48.
    for (int& c : columns) c = (c + st.src.left) * sb;
    // Stays empty for a plain copy, which writes its samples directly to the destination and never
    // reads this buffer.
    std::vector<uint8_t> gathered(plainCopy ? 0 : static_cast<size_t>(width) * sb);

    // A destination row that samples the same source row as the one above it
    // (every other row of a vertical enlargement) is the same pixels again:
    // the copy takes the row above, the other operations the gathered row they
    // already hold. Not when the images share memory, where the row above may
    // have overwritten source pixels that the sampling would read; a copy
    // within one image also samples one pixel at a time, each write seen by
    // the reads after it.
    const bool separate = !SharesMemory(dst, src);
    const uint8_t* previousRow = nullptr;
    const uint8_t* previousDst = nullptr;
    int srcRow = st.src.top;
    // The vertical walk applies the same error stepping as StretchOffsets, but one row at a time,
    // starting from the clipped top.
    int err = st.errY;
    for (int y = 0; y < height; ++y) {
        const uint8_t* s = src.Row(srcRow);
        uint8_t* d = dst.Row(st.dst.top + y) + st.dst.left * db;
        if (separate && s == previousRow) {
            if (plainCopy) {
                memmove(d, previousDst, static_cast<size_t>(width) * db);
            } else {
                // The loop has to run again even though the source pixels are unchanged, because
                // its result may depend on what this destination row already holds.
                row(d, gathered.data(), width, args);
            }
        } else {
            // A copy between equal formats samples straight into the destination.
            uint8_t* out = plainCopy ? d : gathered.data();
            // The four-at-a-time gather needs an output apart from the source: either the images
            // share no memory, or the output is the gathered buffer. Otherwise the single-pixel
            // loop keeps each write visible to later reads.
            if (sb == 4 && (separate || !plainCopy)) {
                GatherWords(out, s, columns.data(), width);
            } else {
                for (int x = 0; x < width; ++x) memcpy(out + x * sb, s + columns[x], sb);
            }
            // The loop sees the samples as a contiguous row in the source's format, just as in an
            // unscaled operation. A plain copy is already complete here and never calls the loop
            // when stretched.
            if (!plainCopy) row(d, gathered.data(), width, args);
        }
        // Updated after repeated rows too, so a longer run of equal source rows copies from the
        // row directly above each time.
        previousRow = s;
        previousDst = d;
        err += st.remY;
        srcRow += st.stepY;
        // remY is less than dh, so at most one extra source row is added per destination row. Two
        // source rows drawn over four give rows 0, 0, 0, 1.
        if (err >= 0) {
            ++srcRow;
            err -= st.dh;
        }
    }
}

int ImageOp(BlitOp op, const PixelView& dst, int x, int y, const OrvSize* size,
            const PixelView& src, const OrvRect* srcRect, const OrvRect* clip, int k) {
    BlitSetup st;
    // Geometry is settled before formats: an operation with nothing left to draw returns that
    // result even if its format pair has no loop.
    if (int r = SetupImageBlit(dst.width, dst.height, x, y, size, src.width, src.height, srcRect,
                               clip, &st))
        return r;
    RowFn row = SelectRow(op, dst.format, src.format);
    if (!row) return blit::kBadFormat;
    // In these cases source and destination pixels have the same size, which RunRows relies on
    // when it samples directly into the destination. The flag affects only stretched operations;
    // unscaled ones go through the row loop regardless.
    const bool plainCopy = (op == kOpCopy && dst.format == src.format) ||
                           (op == kOpBlend && dst.format == BGRX32 && src.format == BGRX32);
    RunRows(st, dst, src, row, MakeRowArgs(0, k), plainCopy);
    return blit::kOk;
}

int FillOp(BlitOp op, const PixelView& dst, OrvColor color, const OrvRect* rect, int k) {
    // A fill has no source image, so the loop is chosen with None and is handed a null source row
    // below.
    RowFn row = SelectRow(op, dst.format, None);
    if (!row) return blit::kBadFormat;
    OrvRect r;
    if (ClipFillRect(dst.width, dst.height, rect, &r)) return blit::kNothing;
    // An empty rectangle that is not wholly outside counts as success. On an image 100 wide, a
    // rectangle starting at column 100 ends here, while one starting at 101 has already returned
    // kNothing.
    if (r.right <= r.left || r.bottom <= r.top) return blit::kOk;
    const RowArgs args = MakeRowArgs(color, k);
    const int db = BytesPerPixel(dst.format);
    const int width = r.right - r.left;
    // A clipped width equal to the image's implies that r.left is 0, so the run can start at the
    // row's first byte.
    if (width == dst.width && dst.pitch == width * db) {  // whole unpadded rows: one run
        row(dst.Row(r.top), nullptr, width * (r.bottom - r.top), args);
        return blit::kOk;
    }
    for (int y = r.top; y < r.bottom; ++y) row(dst.Row(y) + r.left * db, nullptr, width, args);
    return blit::kOk;
}

int MaskOp(BlitOp op, const PixelView& dst, OrvColor color, const PixelView& mask,
           const OrvRect* destRect, const OrvRect* clip, int k) {
    // The subtracting fill accepts only Gray8 masks; the others also take BGRA32. An unusable mask
    // is reported as kNothing before the destination format is looked at.
    const bool maskUsable = op == kOpFillMaskSub ? mask.format == Gray8
                                                 : (mask.format == Gray8 || mask.format == BGRA32);
    if (!maskUsable) return blit::kNothing;
    RowFn row = SelectRow(op, dst.format, mask.format);
    if (!row) return blit::kBadFormat;
    const OrvRect where = destRect ? *destRect : OrvRect{0, 0, dst.width, dst.height};
    // destRect supplies both position and size, so the whole mask is stretched to it whenever
    // their sizes differ.
    const OrvSize size{where.right - where.left, where.bottom - where.top};
    BlitSetup st;
    if (int r = SetupImageBlit(dst.width, dst.height, where.left, where.top, &size, mask.width,
                               mask.height, nullptr, clip, &st))
        return r;
    // Never a plain copy: mask samples are input to the row loop along with the colour, not pixels
    // to store.
    RunRows(st, dst, mask, row, MakeRowArgs(color, k), false);
    return blit::kOk;
}

}  // namespace

namespace blit {

int Copy(const PixelView& dst, int x, int y, const OrvSize* size, const PixelView& src,
         const OrvRect* srcRect, const OrvRect* clip) {
    return ImageOp(kOpCopy, dst, x, y, size, src, srcRect, clip, 0);
}

int Blend(const PixelView& dst, int x, int y, const OrvSize* size, const PixelView& src,
          const OrvRect* srcRect, const OrvRect* clip) {
    return ImageOp(kOpBlend, dst, x, y, size, src, srcRect, clip, 0);
}

int BlendOpacity(const PixelView& dst, int x, int y, const OrvSize* size, const PixelView& src,
                 const OrvRect* srcRect, int opacity, const OrvRect* clip) {
    // Only 1 to 255 reach the opacity loop. Anything higher is an ordinary blend, and anything
    // lower returns kOk without checking formats or rectangles.
    if (opacity > 255) return Blend(dst, x, y, size, src, srcRect, clip);
    if (opacity < 1) return kOk;
    return ImageOp(kOpBlendOpacity, dst, x, y, size, src, srcRect, clip, opacity);
}

int BlendAdd(const PixelView& dst, int x, int y, const OrvSize* size, const PixelView& src,
             const OrvRect* srcRect, const OrvRect* clip) {
    return ImageOp(kOpBlendAdd, dst, x, y, size, src, srcRect, clip, 0);
}

int BlendSub(const PixelView& dst, int x, int y, const OrvSize* size, const PixelView& src,
             const OrvRect* srcRect, const OrvRect* clip) {
    return ImageOp(kOpBlendSub, dst, x, y, size, src, srcRect, clip, 0);
}

int BlendGray(const PixelView& dst, int x, int y, const OrvSize* size, const PixelView& src,
              const OrvRect* srcRect, const OrvRect* clip) {
    return ImageOp(kOpBlendGray, dst, x, y, size, src, srcRect, clip, 0);
}

int FillRect(const PixelView& dst, OrvColor color, const OrvRect* rect) {
    return FillOp(kOpFillRect, dst, color, rect, 0);
}

int FillRectOpacity(const PixelView& dst, OrvColor color, const OrvRect* rect, int opacity) {
    // 255 still goes through the opacity loop; the plain fill takes over from 256.
    if (opacity >= 256) return FillRect(dst, color, rect);
    if (opacity <= 0) return kOk;
    return FillOp(kOpFillRectOpacity, dst, color, rect, opacity);
}

int FillRectAdd(const PixelView& dst, OrvColor color, const OrvRect* rect) {
    return FillOp(kOpFillRectAdd, dst, color, rect, 0);
}

int FillRectSub(const PixelView& dst, OrvColor color, const OrvRect* rect) {
    return FillOp(kOpFillRectSub, dst, color, rect, 0);
}

int FillMask(const PixelView& dst, OrvColor color, const PixelView& mask, const OrvRect* destRect,
             const OrvRect* clip) {
    return MaskOp(kOpFillMask, dst, color, mask, destRect, clip, 0);
}

int FillMaskOpacity(const PixelView& dst, OrvColor color, const PixelView& mask,
                    const OrvRect* destRect, int opacity, const OrvRect* clip) {
    if (opacity >= 256) return FillMask(dst, color, mask, destRect, clip);
    // Returns before the mask and destination formats are checked, so an unsupported pair also
    // gives kOk here.
    if (opacity <= 0) return kOk;
    return MaskOp(kOpFillMaskOpacity, dst, color, mask, destRect, clip, opacity);
}

int FillMaskAdd(const PixelView& dst, OrvColor color, const PixelView& mask,
                const OrvRect* destRect, const OrvRect* clip) {
    return MaskOp(kOpFillMaskAdd, dst, color, mask, destRect, clip, 0);
}

int FillMaskSub(const PixelView& dst, OrvColor color, const PixelView& mask,
                const OrvRect* destRect, const OrvRect* clip) {
    return MaskOp(kOpFillMaskSub, dst, color, mask, destRect, clip, 0);
}

int FrameRect(const PixelView& dst, OrvColor color, int thickness, const OrvRect* rect) {
    const OrvRect r = rect ? *rect : OrvRect{0, 0, dst.width, dst.height};
    // The bands lie inside the rectangle, in the order top, bottom, left, right, and the side
    // bands run the full height, so corners are filled twice. For 0, 0, 10, 8 and thickness 2 they
    // cover rows 0 to 1, rows 6 to 7, columns 0 to 1 and columns 8 to 9.
    const OrvRect bands[4] = {
        {r.left, r.top, r.right, r.top + thickness},
        {r.left, r.bottom - thickness, r.right, r.bottom},
        {r.left, r.top, r.left + thickness, r.bottom},
        {r.right - thickness, r.top, r.right, r.bottom},
    };
    int failed = 0;
    for (int i = 0; i < 4; ++i) {
        // Bit i stands for band i, so a failure of top and left gives 1 + 4 = 5. A band clipped to
        // nothing at the image's edge still counts as filled.
        if (FillRect(dst, color, &bands[i]) != kOk) failed |= 1 << i;
    }
    return failed;
}

int SetPixel(const PixelView& dst, OrvColor color, int x, int y) {
    const int db = BytesPerPixel(dst.format);
    if (dst.format != BGR24 && dst.format != BGRX32 && dst.format != BGRA32) return kBadFormat;
    if (x < 0 || y < 0 || x >= dst.width || y >= dst.height) return kNothing;
    uint8_t* p = dst.Row(y) + x * db;
    // The colour's low byte is stored first: 0x112233 is written as 0x33, 0x22, 0x11. Its top byte
    // is ignored, and the fourth byte of a 32-bit pixel depends on the format alone.
    p[0] = static_cast<uint8_t>(color);
    p[1] = static_cast<uint8_t>(color >> 8);
    p[2] = static_cast<uint8_t>(color >> 16);
    if (dst.format == BGRX32) p[3] = 0;
    if (dst.format == BGRA32) p[3] = 255;
    return kOk;
}

int GetPixel(const PixelView& dst, OrvColor* color, int x, int y) {
    OrvColor value = 0;
    int result = kOk;
    if (dst.format != BGR24 && dst.format != BGRX32 && dst.format != BGRA32) {
        result = kBadFormat;
    } else if (x < 0 || y < 0 || x >= dst.width || y >= dst.height) {
        result = kNothing;
    } else {
        const uint8_t* p = dst.Row(y) + x * BytesPerPixel(dst.format);
        // The fourth byte of a 32-bit pixel is not returned, so the value does not show a BGRA32
        // pixel's alpha.
        value = p[0] | (p[1] << 8) | (static_cast<OrvColor>(p[2]) << 16);
    }
    // The output is written on failure too, as 0, and may be null when only the result code is
    // wanted.
    if (color) *color = value;
    return result;
}

int Mosaic(const PixelView& dst, const OrvRect* rect, int blockSize) {
    if (blockSize <= 0) return kOk;
    if (dst.format == Gray8) return kOk;
    if (dst.format != BGR24 && dst.format != BGRX32 && dst.format != BGRA32) return kBadFormat;
    OrvRect r;
    if (ClipFillRect(dst.width, dst.height, rect, &r)) return kNothing;
    const int db = BytesPerPixel(dst.format);
    // The block grid starts at the clipped corner: a rectangle starting at column -3 has its first
    // block at column 0. An empty clipped rectangle skips the loops and returns kOk.
    for (int top = r.top; top < r.bottom; top += blockSize) {
        const int h = std::min(blockSize, static_cast<int>(r.bottom) - top);
        for (int left = r.left; left < r.right; left += blockSize) {
            const int w = std::min(blockSize, static_cast<int>(r.right) - left);
            uint8_t pixel[4];
            // The block's middle pixel is saved first because the fill overwrites it. Using the
            // cut-down w and h keeps the sample inside partial blocks: 10 columns in blocks of 4
            // give widths 4, 4, 2 and sample columns 2, 6, 9. The format check above keeps db
            // within the four bytes of pixel.
            memcpy(pixel, dst.Row(top + h / 2) + (left + w / 2) * db, db);
            for (int y = top; y < top + h; ++y) {
                uint8_t* p = dst.Row(y) + left * db;
                for (int x = 0; x < w; ++x) memcpy(p + x * db, pixel, db);
            }
        }
    }
    return kOk;
}

}  // namespace blit
