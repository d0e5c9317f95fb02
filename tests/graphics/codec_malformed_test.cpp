// Hostile and broken image files: each is refused (or, where the format
// allows it, loaded) without a crash, an out-of-bounds access or an absurd
// allocation. The host build runs these under AddressSanitizer.
#include <gtest/gtest.h>
#include <png.h>
#include <string.h>

#include <functional>
#include <string>

#include "graphics/codec_limits.h"
#include "graphics/image_codec.h"
#include "graphics/pixel_format.h"
#include "tests/graphics/codec_test_support.h"

namespace {

const int kEither = -1;  // the format allows loading what is left

void PutBe32(Bytes& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + size_t(i)] = uint8_t(value >> (24 - 8 * i));
}

void PutBe16(Bytes& bytes, size_t offset, uint16_t value) {
    bytes[offset] = uint8_t(value >> 8);
    bytes[offset + 1] = uint8_t(value);
}

// Offset of the first JPEG marker FF xx, or 0.
size_t FindJpegMarker(const Bytes& jpeg, uint8_t marker) {
    for (size_t i = 2; i + 1 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == marker) return i;
    }
    return 0;
}

class MalformedTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        CStandardImageCodec codec;
        Bytes rows;
        for (int i = 0; i < 3 * 12; ++i) rows.push_back(uint8_t(i * 7));
        bmp_ = new Bytes(MakeBmp(4, 3, 24, rows));
        auto image = MakePatternImage(16, 8, BGR24, 1);
        codec.Save(image.get(), "base.png");
        png_ = new Bytes(ReadFileBytes("base.png"));
        auto photo = MakePatternImage(16, 16, BGR24, 2);
        codec.Save(photo.get(), "base.jpg");
        jpeg_ = new Bytes(ReadFileBytes("base.jpg"));
    }
    static void TearDownTestSuite() {
        delete bmp_;
        delete png_;
        delete jpeg_;
    }

    // Loads the bytes through a file; a successful load must give a sound
    // image.
    int LoadBytes(const Bytes& bytes) {
        WriteFileBytes("case.bin", bytes);
        CDIBImage image;
        const int result = codec_.LoadFile(&image, "case.bin");
        if (result == 0) {
            EXPECT_NE(None, image.GetFormat());
            EXPECT_NE(nullptr, image.GetBits());
            EXPECT_TRUE(ImageSizeAcceptable(image.GetWidth(), image.GetHeight(), image.GetFormat()));
        } else {
            EXPECT_EQ(None, image.GetFormat()) << "a refused load leaves no pixels behind";
        }
        return result;
    }

    CStandardImageCodec codec_;
    static Bytes* bmp_;
    static Bytes* png_;
    static Bytes* jpeg_;
};

Bytes* MalformedTest::bmp_ = nullptr;
Bytes* MalformedTest::png_ = nullptr;
Bytes* MalformedTest::jpeg_ = nullptr;

struct Mutation {
    const char* name;
    char base;  // 'b' BMP, 'p' PNG, 'j' JPEG, '-' empty
    std::function<void(Bytes&)> apply;
    int expected;  // result of Load, or kEither
};

