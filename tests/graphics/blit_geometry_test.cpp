// Clipping, nearest-sample stretching, the rectangle fills' clip, FrameRect,
// single pixels and Mosaic.
#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <random>
#include <vector>

#include "graphics/blit_setup.h"
#include "graphics/blitter.h"

namespace {

// A BGRX32 image whose pixel (x, y) holds (x, y, 7, 0) unless filled.
struct Image32 {
    int width, height;
    std::vector<uint32_t> pixels;
    Image32(int w, int h, uint32_t fill) : width(w), height(h), pixels(size_t(w) * h, fill) {}
    static Image32 Coordinates(int w, int h) {
        Image32 img(w, h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) img.at(x, y) = 0x00070000u | (uint32_t(y) << 8) | uint32_t(x);
        return img;
    }
    uint32_t& at(int x, int y) { return pixels[size_t(y) * width + x]; }
    PixelView view(int format = BGRX32) {
        PixelView v;
        v.bits = reinterpret_cast<uint8_t*>(pixels.data());
        v.width = width;
        v.height = height;
        v.pitch = width * 4;
        v.format = format;
        return v;
    }
};

int SrcX(uint32_t p) { return p & 0xFF; }
int SrcY(uint32_t p) { return (p >> 8) & 0xFF; }

TEST(BlitGeometry, CopyWithoutSizeStretchesOverTheWholeDestination) {
    Image32 src = Image32::Coordinates(32, 32);
    Image32 dst(640, 480, 0xDEADBEEF);
    ASSERT_EQ(0, blit::Copy(dst.view(), 0, 0, nullptr, src.view(), nullptr, nullptr));
    // Error term -640 - 1, step 0, remainder 32: column 0 covers destination
    // columns 0..20, column 1 starts at 21 ((21*32 - 641) >= 0); the last
    // destination column samples source column 31.
    EXPECT_EQ(0, SrcX(dst.at(20, 0)));
    EXPECT_EQ(1, SrcX(dst.at(21, 0)));
    EXPECT_EQ(31, SrcX(dst.at(639, 0)));
    // Rows: -480 - 1, remainder 32: row 0 covers 0..15, row 1 starts at 16.
    EXPECT_EQ(0, SrcY(dst.at(0, 15)));
    EXPECT_EQ(1, SrcY(dst.at(0, 16)));
    EXPECT_EQ(31, SrcY(dst.at(639, 479)));
    for (uint32_t p : dst.pixels) EXPECT_NE(0xDEADBEEFu, p);
}

TEST(BlitGeometry, ShrinkingStepsWithRemainder) {
    // 10 source columns onto 4: step 2, remainder 2, error -5 at the start.
    // Column 0 at 0; after it error -3, 2 columns; after the next -1 -> 4;
    // then 1 >= 0 -> 6 + 1 = 7.
    Image32 src = Image32::Coordinates(10, 1);
    Image32 dst(4, 1, 0);
    const OrvSize size = {4, 1};
    ASSERT_EQ(0, blit::Copy(dst.view(), 0, 0, &size, src.view(), nullptr, nullptr));
    EXPECT_EQ(0, SrcX(dst.at(0, 0)));
    EXPECT_EQ(2, SrcX(dst.at(1, 0)));
    EXPECT_EQ(4, SrcX(dst.at(2, 0)));
    EXPECT_EQ(7, SrcX(dst.at(3, 0)));
}

// Clipping a stretched operation does not change which source pixel lands
// on a destination pixel: compare clipped draws with the same region of an
// unclipped draw, for enlarging and shrinking ratios and many clip offsets.
// The one exception is the first drawn column (row) when the cut e makes
// sw * e a multiple of dw: the start advances by sw * e / dw, one more than
// the unclipped stepping has reached there (see the next test).
TEST(BlitGeometry, ClippedStretchMatchesTheUnclippedDraw) {
    std::mt19937 rng(5);
    Image32 src = Image32::Coordinates(40, 30);
    const OrvSize sizes[] = {{100, 70}, {13, 9}, {40, 61}, {87, 30}, {7, 29}, {79, 3}};
    for (const OrvSize& size : sizes) {
        const OrvRect srcRect = {3, 2, 37, 29};
        Image32 whole(120, 90, 0);
        ASSERT_EQ(0, blit::Copy(whole.view(), 5, 4, &size, src.view(), &srcRect, nullptr));
        for (int trial = 0; trial < 40; ++trial) {
            OrvRect clip;
            clip.left = int(rng() % 60);
            clip.top = int(rng() % 50);
            clip.right = clip.left + 1 + int(rng() % 60);
            clip.bottom = clip.top + 1 + int(rng() % 40);
            Image32 part(120, 90, 0);
            const int r = blit::Copy(part.view(), 5, 4, &size, src.view(), &srcRect, &clip);
            bool any = false;
            for (int y = 0; y < 90; ++y) {
                for (int x = 0; x < 120; ++x) {
                    const bool inside = x >= clip.left && x < clip.right && y >= clip.top &&
                                        y < clip.bottom && x >= 5 && x < 5 + size.width &&
                                        y >= 4 && y < 4 + size.height;
                    any = any || inside;
                    const int cutX = clip.left - 5, cutY = clip.top - 4;
                    const bool exactX = cutX > 0 && (34 * cutX) % size.width == 0 && x == clip.left;
                    const bool exactY = cutY > 0 && (27 * cutY) % size.height == 0 && y == clip.top;
                    if (inside && (exactX || exactY)) continue;
                    ASSERT_EQ(inside ? whole.at(x, y) : 0u, part.at(x, y))
                        << size.width << "x" << size.height << " clip " << clip.left << ","
                        << clip.top << "," << clip.right << "," << clip.bottom << " at " << x
                        << "," << y;
                }
            }
            EXPECT_EQ(any ? 0 : 1, r);
        }
    }
}

TEST(BlitGeometry, ClipCutThatIsAnExactMultipleStartsOneSampleOn) {
    // 27 source rows onto 30, 20 rows cut by the clip: error -30 + 27 * 20 =
    // 510 > 0, so the source top advances by 510 / 30 + 1 = 18 rows (the
    // unclipped stepping shows row 17 there), then continues in step.
    Image32 src = Image32::Coordinates(1, 27);
    Image32 dst(1, 30, 0);
    const OrvSize size = {1, 30};
    const OrvRect clip = {0, 20, 1, 30};
    ASSERT_EQ(0, blit::Copy(dst.view(), 0, 0, &size, src.view(), nullptr, &clip));
    EXPECT_EQ(18, SrcY(dst.at(0, 20)));
    Image32 whole(1, 30, 0);
    ASSERT_EQ(0, blit::Copy(whole.view(), 0, 0, &size, src.view(), nullptr, nullptr));
    EXPECT_EQ(17, SrcY(whole.at(0, 20)));
    for (int y = 21; y < 30; ++y) EXPECT_EQ(whole.at(0, y), dst.at(0, y)) << y;
}

TEST(BlitGeometry, UnscaledClipMovesTheSource) {
    Image32 src = Image32::Coordinates(8, 8);
    Image32 dst(10, 10, 0);
    const OrvSize size = {8, 8};
    // Drawn at (-3, -2): destination (0, 0) shows source (3, 2).
    ASSERT_EQ(0, blit::Copy(dst.view(), -3, -2, &size, src.view(), nullptr, nullptr));
    EXPECT_EQ(Image32::Coordinates(8, 8).at(3, 2), dst.at(0, 0));
    EXPECT_EQ(Image32::Coordinates(8, 8).at(7, 7), dst.at(4, 5));
    EXPECT_EQ(0u, dst.at(5, 5));
    // A clip rectangle cuts the right edge too.
    Image32 d2(10, 10, 0);
    const OrvRect clip = {2, 2, 4, 10};
    ASSERT_EQ(0, blit::Copy(d2.view(), 0, 0, &size, src.view(), nullptr, &clip));
    EXPECT_EQ(0u, d2.at(1, 2));
    EXPECT_EQ(src.at(2, 2), d2.at(2, 2));
    EXPECT_EQ(src.at(3, 7), d2.at(3, 7));
    EXPECT_EQ(0u, d2.at(4, 2));
}

TEST(BlitGeometry, NothingLeftToDrawGivesOneAndChangesNothing) {
    Image32 src = Image32::Coordinates(8, 8);
    struct Case {
        int x, y;
        OrvSize size;
        bool hasClip;
        OrvRect clip;
    } cases[] = {
        {20, 0, {8, 8}, false, {}},          // right of the destination
        {-8, 0, {8, 8}, false, {}},          // just left of it
        {0, 0, {8, 8}, true, {3, 3, 3, 9}},  // empty clip
        {0, 0, {0, 5}, false, {}},           // stretched to width 0
        {0, 0, {16, 0}, false, {}},          // stretched to height 0
        {0, 0, {-16, 8}, false, {}},         // negative size
        {30, 30, {16, 16}, false, {}},       // stretched, off the destination
    };
    for (const Case& c : cases) {
        Image32 dst(10, 10, 0x55);
        EXPECT_EQ(1, blit::Copy(dst.view(), c.x, c.y, &c.size, src.view(), nullptr,
                                c.hasClip ? &c.clip : nullptr));
        for (uint32_t p : dst.pixels) ASSERT_EQ(0x55u, p);
    }
    // An empty source rectangle, and no source image at all.
    Image32 dst(10, 10, 0x55);
    const OrvRect empty = {4, 4, 4, 8};
    EXPECT_EQ(1, blit::Copy(dst.view(), 0, 0, nullptr, src.view(), &empty, nullptr));
    EXPECT_EQ(1, blit::Blend(dst.view(), 0, 0, nullptr, PixelView(), nullptr, nullptr));
    for (uint32_t p : dst.pixels) ASSERT_EQ(0x55u, p);
}

TEST(BlitGeometry, SourceRectangleOutsideTheSourceNeverReadsBeyondIt) {
    Image32 src = Image32::Coordinates(4, 4);
    // Unscaled: only the part inside the source is drawn, where it belongs.
    Image32 dst(10, 10, 0);
    const OrvRect srcRect = {-2, -1, 6, 3};
    const OrvSize size = {8, 4};
    ASSERT_EQ(0, blit::Copy(dst.view(), 1, 1, &size, src.view(), &srcRect, nullptr));
    EXPECT_EQ(0u, dst.at(2, 2));             // source (-1, 0) is not drawn
    EXPECT_EQ(src.at(0, 0), dst.at(3, 2));   // source (0, 0) at 1 + 2, 1 + 1
    EXPECT_EQ(src.at(3, 2), dst.at(6, 4));
    EXPECT_EQ(0u, dst.at(7, 4));
    // Stretched from outside the source: refused.
    const OrvSize big = {16, 8};
    EXPECT_EQ(1, blit::Copy(dst.view(), 0, 0, &big, src.view(), &srcRect, nullptr));
}

TEST(BlitGeometry, MaskStretchedOverTheDestinationRectangle) {
    uint8_t maskBytes[8] = {255, 0, 0, 0, 0, 255, 0, 0};  // 2 x 2, pitch 4
    PixelView mask;
    mask.bits = maskBytes;
    mask.width = 2;
    mask.height = 2;
    mask.pitch = 4;
    mask.format = Gray8;
    Image32 dst(6, 6, 0);
    const OrvRect where = {1, 1, 5, 5};
    ASSERT_EQ(0, blit::FillMask(dst.view(), 0x00FFFFFF, mask, &where, nullptr));
    // 2 onto 4: error -5, remainder 2: source 0 covers 0..2, source 1 covers 3.
    EXPECT_EQ(0x00FFFFFFu, dst.at(1, 1));
    EXPECT_EQ(0x00FFFFFFu, dst.at(3, 3));
    EXPECT_EQ(0u, dst.at(4, 1));
    EXPECT_EQ(0u, dst.at(1, 4));
    EXPECT_EQ(0x00FFFFFFu, dst.at(4, 4));
    EXPECT_EQ(0u, dst.at(0, 0));
    EXPECT_EQ(0u, dst.at(5, 5));
}

// The source pixel (column, row) of each destination pixel of a stretched
// draw at (x, y) of the given size, by the set-up's stepping rule: a
// reference that does not depend on how the rows are walked. Row-major over
// the drawn rectangle, which is returned in *drawn.
std::vector<std::pair<int, int>> SampledPixels(const PixelView& dst, int x, int y, const OrvSize& size,
                                               const PixelView& src, const OrvRect* srcRect, OrvRect* drawn) {
    BlitSetup st;
    EXPECT_EQ(0, SetupImageBlit(dst.width, dst.height, x, y, &size, src.width, src.height, srcRect, nullptr, &st));
    EXPECT_TRUE(st.stretched);
    *drawn = st.dst;
    const int w = st.dst.right - st.dst.left, h = st.dst.bottom - st.dst.top;
    std::vector<int> columns(w), rows(h);
    StretchOffsets(st.stepX, st.remX, st.errX, st.dw, w, columns.data());
    StretchOffsets(st.stepY, st.remY, st.errY, st.dh, h, rows.data());
    std::vector<std::pair<int, int>> samples;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) samples.emplace_back(st.src.left + columns[c], st.src.top + rows[r]);
    return samples;
}

