// The portable inner loops. Each rule is written once per pixel; the row
// loops are instantiated per operation and format pair so that every choice
// below folds away at compile time.
#include "graphics/blit_rows.h"

#include <string.h>

#include "graphics/pixel_format.h"

namespace {

inline uint8_t Sat(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// Table blend T(a, x, y).
inline uint8_t TableBlend(const BlendTables& t, int a, int x, int y) {
    // Both products are truncated, so the sum stays within 255 but can fall one short: a = 128
    // with x = y = 100 gives 50 + 49 = 99.
    return static_cast<uint8_t>(t.mul[a][x] + t.invMul[a][y]);
}

// Packed blend P(a, x, y).
inline uint8_t PackedBlend(int a, int x, int y) {
    // Adding 255 before the shift makes the ends exact: a = 255 gives x and a = 0 gives y. The
    // largest sum, 65280, still fits in 16 bits, which the packed loops depend on.
    return static_cast<uint8_t>((a * x + (255 - a) * y + 255) >> 8);
}

// Packed scale S(x, a).
inline int PackedScale(int x, int a) { return (x * a + 255) >> 8; }

constexpr bool IsColor(int f) { return f == BGR24 || f == BGRX32 || f == BGRA32; }

constexpr bool IsMaskOp(int op) {
    return op == kOpFillMask || op == kOpFillMaskOpacity || op == kOpFillMaskAdd ||
           op == kOpFillMaskSub;
}

constexpr bool IsFillOp(int op) {
    return op == kOpFillRect || op == kOpFillRectOpacity || op == kOpFillRectAdd ||
           op == kOpFillRectSub;
}

// The one rule for which format pairs an operation takes. It is constexpr because it serves both
// the run-time checks and the choice of which row loops get a body.
constexpr bool Accepts(int op, int d, int s) {
    switch (op) {
    case kOpCopy:
        return (IsColor(d) && IsColor(s)) || (d == Gray8 && s == Gray8);
    case kOpBlend:
    case kOpBlendOpacity:
    case kOpBlendAdd:
    case kOpBlendSub:
        return (IsColor(d) && IsColor(s)) || (d == Gray8 && s == BGRA32) ||
               (d == BGRA32 && s == Gray8);
    case kOpBlendGray:
        return IsColor(d) && IsColor(s);
    // Handled ahead of the default branch, which would also let a BGRA32 mask through.
    case kOpFillMaskSub:
        return IsColor(d) && s == Gray8;
    default:
        if (IsMaskOp(op)) return IsColor(d) && (s == Gray8 || s == BGRA32);
        if (IsFillOp(op)) return IsColor(d) && s == None;
        return false;
    }
}

// None counts as 0 bytes, so in the fills the source pointer never moves.
constexpr int Bytes(int f) { return f == Gray8 ? 1 : f == BGR24 ? 3 : (f == BGRX32 || f == BGRA32) ? 4 : 0; }

// Fourth byte of a 32-bit destination after a rule that does not copy all
// four bytes: 0 on BGRX32, 255 (opaque) on BGRA32.
template <int D>
inline void SetFourth(uint8_t* d) {
    if (D == BGRX32) d[3] = 0;
    if (D == BGRA32) d[3] = 255;
}

// The fourth byte after the fills and mask rules: 0 on BGRX32; a BGRA32
// destination keeps its own alpha.
template <int D>
inline void FillFourth(uint8_t* d) {
    if (D == BGRX32) d[3] = 0;
}

// Applies one operation to one pixel. Op, D and S are constants, but these are plain ifs, so each
// branch must compile for every accepted pair. The fills never read s. A change to a rule for a
// 32-bit destination must be matched in the SSE2 loops, which have to give the same bytes.
template <int Op, int D, int S>
inline void ApplyPixel(uint8_t* d, const uint8_t* s, const RowArgs& a) {
    const BlendTables& t = *a.tables;
    const int k = a.k;
    if (Op == kOpCopy) {
        if (D == Gray8) {
            d[0] = s[0];
        } else if ((D == BGRX32 || D == BGRA32) && D == S) {
            memcpy(d, s, 4);
        } else {
            d[0] = s[0], d[1] = s[1], d[2] = s[2];
            SetFourth<D>(d);
        }
    } else if (Op == kOpBlend) {
        if (D == Gray8) {
            // A Gray8 destination receives the source's alpha, not its grey value; Accepts lets
            // only BGRA32 in here, so s[3] exists.
            d[0] = s[3];
        } else if (D == BGRA32 && S == Gray8) {
            // Here the grey source replaces the alpha alone and the colour stays.
            d[3] = s[0];
        } else if (D == BGRX32 && S == BGRA32) {
            for (int i = 0; i < 3; ++i) d[i] = PackedBlend(s[3], s[i], d[i]);
            d[3] = 0;
        } else if (D == BGRX32 && S == BGRX32) {
            memcpy(d, s, 4);
        } else if (D == BGR24 && S == BGRA32) {
            for (int i = 0; i < 3; ++i) d[i] = TableBlend(t, s[3], s[i], d[i]);
        } else {
            // The remaining pairs are plain colour copies. BGRA32 onto BGRA32 lands here too: the
            // source alpha is ignored and the result is opaque.
            d[0] = s[0], d[1] = s[1], d[2] = s[2];
            SetFourth<D>(d);
        }
    } else if (Op == kOpBlendOpacity) {
        if (D == Gray8) {
            const int sa = s[3], dv = d[0];
            // Moves the value towards the source alpha by k/256. The difference may be negative
            // and the shift then rounds down: k = 128 from 200 to 100 adds -50 and gives 150.
            d[0] = static_cast<uint8_t>(dv + ((k * (sa - dv)) >> 8));
        } else if (D == BGRX32) {
            // The shift makes 255 * 255 come out as 254, so full opacity over an opaque pixel
            // still keeps a trace of the destination; the table used for BGR24 gives 255.
            const int alpha = S == BGRA32 ? (k * s[3]) >> 8 : k;
            for (int i = 0; i < 3; ++i) d[i] = PackedBlend(alpha, s[i], d[i]);
            d[3] = 0;
        } else if (D == BGR24) {
            const int alpha = S == BGRA32 ? t.mul[s[3]][k] : k;
            for (int i = 0; i < 3; ++i) d[i] = TableBlend(t, alpha, s[i], d[i]);
        } else if (S == Gray8) {  // BGRA32 from Gray8: the source is not read
            // Same as blending towards black with opacity k.
            for (int i = 0; i < 3; ++i) d[i] = t.invMul[k][d[i]];
            d[3] = 255;
        } else {  // BGRA32
            // Only k weighs the source here; its own alpha has no effect on a BGRA32 destination.
            for (int i = 0; i < 3; ++i) d[i] = TableBlend(t, k, s[i], d[i]);
            d[3] = 255;
        }
    } else if (Op == kOpBlendAdd) {
        if (D == Gray8) {
            d[0] = Sat(d[0] + s[3]);
        } else if (D == BGRA32 && S == Gray8) {
            d[3] = 255;
        } else {
            for (int i = 0; i < 3; ++i) {
                int add = s[i];
                // The source is weighted by its alpha before the addition, so 200 at alpha 128
                // adds 100. A BGRA32 destination takes the unweighted value.
                if (S == BGRA32 && D == BGRX32) add = PackedScale(s[i], s[3]);
                if (S == BGRA32 && D == BGR24) add = t.mul[s[3]][s[i]];
                d[i] = Sat(d[i] + add);
            }
            SetFourth<D>(d);
        }
    } else if (Op == kOpBlendSub) {
        if (D == Gray8) {
            d[0] = Sat(d[0] - s[3]);
        } else if (D == BGRA32 && S == Gray8) {
            d[3] = 255;
        } else if (D == BGRX32) {  // reversed: source minus destination
            for (int i = 0; i < 3; ++i) {
                // Source 200 over destination 50 gives 150, and over 220 gives 0. The packed loop
                // subtracts in the same direction.
                const int sv = S == BGRA32 ? PackedScale(s[i], s[3]) : s[i];
                d[i] = Sat(sv - d[i]);
            }
            d[3] = 0;
        } else {
            for (int i = 0; i < 3; ++i) {
                const int sv = (S == BGRA32 && D == BGR24) ? t.mul[s[3]][s[i]] : s[i];
                d[i] = Sat(d[i] - sv);
            }
            SetFourth<D>(d);
        }
    } else if (Op == kOpBlendGray) {
        const int g = t.third[s[0] + s[1] + s[2]];
        for (int i = 0; i < 3; ++i) d[i] = S == BGRA32 ? TableBlend(t, s[3], g, d[i]) : g;
        SetFourth<D>(d);
    } else if (Op == kOpFillRect) {
        d[0] = a.c[0], d[1] = a.c[1], d[2] = a.c[2];
        SetFourth<D>(d);
    } else if (Op == kOpFillRectOpacity) {
        for (int i = 0; i < 3; ++i) {
            // The 32-bit form has no 255 added before the shift, unlike PackedBlend, so it rounds
            // down: k = 255 with colour 255 over 0 gives 254. The packed loop repeats exactly this
            // form.
            d[i] = D == BGR24 ? TableBlend(t, k, a.c[i], d[i])
                              : static_cast<uint8_t>((k * a.c[i] + (255 - k) * d[i]) >> 8);
        }
        FillFourth<D>(d);
    } else if (Op == kOpFillRectAdd) {
        for (int i = 0; i < 3; ++i) d[i] = Sat(d[i] + a.c[i]);
        FillFourth<D>(d);
    } else if (Op == kOpFillRectSub) {
        for (int i = 0; i < 3; ++i) d[i] = Sat(d[i] - a.c[i]);
        FillFourth<D>(d);
    } else if (IsMaskOp(Op)) {
        int m = S == Gray8 ? s[0] : s[3];
        // Opacity scales the mask first, so mask 128 at k = 128 blends with 64.
        if (Op == kOpFillMaskOpacity) m = (k * m) >> 8;
        for (int i = 0; i < 3; ++i) {
            const int c = a.c[i], dv = d[i];
            if (Op == kOpFillMask || Op == kOpFillMaskOpacity)
                d[i] = D == BGR24 ? TableBlend(t, m, c, dv) : PackedBlend(m, c, dv);
            else if (Op == kOpFillMaskAdd)
                d[i] = Sat(dv + (D == BGR24 ? t.mul[m][c] : PackedScale(c, m)));
            else  // kOpFillMaskSub, reversed on 32-bit destinations
                d[i] = D == BGR24 ? Sat(dv - t.mul[m][c]) : Sat(PackedScale(c, m) - dv);
        }
        FillFourth<D>(d);
    }
}

// A rejected pair compiles to an empty body, which lets ScalarRowOf name every combination without
// instantiating a pixel rule that makes no sense.
template <int Op, int D, int S>
void ScalarRow(uint8_t* dst, const uint8_t* src, int count, const RowArgs& args) {
    if constexpr (Accepts(Op, D, S)) {
        constexpr int db = Bytes(D);
        constexpr int sb = Bytes(S);
        // These pairs change no byte, so the whole row is copied at once, fourth byte included.
        // The rows must not overlap and count must not be negative.
        if constexpr ((Op == kOpCopy && D == S) || (Op == kOpBlend && D == BGRX32 && S == BGRX32)) {
            memcpy(dst, src, static_cast<size_t>(count) * db);
        } else {
            for (int i = 0; i < count; ++i) ApplyPixel<Op, D, S>(dst + i * db, src + i * sb, args);
        }
    }
}

// Turns run-time formats into a template instance by comparing them with each of the 4
// destinations and 5 sources; a destination of None matches nothing and gives null.
template <int Op>
RowFn ScalarRowOf(int d, int s) {
#define ORV_CELL(DF, SF) \
    if (d == DF && s == SF) return &ScalarRow<Op, DF, SF>;
#define ORV_DST(DF) ORV_CELL(DF, None) ORV_CELL(DF, Gray8) ORV_CELL(DF, BGR24) ORV_CELL(DF, BGRX32) ORV_CELL(DF, BGRA32)
    ORV_DST(Gray8)
    ORV_DST(BGR24)
    ORV_DST(BGRX32)
    ORV_DST(BGRA32)
#undef ORV_DST
#undef ORV_CELL
    return nullptr;
}

}  // namespace

// Splits the colour into bytes in memory order: 0x00112233 gives c = 0x33, 0x22, 0x11. k is stored
// unchecked, and the first call may build the tables.
RowArgs MakeRowArgs(uint32_t color, int k) {
    RowArgs a;
    a.tables = &GetBlendTables();
    a.k = k;
    a.color = color;
    a.c[0] = static_cast<uint8_t>(color);
    a.c[1] = static_cast<uint8_t>(color >> 8);
    a.c[2] = static_cast<uint8_t>(color >> 16);
    return a;
}

bool AcceptsFormats(BlitOp op, int dstFormat, int srcFormat) {
    return Accepts(op, dstFormat, srcFormat);
}

RowFn SelectScalarRow(BlitOp op, int d, int s) {
    // Without this test a rejected pair would get the address of an empty loop instead of null.
    if (!Accepts(op, d, s)) return nullptr;
    switch (op) {
    case kOpCopy: return ScalarRowOf<kOpCopy>(d, s);
    case kOpBlend: return ScalarRowOf<kOpBlend>(d, s);
    case kOpBlendOpacity: return ScalarRowOf<kOpBlendOpacity>(d, s);
    case kOpBlendAdd: return ScalarRowOf<kOpBlendAdd>(d, s);
    case kOpBlendSub: return ScalarRowOf<kOpBlendSub>(d, s);
    case kOpBlendGray: return ScalarRowOf<kOpBlendGray>(d, s);
    case kOpFillRect: return ScalarRowOf<kOpFillRect>(d, s);
    case kOpFillRectOpacity: return ScalarRowOf<kOpFillRectOpacity>(d, s);
    case kOpFillRectAdd: return ScalarRowOf<kOpFillRectAdd>(d, s);
    case kOpFillRectSub: return ScalarRowOf<kOpFillRectSub>(d, s);
    case kOpFillMask: return ScalarRowOf<kOpFillMask>(d, s);
    case kOpFillMaskOpacity: return ScalarRowOf<kOpFillMaskOpacity>(d, s);
    case kOpFillMaskAdd: return ScalarRowOf<kOpFillMaskAdd>(d, s);
    case kOpFillMaskSub: return ScalarRowOf<kOpFillMaskSub>(d, s);
    default: return nullptr;
    }
}

// The processor is asked once and the answer kept; on other architectures it is false, so
// SelectRow stays with the portable loops.
bool ProcessorHasSse2() {
    static const bool has = [] {
#if defined(__i386__) || defined(__x86_64__)
        __builtin_cpu_init();
        return __builtin_cpu_supports("sse2") != 0;
#else
        return false;
#endif
    }();
    return has;
}

// Null from SelectSse2Row means only that no packed loop exists, as for BGR24 and Gray8
// destinations; the portable selection then decides whether the pair is accepted at all.
RowFn SelectRow(BlitOp op, int d, int s) {
    if (ProcessorHasSse2()) {
        if (RowFn fast = SelectSse2Row(op, d, s)) return fast;
    }
    return SelectScalarRow(op, d, s);
}
