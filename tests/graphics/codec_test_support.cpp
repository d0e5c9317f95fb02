/*
 * Turns plain byte vectors into files, pixel images and encoded pictures, and patches encoded
 * ones. The little-endian helpers write the header fields of MakeBmp. Both PNG makers go through
 * EncodePng, which passes row pointers to EncodePngInto, where a libpng callback grows the result.
 * To alter a PNG on purpose, find a chunk with FindPngChunk, change its bytes, then call
 * FixPngChunkCrc so that the checksum agrees again.
 */
#include "tests/graphics/codec_test_support.h"

#include <png.h>
#include <stdio.h>
#include <string.h>
#include <zlib.h>

#include <fstream>
#include <iterator>

// clang-format off
#include <jpeglib.h>
// clang-format on

#include "graphics/pixel_format.h"

// A file that cannot be opened gives an empty vector, just as an empty file does; FileExists tells
// the two apart.
Bytes ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

bool FileExists(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return in.good();
}

uint32_t Le32(const Bytes& bytes, size_t offset) {
    // Each byte is widened first, since a promoted int would reach its sign bit at shift 24. Bytes
    // 78 56 34 12 give 0x12345678. Indexing is unchecked, so offset + 3 must lie inside the
    // vector.
    return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
           uint32_t(bytes[offset + 3]) << 24;
}

void PutLe32(Bytes& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + size_t(i)] = uint8_t(value >> (8 * i));
}

void AppendLe32(Bytes& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
}

void AppendLe16(Bytes& bytes, uint16_t value) {
    bytes.push_back(uint8_t(value));
    bytes.push_back(uint8_t(value >> 8));
}

uint8_t PatternByte(int x, int y, int channel, int seed) {
    // The sum wraps to one byte: x 1, y 2, channel 1, seed 0 gives 37 + 182 + 53 + 15 = 287,
    // stored as 31.
    return uint8_t(x * 37 + y * 91 + channel * 53 + seed * 17 + (x ^ y) * 5);
}

std::unique_ptr<CDIBImage> MakePatternImage(int width, int height, int format, int seed) {
    std::unique_ptr<CDIBImage> image(new CDIBImage());
    image->Create(width, height, format);
    const int bpp = BytesPerPixel(format);
    for (int y = 0; y < height; ++y) {
        // Rows are stepped by pitch, which may exceed width * bpp; the padding bytes are left
        // unwritten.
        uint8_t* row = image->GetBits() + y * image->GetPitch();
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < bpp; ++c) row[x * bpp + c] = PatternByte(x, y, c, seed);
        }
    }
    return image;
}

std::unique_ptr<CDIBImage> MakeSolidImage(int width, int height, int format, uint32_t rgb) {
    std::unique_ptr<CDIBImage> image(new CDIBImage());
    image->Create(width, height, format);
    const int bpp = BytesPerPixel(format);
    // Lowest byte first, so 0x00112233 becomes 33 22 11 FF. Only bpp bytes are copied: three-byte
    // pixels drop the 255, one-byte pixels keep just 33.
    const uint8_t bgra[4] = {uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), 255};
    for (int y = 0; y < height; ++y) {
        uint8_t* row = image->GetBits() + y * image->GetPitch();
        for (int x = 0; x < width; ++x) memcpy(row + x * bpp, bgra, size_t(bpp));
    }
    return image;
}

Bytes MakeBmp(int32_t width, int32_t height, int bitCount, const Bytes& storedRows) {
    Bytes out;
    out.push_back('B');
    out.push_back('M');
    // 54 is the 14-byte file header plus the 40-byte info header, so it is also the pixel offset
    // written two fields later.
    AppendLe32(out, uint32_t(54 + storedRows.size()));
    AppendLe32(out, 0);
    AppendLe32(out, 54);
    AppendLe32(out, 40);
    AppendLe32(out, uint32_t(width));
    // A negative height keeps its two's complement bits through the cast; BMP uses it to mark rows
    // stored top-down.
    AppendLe32(out, uint32_t(height));
    AppendLe16(out, 1);
    AppendLe16(out, uint16_t(bitCount));
    for (int i = 0; i < 6; ++i) AppendLe32(out, 0);
    out.insert(out.end(), storedRows.begin(), storedRows.end());
    return out;
}

