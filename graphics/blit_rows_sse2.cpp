// Packed loops for 32-bit destinations: four pixels per step on 16-bit
// lanes. Every loop gives exactly the bytes of the portable loop of the same
// operation and format pair (the packed formulas are exact in 16 bits); the
// last pixels of a row that do not fill a step go through the portable loop.
//
// This file is compiled with SSE2 enabled and is only entered after the
// processor has been found to support it.
#include <emmintrin.h>
#include <string.h>

#include "graphics/blit_rows.h"
#include "graphics/pixel_format.h"

namespace {

struct Consts {
    __m128i zero, c255, rgb, alpha;
    __m128i alphaOne, alphaHigh;  // 1 in the alpha byte; the alpha byte's upper seven bits
    __m128i even, green;          // the even bytes; the green byte
    __m128i color16;  // the colour's channels on 16-bit lanes (alpha lane 0)
    __m128i color8;   // the colour's channels as bytes (alpha byte 0)
    __m128i k16;      // the opacity on every lane
};

inline Consts MakeConsts(const RowArgs& a) {
    Consts c;
    c.zero = _mm_setzero_si128();
    c.alphaOne = _mm_set1_epi32(0x01000000);
    c.alphaHigh = _mm_set1_epi32(static_cast<int>(0xFE000000u));
    c.even = _mm_set1_epi32(0x00FF00FF);
    c.green = _mm_set1_epi32(0x0000FF00);
    c.c255 = _mm_set1_epi16(255);
    c.rgb = _mm_set1_epi32(0x00FFFFFF);
    c.alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    c.color8 = _mm_set1_epi32(static_cast<int>(a.color & 0x00FFFFFFu));
    c.color16 = _mm_unpacklo_epi8(c.color8, c.zero);
    c.k16 = _mm_set1_epi16(static_cast<short>(a.k));
    return c;
}

inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Loads and stores that use the aligned instructions when the address is
// known to be on a 16-byte boundary.
template <bool Aligned>
inline __m128i LoadA(const uint8_t* p) {
    return Aligned ? _mm_load_si128(reinterpret_cast<const __m128i*>(p)) : Load(p);
}
template <bool Aligned>
inline void StoreA(uint8_t* p, __m128i v) {
    if (Aligned) {
        _mm_store_si128(reinterpret_cast<__m128i*>(p), v);
    } else {
        Store(p, v);
    }
}

// The alpha of each of the two pixels on a 16-bit vector, on all its lanes.
inline __m128i SpreadAlpha(__m128i px16) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(px16, 0xFF), 0xFF);
}

// P(a, x, y) = (a x + (255 - a) y + 255) >> 8 on 16-bit lanes.
inline __m128i PackedBlend(const Consts& c, __m128i a, __m128i x, __m128i y) {
    __m128i sum = _mm_add_epi16(_mm_mullo_epi16(a, x), _mm_mullo_epi16(_mm_sub_epi16(c.c255, a), y));
    return _mm_srli_epi16(_mm_add_epi16(sum, c.c255), 8);
}

// S(x, a) = (x a + 255) >> 8 on 16-bit lanes.
inline __m128i PackedScale(const Consts& c, __m128i x, __m128i a) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(x, a), c.c255), 8);
}

// The fourth byte: 0 on BGRX32; the destination's own alpha kept on BGRA32.
template <int D>
inline __m128i FixFourth(const Consts& c, __m128i result, __m128i dst) {
    if (D == BGRX32) return _mm_and_si128(result, c.rgb);
    return _mm_or_si128(_mm_and_si128(result, c.rgb), _mm_and_si128(dst, c.alpha));
}

// The mask values of four pixels, spread over the channel lanes of the two
// pixel pairs.
template <int S, bool SA>
inline void MaskLanes(const Consts& c, const uint8_t* mask, __m128i* lo, __m128i* hi) {
    if (S == Gray8) {
        int32_t word;
        memcpy(&word, mask, 4);
        __m128i m = _mm_unpacklo_epi8(_mm_cvtsi32_si128(word), c.zero);  // m0 m1 m2 m3
        m = _mm_unpacklo_epi16(m, m);                                    // m0 m0 m1 m1 ...
        *lo = _mm_unpacklo_epi32(m, m);
        *hi = _mm_unpackhi_epi32(m, m);
    } else {
        __m128i s = LoadA<SA>(mask);
        *lo = SpreadAlpha(_mm_unpacklo_epi8(s, c.zero));
        *hi = SpreadAlpha(_mm_unpackhi_epi8(s, c.zero));
    }
}

