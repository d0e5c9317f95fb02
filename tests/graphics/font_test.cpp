// Text rendered through GDI into coverage images. Runs under Wine, where the
// default face name is mapped to an installed Japanese font.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "graphics/gdi_font.h"
#include "graphics/image_registries.h"
#include "graphics/pixel_format.h"

namespace {

// "ＭＳ ゴシック" in Shift-JIS
const char kDefaultFace[] = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";
// "日本語" in Shift-JIS
const char kJapanese[] = "\x93\xFA\x96\x7B\x8C\xEA";

struct InkCount {
    int full = 0;     // 255
    int partial = 0;  // 1..254
};

// Counts rows top up to but excluding bottom; a negative bottom means the image height. Reads one
// byte per pixel, so the image must be Gray8.
InkCount CountInk(CImage& image, int top = 0, int bottom = -1) {
    InkCount count;
    if (bottom < 0) bottom = image.GetHeight();
    for (int y = top; y < bottom; ++y) {
        const uint8_t* row = image.GetBits() + y * image.GetPitch();
        for (int x = 0; x < image.GetWidth(); ++x) {
            if (row[x] == 255) ++count.full;
            else if (row[x] != 0) ++count.partial;
        }
    }
    return count;
}

// Registers a factory for the font to make its images with. The factory is a member of the
// fixture, so TearDown empties the registry before it is destroyed.
class FontTest : public ::testing::Test {
protected:
    void SetUp() override { ImageFactoryRegistry().Set(SharedPtr<CImageFactory>(&factory_, false)); }
    void TearDown() override { ImageFactoryRegistry().Set(SharedPtr<CImageFactory>()); }

    std::unique_ptr<CImage> Render(const char* text) { return std::unique_ptr<CImage>(font_.Render(text)); }

    CImageFactory factory_;
    CGdiFont font_;
};

TEST_F(FontTest, Defaults) {
    // Other tests rely on this height when they expect 21-pixel lines.
    EXPECT_EQ(21, font_.GetHeight());
    EXPECT_EQ(300, font_.GetWeight());
    EXPECT_EQ(0, font_.GetQuality());
    EXPECT_FALSE(font_.GetUnderline());
    EXPECT_FALSE(font_.GetStrikeOut());
    EXPECT_FALSE(font_.GetItalic());
    EXPECT_STREQ(kDefaultFace, font_.GetFaceName());
}

TEST_F(FontTest, FaceNameMustFitIn32Bytes) {
    // 31 characters and the terminator fill the 32 bytes exactly; one more character is refused
    // with 1.
    const std::string fits(31, 'F');
    EXPECT_EQ(0, font_.SetFaceName(fits.c_str()));
    EXPECT_EQ(fits, font_.GetFaceName());
    const std::string tooLong(32, 'G');
    EXPECT_EQ(1, font_.SetFaceName(tooLong.c_str()));
    // A refused name leaves the earlier one in place.
    EXPECT_EQ(fits, font_.GetFaceName());
    EXPECT_EQ(1, font_.SetFaceName(nullptr));
    EXPECT_EQ(0, font_.SetFaceName("Arial"));
    EXPECT_STREQ("Arial", font_.GetFaceName());
}

TEST_F(FontTest, EmptyTextGivesOnePixel) {
    auto image = Render("");
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(Gray8, image->GetFormat());
    EXPECT_EQ(1, image->GetWidth());
    EXPECT_EQ(1, image->GetHeight());
    EXPECT_EQ(nullptr, image->GetDeviceContext());  // heap-backed
}

TEST_F(FontTest, JapaneseTextRendersInk) {
    auto image = Render(kJapanese);
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(Gray8, image->GetFormat());
    EXPECT_EQ(21, image->GetHeight());
    // Three full-width characters of a 21-pixel font.
    EXPECT_GE(image->GetWidth(), 3 * 15);
    // The advance depends on the installed font, so the width is only held between 45 and 72.
    EXPECT_LE(image->GetWidth(), 3 * 24);
    EXPECT_GT(CountInk(*image).full, 60);
}

TEST_F(FontTest, LinesStackAtTheFontsHeight) {
    auto first = Render("ab");
    auto both = Render("ab\r\nc");
    auto last = Render("c");
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, both);
    ASSERT_NE(nullptr, last);
    EXPECT_EQ(21, first->GetHeight());
    EXPECT_EQ(2 * 21, both->GetHeight());
    // The image is as wide as its widest line, and "\r\n" is a single break: the carriage return
    // adds neither width nor a line.
    EXPECT_EQ(first->GetWidth(), both->GetWidth());
    // Keeps the column loop below from being empty, which would let its check pass without looking
    // at a pixel.
    EXPECT_LT(last->GetWidth(), first->GetWidth());
    EXPECT_GT(CountInk(*both, 0, 21).full, 0);
    EXPECT_GT(CountInk(*both, 21, 42).full, 0);
    // The second line is "c" alone: nothing right of its width.
    int inkRightOfC = 0;
    for (int y = 21; y < 42; ++y) {
        for (int x = last->GetWidth(); x < both->GetWidth(); ++x) inkRightOfC += both->GetBits()[y * both->GetPitch() + x] != 0;
    }
    EXPECT_EQ(0, inkRightOfC);