// A stretched operation is the operation applied to the sampled source
// pixels: enlargements repeat source rows (which the rows after the first
// take from the row above), shrinks and mixed ratios skip them.
TEST(BlitGeometry, StretchedOperationsApplyTheRuleToTheSampledPixels) {
    using Op = std::function<int(const PixelView&, int, int, const OrvSize*, const PixelView&)>;
    const struct {
        const char* name;
        int srcFormat;
        Op op;
    } ops[] = {
        {"Copy", BGRX32, [](const PixelView& d, int x, int y, const OrvSize* s, const PixelView& v) {
             return blit::Copy(d, x, y, s, v, nullptr, nullptr); }},
        {"Blend", BGRA32, [](const PixelView& d, int x, int y, const OrvSize* s, const PixelView& v) {
             return blit::Blend(d, x, y, s, v, nullptr, nullptr); }},
        {"BlendOpacity", BGRA32, [](const PixelView& d, int x, int y, const OrvSize* s, const PixelView& v) {
             return blit::BlendOpacity(d, x, y, s, v, nullptr, 100, nullptr); }},
        {"BlendAdd", BGRX32, [](const PixelView& d, int x, int y, const OrvSize* s, const PixelView& v) {
             return blit::BlendAdd(d, x, y, s, v, nullptr, nullptr); }},
        {"BlendSub", BGRA32, [](const PixelView& d, int x, int y, const OrvSize* s, const PixelView& v) {
             return blit::BlendSub(d, x, y, s, v, nullptr, nullptr); }},
    };
    const OrvSize sizes[] = {{34, 26}, {51, 39}, {25, 19}, {9, 7}, {17, 40}, {60, 5}};
    std::mt19937 rng(11);
    Image32 src(17, 13, 0);
    for (uint32_t& p : src.pixels) p = rng();
    for (const auto& o : ops) {
        for (const OrvSize& size : sizes) {
            Image32 dst(64, 48, 0);
            for (uint32_t& p : dst.pixels) p = rng() & 0x00FFFFFF;
            Image32 expected = dst;
            const PixelView source = src.view(o.srcFormat);
            OrvRect drawn;
            const auto samples = SampledPixels(dst.view(), 3, 2, size, source, nullptr, &drawn);
            const int w = drawn.right - drawn.left, h = drawn.bottom - drawn.top;
            Image32 sampled(w, h, 0);
            for (int i = 0; i < w * h; ++i) sampled.pixels[i] = src.at(samples[i].first, samples[i].second);
            const OrvSize same = {w, h};
            ASSERT_EQ(0, o.op(expected.view(), drawn.left, drawn.top, &same, sampled.view(o.srcFormat)));
            ASSERT_EQ(0, o.op(dst.view(), 3, 2, &size, source));
            EXPECT_EQ(expected.pixels, dst.pixels) << o.name << " " << size.width << "x" << size.height;
        }
    }
}

