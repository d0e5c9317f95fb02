// Every drawing function of orvdraw.dll, called from a compiled script,
// against the same operation done directly on the engine's images: the
// pixels, the result the script sees and the dirty rectangles must match.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "files/pak_writer.h"
#include "graphics/image_codec.h"
#include "tests/drawplugin/draw_test_support.h"

namespace {

// Short builders keep the case table readable. The script functions take x, y, width and height
// while the engine's rectangles take edges, so a size of 12x10 at (5, 7) is written Rc(5, 7, 17,
// 17), with right and bottom exclusive.
OrvSize Sz(int w, int h) { return OrvSize{w, h}; }
OrvRect Rc(int l, int t, int r, int b) { return OrvRect{l, t, r, b}; }

// Turns a list into one string so that a failed comparison prints the coordinates. The order of
// the rectangles counts, and an empty list reads as "none", which is what a case with nothing to
// mark compares against.
std::string Describe(const std::vector<OrvRect>& rects) {
    std::string text;
    for (const OrvRect& r : rects) {
        text += "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                std::to_string(r.bottom) + ") ";
    }
    return text.empty() ? "none" : text;
}

// Images the scripts load: a sprite with every kind of alpha, an opaque
// BMP, a grey mask, and an image that exists only inside data.pak.
void MakeImage(CDIBImage& image, int width, int height, int format, int seed) {
    // Create gives the image its buffer, so it has to come before the painting. PaintPattern also
    // fills the alpha byte of a BGRA image, and the loop below then overwrites it.
    image.Create(width, height, format);
    PaintPattern(image, seed);
    if (format == ORV_PIXEL_BGRA32) {
        // Rows of transparent, opaque and partial alpha.
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                uint8_t& alpha = image.GetBits()[y * image.GetPitch() + x * 4 + 3];
                // Rows 0, 3, 6 and 9 are transparent, rows 1, 4 and 7 opaque, and the rest vary
                // along x. The cast wraps: x = 0 gives 9, x = 10 gives 239, and x = 11 gives 262,
                // stored as 6.
                alpha = y % 3 == 0 ? 0 : y % 3 == 1 ? 255 : static_cast<uint8_t>(x * 23 + 9);
            }
        }
    }
}

class DrawFunctionsTest : public ::testing::Test {
protected:
    // Runs once for the suite and writes the source files into the working directory, where the
    // scripts find them by relative name. Results of Save are not checked here; a file that was
    // not written shows up as a failed load in SetUp.
    static void SetUpTestSuite() {
        CStandardImageCodec codec;
        CDIBImage image;
        // Different seeds give the sources different pixels, so drawing from the wrong image shows
        // up in the comparison.
        MakeImage(image, 12, 10, ORV_PIXEL_BGRA32, 3);
        codec.Save(&image, "sprite.png");
        // A BMP row holds a multiple of 4 pixels.
        MakeImage(image, 12, 7, ORV_PIXEL_BGR24, 5);
        codec.Save(&image, "photo.bmp");
        MakeImage(image, 8, 6, ORV_PIXEL_GRAY8, 7);
        codec.Save(&image, "mask.png");
        // data/packed.png only inside data.pak, as a shipped game has it.
        MakeImage(image, 5, 4, ORV_PIXEL_BGRA32, 9);
        codec.Save(&image, "packed_source.png");
        // An archive left by an earlier run is deleted first, so the one the scripts read is the
        // one written on the next line.
        remove("data.pak");
        ASSERT_EQ("", pak::WriteArchive("data.pak", pak::Layout::kVariable, {{"packed.png", "packed_source.png"}}));
    }

    // Reads the sources back through the codec, so the direct drawing starts from the decoded
    // files, as the scripts do, and not from the images painted in memory. The format checks
    // matter because several cases depend on a source having alpha, having none, or being grey.
    void SetUp() override {
        ASSERT_TRUE(module.Loaded()) << ORV_DRAW_PLUGIN_PATH;
        CStandardImageCodec codec;
        ASSERT_EQ(0, codec.LoadFile(&sprite, "sprite.png"));
        ASSERT_EQ(ORV_PIXEL_BGRA32, sprite.GetFormat());
        ASSERT_EQ(0, codec.LoadFile(&photo, "photo.bmp"));
        ASSERT_EQ(ORV_PIXEL_BGR24, photo.GetFormat());
        ASSERT_EQ(0, codec.LoadFile(&mask, "mask.png"));
        ASSERT_EQ(ORV_PIXEL_GRAY8, mask.GetFormat());
        // The direct side reads the loose file packed_source.png, while the scripts ask for
        // data/packed.png; equal pixels show that the archive delivered the same image.
        ASSERT_EQ(0, codec.LoadFile(&packed, "packed_source.png"));
    }

