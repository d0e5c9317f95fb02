// Saving and loading through the engine's image codec: every format and pixel
// format that can be written, what each writer puts into the file, and how
// Save and Load choose their formats.
#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>

#include <string>

#include "graphics/image_codec.h"
#include "graphics/image_registries.h"
#include "graphics/pixel_format.h"
#include "plugin/CFile.h"
#include "tests/graphics/codec_test_support.h"

namespace {

class CodecTest : public ::testing::Test {
protected:
    void SetUp() override { ImageFactoryRegistry().Set(SharedPtr<CImageFactory>(&factory_, false)); }
    void TearDown() override { ImageFactoryRegistry().Set(SharedPtr<CImageFactory>()); }

    CStandardImageCodec codec_;
    CImageFactory factory_;
};

// Largest difference between two channels over the whole image; the images
// must have the same size.
int MaxChannelError(CImage& a, CImage& b, int channels) {
    int worst = 0;
    for (int y = 0; y < a.GetHeight(); ++y) {
        const uint8_t* ra = a.GetBits() + y * a.GetPitch();
        const uint8_t* rb = b.GetBits() + y * b.GetPitch();
        for (int x = 0; x < a.GetWidth(); ++x) {
            for (int c = 0; c < channels; ++c) {
                const int d = abs(int(ra[x * a.GetBytesPerPixel() + c]) - int(rb[x * b.GetBytesPerPixel() + c]));
                if (d > worst) worst = d;
            }
        }
    }
    return worst;
}

struct LosslessCase {
    const char* path;
    int savedFormat;
    int loadedFormat;
    int width;
    int height;
};

// Lossless formats come back byte for byte (the colour bytes; an alpha byte
// too where the loaded format has one and the saved image had it).
TEST_F(CodecTest, LosslessRoundTripsKeepEveryPixel) {
    const LosslessCase cases[] = {
        {"rt_24.bmp", BGR24, BGR24, 8, 5},     {"rt_32.bmp", BGRX32, BGRX32, 12, 7},
        {"rt_a32.bmp", BGRA32, BGRX32, 4, 3},  {"rt_g.png", Gray8, Gray8, 13, 6},
        {"rt_24.png", BGR24, BGR24, 7, 9},     {"rt_a32.png", BGRA32, BGRA32, 10, 4},
        {"rt_1x1.png", BGR24, BGR24, 1, 1},
    };
    for (const LosslessCase& c : cases) {
        SCOPED_TRACE(c.path);
        auto saved = MakePatternImage(c.width, c.height, c.savedFormat, 3);
        ASSERT_EQ(0, codec_.Save(saved.get(), c.path));
        CDIBImage loaded;
        ASSERT_EQ(0, codec_.LoadFile(&loaded, c.path));
        ASSERT_EQ(c.loadedFormat, loaded.GetFormat());
        ASSERT_EQ(c.height, loaded.GetHeight());
        EXPECT_EQ(0, MaxChannelError(*saved, loaded, BytesPerPixel(c.savedFormat)));
    }
}

// BMP rows are padded to whole groups of 4 pixels when written, so the
// loaded width is the rounded one; the columns that were pixels match.
TEST_F(CodecTest, BmpIsWrittenWithWidthRoundedUpToFourPixels) {
    auto image = MakePatternImage(5, 3, BGR24, 1);
    ASSERT_EQ(0, codec_.Save(image.get(), "five.bmp"));
    const Bytes file = ReadFileBytes("five.bmp");
    ASSERT_EQ(size_t(14 + 40 + 3 * 24), file.size());
    EXPECT_EQ('B', file[0]);
    EXPECT_EQ('M', file[1]);
    EXPECT_EQ(file.size(), Le32(file, 2));
    EXPECT_EQ(54u, Le32(file, 10));
    EXPECT_EQ(40u, Le32(file, 14));
    EXPECT_EQ(8u, Le32(file, 18));   // width
    EXPECT_EQ(3u, Le32(file, 22));   // height, positive: bottom-up
    EXPECT_EQ(24, file[28]);
    // The first stored row is the image's bottom row.
    EXPECT_EQ(PatternByte(0, 2, 0, 1), file[54]);
    EXPECT_EQ(PatternByte(4, 0, 2, 1), file[54 + 2 * 24 + 4 * 3 + 2]);

    CDIBImage loaded;
    ASSERT_EQ(0, codec_.LoadFile(&loaded, "five.bmp"));
    EXPECT_EQ(8, loaded.GetWidth());
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(PatternByte(x, y, 1, 1), loaded.GetBits()[y * loaded.GetPitch() + x * 3 + 1]);
        }
    }
}