// Within one image a stretched draw samples the pixels as they are when it
// reaches them, rows written before included: here each source row is also a
// destination row drawn earlier.
TEST(BlitGeometry, StretchWithinOneImageSamplesWhatItHasWritten) {
    for (const bool copy : {true, false}) {
        std::mt19937 rng(3);
        Image32 image(40, 30, 0);
        for (uint32_t& p : image.pixels) p = rng() & (copy ? 0x00FFFFFFu : 0xFFFFFFFFu);
        Image32 expected = image;
        const OrvRect quarter = {0, 0, 20, 15};
        const OrvSize size = {40, 30};
        OrvRect drawn;
        const auto samples = SampledPixels(expected.view(), 0, 0, size, expected.view(), &quarter, &drawn);
        // Row after row; a copy pixel after pixel, the others a gathered row
        // at a time.
        for (int y = 0; y < 30; ++y) {
            Image32 row(40, 1, 0);
            for (int x = 0; x < 40; ++x) {
                const auto& at = samples[y * 40 + x];
                if (copy) {
                    expected.at(x, y) = expected.at(at.first, at.second);
                } else {
                    row.at(x, 0) = expected.at(at.first, at.second);
                }
            }
            if (!copy) {
                PixelView line = expected.view();
                line.bits = reinterpret_cast<uint8_t*>(&expected.at(0, y));
                line.height = 1;
                const OrvSize one = {40, 1};
                ASSERT_EQ(0, blit::BlendAdd(line, 0, 0, &one, row.view(BGRA32), nullptr, nullptr));
            }
        }
        const int r = copy ? blit::Copy(image.view(), 0, 0, &size, image.view(), &quarter, nullptr)
                           : blit::BlendAdd(image.view(), 0, 0, &size, image.view(BGRA32), &quarter, nullptr);
        ASSERT_EQ(0, r);
        EXPECT_EQ(expected.pixels, image.pixels) << (copy ? "Copy" : "BlendAdd");
    }
}

