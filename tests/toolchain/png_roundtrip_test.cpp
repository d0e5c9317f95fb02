// libpng: an image written through write callbacks reads back through read
// callbacks with the same pixels, also with the BGR transform the engine uses.
#include <png.h>

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 7;  // odd, so rows are not a multiple of 4 bytes
constexpr int kHeight = 5;

// Red grows with x, green with y and blue falls with their product, so a swapped channel, row or
// column shows up in the comparison. Every value fits a byte: at x = 6, y = 4 the pixel is 216,
// 243, 87.
std::vector<uint8_t> MakeRgb() {
  std::vector<uint8_t> px(kWidth * kHeight * 3);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      uint8_t* p = &px[(y * kWidth + x) * 3];
      p[0] = static_cast<uint8_t>(x * 36);
      p[1] = static_cast<uint8_t>(y * 60 + 3);
      p[2] = static_cast<uint8_t>(255 - x * y * 7);
    }
  return px;
}

// Borrows the vector, which must outlive the decode; pos is the offset of the next unread byte.
struct ReadCursor {
  const std::vector<uint8_t>* data;
  size_t pos;
};

// libpng hands over the file in pieces, so each call appends to what is already there.
void WriteToVector(png_structp png, png_bytep bytes, png_size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), bytes, bytes + n);
}

// Given instead of null, for which libpng would install its default flush, and that treats the io
// pointer as a FILE*.
void FlushNothing(png_structp) {}

void ReadFromVector(png_structp png, png_bytep bytes, png_size_t n) {
  auto* in = static_cast<ReadCursor*>(png_get_io_ptr(png));
  // The callback cannot return a short count. png_error does not return: it jumps to the setjmp in
  // DecodePng, so the copy below never runs past the data.
  if (in->pos + n > in->data->size()) {
    png_error(png, "read past the end");
  }
  std::memcpy(bytes, in->data->data() + in->pos, n);
  in->pos += n;
}

bool EncodePng(const std::vector<uint8_t>& rgb, std::vector<uint8_t>* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // A libpng error after this point makes setjmp return a second time, non-zero, so one branch
  // cleans up for both a missing info struct and a failed write.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, WriteToVector, FlushNothing);
  png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < kHeight; ++y) {
    png_write_row(png, const_cast<png_bytep>(&rgb[y * kWidth * 3]));
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

// The defaults describe a failure; ok turns true only after the whole image has been read.
struct Decoded {
  bool ok = false;
  png_uint_32 width = 0, height = 0;
  std::vector<uint8_t> pixels;
};

Decoded DecodePng(const std::vector<uint8_t>& file, bool bgr) {
  Decoded d;
  ReadCursor cursor{&file, 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return d;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    d.ok = false;
    return d;
  }
  png_set_read_fn(png, &cursor, ReadFromVector);
  png_read_info(png, info);
  d.width = png_get_image_width(png, info);
  d.height = png_get_image_height(png, info);
  if (bgr) png_set_bgr(png);
  // Must follow png_set_bgr and precede png_get_rowbytes, so that the row size describes the
  // transformed output. Here it is 7 * 3 = 21 bytes in either channel order.
  png_read_update_info(png, info);
  const size_t rowbytes = png_get_rowbytes(png, info);
  d.pixels.resize(rowbytes * d.height);
  std::vector<png_bytep> rows(d.height);
  // The row pointers lead into pixels, which must not be resized after this. Rows lie without
  // gaps, 105 bytes in all, so the result compares directly with MakeRgb.
  for (png_uint_32 y = 0; y < d.height; ++y) rows[y] = &d.pixels[y * rowbytes];
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  d.ok = true;
  return d;
}

// Compares the version of the library at run time with that of the header compiled against.
TEST(PngRoundTrip, LinkedLibraryMatchesItsHeader) {
  EXPECT_STREQ(png_get_libpng_ver(nullptr), PNG_LIBPNG_VER_STRING);
}

TEST(PngRoundTrip, PixelsSurviveWriteAndRead) {
  const std::vector<uint8_t> rgb = MakeRgb();
  std::vector<uint8_t> file;
  ASSERT_TRUE(EncodePng(rgb, &file));
  ASSERT_GT(file.size(), 8u);
  EXPECT_EQ(0, png_sig_cmp(file.data(), 0, 8));

  const Decoded plain = DecodePng(file, false);
  ASSERT_TRUE(plain.ok);
  EXPECT_EQ(plain.width, static_cast<png_uint_32>(kWidth));
  EXPECT_EQ(plain.height, static_cast<png_uint_32>(kHeight));
  EXPECT_EQ(plain.pixels, rgb);
}

TEST(PngRoundTrip, BgrTransformSwapsRedAndBlue) {
  const std::vector<uint8_t> rgb = MakeRgb();
  std::vector<uint8_t> file;
  ASSERT_TRUE(EncodePng(rgb, &file));
  const Decoded bgr = DecodePng(file, true);
  ASSERT_TRUE(bgr.ok);
  ASSERT_EQ(bgr.pixels.size(), rgb.size());
  // Pixel 0 is 0, 3, 255 in the source and must come back as 255, 3, 0.
  for (size_t i = 0; i < rgb.size(); i += 3) {
    EXPECT_EQ(bgr.pixels[i], rgb[i + 2]) << "pixel " << i / 3;
    EXPECT_EQ(bgr.pixels[i + 1], rgb[i + 1]) << "pixel " << i / 3;
    EXPECT_EQ(bgr.pixels[i + 2], rgb[i]) << "pixel " << i / 3;
  }
}

TEST(PngRoundTrip, TruncatedFileFailsThroughErrorHandler) {
  const std::vector<uint8_t> rgb = MakeRgb();
  std::vector<uint8_t> file;
  ASSERT_TRUE(EncodePng(rgb, &file));
  // Half the file keeps the signature but runs out of data, so ReadFromVector raises the error.
  file.resize(file.size() / 2);
  EXPECT_FALSE(DecodePng(file, false).ok);
}

}  // namespace