    // Declaration order matters: services is built before module and destroyed after it, so the
    // image factory and codec are registered for as long as this fixture holds the plug-in
    // library. gtest makes a new fixture object for each test.
    ImageServices services;
    DrawModule module;
    CDIBImage sprite, photo, mask, packed;
};

// statements run in main after the sources are loaded into scr, sprite,
// photo, mask and packed; direct does the same to the expected screen and
// returns what the statements put.
struct DrawCase {
    const char* name;
    const char* statements;
    // Returns one value for each Test::Put the statements make, in the same order, because the two
    // lists are compared as a whole.
    std::function<std::vector<int>(CDIBImage& screen)> direct;
    // Expected rectangles in screen coordinates, already clipped to the 64x48 screen and in
    // drawing order. Empty means the call must mark nothing.
    std::vector<OrvRect> dirty;
};

// Shared start of the test programs. main calls body, which each test appends, so a program
// without a body function is incomplete. The handles are globals so that body can use them, and
// the loads put no values, so the recorded list starts with what body puts.
const char kPrelude[] =
    "int scr, sprite, photo, mask, packed;\n"
    "function main() {\n"
    "  scr = Draw::Screen();\n"
    "  sprite = Draw::Load(\"sprite.png\");\n"
    "  photo = Draw::Load(\"photo.bmp\");\n"
    "  mask = Draw::Load(\"mask.png\");\n"
    "  packed = Draw::Load(\"data/packed.png\");\n"
    "  body();\n"
    "}\n";