TEST(BlitGeometry, FillRectClip) {
    struct Case {
        OrvRect rect;
        int result;
        int drawn;  // pixels of a 10 x 10 image changed
    } cases[] = {
        {{-5, -5, 3, 2}, 0, 6},
        {{8, 8, 20, 20}, 0, 4},
        {{11, 0, 12, 5}, 1, 0},   // left beyond the width
        {{0, 11, 5, 12}, 1, 0},   // top beyond the height
        {{-5, 0, -1, 5}, 1, 0},   // right negative
        {{0, -5, 5, -1}, 1, 0},   // bottom negative
        {{4, 4, 4, 9}, 0, 0},     // empty: nothing drawn, result 0
        {{10, 0, 12, 5}, 0, 0},   // starts at the right edge: empty
    };
    for (const Case& c : cases) {
        Image32 dst(10, 10, 0);
        EXPECT_EQ(c.result, blit::FillRect(dst.view(), 0x00FFFFFF, &c.rect));
        int drawn = 0;
        for (uint32_t p : dst.pixels) drawn += p != 0;
        EXPECT_EQ(c.drawn, drawn) << c.rect.left << "," << c.rect.top;
    }
    Image32 dst(10, 10, 0);
    EXPECT_EQ(0, blit::FillRect(dst.view(), 0x00FFFFFF, nullptr));
    for (uint32_t p : dst.pixels) EXPECT_EQ(0x00FFFFFFu, p);
}