// A grey image becomes an 8-bit BMP with a grey colour table, so viewers show
// it as it is; the engine's BMP reader itself does not take 8-bit files.
TEST_F(CodecTest, GreyImageSavedAsBmpHasGreyColourTable) {
    auto image = MakePatternImage(6, 2, Gray8, 2);
    ASSERT_EQ(0, codec_.Save(image.get(), "grey.bmp"));
    const Bytes file = ReadFileBytes("grey.bmp");
    const size_t pixelOffset = 14 + 40 + 256 * 4;
    ASSERT_EQ(pixelOffset + 2 * 8, file.size());
    EXPECT_EQ(file.size(), Le32(file, 2));
    EXPECT_EQ(pixelOffset, Le32(file, 10));
    EXPECT_EQ(8, file[28]);
    EXPECT_EQ(256u, Le32(file, 46));  // colours used
    for (int i = 0; i < 256; ++i) {
        const size_t at = 54 + size_t(i) * 4;
        ASSERT_EQ(i, file[at]);
        ASSERT_EQ(i, file[at + 1]);
        ASSERT_EQ(i, file[at + 2]);
        ASSERT_EQ(0, file[at + 3]);
    }
    EXPECT_EQ(PatternByte(0, 1, 0, 2), file[pixelOffset]);  // bottom row first
    EXPECT_EQ(PatternByte(5, 0, 0, 2), file[pixelOffset + 8 + 5]);

    CDIBImage loaded;
    EXPECT_EQ(2, codec_.LoadFile(&loaded, "grey.bmp"));
}

TEST_F(CodecTest, BgrxSavedAsPngLoadsWithOpaqueAlpha) {
    auto image = MakePatternImage(9, 4, BGRX32, 4);
    ASSERT_EQ(0, codec_.Save(image.get(), "bgrx.png"));
    CDIBImage loaded;
    ASSERT_EQ(0, codec_.LoadFile(&loaded, "bgrx.png"));
    ASSERT_EQ(BGRA32, loaded.GetFormat());
    EXPECT_EQ(0, MaxChannelError(*image, loaded, 3));
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 9; ++x) ASSERT_EQ(255, loaded.GetBits()[y * loaded.GetPitch() + x * 4 + 3]);
    }
    // The saved image itself is untouched.
    EXPECT_EQ(PatternByte(2, 1, 3, 4), image->GetBits()[image->GetPitch() + 2 * 4 + 3]);
}

// JPEG is lossy: colours come back close, channel order intact, alpha dropped.
TEST_F(CodecTest, JpegRoundTripsKeepColoursClose) {
    const struct {
        const char* path;
        int format;
    } cases[] = {{"solid24.jpg", BGR24}, {"solid32.jpeg", BGRX32}, {"solidA.JPG", BGRA32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto image = MakeSolidImage(17, 11, c.format, 0xE01040);  // red 224, green 16, blue 64
        ASSERT_EQ(0, codec_.Save(image.get(), c.path));
        const Bytes file = ReadFileBytes(c.path);
        ASSERT_GE(file.size(), 4u);
        EXPECT_EQ(0xFF, file[0]);
        EXPECT_EQ(0xD8, file[1]);
        CDIBImage loaded;
        ASSERT_EQ(0, codec_.LoadFile(&loaded, c.path));
        ASSERT_EQ(BGR24, loaded.GetFormat());
        ASSERT_EQ(17, loaded.GetWidth());
        ASSERT_EQ(11, loaded.GetHeight());
        EXPECT_LE(MaxChannelError(*image, loaded, 3), 3);
    }
}

// Smooth gradients, as photographs hold: JPEG keeps them close (its colour
// subsampling would blur the per-pixel pattern of MakePatternImage).
std::unique_ptr<CDIBImage> MakeGradientImage(int width, int height) {
    std::unique_ptr<CDIBImage> image(new CDIBImage());
    image->Create(width, height, BGR24);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = image->GetBits() + y * image->GetPitch();
        for (int x = 0; x < width; ++x) {
            row[x * 3] = uint8_t(x * 8);
            row[x * 3 + 1] = uint8_t(y * 10);
            row[x * 3 + 2] = uint8_t(255 - x * 4 - y * 2);
        }
    }
    return image;
}

