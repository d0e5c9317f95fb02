// CDIBImage storage, the image factory, the load and save forwarding through
// the codec registry, and drawing through the CImage interface. (The slot
// order of CImage is checked with the other plug-in interfaces in
// tests/plugin_abi.)
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "graphics/dib_image.h"
#include "graphics/image_factory.h"
#include "graphics/image_registries.h"

namespace {

TEST(DibImage, CreateComputesPitchFromTheRoundedWidth) {
    struct Case {
        int width, height, format, pitch, bpp;
    } cases[] = {
        {5, 2, ORV_PIXEL_BGR24, 24, 24},  // 8 x 3, not 15 or 16
        {5, 2, ORV_PIXEL_BGRX32, 32, 32},
        {5, 2, ORV_PIXEL_BGRA32, 32, 32},
        {5, 2, ORV_PIXEL_GRAY8, 8, 8},
        {8, 1, ORV_PIXEL_GRAY8, 8, 8},
        {1, 1, ORV_PIXEL_BGR24, 12, 24},
    };
    for (const Case& c : cases) {
        CDIBImage image;
        ASSERT_EQ(0, image.Create(c.width, c.height, c.format));
        EXPECT_EQ(c.pitch, image.GetPitch());
        EXPECT_EQ(c.width, image.GetWidth());
        EXPECT_EQ(c.height, image.GetHeight());
        EXPECT_EQ(c.bpp, image.GetBitsPerPixel());
        EXPECT_EQ(c.bpp / 8, image.GetBytesPerPixel());
        EXPECT_EQ(c.format, image.GetFormat());
        ASSERT_NE(nullptr, image.GetBits());
        memset(image.GetBits(), 0xAB, size_t(c.pitch) * c.height);  // the whole block is ours
        EXPECT_EQ(nullptr, image.GetDeviceContext());
        int w = 0, h = 0;
        image.GetSize(&w, &h);
        EXPECT_EQ(c.width, w);
        EXPECT_EQ(c.height, h);
        const OrvSize size = image.GetSize();
        EXPECT_EQ(c.width, size.width);
        EXPECT_EQ(c.height, size.height);
    }
}

TEST(DibImage, ReleaseKeepsTheSizeAndIsHarmlessTwice) {
    CDIBImage image;
    ASSERT_EQ(0, image.Create(7, 3, ORV_PIXEL_BGRA32));
    image.Release();
    image.Release();
    EXPECT_EQ(0, image.GetFormat());
    EXPECT_EQ(nullptr, image.GetBits());
    EXPECT_EQ(7, image.GetWidth());
    EXPECT_EQ(3, image.GetHeight());
    EXPECT_EQ(0, image.GetBitsPerPixel());
    // Drawing on it is refused by format.
    EXPECT_EQ(2, image.FillRect(0, nullptr));
    // Re-creating at another size and format frees the old pixels (the
    // sanitizers see a leak otherwise) and gives new ones.
    ASSERT_EQ(0, image.Create(3, 3, ORV_PIXEL_BGRX32));
    ASSERT_EQ(0, image.Create(9, 4, ORV_PIXEL_GRAY8));
    EXPECT_EQ(12, image.GetPitch());
    EXPECT_NE(nullptr, image.GetBits());
}

TEST(DibImage, UnknownFormatRefusesDrawingAndAbsurdSizesAreRefused) {
    CDIBImage unknown;
    EXPECT_EQ(0, unknown.Create(4, 4, 9));
    EXPECT_EQ(nullptr, unknown.GetBits());
    EXPECT_EQ(0, unknown.GetBytesPerPixel());
    EXPECT_EQ(2, unknown.FillRect(0, nullptr));
    // Copies to, from and within an image of no known format are refused by
    // format, and the valid image is left as it was.
    CDIBImage valid;
    ASSERT_EQ(0, valid.Create(4, 4, ORV_PIXEL_BGRX32));
    ASSERT_EQ(0, valid.FillRect(0x00112233, nullptr));
    EXPECT_EQ(2, unknown.Copy(0, 0, nullptr, &unknown, nullptr, nullptr));
    EXPECT_EQ(2, unknown.Copy(0, 0, nullptr, &valid, nullptr, nullptr));
    EXPECT_EQ(2, valid.Copy(0, 0, nullptr, &unknown, nullptr, nullptr));
    OrvColor pixel = 0;
    EXPECT_EQ(0, valid.GetPixel(&pixel, 3, 3));
    EXPECT_EQ(0x112233u, pixel);

    // Sizes whose byte count is absurd or overflows are refused without
    // touching memory; the image then has no pixels and every operation
    // refuses it.
    struct Case {
        int width, height;
    } cases[] = {{100000, 100000}, {0x7FFFFFFF, 2}, {2, 0x7FFFFFFF}, {-4, 4}, {4, -4}};
    for (const Case& c : cases) {
        CDIBImage image;
        EXPECT_EQ(2, image.Create(c.width, c.height, ORV_PIXEL_BGRA32));
        EXPECT_EQ(nullptr, image.GetBits());
        EXPECT_EQ(2, image.FillRect(0, nullptr));
        EXPECT_EQ(2, image.SetPixel(0, 0, 0));
    }
}

TEST(DibImage, GdiBackedRequestWithoutGdiGivesHeapPixels) {
    CDIBImage image;
    EXPECT_FALSE(image.IsGdiBacked());
    image.SetGdiBacked(true);
    EXPECT_TRUE(image.IsGdiBacked());
    ASSERT_EQ(0, image.Create(5, 2, ORV_PIXEL_BGRX32));
    EXPECT_EQ(5, image.GetWidth());
    EXPECT_EQ(32, image.GetPitch());
    ASSERT_NE(nullptr, image.GetBits());
#ifndef _WIN32
    EXPECT_EQ(nullptr, image.GetDeviceContext());
#else
    EXPECT_NE(nullptr, image.GetDeviceContext());
#endif
    image.Release();
    EXPECT_TRUE(image.IsGdiBacked());  // the flag survives Release
    EXPECT_EQ(nullptr, image.GetDeviceContext());
}

TEST(ImageFactory, CreatesEmptyHeapImages) {
    CImageFactory factory;
    CImage* image = factory.CreateImage();
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(0, image->GetFormat());
    EXPECT_FALSE(image->IsGdiBacked());
    EXPECT_EQ(nullptr, image->GetBits());
    delete image;
}

// A codec that records what it was asked and answers with base + n.
class RecordingCodec : public CImageCodec {
public:
    explicit RecordingCodec(int base) : base_(base) {}
    int Load(CImage* image, CFile* stream) override {
        calls.push_back("Load");
        images.push_back(image);
        streams.push_back(stream);
        return base_ + 1;
    }
    int LoadFile(CImage* image, const char* path) override {
        calls.push_back(std::string("LoadFile ") + path);
        images.push_back(image);
        return base_ + 2;
    }
    CImage* LoadNew(const char*) override { return nullptr; }
    int Save(CImage* image, const char* path) override {
        calls.push_back(std::string("Save ") + path);
        images.push_back(image);
        return base_ + 4;
    }
    std::vector<std::string> calls;
    std::vector<CImage*> images;
    std::vector<CFile*> streams;

private:
    int base_;
};

TEST(DibImage, LoadAndSaveForwardToTheCodec) {
    CDIBImage image;
    CFile* stream = reinterpret_cast<CFile*>(0x1234);  // only passed through
    // No codec: -1.
    EXPECT_EQ(-1, image.LoadFromStream(stream, nullptr));
    EXPECT_EQ(-1, image.LoadFromFile("a.png", nullptr));
    EXPECT_EQ(-1, image.SaveToFile("a.png", nullptr));
    // This thread has no codec registered: -1 as well.
    ImageCodecRegistry().Set(SharedPtr<CImageCodec>());
    EXPECT_EQ(-1, image.LoadFromStream(stream));
    EXPECT_EQ(-1, image.LoadFromFile("a.png"));
    EXPECT_EQ(-1, image.SaveToFile("a.png"));

    RecordingCodec explicitCodec(10), threadCodec(20);
    EXPECT_EQ(11, image.LoadFromStream(stream, &explicitCodec));
    EXPECT_EQ(12, image.LoadFromFile("x.bmp", &explicitCodec));
    EXPECT_EQ(14, image.SaveToFile("y.png", &explicitCodec));
    EXPECT_EQ((std::vector<std::string>{"Load", "LoadFile x.bmp", "Save y.png"}), explicitCodec.calls);
    EXPECT_EQ(stream, explicitCodec.streams[0]);
    for (CImage* i : explicitCodec.images) EXPECT_EQ(&image, i);

    ImageCodecRegistry().Set(SharedPtr<CImageCodec>(&threadCodec, false));
    EXPECT_EQ(21, image.LoadFromStream(stream));
    EXPECT_EQ(22, image.LoadFromFile("t.jpg"));
    EXPECT_EQ(24, image.SaveToFile("u.bmp"));
    EXPECT_EQ((std::vector<std::string>{"Load", "LoadFile t.jpg", "Save u.bmp"}), threadCodec.calls);
    ImageCodecRegistry().Set(SharedPtr<CImageCodec>());
}

TEST(ImageRegistries, FactoryIsLookedUpPerThread) {
    CImageFactory factory;
    ImageFactoryRegistry().Set(SharedPtr<CImageFactory>(&factory, false));
    EXPECT_EQ(&factory, CurrentImageFactory());
    ImageFactoryRegistry().Set(SharedPtr<CImageFactory>());
    EXPECT_EQ(nullptr, CurrentImageFactory());
}

// ---- Drawing through the interface ------------------------------------------
TEST(ImageInterface, DrawingSlotsReachTheRasteriser) {
    CDIBImage src, dst;
    ASSERT_EQ(0, src.Create(32, 32, ORV_PIXEL_BGRX32));
    ASSERT_EQ(0, src.FillRect(0x00102030, nullptr));
    ASSERT_EQ(0, dst.Create(640, 480, ORV_PIXEL_BGRX32));
    ASSERT_EQ(0, dst.FillRect(0, nullptr));
    ASSERT_EQ(0, dst.Copy(0, 0, nullptr, &src, nullptr, nullptr));
    OrvColor c = 0;
    EXPECT_EQ(0, dst.GetPixel(&c, 639, 479));
    EXPECT_EQ(0x00102030u, c);
    EXPECT_EQ(1, dst.GetPixel(&c, 640, 0));
}

}  // namespace