TEST(BlitGeometry, FrameRectBandsAndFailureBits) {
    Image32 dst(10, 10, 0);
    const OrvRect r = {1, 1, 8, 7};
    ASSERT_EQ(0, blit::FrameRect(dst.view(), 0x00FFFFFF, 2, &r));
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            const bool inRect = x >= 1 && x < 8 && y >= 1 && y < 7;
            const bool inner = x >= 3 && x < 6 && y >= 3 && y < 5;
            EXPECT_EQ(inRect && !inner ? 0x00FFFFFFu : 0u, dst.at(x, y)) << x << "," << y;
        }
    }
    // Thickness 0 draws nothing and succeeds.
    Image32 none(10, 10, 0);
    EXPECT_EQ(0, blit::FrameRect(none.view(), 0x00FFFFFF, 0, nullptr));
    for (uint32_t p : none.pixels) EXPECT_EQ(0u, p);
    // A frame below the image: top and bottom bands are out (bits 1, 2), the
    // left and right bands too (4, 8); one only partly below: none fail.
    const OrvRect below = {0, 12, 10, 20};
    EXPECT_EQ(15, blit::FrameRect(dst.view(), 0, 1, &below));
    const OrvRect right = {8, 0, 20, 5};
    EXPECT_EQ(8, blit::FrameRect(dst.view(), 0, 1, &right));  // right band at 19..20
    // A Gray8 image makes every band fail.
    uint8_t gray[16] = {};
    PixelView g;
    g.bits = gray;
    g.width = g.height = g.pitch = 4;
    g.format = Gray8;
    EXPECT_EQ(15, blit::FrameRect(g, 0, 1, nullptr));
}