TEST_F(CodecTest, JpegOfGradientStaysCloseAtQuality100) {
    auto image = MakeGradientImage(32, 24);
    ASSERT_EQ(0, codec_.Save(image.get(), "gradient.jpg"));
    CDIBImage loaded;
    ASSERT_EQ(0, codec_.LoadFile(&loaded, "gradient.jpg"));
    EXPECT_LE(MaxChannelError(*image, loaded, 3), 8);
}

TEST_F(CodecTest, SaveResultsByExtensionAndFormat) {
    auto bgr = MakePatternImage(4, 4, BGR24);
    auto grey = MakePatternImage(4, 4, Gray8);
    CDIBImage empty;
    struct {
        CImage* image;
        const char* path;
        int result;
        bool fileExists;
    } cases[] = {
        {bgr.get(), "nodot", 1, false},
        {bgr.get(), "trailing.", 1, false},
        {bgr.get(), "picture.gif", 3, true},
        {bgr.get(), "no_such_dir/picture.png", 2, false},
        {&empty, "empty.bmp", 4, true},
        {&empty, "empty.png", 4, true},
        {grey.get(), "grey.jpg", 1, true},
        {&empty, "empty.jpeg", 1, true},
        {bgr.get(), "caps.PNG", 0, true},
        {bgr.get(), "mixed.BmP", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.result, codec_.Save(c.image, c.path));
        EXPECT_EQ(c.fileExists, FileExists(c.path));
    }
    EXPECT_TRUE(ReadFileBytes("picture.gif").empty());
    const Bytes caps = ReadFileBytes("caps.PNG");
    ASSERT_GE(caps.size(), 8u);
    EXPECT_EQ(0, png_sig_cmp(caps.data(), 0, 8));
    EXPECT_EQ('B', ReadFileBytes("mixed.BmP")[0]);
}

// The readers are chosen by content, not by the file's name.
TEST_F(CodecTest, ReaderIsChosenByContent) {
    auto image = MakePatternImage(6, 6, BGR24, 5);
    ASSERT_EQ(0, codec_.Save(image.get(), "real.png"));
    WriteFileBytes("disguised.bmp", ReadFileBytes("real.png"));
    ASSERT_EQ(0, codec_.Save(image.get(), "real.jpg"));
    WriteFileBytes("disguised.png", ReadFileBytes("real.jpg"));

    CDIBImage loaded;
    ASSERT_EQ(0, codec_.LoadFile(&loaded, "disguised.bmp"));
    EXPECT_EQ(0, MaxChannelError(*image, loaded, 3));
    ASSERT_EQ(0, codec_.LoadFile(&loaded, "disguised.png"));
    EXPECT_EQ(6, loaded.GetWidth());
}

TEST_F(CodecTest, BmpRowOrderFollowsTheSignOfTheHeight) {
    // 2 x 10 pixels of 24 bits: stride 8; stored row r has blue byte r.
    Bytes rows;
    for (int r = 0; r < 10; ++r) {
        for (int b = 0; b < 8; ++b) rows.push_back(b == 0 || b == 3 ? uint8_t(r) : uint8_t(200 + b));
    }
    WriteFileBytes("topdown.bmp", MakeBmp(2, -10, 24, rows));
    WriteFileBytes("bottomup.bmp", MakeBmp(2, 10, 24, rows));

    CDIBImage topDown;
    ASSERT_EQ(0, codec_.LoadFile(&topDown, "topdown.bmp"));
    CDIBImage bottomUp;
    ASSERT_EQ(0, codec_.LoadFile(&bottomUp, "bottomup.bmp"));
    ASSERT_EQ(10, topDown.GetHeight());
    ASSERT_EQ(10, bottomUp.GetHeight());
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(i, topDown.GetBits()[i * topDown.GetPitch()]);
        EXPECT_EQ(9 - i, bottomUp.GetBits()[i * bottomUp.GetPitch()]);
        EXPECT_EQ(9 - i, bottomUp.GetBits()[i * bottomUp.GetPitch() + 3]);
        EXPECT_EQ(202, bottomUp.GetBits()[i * bottomUp.GetPitch() + 2]);
    }
}

