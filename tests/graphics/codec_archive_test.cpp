// Images inside ".pak" archives load exactly like loose files.
#include <gtest/gtest.h>

#include <filesystem>

#include "files/pak_writer.h"
#include "graphics/image_codec.h"
#include "graphics/image_registries.h"
#include "graphics/pixel_format.h"
#include "plugin/CFile.h"
#include "tests/graphics/codec_test_support.h"

namespace {

// Saves one pattern image as PNG and BMP, packs the files into a fixed-layout and a
// variable-layout archive, and loads them back by path and by stream. In those paths the archive's
// name without its extension stands where a directory would, so fixed\img\a.png means a.png inside
// fixed/img.pak. The results are compared with the image kept by the fixture.
class ArchiveCodecTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The factory is a fixture member and must not be deleted through this pointer.
        ImageFactoryRegistry().Set(SharedPtr<CImageFactory>(&factory_, false));
        image_ = MakePatternImage(6, 4, BGRA32, 11);
        ASSERT_EQ(0, codec_.Save(image_.get(), "source.png"));
        ASSERT_EQ(0, codec_.Save(image_.get(), "source.bmp"));
        std::filesystem::create_directories("fixed");
        // An empty directory beside variable.pak, so the lookup must reach the archive even though
        // a real folder has the same name.
        std::filesystem::create_directories("variable");
        ASSERT_EQ("", pak::WriteArchive("fixed/img.pak", pak::Layout::kFixed,
                                        {{"a.png", "source.png"}, {"b.bmp", "source.bmp"}}));
        ASSERT_EQ("", pak::WriteArchive("variable.pak", pak::Layout::kVariable, {{"sub\\c.png", "source.png"}}));
    }
    // Empties the registry before the fixture, and the factory with it, is destroyed.
    void TearDown() override { ImageFactoryRegistry().Set(SharedPtr<CImageFactory>()); }

    void ExpectSamePixels(CImage& loaded, int channels) {
        ASSERT_EQ(image_->GetHeight(), loaded.GetHeight());
        for (int y = 0; y < loaded.GetHeight(); ++y) {
            for (int x = 0; x < image_->GetWidth(); ++x) {
                for (int c = 0; c < channels; ++c) {
                    // Steps each image by its own pitch, so row padding is not compared.
                    ASSERT_EQ(image_->GetBits()[y * image_->GetPitch() + x * 4 + c],
                              loaded.GetBits()[y * loaded.GetPitch() + x * loaded.GetBytesPerPixel() + c]);
                }
            }
        }
    }

    CStandardImageCodec codec_;
    CImageFactory factory_;
    std::unique_ptr<CDIBImage> image_;
};

TEST_F(ArchiveCodecTest, LoadFileFindsArchiveMembers) {
    CDIBImage png;
    ASSERT_EQ(0, codec_.LoadFile(&png, "fixed\\img\\a.png"));
    EXPECT_EQ(BGRA32, png.GetFormat());
    ExpectSamePixels(png, 4);

    CDIBImage bmp;
    // Stored as b.bmp, so member names must match regardless of case.
    ASSERT_EQ(0, codec_.LoadFile(&bmp, "fixed\\img\\B.BMP"));
    EXPECT_EQ(BGRX32, bmp.GetFormat());
    ExpectSamePixels(bmp, 4);

    CDIBImage nested;
    ASSERT_EQ(0, codec_.LoadFile(&nested, "variable\\sub\\c.png"));
    ExpectSamePixels(nested, 4);

    CDIBImage missing;
    EXPECT_EQ(1, codec_.LoadFile(&missing, "fixed\\img\\none.png"));
}

TEST_F(ArchiveCodecTest, LoadNewAndStreamsReadArchiveMembers) {
    CImage* loaded = codec_.LoadNew("fixed\\img\\a.png");
    ASSERT_NE(nullptr, loaded);
    ExpectSamePixels(*loaded, 4);
    delete loaded;

    CFile member;
    ASSERT_EQ(0, member.OpenRead("variable\\sub\\c.png", false));
    // Proves that the bytes come from the archive and not from a loose file.
    ASSERT_FALSE(member.IsOnDisk());
    CDIBImage fromStream;
    ASSERT_EQ(0, codec_.Load(&fromStream, &member));
    ExpectSamePixels(fromStream, 4);
}

}  // namespace