// Four pixels of Blend (BGRX32 from BGRA32), P(a, s, d) on 16-bit lanes
// without unpacking to and packing from them: the even bytes (blue, red) and
// the odd bytes (green, alpha) of each pixel are taken apart with a mask and
// a shift, each pixel's alpha is copied into both of its lanes, and the two
// halves of the result are put back together with a mask (which also clears
// the fourth byte).
inline __m128i BlendFour(const Consts& c, __m128i sv, __m128i d) {
    const __m128i se = _mm_and_si128(sv, c.even), so = _mm_srli_epi16(sv, 8);
    const __m128i de = _mm_and_si128(d, c.even), dO = _mm_srli_epi16(d, 8);
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(so, 0xF5), 0xF5);
    const __m128i inv = _mm_sub_epi16(c.c255, a);
    const __m128i te = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(a, se), _mm_mullo_epi16(inv, de)), c.c255);
    const __m128i to = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(a, so), _mm_mullo_epi16(inv, dO)), c.c255);
    return _mm_or_si128(_mm_srli_epi16(te, 8), _mm_and_si128(to, c.green));
}

// Zero on every pixel whose alpha is 0 or 255 (alpha + 1 is then 0 or 1).
inline __m128i NotExtremeAlphas(const Consts& c, __m128i sv) {
    return _mm_and_si128(_mm_add_epi32(sv, c.alphaOne), c.alphaHigh);
}

inline bool IsZero(const Consts& c, __m128i v) { return _mm_movemask_epi8(_mm_cmpeq_epi32(v, c.zero)) == 0xFFFF; }

// Blend where every alpha is 0 or 255: each pixel is the source's or the
// destination's own (what the rule gives at those alphas).
inline __m128i BlendExtremes(const Consts& c, __m128i sv, __m128i d) {
    const __m128i opaque = _mm_srai_epi32(sv, 31);
    return _mm_and_si128(_mm_or_si128(_mm_and_si128(sv, opaque), _mm_andnot_si128(opaque, d)), c.rgb);
}

// Four pixels of each packed rule. d: destination pixels, s: source or mask
// at the same position.
template <int Op, int D, int S, bool SA>
inline __m128i Step(const Consts& c, __m128i d, const uint8_t* s) {
    const __m128i dl = _mm_unpacklo_epi8(d, c.zero), dh = _mm_unpackhi_epi8(d, c.zero);
    if (Op == kOpBlend) {  // BGRX32 from BGRA32
        const __m128i sv = LoadA<SA>(s);
        if (IsZero(c, NotExtremeAlphas(c, sv))) return BlendExtremes(c, sv, d);
        return BlendFour(c, sv, d);
    } else if (Op == kOpBlendOpacity) {  // BGRX32 from BGRX32 or BGRA32
        const __m128i sv = LoadA<SA>(s);
        const __m128i sl = _mm_unpacklo_epi8(sv, c.zero), sh = _mm_unpackhi_epi8(sv, c.zero);
        __m128i al = c.k16, ah = c.k16;
        if (S == BGRA32) {
            al = _mm_srli_epi16(_mm_mullo_epi16(c.k16, SpreadAlpha(sl)), 8);
            ah = _mm_srli_epi16(_mm_mullo_epi16(c.k16, SpreadAlpha(sh)), 8);
        }
        const __m128i rl = PackedBlend(c, al, sl, dl);
        const __m128i rh = PackedBlend(c, ah, sh, dh);
        return _mm_and_si128(_mm_packus_epi16(rl, rh), c.rgb);
    } else if (Op == kOpBlendAdd || Op == kOpBlendSub) {  // BGRX32
        __m128i sv = LoadA<SA>(s);
        if (S == BGRA32) {
            const __m128i sl = _mm_unpacklo_epi8(sv, c.zero), sh = _mm_unpackhi_epi8(sv, c.zero);
            sv = _mm_packus_epi16(PackedScale(c, sl, SpreadAlpha(sl)), PackedScale(c, sh, SpreadAlpha(sh)));
        }
        const __m128i r = Op == kOpBlendAdd ? _mm_adds_epu8(d, sv) : _mm_subs_epu8(sv, d);
        return _mm_and_si128(r, c.rgb);
    } else if (Op == kOpFillRectOpacity) {
        const __m128i kc = _mm_mullo_epi16(c.k16, c.color16);
        const __m128i inv = _mm_sub_epi16(c.c255, c.k16);
        const __m128i rl = _mm_srli_epi16(_mm_add_epi16(kc, _mm_mullo_epi16(inv, dl)), 8);
        const __m128i rh = _mm_srli_epi16(_mm_add_epi16(kc, _mm_mullo_epi16(inv, dh)), 8);
        return FixFourth<D>(c, _mm_packus_epi16(rl, rh), d);
    } else if (Op == kOpFillRectAdd) {
        return FixFourth<D>(c, _mm_adds_epu8(d, c.color8), d);
    } else if (Op == kOpFillRectSub) {
        return FixFourth<D>(c, _mm_subs_epu8(d, c.color8), d);
    } else {  // mask operations
        __m128i ml, mh;
        MaskLanes<S, SA>(c, s, &ml, &mh);
        if (Op == kOpFillMaskOpacity) {
            ml = _mm_srli_epi16(_mm_mullo_epi16(c.k16, ml), 8);
            mh = _mm_srli_epi16(_mm_mullo_epi16(c.k16, mh), 8);
        }
        __m128i rl, rh;
        if (Op == kOpFillMask || Op == kOpFillMaskOpacity) {
            rl = PackedBlend(c, ml, c.color16, dl);
            rh = PackedBlend(c, mh, c.color16, dh);
            return FixFourth<D>(c, _mm_packus_epi16(rl, rh), d);
        }
        const __m128i add = _mm_packus_epi16(PackedScale(c, c.color16, ml), PackedScale(c, c.color16, mh));
        const __m128i r = Op == kOpFillMaskAdd ? _mm_adds_epu8(d, add) : _mm_subs_epu8(add, d);
        return FixFourth<D>(c, r, d);
    }
}