TEST_F(CodecTest, ThirtyTwoBitBmpKeepsAllFourBytes) {
    Bytes rows = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // 3 x 1
    WriteFileBytes("x32.bmp", MakeBmp(3, 1, 32, rows));
    CDIBImage loaded;
    ASSERT_EQ(0, codec_.LoadFile(&loaded, "x32.bmp"));
    ASSERT_EQ(BGRX32, loaded.GetFormat());
    EXPECT_EQ(0, memcmp(rows.data(), loaded.GetBits(), rows.size()));
}

TEST_F(CodecTest, PngKindsAndTheirImageFormats) {
    // Grey + alpha: grey copied into blue, green and red, alpha kept.
    std::vector<Bytes> greyAlpha = {{10, 200, 20, 100, 30, 0}, {40, 255, 50, 1, 60, 128}};
    WriteFileBytes("ga.png", MakePng(3, 2, 8, PNG_COLOR_TYPE_GRAY_ALPHA, greyAlpha));
    CDIBImage loaded;
    ASSERT_EQ(0, codec_.LoadFile(&loaded, "ga.png"));
    ASSERT_EQ(BGRA32, loaded.GetFormat());
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            const uint8_t* p = loaded.GetBits() + y * loaded.GetPitch() + x * 4;
            const uint8_t grey = greyAlpha[size_t(y)][size_t(x) * 2];
            EXPECT_EQ(grey, p[0]);
            EXPECT_EQ(grey, p[1]);
            EXPECT_EQ(grey, p[2]);
            EXPECT_EQ(greyAlpha[size_t(y)][size_t(x) * 2 + 1], p[3]);
        }
    }

    // RGB + alpha from another encoder: red and blue end up swapped in memory.
    std::vector<Bytes> rgba = {{1, 2, 3, 4, 5, 6, 7, 8}};
    WriteFileBytes("rgba.png", MakePng(2, 1, 8, PNG_COLOR_TYPE_RGB_ALPHA, rgba));
    ASSERT_EQ(0, codec_.LoadFile(&loaded, "rgba.png"));
    ASSERT_EQ(BGRA32, loaded.GetFormat());
    const uint8_t expected[] = {3, 2, 1, 4, 7, 6, 5, 8};
    EXPECT_EQ(0, memcmp(expected, loaded.GetBits(), sizeof expected));

    // An interlaced file gives the same pixels as a plain one.
    std::vector<Bytes> rgb;
    for (int y = 0; y < 9; ++y) {
        Bytes row;
        for (int x = 0; x < 9 * 3; ++x) row.push_back(PatternByte(x, y, 0, 7));
        rgb.push_back(row);
    }
    WriteFileBytes("interlaced.png", MakePng(9, 9, 8, PNG_COLOR_TYPE_RGB, rgb, true));
    ASSERT_EQ(0, codec_.LoadFile(&loaded, "interlaced.png"));
    ASSERT_EQ(BGR24, loaded.GetFormat());
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 9; ++x) {
            const uint8_t* p = loaded.GetBits() + y * loaded.GetPitch() + x * 3;
            ASSERT_EQ(rgb[size_t(y)][size_t(x) * 3], p[2]);
            ASSERT_EQ(rgb[size_t(y)][size_t(x) * 3 + 2], p[0]);
        }
    }
}