// Runs each table entry twice, once through a compiled script on the manager's back buffer and
// once directly on a copy of that buffer, then compares return values, pixels and dirty
// rectangles. To add a case, keep the script's arguments and the direct call in step, and work out
// the clipped rectangle by hand.
TEST_F(DrawFunctionsTest, EachFunctionDrawsWhatTheRasteriserDrawsAndMarksItsRectangle) {
    // Short names for the fixture's images. The lambdas capture these by reference, which holds
    // because they are called inside this function.
    CDIBImage& sp = sprite;
    CDIBImage& ph = photo;
    CDIBImage& mk = mask;
    CDIBImage& pk = packed;
    // Source rectangle and destination size for the whole sprite. The engine calls take both; when
    // they have the same extent the image is drawn unscaled.
    const OrvRect spriteAll = Rc(0, 0, 12, 10);
    const OrvSize spriteSize = Sz(12, 10);
    typedef std::vector<int> V;
    const DrawCase cases[] = {
        // ---- Whole images in every mode ----
        {"blit copy", "Test::Put(Draw::Blit(scr, 5, 7, sprite, DRAW_COPY));",
         [&](CDIBImage& s) { return V{s.Copy(5, 7, &spriteSize, &sp, &spriteAll, nullptr)}; }, {Rc(5, 7, 17, 17)}},
        {"blit alpha", "Test::Put(Draw::Blit(scr, 5, 7, sprite, DRAW_ALPHA));",
         [&](CDIBImage& s) { return V{s.Blend(5, 7, &spriteSize, &sp, &spriteAll, nullptr)}; }, {Rc(5, 7, 17, 17)}},
        {"blit add", "Test::Put(Draw::Blit(scr, 5, 7, sprite, DRAW_ADD));",
         [&](CDIBImage& s) { return V{s.BlendAdd(5, 7, &spriteSize, &sp, &spriteAll, nullptr)}; },
         {Rc(5, 7, 17, 17)}},
        {"blit sub", "Test::Put(Draw::Blit(scr, 5, 7, sprite, DRAW_SUB));",
         [&](CDIBImage& s) { return V{s.BlendSub(5, 7, &spriteSize, &sp, &spriteAll, nullptr)}; },
         {Rc(5, 7, 17, 17)}},
        {"blit gray", "Test::Put(Draw::Blit(scr, 5, 7, sprite, DRAW_GRAY));",
         [&](CDIBImage& s) { return V{s.BlendGray(5, 7, &spriteSize, &sp, &spriteAll, nullptr)}; },
         {Rc(5, 7, 17, 17)}},
        {"blit opacity", "Test::Put(Draw::Blit(scr, 5, 7, sprite, DRAW_OPACITY + 100));",
         [&](CDIBImage& s) { return V{s.BlendOpacity(5, 7, &spriteSize, &sp, &spriteAll, 100, nullptr)}; },
         {Rc(5, 7, 17, 17)}},
        {"blit opacity 0 draws nothing", "Test::Put(Draw::Blit(scr, 5, 7, sprite, DRAW_OPACITY));",
         [&](CDIBImage& s) { return V{s.BlendOpacity(5, 7, &spriteSize, &sp, &spriteAll, 0, nullptr)}; },
         {Rc(5, 7, 17, 17)}},
        {"blit of a BMP", "Test::Put(Draw::Blit(scr, 30, 2, photo, DRAW_ALPHA));",
         [&](CDIBImage& s) {
             // The photo is 12x7, so at (30, 2) it covers up to x = 42 and y = 9. It has no alpha
             // channel, yet DRAW_ALPHA still has to match Blend.
             const OrvRect all = Rc(0, 0, 12, 7);
             const OrvSize size = Sz(12, 7);
             return V{s.Blend(30, 2, &size, &ph, &all, nullptr)};
         },
         {Rc(30, 2, 42, 9)}},
        {"blit clipped at the edges", "Test::Put(Draw::Blit(scr, -4, 40, sprite, DRAW_ALPHA));",
         [&](CDIBImage& s) { return V{s.Blend(-4, 40, &spriteSize, &sp, &spriteAll, nullptr)}; },
         {Rc(0, 40, 8, 48)}},
        {"blit wholly outside", "Test::Put(Draw::Blit(scr, 64, 0, sprite, DRAW_ALPHA));",
         [&](CDIBImage& s) { return V{s.Blend(64, 0, &spriteSize, &sp, &spriteAll, nullptr)}; }, {}},
        {"blit from the archive", "Test::Put(Draw::Blit(scr, 30, 30, packed, DRAW_ALPHA));",
         [&](CDIBImage& s) {
             const OrvRect all = Rc(0, 0, 5, 4);
             const OrvSize size = Sz(5, 4);
             return V{s.Blend(30, 30, &size, &pk, &all, nullptr)};
         },
         {Rc(30, 30, 35, 34)}},
        {"grey image onto the screen is refused by format",
         "Test::Put(Draw::Blit(scr, 1, 1, mask, DRAW_ALPHA));",
         [&](CDIBImage& s) {
             // The result is whatever Blend returns for a grey source on a BGRX screen. The script
             // must see that same number, and the refused call must leave the dirty list empty.
             const OrvRect all = Rc(0, 0, 8, 6);
             const OrvSize size = Sz(8, 6);
             return V{s.Blend(1, 1, &size, &mk, &all, nullptr)};
         },
         {}},
        // ---- Parts and stretching ----
        {"part", "Test::Put(Draw::BlitPart(scr, 10, 3, sprite, 2, 1, 6, 5, DRAW_ALPHA));",
         [&](CDIBImage& s) {
             // The script gives the part as x 2, y 1, width 6, height 5; as edges that is 2, 1, 2
             // + 6 = 8 and 1 + 5 = 6.
             const OrvRect part = Rc(2, 1, 8, 6);
             const OrvSize size = Sz(6, 5);
             return V{s.Blend(10, 3, &size, &sp, &part, nullptr)};
         },
         {Rc(10, 3, 16, 8)}},
        {"part reaching outside the source: only what lies on it is drawn and marked",
         "Test::Put(Draw::BlitPart(scr, 10, 3, sprite, 8, -2, 9, 6, DRAW_COPY));",
         [&](CDIBImage& s) {
             // The part spans x 8 to 17 and y -2 to 4, but the sprite is 12x10, so 4 columns and 4
             // rows of it exist. The two missing rows at the top move the drawn area down from y =
             // 3 to 5, which gives the marked rectangle (10, 5, 14, 9).
             const OrvRect part = Rc(8, -2, 17, 4);
             const OrvSize size = Sz(9, 6);
             return V{s.Copy(10, 3, &size, &sp, &part, nullptr)};
         },
         {Rc(10, 5, 14, 9)}},
        {"stretched up", "Test::Put(Draw::BlitStretch(scr, 3, 4, 30, 25, sprite, 1, 1, 10, 8, DRAW_ALPHA));",
         [&](CDIBImage& s) {
             // Source 10x8 from (1, 1), drawn into 30x25. The dirty rectangle follows the
             // destination size: 3 + 30 = 33 and 4 + 25 = 29.
             const OrvRect part = Rc(1, 1, 11, 9);
             const OrvSize size = Sz(30, 25);
             return V{s.Blend(3, 4, &size, &sp, &part, nullptr)};
         },
         {Rc(3, 4, 33, 29)}},
        {"stretched down", "Test::Put(Draw::BlitStretch(scr, 40, 20, 4, 3, photo, 0, 0, 12, 7, DRAW_COPY));",
         [&](CDIBImage& s) {
             // The 12x7 photo shrinks to 4x3, so neither axis divides evenly by the same factor
             // and the choice of source pixels has to agree with the engine's.
             const OrvRect part = Rc(0, 0, 12, 7);
             const OrvSize size = Sz(4, 3);
             return V{s.Copy(40, 20, &size, &ph, &part, nullptr)};
         },
         {Rc(40, 20, 44, 23)}},
        {"stretched over the corner",
         "Test::Put(Draw::BlitStretch(scr, 50, 40, 30, 20, sprite, 0, 0, 12, 10, DRAW_ADD));",
         [&](CDIBImage& s) {
             // Unclipped, the destination would reach (80, 60). The marked part stops at the
             // screen's edges, 64 and 48, while the scale still comes from the full 30x20.
             const OrvSize size = Sz(30, 20);
             return V{s.BlendAdd(50, 40, &size, &sp, &spriteAll, nullptr)};
         },
         {Rc(50, 40, 64, 48)}},
        {"stretched with opacity",
         "Test::Put(Draw::BlitStretch(scr, -6, -3, 20, 16, sprite, 0, 0, 12, 10, DRAW_OPACITY + 200));",
         [&](CDIBImage& s) {
             // Clipped on the other two sides: -6 + 20 = 14 and -3 + 16 = 13 remain, starting at
             // 0. The opacity travels in the mode argument as DRAW_OPACITY + 200 and reaches the
             // engine as a separate 200.
             const OrvSize size = Sz(20, 16);
             return V{s.BlendOpacity(-6, -3, &size, &sp, &spriteAll, 200, nullptr)};
         },
         {Rc(0, 0, 14, 13)}},
        // ---- Rectangles ----
        {"fill copy", "Test::Put(Draw::Fill(scr, 2, 3, 20, 10, 0x123456, DRAW_COPY));",
         [&](CDIBImage& s) {
             // Width 20 and height 10 from (2, 3) become the edges 22 and 13, used by the next
             // fills as well.
             const OrvRect r = Rc(2, 3, 22, 13);
             return V{s.FillRect(0x123456, &r)};
         },
         {Rc(2, 3, 22, 13)}},
        {"fill alpha is a plain fill", "Test::Put(Draw::Fill(scr, 2, 3, 20, 10, 0x80123456, DRAW_ALPHA));",
         [&](CDIBImage& s) {
             // The high byte 0x80 of the colour is handed to FillRect unchanged, so DRAW_ALPHA
             // must not turn it into a blend here.
             const OrvRect r = Rc(2, 3, 22, 13);
             return V{s.FillRect(0x80123456, &r)};
         },
         {Rc(2, 3, 22, 13)}},
        {"fill add", "Test::Put(Draw::Fill(scr, 2, 3, 20, 10, 0x405060, DRAW_ADD));",
         [&](CDIBImage& s) {
             const OrvRect r = Rc(2, 3, 22, 13);
             return V{s.FillRectAdd(0x405060, &r)};
         },
         {Rc(2, 3, 22, 13)}},
        {"fill sub", "Test::Put(Draw::Fill(scr, 2, 3, 20, 10, 0x405060, DRAW_SUB));",
         [&](CDIBImage& s) {
             const OrvRect r = Rc(2, 3, 22, 13);
             return V{s.FillRectSub(0x405060, &r)};
         },
         {Rc(2, 3, 22, 13)}},
        {"fill opacity", "Test::Put(Draw::Fill(scr, 2, 3, 20, 10, 0xFF8000, DRAW_OPACITY + 77));",
         [&](CDIBImage& s) {
             // The mode DRAW_OPACITY + 77 must arrive as opacity 77, next to the colour and the
             // rectangle.
             const OrvRect r = Rc(2, 3, 22, 13);
             return V{s.FillRectOpacity(0xFF8000, &r, 77)};
         },
         {Rc(2, 3, 22, 13)}},
        {"fill clipped", "Test::Put(Draw::Fill(scr, -5, -5, 10, 10, 0x00FF00, DRAW_COPY));",
         [&](CDIBImage& s) {
             // A rectangle from -5 with size 10 ends at 5, so the visible and marked part is 5x5.
             const OrvRect r = Rc(-5, -5, 5, 5);
             return V{s.FillRect(0x00FF00, &r)};
         },
         {Rc(0, 0, 5, 5)}},
        {"fill far outside", "Test::Put(Draw::Fill(scr, 0x7FFFFFF0, 3, 0x7FFFFFFF, 4, 0x00FF00, DRAW_COPY));",
         [&](CDIBImage& s) {
             // In the script, x plus width is 0xFFFFFFEF, more than a signed 32-bit int can hold.
             // The direct side therefore uses an empty rectangle, left equal to right, far beyond
             // the screen: the result has to match and nothing may be painted or marked.
             const OrvRect r = Rc(1 << 29, 3, 1 << 29, 7);
             return V{s.FillRect(0x00FF00, &r)};
         },
         {}},
        {"frame", "Test::Put(Draw::Frame(scr, 4, 5, 20, 15, 0xFF00FF, 2));",
         [&](CDIBImage& s) {
             // The dirty rectangle is the whole outer rectangle, inside included, not four
             // separate strips.
             const OrvRect r = Rc(4, 5, 24, 20);
             return V{s.FrameRect(0xFF00FF, 2, &r)};
         },
         {Rc(4, 5, 24, 20)}},
        {"frame with its left side outside", "Test::Put(Draw::Frame(scr, -10, 10, 20, 10, 0x00FFFF, 3));",
         [&](CDIBImage& s) {
             // The left side lies at x = -10 to -7 and is not visible. Clipping must not move it
             // to x = 0, or the pixels would differ from the engine's frame.
             const OrvRect r = Rc(-10, 10, 10, 20);
             return V{s.FrameRect(0x00FFFF, 3, &r)};
         },
         {Rc(0, 10, 10, 20)}},
        {"frame of thickness 0", "Test::Put(Draw::Frame(scr, 4, 5, 20, 15, 0xFF00FF, 0));",
         [&](CDIBImage& s) { return V{0}; }, {}},
        {"mosaic", "Test::Put(Draw::Mosaic(scr, 3, 3, 21, 17, 4));",
         [&](CDIBImage& s) {
             const OrvRect r = Rc(3, 3, 24, 20);
             return V{s.Mosaic(&r, 4)};
         },
         {Rc(3, 3, 24, 20)}},
        // ---- Pixels ----
        {"set pixel", "Test::Put(Draw::SetPixel(scr, 7, 9, 0xABCDEF));",
         [&](CDIBImage& s) { return V{s.SetPixel(0xABCDEF, 7, 9)}; }, {Rc(7, 9, 8, 10)}},
        {"set pixel outside", "Test::Put(Draw::SetPixel(scr, 64, 9, 0xABCDEF));",
         [&](CDIBImage& s) { return V{s.SetPixel(0xABCDEF, 64, 9)}; }, {}},
        {"get pixel",
         "int c; c = 5; Test::Put(Draw::GetPixel(scr, 13, 11, &c)); Test::Put(c);\n"
         "  c = 5; Test::Put(Draw::GetPixel(sprite, 11, 9, &c)); Test::Put(c);\n"
         "  c = 5; Test::Put(Draw::GetPixel(scr, 13, 48, &c)); Test::Put(c);\n"
         "  c = 5; Test::Put(Draw::GetPixel(mask, 1, 1, &c)); Test::Put(c);",
         [&](CDIBImage& s) {
             // These start at 1 while the script's variable starts at 5. A read that left its
             // output untouched on both sides would give 5 against 1, so the comparison also
             // covers what a failing read writes.
             OrvColor a = 1, b = 1, outside = 1, grey = 1;
             const int ra = s.GetPixel(&a, 13, 11);
             const int rb = sp.GetPixel(&b, 11, 9);
             // Row 48 is the first one below the 48-row screen, so this is the out-of-range read.
             const int ro = s.GetPixel(&outside, 13, 48);
             const int rg = mk.GetPixel(&grey, 1, 1);
             // Result first, then colour, for each of the four reads, as the script puts them. The
             // colours are cast to int because the script's values are recorded as ints.
             return V{ra, int(a), rb, int(b), ro, int(outside), rg, int(grey)};
         },
         {}},
        // ---- Masks ----
        {"mask alpha", "Test::Put(Draw::Mask(scr, 6, 6, mask, 0x3366CC, DRAW_ALPHA));",
         [&](CDIBImage& s) {
             // Draw::Mask takes only a position, so the rectangle comes from the mask's own size:
             // 8x6 at (6, 6) ends at (14, 12).
             const OrvRect r = Rc(6, 6, 14, 12);
             return V{s.FillMask(0x3366CC, &mk, &r, nullptr)};
         },
         {Rc(6, 6, 14, 12)}},
        {"mask add", "Test::Put(Draw::Mask(scr, 6, 6, mask, 0x3366CC, DRAW_ADD));",
         [&](CDIBImage& s) {
             const OrvRect r = Rc(6, 6, 14, 12);
             return V{s.FillMaskAdd(0x3366CC, &mk, &r, nullptr)};
         },
         {Rc(6, 6, 14, 12)}},
        {"mask sub", "Test::Put(Draw::Mask(scr, 60, 44, mask, 0x3366CC, DRAW_SUB));",
         [&](CDIBImage& s) {
             // The mask would end at (68, 50); clipping leaves 4x4 pixels in the corner. The mask
             // must be cut, not squeezed into the smaller area.
             const OrvRect r = Rc(60, 44, 68, 50);
             return V{s.FillMaskSub(0x3366CC, &mk, &r, nullptr)};
         },
         {Rc(60, 44, 64, 48)}},
        {"mask opacity", "Test::Put(Draw::Mask(scr, 6, 6, mask, 0x3366CC, DRAW_OPACITY + 90));",
         [&](CDIBImage& s) {
             const OrvRect r = Rc(6, 6, 14, 12);
             return V{s.FillMaskOpacity(0x3366CC, &mk, &r, 90, nullptr)};
         },
         {Rc(6, 6, 14, 12)}},
        {"a sprite's alpha as a mask", "Test::Put(Draw::Mask(scr, 20, 20, sprite, 0xFFFFFF, DRAW_COPY));",
         [&](CDIBImage& s) {
             // With a BGRA source the coverage comes from its alpha. DRAW_COPY is matched against
             // FillMask, the same engine call as DRAW_ALPHA above.
             const OrvRect r = Rc(20, 20, 32, 30);
             return V{s.FillMask(0xFFFFFF, &sp, &r, nullptr)};
         },
         {Rc(20, 20, 32, 30)}},
        {"subtracting through an alpha mask is refused",
         "Test::Put(Draw::Mask(scr, 20, 20, sprite, 0xFFFFFF, DRAW_SUB));",
         [&](CDIBImage& s) {
             // The same source and place as the case before, but the engine's subtracting call
             // does not accept it. Its result is passed on to the script and no rectangle is
             // marked.
             const OrvRect r = Rc(20, 20, 32, 30);
             return V{s.FillMaskSub(0xFFFFFF, &sp, &r, nullptr)};
         },
         {}},
        // ---- Sizes ----
        {"sizes",
         "Test::Put(Draw::GetWidth(scr)); Test::Put(Draw::GetHeight(scr));\n"
         "  Test::Put(Draw::GetWidth(sprite)); Test::Put(Draw::GetHeight(sprite));",
         [&](CDIBImage& s) { return V{64, 48, 12, 10}; }, {}},
    };

    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected rectangles are clipped to this 64x48 size, so changing it means reworking
        // the table. A new manager for each case starts with an empty dirty list and empty
        // accounts.
        TestPlugInManager manager(64, 48);
        // A patterned background makes blending visible, and shows a wrong pixel that a uniform
        // screen could hide. The copy is taken before the script runs, so both sides start alike.
        PaintPattern(manager.backBuffer, 1);
        CDIBImage expected;
        CopyImage(manager.backBuffer, expected);
        // The warnings live in a static list shared by the cases, so one left by an earlier case
        // would otherwise fail this one.
        DrawModule::Shown().clear();

        // Declared after manager and so destroyed before it; the unload in its destructor can
        // still reach the manager.
        DrawScript script;
        if (!script.CompileAndRun(std::string(kPrelude) + "function body() {\n  " + c.statements + "\n}\n", &manager)) {
            // CompileAndRun has already recorded the failure, so the loop goes on to the remaining
            // cases.
            continue;
        }
        const std::vector<int> put = DrawScript::Put();
        // Paints expected as well as returning values, so it must run before the pixel comparison
        // below.
        const std::vector<int> want = c.direct(expected);
        EXPECT_EQ(want, put);
        EXPECT_EQ("", ComparePixels(manager.backBuffer, expected));
        EXPECT_EQ(Describe(c.dirty), Describe(manager.dirty.rects));
        // gtest evaluates the streamed part only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(DrawModule::Shown().empty()) << DrawModule::Shown().front().second;
        // The scripts do not free what they load. Unloading has to release it, so the live count
        // is read after this call.
        script.Unload();
        EXPECT_EQ(0, manager.LiveImages()) << "images left behind after UninitializeScript";
        EXPECT_EQ(0, manager.foreignDestroys);
    }
}

