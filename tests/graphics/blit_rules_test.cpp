// Per-pixel rules of every drawing operation, for every destination format,
// checked against bytes worked out by hand from the rules (not by calling
// the rasteriser). Each case draws a row of 5 equal pixels so that both the
// 4-pixel packed step and the single-pixel tail are covered.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "graphics/blitter.h"

namespace {

// Checks the drawing operations against a table of single-pixel examples with hand-computed
// results. Each table entry is spread into a destination row and a source row, wrapped in views
// and dispatched by its operation to the matching blit function. The return code, the bytes of all
// five pixels and the filler after them are then compared. The enum values also index the name
// table used in failure messages, so the two must keep the same order. A second test compares
// opacities outside 1 to 255 with the plain operation or with an untouched row.
enum Op {
    Copy, Blend, BlendOpacity, BlendAdd, BlendSub, BlendGray,
    FillRect, FillRectOpacity, FillRectAdd, FillRectSub,
    FillMask, FillMaskOpacity, FillMaskAdd, FillMaskSub
};

// Indexed by the Op value when a failure is traced. A name missing or out of place would label
// failures with the wrong operation without changing what is tested.
const char* const kOpNames[] = {"Copy", "Blend", "BlendOpacity", "BlendAdd", "BlendSub",
                                "BlendGray", "FillRect", "FillRectOpacity", "FillRectAdd",
                                "FillRectSub", "FillMask", "FillMaskOpacity", "FillMaskAdd",
                                "FillMaskSub"};

// Filled by position in kCases, so reordering the fields would silently change the meaning of the
// entries. Array initialisers shorter than four bytes are padded with zeros: {128} as a Gray8 mask
// is 128, 0, 0, 0, of which one byte per pixel reaches the row.
struct Case {
    Op op;
    int dst;  // destination PixelFormat
    int src;  // source (or mask) PixelFormat; None for the fills
    // Passed on by RunCase for BlendOpacity, FillRectOpacity and FillMaskOpacity; the other
    // entries carry 0 here and their functions take no such argument.
    int k;    // opacity where used
    // The low byte lands first in the pixel: 0x12345678 fills as 0x78, 0x56, 0x34. The top byte is
    // not drawn, as the BGRA32 fill expects alpha 255 and not 0x12.
    uint32_t color;
    uint8_t d[4];         // destination pixel before
    uint8_t s[4];         // source / mask pixel
    // 0 when the operation drew. The refused entries expect 2 for an unsupported pair or
    // destination and 1 for a mask format that the operation does not take.
    int expectedResult;
    // Compared for the destination's pixel size only, so the padding zero after a BGR24 triple is
    // never looked at. For a refused operation these are the bytes of d again, which proves that
    // nothing was written.
    uint8_t expected[4];  // destination pixel after (first bytes-per-pixel bytes)
};

// Inputs used below:
//   d1 = (100, 50, 200, 77)  s1 = (200, 10, 60, 128)    c1 = colour 0x??3C0AC8 = (200, 10, 60)
//   d2 = (10, 20, 30, 77)    s2 = (200, 10, 60, 200)
// Mul[a][x] = x*a/255, InvMul[a][x] = x*(255-a)/255, T = Mul + InvMul,
// P(a,x,y) = (a x + (255-a) y + 255) >> 8, S(x,a) = (x a + 255) >> 8.
#define D1 {100, 50, 200, 77}
// Over D1 this saturates the plain additions: 100 + 200 and 200 + 60 both give 255, while 50 + 10
// gives 60.
#define S1 {200, 10, 60, 128}
// Dark enough that additions scaled by alpha 200 stay below 255, so a rounding difference is not
// hidden by clamping: 10 + 157 = 167 on BGRX32 but 10 + 156 = 166 on BGR24.
#define D2 {10, 20, 30, 77}
// The colour of S1 with another alpha. At 200 the two scalings disagree, S(200,200) = 157 against
// Mul[200][200] = 156, so an entry shows which one a format pair uses.
#define S2 {200, 10, 60, 200}
// Holds the same three colour bytes as S1 and S2, so a masked fill must match the blend with equal
// alpha: mask 128 over D1 gives 150, 30, 130, as Blend does from BGRA32 to BGRX32. The top byte
// 0xAA appears in no expected result.
const uint32_t C1 = 0xAA3C0AC8;

// Destination alpha starts at 77 in D1 and D2 so that the fourth byte tells three outcomes apart:
// kept (77), cleared (0) or made opaque (255). The subtractions clamp at 0 and their direction
// depends on the destination: with D2 and S2, BGRX32 gives 157-10, 8-20, 47-30 = 147, 0, 17, while
// BGR24 gives 10-156, 20-7, 30-47 = 0, 13, 0. Mask extremes are exact, since (255*200+255)>>8 =
// 200 and (255*100+255)>>8 = 100, yet mask 0 still clears the fourth byte on BGRX32.
const Case kCases[] = {
    // ---- Copy ----
    {Copy, BGRX32, BGRX32, 0, 0, D1, S1, 0, {200, 10, 60, 128}},   // all four bytes
    {Copy, BGRX32, BGRA32, 0, 0, D1, S1, 0, {200, 10, 60, 0}},
    {Copy, BGRX32, BGR24, 0, 0, D1, S1, 0, {200, 10, 60, 0}},
    {Copy, BGR24, BGRA32, 0, 0, D1, S1, 0, {200, 10, 60}},
    {Copy, BGR24, BGRX32, 0, 0, D1, S1, 0, {200, 10, 60}},
    {Copy, BGR24, BGR24, 0, 0, D1, S1, 0, {200, 10, 60}},
    {Copy, BGRA32, BGRA32, 0, 0, D1, S1, 0, {200, 10, 60, 128}},   // alpha kept
    {Copy, BGRA32, BGRX32, 0, 0, D1, S1, 0, {200, 10, 60, 255}},
    {Copy, BGRA32, BGR24, 0, 0, D1, S1, 0, {200, 10, 60, 255}},
    {Copy, Gray8, Gray8, 0, 0, D1, S1, 0, {200}},
    // ---- Blend ----
    // P(128,s,d): (25600+12700+255)>>8=150, (1280+6350+255)>>8=30, (7680+25400+255)>>8=130
    {Blend, BGRX32, BGRA32, 0, 0, D1, S1, 0, {150, 30, 130, 0}},
    {Blend, BGRX32, BGRX32, 0, 0, D1, S1, 0, {200, 10, 60, 128}},
    {Blend, BGRX32, BGR24, 0, 0, D1, S1, 0, {200, 10, 60, 0}},
    // T(128,s,d): 100+49, 5+24, 30+99
    {Blend, BGR24, BGRA32, 0, 0, D1, S1, 0, {149, 29, 129}},
    {Blend, BGR24, BGRX32, 0, 0, D1, S1, 0, {200, 10, 60}},
    {Blend, BGRA32, BGRA32, 0, 0, D1, S1, 0, {200, 10, 60, 255}},  // source alpha not used
    {Blend, BGRA32, BGR24, 0, 0, D1, S1, 0, {200, 10, 60, 255}},
    {Blend, BGRA32, Gray8, 0, 0, D1, S1, 0, {100, 50, 200, 200}},  // byte becomes alpha
    {Blend, Gray8, BGRA32, 0, 0, D1, S1, 0, {128}},
    // ---- BlendOpacity, k = 64 ----
    // P(64,s,d): (12800+19100+255)>>8=125, (640+9550+255)>>8=40, (3840+38200+255)>>8=165
    {BlendOpacity, BGRX32, BGRX32, 64, 0, D1, S1, 0, {125, 40, 165, 0}},
    {BlendOpacity, BGRX32, BGR24, 64, 0, D1, S1, 0, {125, 40, 165, 0}},
    // a = (64*128)>>8 = 32; P(32,s,d): 28955>>8=113, 11725>>8=45, 46775>>8=182
    {BlendOpacity, BGRX32, BGRA32, 64, 0, D1, S1, 0, {113, 45, 182, 0}},
    // T(64,s,d): 50+74, 2+37, 15+149
    {BlendOpacity, BGR24, BGRX32, 64, 0, D1, S1, 0, {124, 39, 164}},
    // a = Mul[128][64] = 32; T(32,s,d): 25+87, 1+43, 7+174
    {BlendOpacity, BGR24, BGRA32, 64, 0, D1, S1, 0, {112, 44, 181}},
    {BlendOpacity, BGRA32, BGRA32, 64, 0, D1, S1, 0, {124, 39, 164, 255}},
    // InvMul[64][d]: 19100/255=74, 9550/255=37, 38200/255=149
    {BlendOpacity, BGRA32, Gray8, 64, 0, D1, S1, 0, {74, 37, 149, 255}},
    // 100 + ((64*(128-100))>>8) = 100 + 7
    {BlendOpacity, Gray8, BGRA32, 64, 0, D1, S1, 0, {107}},
    // 201 + ((64*(100-201))>>8) = 201 + (-6464>>8) = 201 - 26 (arithmetic shift)
    {BlendOpacity, Gray8, BGRA32, 64, 0, {201}, {0, 0, 0, 100}, 0, {175}},
    // ---- BlendAdd ----
    {BlendAdd, BGRX32, BGRX32, 0, 0, D1, S1, 0, {255, 60, 255, 0}},
    {BlendAdd, BGR24, BGR24, 0, 0, D1, S1, 0, {255, 60, 255}},
    {BlendAdd, BGRA32, BGRX32, 0, 0, D1, S1, 0, {255, 60, 255, 255}},
    // S(s,200): 40255>>8=157, 2255>>8=8, 12255>>8=47
    {BlendAdd, BGRX32, BGRA32, 0, 0, D2, S2, 0, {167, 28, 77, 0}},
    // Mul[200][s]: 40000/255=156, 2000/255=7, 12000/255=47
    {BlendAdd, BGR24, BGRA32, 0, 0, D2, S2, 0, {166, 27, 77}},
    {BlendAdd, BGRA32, BGRA32, 0, 0, D2, S2, 0, {210, 30, 90, 255}},  // source alpha not used
    {BlendAdd, BGRA32, Gray8, 0, 0, D1, S1, 0, {100, 50, 200, 255}},
    {BlendAdd, Gray8, BGRA32, 0, 0, D1, S1, 0, {228}},
    {BlendAdd, Gray8, BGRA32, 0, 0, {200}, S1, 0, {255}},
    // ---- BlendSub: reversed on BGRX32 ----
    {BlendSub, BGRX32, BGRX32, 0, 0, D1, S1, 0, {100, 0, 0, 0}},      // s - d
    {BlendSub, BGRX32, BGRX32, 0, 0, {50, 50, 50, 0}, S1, 0, {150, 0, 10, 0}},
    {BlendSub, BGR24, BGRX32, 0, 0, {50, 50, 50, 0}, S1, 0, {0, 40, 0}},  // d - s
    {BlendSub, BGRA32, BGRX32, 0, 0, D1, S1, 0, {0, 40, 140, 255}},
    {BlendSub, BGRX32, BGRA32, 0, 0, D2, S2, 0, {147, 0, 17, 0}},    // S(s,sa) - d
    {BlendSub, BGR24, BGRA32, 0, 0, D2, S2, 0, {0, 13, 0}},          // d - Mul[sa][s]
    {BlendSub, BGRA32, Gray8, 0, 0, D1, S1, 0, {100, 50, 200, 255}},
    {BlendSub, Gray8, BGRA32, 0, 0, D1, S1, 0, {0}},
    {BlendSub, Gray8, BGRA32, 0, 0, {200}, S1, 0, {72}},
    // ---- BlendGray: g = (200+10+60)/3 = 90 ----
    {BlendGray, BGRX32, BGRX32, 0, 0, D1, S1, 0, {90, 90, 90, 0}},
    {BlendGray, BGR24, BGR24, 0, 0, D1, S1, 0, {90, 90, 90}},
    {BlendGray, BGRA32, BGR24, 0, 0, D1, S1, 0, {90, 90, 90, 255}},
    // T(128,90,d): Mul[128][90]=45; + 49, 24, 99
    {BlendGray, BGRX32, BGRA32, 0, 0, D1, S1, 0, {94, 69, 144, 0}},
    {BlendGray, BGR24, BGRA32, 0, 0, D1, S1, 0, {94, 69, 144}},
    {BlendGray, BGRA32, BGRA32, 0, 0, D1, S1, 0, {94, 69, 144, 255}},
    // ---- FillRect ----
    {FillRect, BGRX32, None, 0, 0x12345678, D1, S1, 0, {0x78, 0x56, 0x34, 0}},
    {FillRect, BGR24, None, 0, 0x12345678, D1, S1, 0, {0x78, 0x56, 0x34}},
    {FillRect, BGRA32, None, 0, 0x12345678, D1, S1, 0, {0x78, 0x56, 0x34, 255}},
    // ---- FillRectOpacity k = 64: (64c + 191d) >> 8 (no rounding term) ----
    // 31900>>8=124, 10190>>8=39, 42040>>8=164
    {FillRectOpacity, BGRX32, None, 64, C1, D1, S1, 0, {124, 39, 164, 0}},
    {FillRectOpacity, BGRA32, None, 64, C1, D1, S1, 0, {124, 39, 164, 77}},
    {FillRectOpacity, BGR24, None, 64, C1, D1, S1, 0, {124, 39, 164}},
    // c = (1, 2, 3), d = (255, 255, 255): 64*c + 191*255 = 48769, 48833, 48897 -> 190, 190, 191
    {FillRectOpacity, BGRX32, None, 64, 0x030201, {255, 255, 255, 0}, S1, 0, {190, 190, 191, 0}},
    // T(64,c,d): Mul[64][c] = 0, 0, 0; InvMul[64][255] = 191
    {FillRectOpacity, BGR24, None, 64, 0x030201, {255, 255, 255, 0}, S1, 0, {191, 191, 191}},
    // ---- FillRectAdd / FillRectSub: d + c, d - c on every format ----
    {FillRectAdd, BGRX32, None, 0, C1, D1, S1, 0, {255, 60, 255, 0}},
    {FillRectAdd, BGR24, None, 0, C1, D1, S1, 0, {255, 60, 255}},
    {FillRectAdd, BGRA32, None, 0, C1, D1, S1, 0, {255, 60, 255, 77}},
    {FillRectSub, BGRX32, None, 0, C1, D1, S1, 0, {0, 40, 140, 0}},
    {FillRectSub, BGR24, None, 0, C1, D1, S1, 0, {0, 40, 140}},
    {FillRectSub, BGRA32, None, 0, C1, D1, S1, 0, {0, 40, 140, 77}},
    // ---- FillMask, m = 128 (Gray8 byte or BGRA32 alpha) ----
    {FillMask, BGRX32, Gray8, 0, C1, D1, {128}, 0, {150, 30, 130, 0}},
    {FillMask, BGRX32, BGRA32, 0, C1, D1, {0, 0, 0, 128}, 0, {150, 30, 130, 0}},
    {FillMask, BGRA32, Gray8, 0, C1, D1, {128}, 0, {150, 30, 130, 77}},
    {FillMask, BGR24, Gray8, 0, C1, D1, {128}, 0, {149, 29, 129}},
    {FillMask, BGR24, BGRA32, 0, C1, D1, {9, 9, 9, 128}, 0, {149, 29, 129}},
    {FillMask, BGRX32, Gray8, 0, C1, D1, {255}, 0, {200, 10, 60, 0}},
    {FillMask, BGRX32, Gray8, 0, C1, D1, {0}, 0, {100, 50, 200, 0}},
    // ---- FillMaskOpacity k = 64: m = (64*128)>>8 = 32 ----
    {FillMaskOpacity, BGRX32, Gray8, 64, C1, D1, {128}, 0, {113, 45, 182, 0}},
    {FillMaskOpacity, BGRA32, BGRA32, 64, C1, D1, {0, 0, 0, 128}, 0, {113, 45, 182, 77}},
    {FillMaskOpacity, BGR24, Gray8, 64, C1, D1, {128}, 0, {112, 44, 181}},
    // ---- FillMaskAdd, m = 200 ----
    {FillMaskAdd, BGRX32, Gray8, 0, C1, D2, {200}, 0, {167, 28, 77, 0}},
    {FillMaskAdd, BGRA32, BGRA32, 0, C1, D2, {0, 0, 0, 200}, 0, {167, 28, 77, 77}},
    {FillMaskAdd, BGR24, Gray8, 0, C1, D2, {200}, 0, {166, 27, 77}},
    // ---- FillMaskSub, m = 200: reversed on 32-bit destinations ----
    {FillMaskSub, BGRX32, Gray8, 0, C1, D2, {200}, 0, {147, 0, 17, 0}},
    {FillMaskSub, BGRA32, Gray8, 0, C1, D2, {200}, 0, {147, 0, 17, 77}},
    {FillMaskSub, BGR24, Gray8, 0, C1, D2, {200}, 0, {0, 13, 0}},
    // ---- refused pairs and masks ----
    {Copy, Gray8, BGR24, 0, 0, D1, S1, 2, {100}},
    {Copy, BGR24, Gray8, 0, 0, D1, S1, 2, {100, 50, 200}},
    {Copy, BGRA32, Gray8, 0, 0, D1, S1, 2, {100, 50, 200, 77}},
    {Blend, Gray8, BGRX32, 0, 0, D1, S1, 2, {100}},
    {Blend, BGRX32, Gray8, 0, 0, D1, S1, 2, {100, 50, 200, 77}},
    {BlendAdd, Gray8, Gray8, 0, 0, D1, S1, 2, {100}},
    {BlendGray, BGRA32, Gray8, 0, 0, D1, S1, 2, {100, 50, 200, 77}},
    {BlendGray, Gray8, BGRA32, 0, 0, D1, S1, 2, {100}},
    {FillRect, Gray8, None, 0, C1, D1, S1, 2, {100}},
    {FillRectOpacity, Gray8, None, 64, C1, D1, S1, 2, {100}},
    {FillMask, Gray8, Gray8, 0, C1, D1, {128}, 2, {100}},
    {FillMask, BGRX32, BGR24, 0, C1, D1, S1, 1, {100, 50, 200, 77}},
    {FillMask, BGRX32, BGRX32, 0, C1, D1, S1, 1, {100, 50, 200, 77}},
    {FillMaskSub, BGRX32, BGRA32, 0, C1, D1, S1, 1, {100, 50, 200, 77}},
};

// Shared by RowOf, View and the checks. A longer row must still fit the fixed pitch of 32 bytes,
// which holds at most eight 4-byte pixels.
const int kRow = 5;

int Bpp(int f) { return BytesPerPixel(f); }

// Packs the pixels edge to edge at the format's own size and leaves the rest as filler. For BGR24
// that is 15 pixel bytes followed by 21 bytes of 0xEE, by which a write past the row is noticed.
std::vector<uint8_t> RowOf(int format, const uint8_t* pixel) {
    std::vector<uint8_t> row(16 + kRow * 4, 0xEE);  // room for a source of 0 bytes too
    const int bpp = Bpp(format);
    // Takes just the first bpp bytes of the pixel, so a Gray8 row is built from byte 0 and ignores
    // the other three.
    for (int i = 0; i < kRow; ++i) memcpy(row.data() + i * bpp, pixel, bpp);
    return row;
}

// The view points into the vector without owning it, so the vector must outlive the view and must
// not be resized meanwhile. The non-const reference keeps a temporary from being passed.
PixelView View(std::vector<uint8_t>& bytes, int format) {
    PixelView v;
    v.bits = bytes.data();
    v.width = kRow;
    v.height = 1;
    // The same for all formats: the widest row needs 5 * 4 = 20 bytes, and 32 stays within the
    // 36-byte buffer.
    v.pitch = 32;
    v.format = format;
    return v;
}

// Forwards to the function named by the case, with the same 0 and nullptr values for the arguments
// that the table does not vary. Blends ignore the case's colour, rectangle fills ignore the source
// view, and masked fills take that view as their mask.
int RunCase(const Case& c, const PixelView& d, const PixelView& s) {
    switch (c.op) {
    case Copy: return blit::Copy(d, 0, 0, nullptr, s, nullptr, nullptr);
    case Blend: return blit::Blend(d, 0, 0, nullptr, s, nullptr, nullptr);
    case BlendOpacity: return blit::BlendOpacity(d, 0, 0, nullptr, s, nullptr, c.k, nullptr);
    case BlendAdd: return blit::BlendAdd(d, 0, 0, nullptr, s, nullptr, nullptr);
    case BlendSub: return blit::BlendSub(d, 0, 0, nullptr, s, nullptr, nullptr);
    case BlendGray: return blit::BlendGray(d, 0, 0, nullptr, s, nullptr, nullptr);
    case FillRect: return blit::FillRect(d, c.color, nullptr);
    case FillRectOpacity: return blit::FillRectOpacity(d, c.color, nullptr, c.k);
    case FillRectAdd: return blit::FillRectAdd(d, c.color, nullptr);
    case FillRectSub: return blit::FillRectSub(d, c.color, nullptr);
    case FillMask: return blit::FillMask(d, c.color, s, nullptr, nullptr);
    case FillMaskOpacity: return blit::FillMaskOpacity(d, c.color, s, nullptr, c.k, nullptr);
    case FillMaskAdd: return blit::FillMaskAdd(d, c.color, s, nullptr, nullptr);
    case FillMaskSub: return blit::FillMaskSub(d, c.color, s, nullptr, nullptr);
    }
    // Reached only if an operation has no case above. No table entry expects -1, so a forgotten
    // case shows up as a failed result check.
    return -1;
}

// Builds fresh rows for each entry, so no case sees the output of an earlier one. The checks are
// EXPECTs, so one wrong entry does not hide those after it.
TEST(BlitRules, EveryOperationFormatPairAndRounding) {
    for (const Case& c : kCases) {
        std::vector<uint8_t> dbytes = RowOf(c.dst, c.d);
        const int srcFormat = c.src == None ? BGRX32 : c.src;  // fills read no source
        std::vector<uint8_t> sbytes = RowOf(srcFormat, c.s);
        // A fill still gets a source view marked None; BGRX32 above serves only to lay out its
        // bytes.
        const int result = RunCase(c, View(dbytes, c.dst), View(sbytes, c.src));
        // Must stand before the checks, as it labels the failures that follow it until the end of
        // this iteration.
        SCOPED_TRACE(testing::Message() << kOpNames[c.op] << " dst " << c.dst << " src " << c.src
                                        << " k " << c.k);
        EXPECT_EQ(c.expectedResult, result);
        const int bpp = Bpp(c.dst);
        for (int i = 0; i < kRow; ++i) {
            for (int b = 0; b < bpp; ++b)
                EXPECT_EQ(c.expected[b], dbytes[i * bpp + b]) << "pixel " << i << " byte " << b;
        }
        // Nothing beyond the row is touched.
        for (size_t i = kRow * bpp; i < dbytes.size(); ++i) EXPECT_EQ(0xEE, dbytes[i]);
    }
}

TEST(BlitRules, OpacityLimits) {
    // k above 255 blends like Blend, k below 1 changes nothing and reports 0.
    const uint8_t d[4] = {100, 50, 200, 77}, s[4] = {200, 10, 60, 128};
    // a and b start out identical, so any difference afterwards comes from the two calls.
    std::vector<uint8_t> a = RowOf(BGRX32, d), b = RowOf(BGRX32, d), src = RowOf(BGRA32, s);
    EXPECT_EQ(0, blit::BlendOpacity(View(a, BGRX32), 0, 0, nullptr, View(src, BGRA32), nullptr, 300, nullptr));
    EXPECT_EQ(0, blit::Blend(View(b, BGRX32), 0, 0, nullptr, View(src, BGRA32), nullptr, nullptr));
    // Compares the whole buffers, filler included.
    EXPECT_EQ(b, a);
    // Equality alone would also hold if both calls had drawn nothing; 150 is the blended value,
    // (128*200 + 127*100 + 255) >> 8.
    EXPECT_EQ(150, a[0]);
    std::vector<uint8_t> c = RowOf(BGRX32, d);
    EXPECT_EQ(0, blit::BlendOpacity(View(c, BGRX32), 0, 0, nullptr, View(src, BGRA32), nullptr, 0, nullptr));
    // The fourth byte must still be 77. A real blend onto BGRX32 would clear it, so opacity 0 has
    // to skip the drawing and not merely blend with weight 0.
    EXPECT_EQ(RowOf(BGRX32, d), c);
    // 256 fills like FillRect, 0 does nothing.
    std::vector<uint8_t> f = RowOf(BGRA32, d);
    EXPECT_EQ(0, blit::FillRectOpacity(View(f, BGRA32), 0x00010203, nullptr, 256));
    // Alpha 255 shows that the plain fill ran, since the blending fill keeps 77 on BGRA32. The
    // extra parentheses shield the commas in the braces from the macro.
    EXPECT_EQ((std::vector<uint8_t>{3, 2, 1, 255}), std::vector<uint8_t>(f.begin(), f.begin() + 4));
    std::vector<uint8_t> g = RowOf(BGRA32, d);
    EXPECT_EQ(0, blit::FillRectOpacity(View(g, BGRA32), 0x00010203, nullptr, 0));
    EXPECT_EQ(RowOf(BGRA32, d), g);
    // FillMaskOpacity 256 is FillMask; -5 does nothing.
    const uint8_t m[4] = {128};
    std::vector<uint8_t> h = RowOf(BGRX32, d), mask = RowOf(Gray8, m);
    EXPECT_EQ(0, blit::FillMaskOpacity(View(h, BGRX32), C1, View(mask, Gray8), nullptr, 256, nullptr));
    // Mask 128 with the first colour byte 200 over 100, the same sum as for Blend above; without
    // the limit, 256 would scale the mask differently from FillMask or not at all.
    EXPECT_EQ(150, h[0]);
    std::vector<uint8_t> i = RowOf(BGRX32, d);
    EXPECT_EQ(0, blit::FillMaskOpacity(View(i, BGRX32), C1, View(mask, Gray8), nullptr, -5, nullptr));
    // A negative opacity is also reported as success, and leaves even the unused fourth byte as it
    // was.
    EXPECT_EQ(RowOf(BGRX32, d), i);
}

}  // namespace