template <int S>
constexpr int SourceBytes() { return S == Gray8 ? 1 : S == None ? 0 : 4; }

// count is a multiple of 4. DA, SA: destination, source on 16-byte
// boundaries.
template <int Op, int D, int S, bool DA, bool SA>
void Sse2Body(uint8_t* dst, const uint8_t* src, int count, const Consts& c) {
    constexpr int sb = SourceBytes<S>();
    int i = 0;
    if (Op == kOpBlendAdd && S == BGRX32) {  // one add per group: sixteen pixels per step
        for (; i + 16 <= count; i += 16) {
            uint8_t* d = dst + i * 4;
            const uint8_t* s = src + i * 4;
            const __m128i r0 = _mm_adds_epu8(LoadA<DA>(d), LoadA<SA>(s));
            const __m128i r1 = _mm_adds_epu8(LoadA<DA>(d + 16), LoadA<SA>(s + 16));
            const __m128i r2 = _mm_adds_epu8(LoadA<DA>(d + 32), LoadA<SA>(s + 32));
            const __m128i r3 = _mm_adds_epu8(LoadA<DA>(d + 48), LoadA<SA>(s + 48));
            StoreA<DA>(d, _mm_and_si128(r0, c.rgb));
            StoreA<DA>(d + 16, _mm_and_si128(r1, c.rgb));
            StoreA<DA>(d + 32, _mm_and_si128(r2, c.rgb));
            StoreA<DA>(d + 48, _mm_and_si128(r3, c.rgb));
        }
    }
    // Blend: sprites are mostly wholly opaque or wholly clear pixels, which
    // need no arithmetic; one test of the alphas covers sixteen pixels, so
    // that it costs little where the pixels do blend.
    if (Op == kOpBlend) {
        for (; i + 16 <= count; i += 16) {
            uint8_t* d = dst + i * 4;
            const uint8_t* s = src + i * 4;
            const __m128i s0 = LoadA<SA>(s), s1 = LoadA<SA>(s + 16), s2 = LoadA<SA>(s + 32), s3 = LoadA<SA>(s + 48);
            const __m128i any = _mm_or_si128(_mm_or_si128(NotExtremeAlphas(c, s0), NotExtremeAlphas(c, s1)),
                                             _mm_or_si128(NotExtremeAlphas(c, s2), NotExtremeAlphas(c, s3)));
            if (IsZero(c, any)) {
                StoreA<DA>(d, BlendExtremes(c, s0, LoadA<DA>(d)));
                StoreA<DA>(d + 16, BlendExtremes(c, s1, LoadA<DA>(d + 16)));
                StoreA<DA>(d + 32, BlendExtremes(c, s2, LoadA<DA>(d + 32)));
                StoreA<DA>(d + 48, BlendExtremes(c, s3, LoadA<DA>(d + 48)));
            } else {
                StoreA<DA>(d, BlendFour(c, s0, LoadA<DA>(d)));
                StoreA<DA>(d + 16, BlendFour(c, s1, LoadA<DA>(d + 16)));
                StoreA<DA>(d + 32, BlendFour(c, s2, LoadA<DA>(d + 32)));
                StoreA<DA>(d + 48, BlendFour(c, s3, LoadA<DA>(d + 48)));
            }
        }
    }
    for (; i + 8 <= count; i += 8) {
        uint8_t* d = dst + i * 4;
        const __m128i d0 = LoadA<DA>(d), d1 = LoadA<DA>(d + 16);
        const __m128i r0 = Step<Op, D, S, SA>(c, d0, src + i * sb);
        const __m128i r1 = Step<Op, D, S, SA>(c, d1, src + (i + 4) * sb);
        StoreA<DA>(d, r0);
        StoreA<DA>(d + 16, r1);
    }
    if (i < count) {
        uint8_t* d = dst + i * 4;
        StoreA<DA>(d, Step<Op, D, S, SA>(c, LoadA<DA>(d), src + i * sb));
    }
}

