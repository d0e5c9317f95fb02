// The JPEG reader's work stays in proportion to the file: a few bytes that
// declare millions of pixels, or thousands of scans, are refused instead of
// being decoded as filler; every kind of JPEG an encoder writes still loads,
// as do files cut short that keep a fair part of their data.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

// clang-format off
#include <jpeglib.h>
// clang-format on

#include "graphics/image_codec.h"
#include "graphics/pixel_format.h"
#include "plugin/CFile.h"
#include "tests/graphics/codec_test_support.h"

namespace {

enum Coding { kBaseline, kOptimized, kProgressive, kArithmetic };

struct JpegRecipe {
    int width;
    int height;
    Coding coding;
    bool flat;           // one colour (the densest data) or a pattern
    bool fullChroma;     // 4:4:4 instead of 4:2:0
    int restartRows;     // restart marker every N MCU rows (0: none)
    int scansPerComponent;  // > 0: a progressive script of this shape, below
};

const uint8_t kFlat[3] = {200, 40, 90};

// Progressive scripts with many scans, as an encoder may write them: every
// component on its own, one AC coefficient per scan (refined = false: 64
// scans per component with the DC one), or each coefficient first sent
// with its lowest bit dropped and then refined (127 scans per component).
std::vector<jpeg_scan_info> PerCoefficientScript(bool refined) {
    std::vector<jpeg_scan_info> scans;
    for (int c = 0; c < 3; ++c) {
        jpeg_scan_info dc = {1, {c, 0, 0, 0}, 0, 0, 0, 0};
        scans.push_back(dc);
        for (int k = 1; k < 64; ++k) {
            jpeg_scan_info ac = {1, {c, 0, 0, 0}, k, k, 0, refined ? 1 : 0};
            scans.push_back(ac);
        }
        if (refined) {
            for (int k = 1; k < 64; ++k) {
                jpeg_scan_info ac = {1, {c, 0, 0, 0}, k, k, 1, 0};
                scans.push_back(ac);
            }
        }
    }
    return scans;
}

Bytes Encode(const JpegRecipe& r) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(r.width);
    cinfo.image_height = JDIMENSION(r.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    if (r.fullChroma) {
        cinfo.comp_info[0].h_samp_factor = 1;
        cinfo.comp_info[0].v_samp_factor = 1;
    }
    cinfo.restart_in_rows = r.restartRows;
    std::vector<jpeg_scan_info> script;
    switch (r.coding) {
        case kBaseline: break;
        case kOptimized: cinfo.optimize_coding = TRUE; break;
        case kProgressive:
            if (r.scansPerComponent > 0) {
                script = PerCoefficientScript(r.scansPerComponent > 64);
                cinfo.scan_info = script.data();
                cinfo.num_scans = int(script.size());
            } else {
                jpeg_simple_progression(&cinfo);
            }
            break;
        case kArithmetic: cinfo.arith_code = TRUE; break;
    }
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(size_t(r.width) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = int(cinfo.next_scanline);
        for (int x = 0; x < r.width; ++x) {
            for (int c = 0; c < 3; ++c) {
                row[size_t(x) * 3 + size_t(c)] = r.flat ? kFlat[c] : uint8_t(x * (3 + c) + y * 5);
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    free(buffer);
    return out;
}

class JpegWorkTest : public ::testing::Test {
protected:
    int Load(const Bytes& bytes, CDIBImage* image) {
        WriteFileBytes("work.jpg", bytes);
        return codec_.LoadFile(image, "work.jpg");
    }

    // The image decoded the file's data to its last row: the colour of a
    // flat image, where filler would be grey.
    static void ExpectFlatColourAt(CDIBImage& image, int x, int y) {
        const uint8_t* p = image.GetBits() + size_t(y) * size_t(image.GetPitch()) + size_t(x) * 3;
        EXPECT_NEAR(kFlat[2], p[0], 3) << "blue at " << x << "," << y;
        EXPECT_NEAR(kFlat[1], p[1], 3) << "green at " << x << "," << y;
        EXPECT_NEAR(kFlat[0], p[2], 3) << "red at " << x << "," << y;
    }

    CStandardImageCodec codec_;
};

TEST_F(JpegWorkTest, ValidFilesOfEveryCodingLoad) {
    const struct {
        const char* name;
        JpegRecipe recipe;
    } cases[] = {
        {"baseline pattern", {64, 48, kBaseline, false, false, 0, 0}},
        {"baseline flat 1024 x 768", {1024, 768, kBaseline, true, false, 0, 0}},
        // Optimised Huffman tables on one colour: the densest sequential data.
        {"optimised flat 2048 x 2048", {2048, 2048, kOptimized, true, false, 0, 0}},
        {"optimised flat 4:4:4", {1024, 1024, kOptimized, true, true, 0, 0}},
        {"optimised flat with restart markers", {1024, 512, kOptimized, true, false, 1, 0}},
        {"progressive pattern, odd size", {101, 77, kProgressive, false, false, 0, 0}},
        {"progressive flat 2048 x 2048", {2048, 2048, kProgressive, true, false, 0, 0}},
        {"progressive, a scan per coefficient (193 scans)", {40, 24, kProgressive, false, false, 0, 64}},
        {"arithmetic pattern", {96, 64, kArithmetic, false, false, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes jpeg = Encode(c.recipe);
        CDIBImage image;
        ASSERT_EQ(0, Load(jpeg, &image));
        EXPECT_EQ(BGR24, image.GetFormat());
        EXPECT_EQ(c.recipe.width, image.GetWidth());
        EXPECT_EQ(c.recipe.height, image.GetHeight());
        if (c.recipe.flat) {
            ExpectFlatColourAt(image, 0, 0);
            ExpectFlatColourAt(image, c.recipe.width - 1, c.recipe.height - 1);
        } else {
            // Top-left pattern sample (0, 0, 0): black within JPEG's loss.
            const uint8_t* p = image.GetBits();
            EXPECT_LT(p[0] + p[1] + p[2], 3 * 24);
        }
    }
}

// The example images kept with the fuzz corpora, as an encoder wrote them.
TEST_F(JpegWorkTest, KeptExampleFilesLoad) {
    const struct {
        const char* file;
        int width, height;
    } cases[] = {{"jpeg_rgb.jpg", 17, 5}, {"jpeg_progressive.jpg", 16, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const Bytes bytes = ReadFileBytes(std::string(ORV_JPEG_EXAMPLES) + "/" + c.file);
        ASSERT_FALSE(bytes.empty());
        CDIBImage image;
        ASSERT_EQ(0, Load(bytes, &image));
        EXPECT_EQ(c.width, image.GetWidth());
        EXPECT_EQ(c.height, image.GetHeight());
    }
}

// Sets the frame header's height and width (the first SOF0 marker).
void SetDimensions(Bytes& jpeg, uint16_t width, uint16_t height) {
    for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = uint8_t(height >> 8);
            jpeg[i + 6] = uint8_t(height);
            jpeg[i + 7] = uint8_t(width >> 8);
            jpeg[i + 8] = uint8_t(width);
            return;
        }
    }
    ADD_FAILURE() << "no frame header";
}

TEST_F(JpegWorkTest, DataTooSmallForItsPicturesIsRefused) {
    const Bytes flat = Encode({2048, 2048, kOptimized, true, false, 0, 0});
    Bytes small = Encode({16, 16, kBaseline, false, false, 0, 0});
    Bytes declaredHuge = small;
    SetDimensions(declaredHuge, 4352, 14079);  // 61 million pixels in a few hundred bytes
    Bytes declaredWide = small;
    SetDimensions(declaredWide, 65000, 1000);

    const struct {
        const char* name;
        Bytes bytes;
        int expected;
    } cases[] = {
        {"tiny file declaring 4352 x 14079", declaredHuge, 2},
        {"tiny file declaring 65000 x 1000", declaredWide, 2},
        // 4 million pixels: the first 1000 bytes cannot describe them.
        {"flat 2048 x 2048 cut to 1000 bytes", Bytes(flat.begin(), flat.begin() + 1000), 2},
        // Cut to 60%: what is left describes the picture's upper part.
        {"flat 2048 x 2048 cut to 60%", Bytes(flat.begin(), flat.begin() + long(flat.size() * 6 / 10)), 0},
        // Arithmetic coding of one colour packs millions of pixels into a
        // few hundred bytes; the reader refuses such density.
        {"arithmetic flat 1024 x 1024", Encode({1024, 1024, kArithmetic, true, false, 0, 0}), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDIBImage image;
        ASSERT_EQ(c.expected, Load(c.bytes, &image));
        if (c.expected == 0) {
            ExpectFlatColourAt(image, 0, 0);
        } else {
            EXPECT_EQ(None, image.GetFormat()) << "a refused load leaves no pixels behind";
        }
    }
}

// A JPEG that starts inside a larger stream (behind other data, as in an
// archive member read through one stream) is measured from its own start to
// the stream's end: the bytes before it describe none of its pixels.
TEST_F(JpegWorkTest, SizeCountsFromTheStreamPosition) {
    const Bytes flat = Encode({2048, 2048, kOptimized, true, false, 0, 0});
    const Bytes cut(flat.begin(), flat.begin() + 1000);
    const size_t kLead = 1 << 20;
    const struct {
        const char* name;
        size_t lead, tail;
        int expected;
    } cases[] = {
        {"a megabyte before the cut file", kLead, 0, 2},
        // Bytes after it could be the rest of its data: the size check lets
        // the file through and the decoder finishes it.
        {"a megabyte after the cut file", 0, kLead, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes(c.lead, 0);
        bytes.insert(bytes.end(), cut.begin(), cut.end());
        bytes.resize(bytes.size() + c.tail, 0);
        WriteFileBytes("inside.bin", bytes);
        CFile stream;
        ASSERT_EQ(CFile::kOk, stream.OpenRead("inside.bin", false));
        ASSERT_EQ(0, stream.Seek(int32_t(c.lead), ORV_FILE_BEGIN));
        CDIBImage image;
        EXPECT_EQ(c.expected, codec_.Load(&image, &stream));
    }
}

TEST_F(JpegWorkTest, ScanCountIsCapped) {
    const struct {
        const char* name;
        int scansPerComponent;
        int expected;
    } cases[] = {
        {"193 scans", 64, 0},
        {"381 scans", 127, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDIBImage image;
        EXPECT_EQ(c.expected, Load(Encode({40, 24, kProgressive, false, false, 0, c.scansPerComponent}), &image));
    }
}

}  // namespace