// An image made by the script is a drawing target of its own: what is
// drawn into it adds no dirty rectangle, and it reaches the screen when it
// is drawn there.
TEST_F(DrawFunctionsTest, OffScreenImagesAreDrawingTargets) {
    TestPlugInManager manager(64, 48);
    PaintPattern(manager.backBuffer, 2);
    CDIBImage expected;
    CopyImage(manager.backBuffer, expected);

    DrawScript script;
    // The statements and the direct calls below form two parallel lists; a step added to one needs
    // its counterpart at the same place in the other.
    ASSERT_TRUE(script.CompileAndRun(std::string(kPrelude) +
                                         "function body() {\n"
                                         "  int off, grey, pixel;\n"
                                         "  off = Draw::Create(20, 12, DRAW_RGBA);\n"
                                         "  Test::Put(Draw::GetPixel(off, 19, 11, &pixel)); Test::Put(pixel);\n"
                                         "  Test::Put(Draw::Fill(off, 2, 2, 10, 5, 0x80FF8040, DRAW_COPY));\n"
                                         "  Test::Put(Draw::Blit(off, 4, 3, sprite, DRAW_ALPHA));\n"
                                         "  Test::Put(Draw::SetPixel(off, 0, 0, 0x010203));\n"
                                         "  Test::Put(Draw::Blit(scr, 8, 8, off, DRAW_ALPHA));\n"
                                         "  grey = Draw::Create(8, 6, DRAW_GRAY8);\n"
                                         "  Test::Put(Draw::Blit(grey, 0, 0, sprite, DRAW_ALPHA));\n"
                                         "  Test::Put(Draw::Mask(scr, 40, 30, grey, 0x00FF00, DRAW_COPY));\n"
                                         "  Test::Put(Draw::Free(off));\n"
                                         "}\n",
                                     &manager));

    CDIBImage off, grey;
    off.Create(20, 12, ORV_PIXEL_BGRA32);
    // Zeroed here so the direct side does not depend on what Create leaves in the buffer. Images
    // made by the script must therefore start with zero bytes, alpha included.
    memset(off.GetBits(), 0, size_t(off.GetPitch()) * 12);
    grey.Create(8, 6, ORV_PIXEL_GRAY8);
    memset(grey.GetBits(), 0, size_t(grey.GetPitch()) * 6);
    std::vector<int> want;
    OrvColor pixel = 1;
    want.push_back(off.GetPixel(&pixel, 19, 11));
    want.push_back(static_cast<int>(pixel));
    const OrvRect fill = Rc(2, 2, 12, 7);
    want.push_back(off.FillRect(0x80FF8040, &fill));
    const OrvRect spriteAll = Rc(0, 0, 12, 10);
    const OrvSize spriteSize = Sz(12, 10);
    // The sprite covers rows 3 to 12 of an image whose last row is 11, so its bottom row is cut
    // off by the target image, not by the screen.
    want.push_back(off.Blend(4, 3, &spriteSize, &sprite, &spriteAll, nullptr));
    want.push_back(off.SetPixel(0x010203, 0, 0));
    const OrvRect offAll = Rc(0, 0, 20, 12);
    const OrvSize offSize = Sz(20, 12);
    want.push_back(expected.Blend(8, 8, &offSize, &off, &offAll, nullptr));
    // A BGRA source on a grey target. Whatever the engine returns is pushed unchanged, and
    // whatever it leaves in grey becomes the coverage of the mask drawn next.
    want.push_back(grey.Blend(0, 0, &spriteSize, &sprite, &spriteAll, nullptr));
    const OrvRect greyRect = Rc(40, 30, 48, 36);
    want.push_back(expected.FillMask(0x00FF00, &grey, &greyRect, nullptr));
    // Draw::Free(off) returns 0. The handle is freed after the image was drawn, and the pixels
    // already on the screen stay.
    want.push_back(0);
    EXPECT_EQ(want, DrawScript::Put());
    EXPECT_EQ(0, want[0]) << "a new image reads as black";
    EXPECT_EQ("", ComparePixels(manager.backBuffer, expected));
    // Seven drawing calls and one rectangle pair would not fit if off or grey were tracked: just
    // the blit at (8, 8) and the mask at (40, 30) touch the screen.
    EXPECT_EQ(Describe({Rc(8, 8, 28, 20), Rc(40, 30, 48, 36)}), Describe(manager.dirty.rects));
    EXPECT_TRUE(DrawModule::Shown().empty());
}