// The pixels before the destination's first 16-byte boundary and those after
// the last whole group of four go through the portable loop; the groups
// between use aligned destination accesses (and aligned source accesses when
// the source falls on the same boundary).
template <int Op, int D, int S>
void Sse2Row(uint8_t* dst, const uint8_t* src, int count, const RowArgs& args) {
    static const RowFn scalar = SelectScalarRow(static_cast<BlitOp>(Op), D, S);
    constexpr int sb = SourceBytes<S>();
    const Consts c = MakeConsts(args);
    const uintptr_t at = reinterpret_cast<uintptr_t>(dst);
    if (at & 3) {  // never on a boundary: unaligned groups
        const int body = count & ~3;
        Sse2Body<Op, D, S, false, false>(dst, src, body, c);
        if (body < count) scalar(dst + body * 4, src + body * sb, count - body, args);
        return;
    }
    int head = static_cast<int>((16 - (at & 15)) & 15) / 4;
    if (head > count) head = count;
    if (head) scalar(dst, src, head, args);
    const int body = (count - head) & ~3;
    uint8_t* d = dst + head * 4;
    const uint8_t* s = src + head * sb;
    if (sb != 4 || (reinterpret_cast<uintptr_t>(s) & 15) == 0) {
        Sse2Body<Op, D, S, true, true>(d, s, body, c);
    } else {
        Sse2Body<Op, D, S, true, false>(d, s, body, c);
    }
    const int done = head + body;
    if (done < count) scalar(dst + done * 4, src + done * sb, count - done, args);
}

// FillRect, and conversions that only set or clear the fourth byte.
template <int D>
void Sse2Fill(uint8_t* dst, const uint8_t*, int count, const RowArgs& args) {
    const uint32_t word = (args.color & 0x00FFFFFFu) | (D == BGRA32 ? 0xFF000000u : 0u);
    const __m128i v = _mm_set1_epi32(static_cast<int>(word));
    int i = 0;
    // Up to the first 16-byte boundary, then aligned stores of 128 bytes.
    for (; i < count && (reinterpret_cast<uintptr_t>(dst + i * 4) & 15); ++i) memcpy(dst + i * 4, &word, 4);
    for (; i + 32 <= count; i += 32) {
        __m128i* p = reinterpret_cast<__m128i*>(dst + i * 4);
        _mm_store_si128(p, v);
        _mm_store_si128(p + 1, v);
        _mm_store_si128(p + 2, v);
        _mm_store_si128(p + 3, v);
        _mm_store_si128(p + 4, v);
        _mm_store_si128(p + 5, v);
        _mm_store_si128(p + 6, v);
        _mm_store_si128(p + 7, v);
    }
    for (; i + 4 <= count; i += 4) _mm_store_si128(reinterpret_cast<__m128i*>(dst + i * 4), v);
    for (; i < count; ++i) memcpy(dst + i * 4, &word, 4);
}

