// What the codec writes to the debug log ("debug.txt" in the working
// directory). Texts are Shift-JIS; the expected bytes are spelled out.
#include <gtest/gtest.h>

#include <string>

#include "graphics/image_codec.h"
#include "graphics/pixel_format.h"
#include "tests/graphics/codec_test_support.h"

namespace {

// "PNG読み込みエラー(" in Shift-JIS
const std::string kReadErrorHead = "PNG\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x83\x47\x83\x89\x81\x5B(";
// "ＰＮＧ　Ｅｒｒｏｒ" in Shift-JIS
const std::string kErrorText = "\x82\x6F\x82\x6D\x82\x66\x81\x40\x82\x64\x82\x92\x82\x92\x82\x8F\x82\x92";
// "PNG警告" in Shift-JIS
const std::string kWarning = "PNG\x8C\x78\x8D\x90";

class CodecLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearDebugLog();
        auto image = MakePatternImage(8, 8, BGR24, 3);
        ASSERT_EQ(0, codec_.Save(image.get(), "good.png"));
        png_ = ReadFileBytes("good.png");
    }
    void TearDown() override { ClearDebugLog(); }

    CStandardImageCodec codec_;
    Bytes png_;
};

TEST_F(CodecLogTest, ReadErrorNamesTheFileAndShowsTheFixedText) {
    Bytes broken = png_;
    broken[FindPngChunk(broken, "IDAT") + 10] ^= 0x33;  // CRC no longer matches
    WriteFileBytes("broken.png", broken);
    CDIBImage image;
    EXPECT_EQ(2, codec_.LoadFile(&image, "broken.png"));
    const std::vector<std::string> lines = DebugLogLines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ("CImageCodec : " + kReadErrorHead + "broken.png) : " + kErrorText, lines[0]);
}

TEST_F(CodecLogTest, WarningIsLoggedAndTheLoadGoesOn) {
    // A text chunk with a wrong CRC is dropped with a warning.
    const Bytes text = {0, 0, 0, 5, 't', 'E', 'X', 't', 'k', 0, 'a', 'b', 'c', 1, 2, 3, 4};
    Bytes warned = png_;
    const size_t afterHeader = FindPngChunk(warned, "IHDR") + 25;
    warned.insert(warned.begin() + long(afterHeader), text.begin(), text.end());
    WriteFileBytes("warned.png", warned);
    CDIBImage image;
    EXPECT_EQ(0, codec_.LoadFile(&image, "warned.png"));
    EXPECT_EQ(BGR24, image.GetFormat());
    const std::vector<std::string> lines = DebugLogLines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ("CImageCodec : " + kWarning, lines[0]);
}

TEST_F(CodecLogTest, SuccessfulLoadsAndOtherFormatsLogNothing) {
    CDIBImage image;
    EXPECT_EQ(0, codec_.LoadFile(&image, "good.png"));
    WriteFileBytes("junk.jpg", Bytes{0xFF, 0xD8, 0xFF, 0x00, 0x12});
    EXPECT_EQ(2, codec_.LoadFile(&image, "junk.jpg"));
    EXPECT_TRUE(DebugLogLines().empty());
}

}  // namespace