    font_.SetHeight(30);
    // A bare "\n" breaks lines too, and the new height applies to each of the three: 90 rows.
    auto taller = Render("ab\nc\nd");
    ASSERT_NE(nullptr, taller);
    EXPECT_EQ(3 * 30, taller->GetHeight());
}

TEST_F(FontTest, LongLinesAreCut) {
    const std::string limit(1023, 'm');
    const std::string longer(1500, 'm');
    auto cut = Render(limit.c_str());
    auto whole = Render(longer.c_str());
    ASSERT_NE(nullptr, cut);
    ASSERT_NE(nullptr, whole);
    // Shows that real text was drawn, so that the equal widths below cannot come from two tiny
    // images.
    EXPECT_GT(cut->GetWidth(), 1000);
    // 1023 and 1500 characters give the same width, so what follows the first 1023 is not drawn.
    EXPECT_EQ(cut->GetWidth(), whole->GetWidth());
}

TEST_F(FontTest, SmoothRenderingIsAQuarterOfTheBigOne) {
    // 84 is 4 * 21: the plain rendering at this size is the reference that the smooth one at 21 is
    // compared with.
    font_.SetHeight(84);
    auto big = Render(kJapanese);
    font_.SetHeight(21);
    auto smooth = std::unique_ptr<CImage>(font_.RenderSmooth(kJapanese));
    ASSERT_NE(nullptr, big);
    ASSERT_NE(nullptr, smooth);
    // RenderSmooth must leave the font's height as it found it.
    EXPECT_EQ(21, font_.GetHeight());
    EXPECT_EQ(Gray8, smooth->GetFormat());
    // Integer division drops a remainder of up to three columns, which the loops below then never
    // visit.
    EXPECT_EQ(big->GetWidth() / 4, smooth->GetWidth());
    EXPECT_EQ(big->GetHeight() / 4, smooth->GetHeight());
    // Each pixel is the mean of its 4 x 4 block, so edges come out grey.
    for (int y = 0; y < smooth->GetHeight(); ++y) {
        for (int x = 0; x < smooth->GetWidth(); ++x) {
            int sum = 0;
            for (int dy = 0; dy < 4; ++dy) {
                for (int dx = 0; dx < 4; ++dx) sum += big->GetBits()[(y * 4 + dy) * big->GetPitch() + x * 4 + dx];
            }
            // The mean of 16 pixels is rounded down: a sum of 1000 gives 62, and the largest, 16 *
            // 255 = 4080, gives 255.
            ASSERT_EQ(sum >> 4, smooth->GetBits()[y * smooth->GetPitch() + x]) << x << "," << y;
        }
    }
    EXPECT_GT(CountInk(*smooth).partial, 0);
}

TEST_F(FontTest, WithoutAnImageFactoryNothingIsMade) {
    // Undoes what SetUp registered; TearDown later clears the empty registry again.
    ImageFactoryRegistry().Set(SharedPtr<CImageFactory>());
    EXPECT_EQ(nullptr, font_.Render("a"));
    EXPECT_EQ(nullptr, font_.RenderSmooth("a"));
    // The height is unchanged on the failing path of RenderSmooth as well.
    EXPECT_EQ(21, font_.GetHeight());
}

}  // namespace