TEST_F(CodecTest, RefusedKindsGiveTwoAndLeaveTheImageAlone) {
    std::vector<Bytes> sixteen(2, Bytes(2 * 6, 0x80));
    WriteFileBytes("deep.png", MakePng(2, 2, 16, PNG_COLOR_TYPE_RGB, sixteen));
    WriteFileBytes("palette.png", MakePalettePng(4, 4));
    WriteFileBytes("grey.jpg", MakeJpeg(8, 8, 1, Bytes(64, 99)));
    Bytes rows8(4 * 2, 7);
    WriteFileBytes("eight.bmp", MakeBmp(4, 2, 8, rows8));
    Bytes rows16(4 * 2, 7);
    WriteFileBytes("sixteen.bmp", MakeBmp(2, 2, 16, rows16));

    for (const char* path : {"deep.png", "palette.png", "grey.jpg", "eight.bmp", "sixteen.bmp"}) {
        SCOPED_TRACE(path);
        auto image = MakePatternImage(3, 3, BGR24, 8);
        uint8_t* before = image->GetBits();
        EXPECT_EQ(2, codec_.LoadFile(image.get(), path));
        // Refused before any pixels were made: the old picture is still there.
        EXPECT_EQ(BGR24, image->GetFormat());
        EXPECT_EQ(before, image->GetBits());
        EXPECT_EQ(PatternByte(2, 2, 2, 8), image->GetBits()[2 * image->GetPitch() + 8]);
    }
}

TEST_F(CodecTest, LoadFileOfMissingFileGivesOne) {
    CDIBImage image;
    EXPECT_EQ(1, codec_.LoadFile(&image, "missing.png"));
    EXPECT_EQ(None, image.GetFormat());
}

TEST_F(CodecTest, LoadNewMakesAnImageOrNothing) {
    auto image = MakePatternImage(5, 5, BGR24);
    ASSERT_EQ(0, codec_.Save(image.get(), "new.png"));
    WriteFileBytes("junk.png", Bytes(100, 0x42));

    CImage* loaded = codec_.LoadNew("new.png");
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(BGR24, loaded->GetFormat());
    EXPECT_EQ(0, MaxChannelError(*image, *loaded, 3));
    delete loaded;

    EXPECT_EQ(nullptr, codec_.LoadNew("junk.png"));
    EXPECT_EQ(nullptr, codec_.LoadNew("missing.png"));
}

TEST(CodecWithoutFactory, LoadNewNeedsTheThreadsFactory) {
    CStandardImageCodec codec;
    auto image = MakePatternImage(2, 2, BGR24);
    ASSERT_EQ(0, codec.Save(image.get(), "nofactory.bmp"));
    EXPECT_EQ(nullptr, codec.LoadNew("nofactory.bmp"));
}

// Load reads from where the stream stands, so image data inside a larger
// file loads from its offset, and every reader starts at that offset.
TEST_F(CodecTest, LoadStartsAtTheStreamPosition) {
    auto image = MakeGradientImage(7, 5);
    for (const char* path : {"inner.bmp", "inner.png", "inner.jpg"}) {
        SCOPED_TRACE(path);
        ASSERT_EQ(0, codec_.Save(image.get(), path));
        Bytes bundle(37, 0x5A);
        const Bytes inner = ReadFileBytes(path);
        bundle.insert(bundle.end(), inner.begin(), inner.end());
        WriteFileBytes("bundle.bin", bundle);

        CFile file;
        ASSERT_EQ(0, file.OpenRead("bundle.bin", false));
        ASSERT_EQ(0, file.Seek(37, ORV_FILE_BEGIN));
        CDIBImage loaded;
        ASSERT_EQ(0, codec_.Load(&loaded, &file));
        ASSERT_EQ(5, loaded.GetHeight());
        ASSERT_GE(loaded.GetWidth(), 7);
        EXPECT_LE(MaxChannelError(*image, loaded, 3), 8);
    }
}

TEST_F(CodecTest, ImageSlotsForwardToTheCodec) {
    auto image = MakePatternImage(3, 2, BGRA32, 6);
    ASSERT_EQ(0, image->SaveToFile("slots.png", &codec_));
    CDIBImage loaded;
    ASSERT_EQ(0, loaded.LoadFromFile("slots.png", &codec_));
    EXPECT_EQ(0, MaxChannelError(*image, loaded, 4));
    EXPECT_EQ(-1, loaded.LoadFromFile("slots.png", nullptr));
}

}  // namespace
