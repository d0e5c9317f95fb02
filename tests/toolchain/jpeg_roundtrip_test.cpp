// libjpeg (version 62 interface): baseline compression into a custom
// destination manager and decompression from a custom source manager give
// back pixels close to the original.
#include <cstddef>
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
#include <jerror.h>

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kWidth = 48;
constexpr int kHeight = 24;

// The values change slowly, which keeps the loss of JPEG small, and they stay within a byte: red
// reaches 47 * 5 = 235, green 23 * 10 = 230, and blue runs from 105 to 175.
std::vector<uint8_t> MakeGradient() {
  std::vector<uint8_t> px(kWidth * kHeight * 3);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      uint8_t* p = &px[(y * kWidth + x) * 3];
      p[0] = static_cast<uint8_t>(x * 5);
      p[1] = static_cast<uint8_t>(y * 10);
      p[2] = static_cast<uint8_t>(128 + (x - y));
    }
  return px;
}

struct ErrorTrap {
  // Must stay the first member: the library hands back a pointer to it, and OnError casts that to
  // the whole ErrorTrap.
  jpeg_error_mgr pub;
  jmp_buf jump;
};

// The library requires error_exit not to return, and its default ends the process. The jump goes
// back to the setjmp in Encode or Decode, which then sees 1 and takes its failure branch.
void OnError(j_common_ptr cinfo) {
  longjmp(reinterpret_cast<ErrorTrap*>(cinfo->err)->jump, 1);
}

// Destination manager appending to a vector through a small fixed buffer, as
// a file stream would be written.
struct VectorDest {
  // First member for the same reason as in ErrorTrap: the callbacks cast c->dest to VectorDest.
  jpeg_destination_mgr pub;
  std::vector<uint8_t>* out;
  JOCTET buffer[256];
};

void DestInit(j_compress_ptr c) {
  auto* d = reinterpret_cast<VectorDest*>(c->dest);
  d->pub.next_output_byte = d->buffer;
  d->pub.free_in_buffer = sizeof d->buffer;
}

boolean DestEmpty(j_compress_ptr c) {
  auto* d = reinterpret_cast<VectorDest*>(c->dest);
  // The whole buffer is appended without looking at free_in_buffer, because libjpeg does not keep
  // that counter current when it makes this call.
  d->out->insert(d->out->end(), d->buffer, d->buffer + sizeof d->buffer);
  d->pub.next_output_byte = d->buffer;
  d->pub.free_in_buffer = sizeof d->buffer;
  // TRUE tells the library that the buffer is empty again; FALSE would suspend compression.
  return TRUE;
}

void DestTerm(j_compress_ptr c) {
  auto* d = reinterpret_cast<VectorDest*>(c->dest);
  // Only the used part of the last buffer is appended: with 56 bytes free, 256 - 56 = 200 bytes go
  // out.
  d->out->insert(d->out->end(), d->buffer, d->buffer + (sizeof d->buffer - d->pub.free_in_buffer));
}

// Source manager feeding the whole buffer; past the end it inserts an EOI
// marker, as the library's own file source does.
struct VectorSource {
  jpeg_source_mgr pub;
  const std::vector<uint8_t>* in;
  bool delivered;
};

const JOCTET kEoi[2] = {0xFF, JPEG_EOI};

void SrcInit(j_decompress_ptr) {}

// The first call hands over the whole vector without copying it, so the vector must outlive the
// decompression. Later calls mean that the data ended early; the inserted end marker lets the
// decoder finish instead of asking forever.
boolean SrcFill(j_decompress_ptr c) {
  auto* s = reinterpret_cast<VectorSource*>(c->src);
  if (!s->delivered) {
    s->pub.next_input_byte = s->in->data();
    s->pub.bytes_in_buffer = s->in->size();
    s->delivered = true;
  } else {
    WARNMS(c, JWRN_JPEG_EOF);
    s->pub.next_input_byte = kEoi;
    s->pub.bytes_in_buffer = 2;
  }
  return TRUE;
}

void SrcSkip(j_decompress_ptr c, long n) {
  auto* s = reinterpret_cast<VectorSource*>(c->src);
  // Skipping 10 bytes with 4 left uses those up, refills, and carries the other 6 into the new
  // data.
  while (n > static_cast<long>(s->pub.bytes_in_buffer)) {
    n -= static_cast<long>(s->pub.bytes_in_buffer);
    SrcFill(c);
  }
  s->pub.next_input_byte += n;
  s->pub.bytes_in_buffer -= n;
}

void SrcTerm(j_decompress_ptr) {}