TEST_F(MalformedTest, MutatedFiles) {
    const size_t ihdr = FindPngChunk(*png_, "IHDR");
    const size_t idat = FindPngChunk(*png_, "IDAT");
    const size_t iend = FindPngChunk(*png_, "IEND");
    const size_t sof = FindJpegMarker(*jpeg_, 0xC0);
    const size_t dht = FindJpegMarker(*jpeg_, 0xC4);
    const size_t sos = FindJpegMarker(*jpeg_, 0xDA);
    ASSERT_NE(0u, ihdr);
    ASSERT_NE(0u, idat);
    ASSERT_NE(0u, iend);
    ASSERT_NE(0u, sof);
    ASSERT_NE(0u, dht);
    ASSERT_NE(0u, sos);
    auto ihdrField = [ihdr](size_t field, uint32_t value) {
        return [ihdr, field, value](Bytes& b) {
            PutBe32(b, ihdr + 8 + field, value);
            FixPngChunkCrc(b, ihdr);
        };
    };
    auto ihdrByte = [ihdr](size_t field, uint8_t value) {
        return [ihdr, field, value](Bytes& b) {
            b[ihdr + 8 + field] = value;
            FixPngChunkCrc(b, ihdr);
        };
    };
    auto sofSize = [sof](uint16_t height, uint16_t width) {
        return [sof, height, width](Bytes& b) {
            PutBe16(b, sof + 5, height);
            PutBe16(b, sof + 7, width);
        };
    };
    auto cut = [](size_t size) { return [size](Bytes& b) { b.resize(size); }; };
    auto le32 = [](size_t offset, uint32_t value) { return [offset, value](Bytes& b) { PutLe32(b, offset, value); }; };

    const Mutation cases[] = {
        {"nothing at all", '-', [](Bytes&) {}, 2},
        {"one byte", '-', [](Bytes& b) { b.assign(1, 0xFF); }, 2},
        {"random text", '-', [](Bytes& b) { b.assign(300, 'q'); }, 2},
        {"intact bmp", 'b', [](Bytes&) {}, 0},
        {"bmp cut to 10 bytes", 'b', cut(10), 2},
        {"bmp file header only", 'b', cut(14), 2},
        {"bmp info header cut", 'b', cut(30), 2},
        {"bmp last pixel byte missing", 'b', [](Bytes& b) { b.pop_back(); }, 2},
        {"bmp stated size 0", 'b', le32(2, 0), 2},
        {"bmp stated size short of the rows", 'b', le32(2, 60), 2},
        {"bmp stated size beyond the data", 'b', le32(2, 0xFFFFFFFFu), 0},
        {"bmp info size 12", 'b', le32(14, 12), 2},
        {"bmp info size beyond the data", 'b', le32(14, 1000), 2},
        {"bmp info size near 4 GiB", 'b', le32(14, 0xFFFFFFF0u), 2},
        {"bmp width 0", 'b', le32(18, 0), 2},
        {"bmp width negative", 'b', le32(18, 0xFFFFFFFCu), 2},
        {"bmp width 2^31-1", 'b', le32(18, 0x7FFFFFFFu), 2},
        {"bmp width and height 65536", 'b', [le32](Bytes& b) { le32(18, 65536)(b); le32(22, 65536)(b); }, 2},
        {"bmp height 0", 'b', le32(22, 0), 2},
        {"bmp height -2^31", 'b', le32(22, 0x80000000u), 2},
        {"bmp height 2^30", 'b', le32(22, 0x40000000u), 2},
        {"bmp rows one too many", 'b', le32(22, 4), 2},
        {"intact png", 'p', [](Bytes&) {}, 0},
        {"png signature only", 'p', cut(8), 2},
        {"png header chunk cut", 'p', cut(20), 2},
        {"png cut after the header chunk", 'p', cut(ihdr + 25), 2},
        {"png cut inside the data", 'p', cut(idat + 30), 2},
        {"png end chunk missing", 'p', cut(iend), kEither},
        {"png header CRC broken", 'p', [ihdr](Bytes& b) { b[ihdr + 21] ^= 0x55; }, 2},
        {"png data CRC broken", 'p', [idat](Bytes& b) { b[idat + 12] ^= 0x55; }, 2},
        {"png data corrupted, CRC fixed", 'p', [idat](Bytes& b) { b[idat + 9] ^= 0xFF; FixPngChunkCrc(b, idat); }, kEither},
        {"png data length huge", 'p', [idat](Bytes& b) { PutBe32(b, idat, 0x7FFFFFF0u); }, 2},
        {"png width 0", 'p', ihdrField(0, 0), 2},
        {"png width 2^31-1", 'p', ihdrField(0, 0x7FFFFFFFu), 2},
        {"png height 2^31", 'p', ihdrField(4, 0x80000000u), 2},
        {"png 100000 x 100000", 'p', [ihdrField](Bytes& b) { ihdrField(0, 100000)(b); ihdrField(4, 100000)(b); }, 2},
        {"png 50000 x 50000", 'p', [ihdrField](Bytes& b) { ihdrField(0, 50000)(b); ihdrField(4, 50000)(b); }, 2},
        {"png more rows than data", 'p', ihdrField(4, 400), 2},
        {"png bit depth 3", 'p', ihdrByte(8, 3), 2},
        {"png colour type 7", 'p', ihdrByte(9, 7), 2},
        {"png interlace method 9", 'p', ihdrByte(12, 9), 2},
        {"intact jpeg", 'j', [](Bytes&) {}, 0},
        {"jpeg start marker only", 'j', cut(2), 2},
        {"jpeg cut before the frame header", 'j', cut(sof), 2},
        {"jpeg cut inside the scan", 'j', cut(sos + 40), 0},
        {"jpeg width 0", 'j', sofSize(16, 0), 2},
        {"jpeg height 0", 'j', sofSize(0, 16), 2},
        {"jpeg 65535 x 65535", 'j', sofSize(65535, 65535), 2},
        {"jpeg 60000 x 60000", 'j', sofSize(60000, 60000), 2},
        {"jpeg four components", 'j', [sof](Bytes& b) { b[sof + 9] = 4; }, 2},
        {"jpeg huffman counts absurd", 'j', [dht](Bytes& b) { for (int i = 0; i < 16; ++i) b[dht + 5 + size_t(i)] = 0xFF; }, 2},
        {"jpeg scan bytes scrambled", 'j', [sos](Bytes& b) { for (size_t i = sos + 20; i + 2 < b.size(); i += 3) b[i] ^= 0x5A; }, kEither},
    };
    for (const Mutation& m : cases) {
        SCOPED_TRACE(m.name);
        Bytes bytes;
        if (m.base == 'b') bytes = *bmp_;
        if (m.base == 'p') bytes = *png_;
        if (m.base == 'j') bytes = *jpeg_;
        m.apply(bytes);
        const int result = LoadBytes(bytes);
        if (m.expected != kEither) {
            EXPECT_EQ(m.expected, result);
        }
    }
}

