#include "graphics/blit_setup.h"

#include <stdint.h>

#include <algorithm>

namespace {

struct Axis {
    int64_t srcLo, srcHi;  // source interval
    int64_t dstLo, dstHi;  // destination interval
};

// Unscaled: the destination cut by the clip moves the source with it; the
// source is also kept inside its image (the destination following it), so a
// source rectangle reaching outside the source image never reads beyond it.
void ClipUnscaled(Axis& a, int64_t clipLo, int64_t clipHi, int64_t srcLimit) {
    if (a.dstLo < clipLo) {
        a.srcLo += clipLo - a.dstLo;
        a.dstLo = clipLo;
    }
    if (a.dstHi > clipHi) {
        a.srcHi -= a.dstHi - clipHi;
        a.dstHi = clipHi;
    }
    if (a.srcLo < 0) {
        a.dstLo -= a.srcLo;
        a.srcLo = 0;
    }
    if (a.srcHi > srcLimit) {
        a.dstHi -= a.srcHi - srcLimit;
        a.srcHi = srcLimit;
    }
}

// Stretched: the error term of the first drawn column after the clip cut
// columns off the start; only the far end is clipped otherwise.
void ClipStretched(Axis& a, int64_t clipLo, int64_t clipHi, int64_t size, int64_t* err) {
    const int64_t sw = a.srcHi - a.srcLo;
    *err = -size;
    if (a.dstLo < clipLo) {
        const int64_t cut = clipLo - a.dstLo;
        *err = -size + sw * cut;
        if (*err > 0) {
            const int64_t q = *err / size + 1;
            a.srcLo += q;
            *err -= size * q;
        }
        a.dstLo = clipLo;
    }
    if (a.dstHi > clipHi) a.dstHi = clipHi;
    *err -= 1;
}

}  // namespace

int SetupImageBlit(int dstWidth, int dstHeight, int x, int y, const OrvSize* size, int srcWidth,
                   int srcHeight, const OrvRect* srcRect, const OrvRect* clip, BlitSetup* out) {
    OrvRect src = srcRect ? *srcRect : OrvRect{0, 0, srcWidth, srcHeight};
    const int64_t dw = size ? size->width : dstWidth;
    const int64_t dh = size ? size->height : dstHeight;
    OrvRect c = clip ? *clip : OrvRect{0, 0, dstWidth, dstHeight};
    c.left = std::max<OrvLong>(c.left, 0);
    c.top = std::max<OrvLong>(c.top, 0);
    c.right = std::min<OrvLong>(c.right, dstWidth);
    c.bottom = std::min<OrvLong>(c.bottom, dstHeight);

    const int64_t sw = int64_t(src.right) - src.left;
    const int64_t sh = int64_t(src.bottom) - src.top;
    Axis ax{src.left, src.right, x, x + dw};
    Axis ay{src.top, src.bottom, y, y + dh};
    *out = BlitSetup();
    out->stretched = !(dw == sw && dh == sh);

    if (!out->stretched) {
        ClipUnscaled(ax, c.left, c.right, srcWidth);
        ClipUnscaled(ay, c.top, c.bottom, srcHeight);
        if (ax.srcHi <= ax.srcLo || ay.srcHi <= ay.srcLo) return 1;
    } else {
        // A stretch needs a positive destination size and a source inside
        // its image (sampling outside it would read memory nobody owns).
        if (dw <= 0 || dh <= 0) return 1;
        if (sw <= 0 || sh <= 0) return 1;
        if (src.left < 0 || src.top < 0 || src.right > srcWidth || src.bottom > srcHeight) return 1;
        int64_t errX, errY;
        ClipStretched(ax, c.left, c.right, dw, &errX);
        ClipStretched(ay, c.top, c.bottom, dh, &errY);
        if (ax.srcHi <= ax.srcLo || ay.srcHi <= ay.srcLo) return 1;
        if (ax.dstHi <= ax.dstLo || ay.dstHi <= ay.dstLo) return 1;
        out->stepX = static_cast<int>(sw / dw);
        out->remX = static_cast<int>(sw % dw);
        out->errX = static_cast<int>(errX);
        out->dw = static_cast<int>(dw);
        out->stepY = static_cast<int>(sh / dh);
        out->remY = static_cast<int>(sh % dh);
        out->errY = static_cast<int>(errY);
        out->dh = static_cast<int>(dh);
    }
    out->src = OrvRect{static_cast<OrvLong>(ax.srcLo), static_cast<OrvLong>(ay.srcLo),
                       static_cast<OrvLong>(ax.srcHi), static_cast<OrvLong>(ay.srcHi)};
    out->dst = OrvRect{static_cast<OrvLong>(ax.dstLo), static_cast<OrvLong>(ay.dstLo),
                       static_cast<OrvLong>(ax.dstHi), static_cast<OrvLong>(ay.dstHi)};
    return 0;
}

int ClipFillRect(int width, int height, const OrvRect* rect, OrvRect* out) {
    OrvRect r = rect ? *rect : OrvRect{0, 0, width, height};
    r.left = std::max<OrvLong>(r.left, 0);
    r.top = std::max<OrvLong>(r.top, 0);
    r.right = std::min<OrvLong>(r.right, width);
    r.bottom = std::min<OrvLong>(r.bottom, height);
    *out = r;
    if (r.left > width || r.top > height || r.right < 0 || r.bottom < 0) return 1;
    return 0;
}

void StretchOffsets(int step, int rem, int err, int dw, int count, int* offsets) {
    int offset = 0;
    for (int i = 0; i < count; ++i) {
        offsets[i] = offset;
        err += rem;
        offset += step;
        if (err >= 0) {
            ++offset;
            err -= dw;
        }
    }
}