bool Encode(const std::vector<uint8_t>& rgb, int quality, std::vector<uint8_t>* out) {
  jpeg_compress_struct c;
  ErrorTrap err;
  // The error manager has to be in place before the create call, which can itself report an error.
  c.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnError;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&c);
    return false;
  }
  jpeg_create_compress(&c);
  VectorDest dest;
  dest.pub.init_destination = DestInit;
  dest.pub.empty_output_buffer = DestEmpty;
  dest.pub.term_destination = DestTerm;
  dest.out = out;
  c.dest = &dest.pub;
  c.image_width = kWidth;
  c.image_height = kHeight;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so that is set first. They also choose a
  // quality, so the caller's quality must come after them.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  // The library advances next_scanline itself as rows are written.
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(&rgb[c.next_scanline * kWidth * 3]);
    jpeg_write_scanlines(&c, &row, 1);
  }
  // Calls DestTerm, so the output vector is complete only after this line.
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  return true;
}

struct Decoded {
  bool ok = false;
  JDIMENSION width = 0, height = 0;
  int components = 0;
  std::vector<uint8_t> pixels;
};

Decoded Decode(const std::vector<uint8_t>& file) {
  Decoded d;
  jpeg_decompress_struct c;
  ErrorTrap err;
  c.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnError;
  err.pub.emit_message = [](j_common_ptr, int) {};  // no warnings on stderr
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&c);
    d.ok = false;
    return d;
  }
  jpeg_create_decompress(&c);
  VectorSource src;
  src.pub.init_source = SrcInit;
  src.pub.fill_input_buffer = SrcFill;
  src.pub.skip_input_data = SrcSkip;
  src.pub.resync_to_restart = jpeg_resync_to_restart;
  src.pub.term_source = SrcTerm;
  // An empty buffer makes the library call SrcFill at its first read.
  src.pub.bytes_in_buffer = 0;
  src.pub.next_input_byte = nullptr;
  src.in = &file;
  src.delivered = false;
  c.src = &src.pub;
  jpeg_read_header(&c, TRUE);
  jpeg_start_decompress(&c);
  // The output size and component count are final only once decompression has started, so the
  // pixel buffer is sized here.
  d.width = c.output_width;
  d.height = c.output_height;
  d.components = c.output_components;
  d.pixels.resize(static_cast<size_t>(d.width) * d.height * d.components);
  while (c.output_scanline < c.output_height) {
    JSAMPROW row = &d.pixels[static_cast<size_t>(c.output_scanline) * d.width * d.components];
    jpeg_read_scanlines(&c, &row, 1);
  }
  jpeg_finish_decompress(&c);
  jpeg_destroy_decompress(&c);
  d.ok = true;
  return d;
}

TEST(JpegRoundTrip, InterfaceIsVersion62) {
  EXPECT_EQ(JPEG_LIB_VERSION, 62);
}

TEST(JpegRoundTrip, PixelsCloseAfterEncodeAndDecode) {
  const std::vector<uint8_t> rgb = MakeGradient();
  std::vector<uint8_t> file;
  ASSERT_TRUE(Encode(rgb, 95, &file));
  // More than 256 bytes means that DestEmpty ran at least once, not just DestTerm.
  ASSERT_GT(file.size(), 300u);  // larger than the destination buffer
  EXPECT_EQ(file[0], 0xFF);
  EXPECT_EQ(file[1], 0xD8);

  const Decoded d = Decode(file);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.width, static_cast<JDIMENSION>(kWidth));
  EXPECT_EQ(d.height, static_cast<JDIMENSION>(kHeight));
  ASSERT_EQ(d.components, 3);
  ASSERT_EQ(d.pixels.size(), rgb.size());
  int worst = 0;
  long total = 0;
  for (size_t i = 0; i < rgb.size(); ++i) {
    const int diff = std::abs(int(d.pixels[i]) - int(rgb[i]));
    worst = diff > worst ? diff : worst;
    total += diff;
  }
  // JPEG is lossy, so exact equality cannot be asked for. The limit on the worst sample catches
  // local damage, and the mean over all 3456 samples catches a general shift such as swapped
  // channels.
  EXPECT_LE(worst, 12);
  EXPECT_LE(double(total) / rgb.size(), 2.0);
}

TEST(JpegRoundTrip, GarbageIsRefusedThroughErrorExit) {
  // The data does not begin with the FF D8 marker, so reading the header raises an error and
  // Decode returns through its setjmp branch.
  const std::vector<uint8_t> junk(64, 0x5A);
  EXPECT_FALSE(Decode(junk).ok);
}

}  // namespace