TEST(BlitGeometry, SetAndGetPixel) {
    for (int format : {BGR24, BGRX32, BGRA32}) {
        std::vector<uint8_t> bytes(4 * 3 * 4, 0x11);
        PixelView v;
        v.bits = bytes.data();
        v.width = 3;
        v.height = 3;
        v.pitch = 16;
        v.format = format;
        EXPECT_EQ(0, blit::SetPixel(v, 0x7F123456, 2, 1));
        const uint8_t* p = bytes.data() + 16 + 2 * BytesPerPixel(format);
        EXPECT_EQ(0x56, p[0]);
        EXPECT_EQ(0x34, p[1]);
        EXPECT_EQ(0x12, p[2]);
        if (format == BGRX32) {
            EXPECT_EQ(0, p[3]);
        }
        if (format == BGRA32) {
            EXPECT_EQ(255, p[3]);
        }
        OrvColor c = 99;
        EXPECT_EQ(0, blit::GetPixel(v, &c, 2, 1));
        EXPECT_EQ(0x00123456u, c);  // the fourth byte is never returned
        for (auto xy : {std::pair<int, int>{3, 0}, {0, 3}, {-1, 0}, {0, -1}}) {
            c = 99;
            EXPECT_EQ(1, blit::GetPixel(v, &c, xy.first, xy.second));
            EXPECT_EQ(0u, c);
            EXPECT_EQ(1, blit::SetPixel(v, 0, xy.first, xy.second));
        }
    }
    uint8_t gray[16] = {};
    PixelView g;
    g.bits = gray;
    g.width = g.height = g.pitch = 4;
    g.format = Gray8;
    OrvColor c = 5;
    EXPECT_EQ(2, blit::GetPixel(g, &c, 0, 0));
    EXPECT_EQ(0u, c);
    EXPECT_EQ(2, blit::SetPixel(g, 0, 0, 0));
    EXPECT_EQ(2, blit::SetPixel(PixelView(), 0, 0, 0));
}

TEST(BlitGeometry, MosaicBlocksAreCutAtTheEdges) {
    Image32 img = Image32::Coordinates(12, 12);
    const OrvRect r = {1, 1, 11, 11};  // 10 x 10, blocks of 4: 4, 4, 2
    ASSERT_EQ(0, blit::Mosaic(img.view(), &r, 4));
    const Image32 orig = Image32::Coordinates(12, 12);
    auto centre = [](int start, int length) { return start + length / 2; };
    const int starts[] = {1, 5, 9}, lengths[] = {4, 4, 2};
    for (int by = 0; by < 3; ++by) {
        for (int bx = 0; bx < 3; ++bx) {
            const uint32_t expected = Image32::Coordinates(12, 12).at(centre(starts[bx], lengths[bx]),
                                                                       centre(starts[by], lengths[by]));
            for (int y = starts[by]; y < starts[by] + lengths[by]; ++y)
                for (int x = starts[bx]; x < starts[bx] + lengths[bx]; ++x)
                    ASSERT_EQ(expected, img.at(x, y)) << x << "," << y;
        }
    }
    EXPECT_EQ(orig.pixels[0], img.at(0, 0));
    EXPECT_EQ(Image32::Coordinates(12, 12).at(11, 11), img.at(11, 11));
    // Block size 0 or less does nothing; Gray8 does nothing; None is refused.
    Image32 same = Image32::Coordinates(4, 4);
    EXPECT_EQ(0, blit::Mosaic(same.view(), nullptr, 0));
    EXPECT_EQ(Image32::Coordinates(4, 4).pixels, same.pixels);
    EXPECT_EQ(0, blit::Mosaic(same.view(Gray8), nullptr, 2));
    EXPECT_EQ(Image32::Coordinates(4, 4).pixels, same.pixels);
    EXPECT_EQ(2, blit::Mosaic(PixelView(), nullptr, 2));
}

}  // namespace