template <bool Opaque>
void Sse2SetFourth(uint8_t* dst, const uint8_t* src, int count, const RowArgs&) {
    const __m128i keep = _mm_set1_epi32(0x00FFFFFF);
    const __m128i set = _mm_set1_epi32(Opaque ? static_cast<int>(0xFF000000u) : 0);
    int i = 0;
    for (; i + 4 <= count; i += 4)
        Store(dst + i * 4, _mm_or_si128(_mm_and_si128(Load(src + i * 4), keep), set));
    for (; i < count; ++i) {
        uint32_t w;
        memcpy(&w, src + i * 4, 4);
        w = (w & 0x00FFFFFFu) | (Opaque ? 0xFF000000u : 0u);
        memcpy(dst + i * 4, &w, 4);
    }
}

}  // namespace

RowFn SelectSse2Row(BlitOp op, int d, int s) {
    const bool s32 = s == BGRX32 || s == BGRA32;
    switch (op) {
    case kOpCopy:
        if (d == BGRX32 && s == BGRA32) return &Sse2SetFourth<false>;
        if (d == BGRA32 && s == BGRX32) return &Sse2SetFourth<true>;
        return nullptr;
    case kOpBlend:
        if (d == BGRX32 && s == BGRA32) return &Sse2Row<kOpBlend, BGRX32, BGRA32>;
        if (d == BGRA32 && s32) return &Sse2SetFourth<true>;
        return nullptr;
    case kOpBlendOpacity:
        if (d == BGRX32 && s == BGRX32) return &Sse2Row<kOpBlendOpacity, BGRX32, BGRX32>;
        if (d == BGRX32 && s == BGRA32) return &Sse2Row<kOpBlendOpacity, BGRX32, BGRA32>;
        return nullptr;
    case kOpBlendAdd:
        if (d == BGRX32 && s == BGRX32) return &Sse2Row<kOpBlendAdd, BGRX32, BGRX32>;
        if (d == BGRX32 && s == BGRA32) return &Sse2Row<kOpBlendAdd, BGRX32, BGRA32>;
        return nullptr;
    case kOpBlendSub:
        if (d == BGRX32 && s == BGRX32) return &Sse2Row<kOpBlendSub, BGRX32, BGRX32>;
        if (d == BGRX32 && s == BGRA32) return &Sse2Row<kOpBlendSub, BGRX32, BGRA32>;
        return nullptr;
    case kOpFillRect:
        if (d == BGRX32 && s == None) return &Sse2Fill<BGRX32>;
        if (d == BGRA32 && s == None) return &Sse2Fill<BGRA32>;
        return nullptr;
#define ORV_FILL32(OP)                                          \
    case OP:                                                    \
        if (d == BGRX32 && s == None) return &Sse2Row<OP, BGRX32, None>; \
        if (d == BGRA32 && s == None) return &Sse2Row<OP, BGRA32, None>; \
        return nullptr;
        ORV_FILL32(kOpFillRectOpacity)
        ORV_FILL32(kOpFillRectAdd)
        ORV_FILL32(kOpFillRectSub)
#undef ORV_FILL32
#define ORV_MASK32(OP, MASK)                                        \
    if (d == BGRX32 && s == MASK) return &Sse2Row<OP, BGRX32, MASK>; \
    if (d == BGRA32 && s == MASK) return &Sse2Row<OP, BGRA32, MASK>;
    case kOpFillMask:
        ORV_MASK32(kOpFillMask, Gray8)
        ORV_MASK32(kOpFillMask, BGRA32)
        return nullptr;
    case kOpFillMaskOpacity:
        ORV_MASK32(kOpFillMaskOpacity, Gray8)
        ORV_MASK32(kOpFillMaskOpacity, BGRA32)
        return nullptr;
    case kOpFillMaskAdd:
        ORV_MASK32(kOpFillMaskAdd, Gray8)
        ORV_MASK32(kOpFillMaskAdd, BGRA32)
        return nullptr;
    case kOpFillMaskSub:
        ORV_MASK32(kOpFillMaskSub, Gray8)
        return nullptr;
#undef ORV_MASK32
    default:
        return nullptr;
    }
}