// Offset of the first byte after the JPEG scan header (the entropy-coded
// data), or 0.
size_t JpegScanData(const Bytes& jpeg) {
    const size_t sos = FindJpegMarker(jpeg, 0xDA);
    if (sos == 0 || sos + 4 > jpeg.size()) return 0;
    return sos + 2 + (size_t(jpeg[sos + 2]) << 8 | jpeg[sos + 3]);
}

// Offset of the end of the scan header's component list: what a baseline
// decoder needs of it (the spectral selection and approximation bytes after
// it are not used); 0 when there is no scan header.
size_t JpegScanComponentsEnd(const Bytes& jpeg) {
    const size_t sos = FindJpegMarker(jpeg, 0xDA);
    if (sos == 0 || sos + 5 > jpeg.size()) return 0;
    return sos + 5 + 2 * size_t(jpeg[sos + 4]);
}

// Every prefix of a BMP or PNG file is refused: both formats need all their
// pixel data. JPEG finishes early scan data with grey, so a prefix that holds
// every header the decoder needs loads and a shorter one is refused.
TEST_F(MalformedTest, EveryTruncation) {
    for (size_t size = 0; size < bmp_->size(); ++size) {
        SCOPED_TRACE("bmp prefix " + std::to_string(size));
        EXPECT_EQ(2, LoadBytes(Bytes(bmp_->begin(), bmp_->begin() + long(size))));
    }
    const size_t iend = FindPngChunk(*png_, "IEND");
    for (size_t size = 0; size < iend; ++size) {
        SCOPED_TRACE("png prefix " + std::to_string(size));
        EXPECT_EQ(2, LoadBytes(Bytes(png_->begin(), png_->begin() + long(size))));
    }
    const size_t needed = JpegScanComponentsEnd(*jpeg_);
    ASSERT_NE(0u, needed);
    for (size_t size = 0; size <= jpeg_->size(); ++size) {
        SCOPED_TRACE("jpeg prefix " + std::to_string(size) + ", headers end at " + std::to_string(needed));
        EXPECT_EQ(size < needed ? 2 : 0, LoadBytes(Bytes(jpeg_->begin(), jpeg_->begin() + long(size))));
    }
}

// Every single byte of each file inverted in turn. The BMP reader checks its
// signature, the info header's size, width, height and bit count, and
// nothing else. PNG protects every chunk up to the end chunk with a CRC, and
// the end chunk is never read. JPEG checks its start marker; damage to the
// entropy-coded data only shows in the pixels, except where it makes a
// marker of a stuffed zero (0xFF 0x00 becomes 0xFF 0xFF); an end marker
// without its 0xFF is more data, ended by the reader's own end marker, and
// one with its second byte damaged is an unknown marker. Damage to the other headers loads or not
// depending on the field, but always soundly.
TEST_F(MalformedTest, EveryByteInverted) {
    const auto bmpRefuses = [](size_t i) { return i < 2 || (i >= 14 && i < 26) || i == 28 || i == 29; };
    for (size_t i = 0; i < bmp_->size(); ++i) {
        SCOPED_TRACE("bmp byte " + std::to_string(i));
        Bytes bytes = *bmp_;
        bytes[i] ^= 0xFF;
        EXPECT_EQ(bmpRefuses(i) ? 2 : 0, LoadBytes(bytes));
    }
    const size_t iend = FindPngChunk(*png_, "IEND");
    ASSERT_NE(0u, iend);
    for (size_t i = 0; i < png_->size(); ++i) {
        SCOPED_TRACE("png byte " + std::to_string(i) + ", end chunk at " + std::to_string(iend));
        Bytes bytes = *png_;
        bytes[i] ^= 0xFF;
        EXPECT_EQ(i < iend ? 2 : 0, LoadBytes(bytes));
    }
    const Bytes& jpeg = *jpeg_;
    const size_t scan = JpegScanData(jpeg);
    const size_t end = jpeg.size() - 2;
    ASSERT_NE(0u, scan);
    ASSERT_TRUE(jpeg[end] == 0xFF && jpeg[end + 1] == 0xD9);
    for (size_t i = 0; i < jpeg.size(); ++i) {
        SCOPED_TRACE("jpeg byte " + std::to_string(i) + ", scan data from " + std::to_string(scan));
        Bytes bytes = jpeg;
        bytes[i] ^= 0xFF;
        const int result = LoadBytes(bytes);
        if (i < 2 || i == end + 1) {
            EXPECT_EQ(2, result);
        } else if (i >= scan && i <= end) {
            const bool stuffedZero = jpeg[i] == 0x00 && jpeg[i - 1] == 0xFF;
            EXPECT_EQ(stuffedZero ? 2 : 0, result);
        }
    }
}

}  // namespace