namespace {

void AppendToBytes(png_structp png, png_bytep data, size_t length) {
    Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Given a null flush function, libpng would use its default one, which treats the io pointer as a
// FILE; here that pointer is a Bytes.
void NoFlush(png_structp) {}

// Holds only plain data across setjmp; the caller owns the buffers.
bool EncodePngInto(Bytes* out, int width, int height, int bitDepth, int colorType, png_bytep* rows,
                   bool interlaced, const png_color* palette, int paletteSize) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // An error inside libpng jumps back here with a nonzero value, so the structs are freed on
    // this path too. Bytes already appended stay in out.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, AppendToBytes, NoFlush);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), bitDepth, colorType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The palette must be set before png_write_info, which writes the chunks that precede the
    // image data.
    if (palette != nullptr) png_set_PLTE(png, info, palette, paletteSize);
    png_write_info(png, info);
    // Handles the Adam7 passes itself, so rows holds full-width rows, one pointer for each of the
    // height rows, interlaced or not.
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

Bytes EncodePng(int width, int height, int bitDepth, int colorType, const std::vector<Bytes>& rows,
                bool interlaced, const png_color* palette, int paletteSize) {
    Bytes out;
    std::vector<png_bytep> pointers;
    for (const Bytes& row : rows) pointers.push_back(const_cast<png_bytep>(row.data()));
    if (!EncodePngInto(&out, width, height, bitDepth, colorType, pointers.data(), interlaced, palette,
                       paletteSize)) {
        // Drops whatever was written before the error, so a failure is always an empty result.
        return Bytes();
    }
    return out;
}

}  // namespace

Bytes MakePng(int width, int height, int bitDepth, int colorType, const std::vector<Bytes>& rows, bool interlaced) {
    return EncodePng(width, height, bitDepth, colorType, rows, interlaced, nullptr, 0);
}

Bytes MakePalettePng(int width, int height) {
    const png_color palette[2] = {{0, 0, 0}, {255, 255, 255}};
    // One index byte per pixel, each 1, so the whole picture uses the white entry.
    std::vector<Bytes> rows(size_t(height), Bytes(size_t(width), 1));
    return EncodePng(width, height, 8, PNG_COLOR_TYPE_PALETTE, rows, false, palette, 2);
}

Bytes MakeJpeg(int width, int height, int components, const Bytes& samples) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    // Set before jpeg_create_compress, which may already report errors. The standard handler ends
    // the process on a fatal error, so no failure value is returned.
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // A null buffer makes libjpeg allocate and enlarge the memory itself.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // Reads in_color_space to choose the stored colour space, so it follows that assignment; it
    // also resets the tables, so the quality is set afterwards.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + cinfo.next_scanline * size_t(width * components));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // buffer and size are final only after jpeg_finish_compress. The memory is not released by
    // jpeg_destroy_compress, hence the free below.
    Bytes out(buffer, buffer + size);
    free(buffer);
    return out;
}

size_t FindPngChunk(const Bytes& png, const char* type) {
    size_t offset = 8;
    // Starts after the 8-byte signature; 12 is the length, type and CRC fields together. IHDR at 8
    // has 13 data bytes, so the next chunk is at 8 + 12 + 13 = 33.
    while (offset + 12 <= png.size()) {
        const uint32_t length = uint32_t(png[offset]) << 24 | uint32_t(png[offset + 1]) << 16 |
                                uint32_t(png[offset + 2]) << 8 | png[offset + 3];
        if (memcmp(&png[offset + 4], type, 4) == 0) return offset;
        offset += 12 + size_t(length);
    }
    return 0;
}

void FixPngChunkCrc(Bytes& png, size_t chunkOffset) {
    const uint32_t length = uint32_t(png[chunkOffset]) << 24 | uint32_t(png[chunkOffset + 1]) << 16 |
                            uint32_t(png[chunkOffset + 2]) << 8 | png[chunkOffset + 3];
    // The CRC covers type and data but not the length field. For IHDR at 8 that is 17 bytes from
    // 12, with the result stored big-endian at 29.
    const uLong crc = crc32(0, &png[chunkOffset + 4], uInt(length + 4));
    const size_t at = chunkOffset + 8 + length;
    png[at] = uint8_t(crc >> 24);
    png[at + 1] = uint8_t(crc >> 16);
    png[at + 2] = uint8_t(crc >> 8);
    png[at + 3] = uint8_t(crc);
}