// Text drawn directly and text rendered once into an image draw what the
// build's font renders, painted through it with the rasteriser.
TEST_F(DrawFunctionsTest, TextIsTheFontsCoveragePaintedInTheColour) {
    TestPlugInManager manager(64, 48);
    PaintPattern(manager.backBuffer, 4);
    CDIBImage expected;
    CopyImage(manager.backBuffer, expected);

    DrawScript script;
    ASSERT_TRUE(script.CompileAndRun(std::string(kPrelude) +
                                         "function body() {\n"
                                         "  int plain, fancy, label;\n"
                                         "  plain = Draw::CreateFont(\"\", 16, 0);\n"
                                         "  fancy = Draw::CreateFont(\"Courier New\", 12, FONT_BOLD + FONT_ITALIC"
                                         " + FONT_UNDERLINE + FONT_SMOOTH);\n"
                                         "  Test::Put(Draw::Text(scr, 3, 4, plain, \"Ab\", 0x00FF80));\n"
                                         "  label = Draw::TextImage(fancy, \"Hi\\nyo\");\n"
                                         "  Test::Put(Draw::GetWidth(label)); Test::Put(Draw::GetHeight(label));\n"
                                         "  Test::Put(Draw::Mask(scr, 10, 20, label, 0x4080C0, DRAW_ADD));\n"
                                         "  Test::Put(Draw::Text(scr, 50, -3, fancy, \"xyz\", 0xFFFFFF));\n"
                                         "  Test::Put(Draw::Free(plain));\n"
                                         "}\n",
                                     &manager));

    // The same kind of font that the manager gives the plug-in, but made outside its account, so
    // these objects do not disturb the counts at the end.
    std::unique_ptr<CFont> plain = MakeBuildFont();
    plain->SetHeight(16);
    std::unique_ptr<CFont> fancy = MakeBuildFont();
    ASSERT_EQ(0, fancy->SetFaceName("Courier New"));
    fancy->SetHeight(12);
    // FONT_BOLD has to arrive as weight 700, the usual bold weight.
    fancy->SetWeight(700);
    fancy->SetItalic(true);
    fancy->SetUnderline(true);
    // A font without FONT_SMOOTH uses Render and one with it uses RenderSmooth. The host font
    // gives the two different coverage, so a mix-up changes pixels.
    std::unique_ptr<CImage> ab(plain->Render("Ab"));
    std::unique_ptr<CImage> label(fancy->RenderSmooth("Hi\\nyo"));  // no escapes: a backslash and an n
    std::unique_ptr<CImage> xyz(fancy->RenderSmooth("xyz"));
    ASSERT_TRUE(ab && label && xyz);
    std::vector<int> want;
    // The rectangle has the rendered image's size, so the coverage is not scaled. With the host
    // font "Ab" is 6x16, giving (3, 4, 9, 20).
    const OrvRect abRect = Rc(3, 4, 3 + ab->GetWidth(), 4 + ab->GetHeight());
    want.push_back(expected.FillMask(0x00FF80, ab.get(), &abRect, nullptr));
    want.push_back(label->GetWidth());
    want.push_back(label->GetHeight());
    const OrvRect labelRect = Rc(10, 20, 10 + label->GetWidth(), 20 + label->GetHeight());
    want.push_back(expected.FillMaskAdd(0x4080C0, label.get(), &labelRect, nullptr));
    const OrvRect xyzRect = Rc(50, -3, 50 + xyz->GetWidth(), -3 + xyz->GetHeight());
    want.push_back(expected.FillMask(0xFFFFFF, xyz.get(), &xyzRect, nullptr));
    want.push_back(0);
    EXPECT_EQ(want, DrawScript::Put());
    EXPECT_EQ("", ComparePixels(manager.backBuffer, expected));
    // The text starts 3 rows above the screen, so the mark begins at 0 and loses those rows in
    // height. The right edge is limited to 64 because the width depends on the build's font; the
    // host font gives (50, 0, 59, 9).
    const OrvRect xyzDirty = Rc(50, 0, std::min(64, 50 + xyz->GetWidth()), xyz->GetHeight() - 3);
    EXPECT_EQ(Describe({abRect, labelRect, xyzDirty}), Describe(manager.dirty.rects));
    EXPECT_TRUE(DrawModule::Shown().empty());
    // The script frees plain but leaves fancy and label, so the counts of 0 below depend on the
    // unload releasing both a font and an image.
    script.Unload();
    EXPECT_EQ(0, manager.LiveImages());
    EXPECT_EQ(0, manager.LiveFonts()) << "fonts left behind after UninitializeScript";
    EXPECT_EQ(0, manager.foreignDestroys);
}

TEST_F(DrawFunctionsTest, SaveWritesTheImageThroughTheCodec) {
    TestPlugInManager manager(16, 16);
    // Without this a file from an earlier run could satisfy the load below even if nothing was
    // saved.
    remove("saved.png");
    DrawScript script;
    ASSERT_TRUE(script.CompileAndRun(std::string(kPrelude) +
                                         "function body() { Test::Put(Draw::Save(sprite, \"saved.png\")); }\n",
                                     &manager));
    EXPECT_EQ(std::vector<int>{0}, DrawScript::Put());
    CDIBImage saved;
    ASSERT_EQ(0, CStandardImageCodec().LoadFile(&saved, "saved.png"));
    // PNG is lossless, and the comparison includes format and alpha, so a save that dropped the
    // alpha channel would fail.
    EXPECT_EQ("", ComparePixels(saved, sprite));
}

}  // namespace
