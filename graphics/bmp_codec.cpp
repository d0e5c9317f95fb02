/*
 * Converts between BMP streams and CImage pixels. Reading takes the 14-byte file header first,
 * then pulls the remaining data into memory as one block, checks the stated sizes against that
 * block and only then creates the image and copies its rows. Writing collects the headers, plus a
 * colour table for grey images, in one buffer, sends it, and then sends the pixel rows from last
 * to first. The two are not mirror images: an 8-bit file made by WriteBmp is refused by ReadBmp
 * with 2, and a 32-bit one comes back as BGRX32.
 */
#include "graphics/bmp_codec.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "app/text_helpers.h"
#include "graphics/codec_limits.h"
#include "graphics/pixel_format.h"
#include "plugin/CFile.h"
#include "plugin/CImage.h"

namespace {

const int kFileHeaderSize = 14;
const int kInfoHeaderSize = 40;
const int kGrayTableEntries = 256;

using textutil::ReadLe16;
using textutil::ReadLe32;

void PutLe16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// An empty block counts as written without touching the stream; a short write counts as a failure.
bool WriteAll(CFile* stream, const void* data, size_t size) {
    return size == 0 || stream->Write(data, OrvDword(size)) == int(size);
}

}  // namespace

int ReadBmp(CImage* image, CFile* stream) {
    uint8_t fileHeader[kFileHeaderSize];
    if (stream->Read(fileHeader, kFileHeaderSize) != kFileHeaderSize) return 1;
    if (fileHeader[0] != 'B' || fileHeader[1] != 'M') return 1;

    // The rest of the file as the header states its size, but never more than
    // the stream holds: a stated size is not trusted for an allocation.
    const uint32_t statedSize = ReadLe32(fileHeader + 2);
    if (statedSize < uint32_t(kFileHeaderSize + kInfoHeaderSize)) return 1;
    const uint32_t position = stream->GetPosition();
    // The comparison keeps the unsigned subtraction from wrapping when the position lies at or
    // past the end.
    const uint32_t available = stream->GetSize() > position ? stream->GetSize() - position : 0;
    const uint32_t wanted = statedSize - kFileHeaderSize;
    const uint32_t length = wanted < available ? wanted : available;
    if (length < uint32_t(kInfoHeaderSize)) return 1;
    std::vector<uint8_t> data(length);
    if (stream->Read(data.data(), length) != int(length)) return 1;

    const uint32_t infoSize = ReadLe32(&data[0]);
    const int32_t width = int32_t(ReadLe32(&data[4]));
    const int32_t height = int32_t(ReadLe32(&data[8]));
    const int bitCount = ReadLe16(&data[14]);
    // Keeps infoSize within the block, so that length - infoSize below cannot wrap and the pixel
    // pointer stays inside data.
    if (infoSize < uint32_t(kInfoHeaderSize) || infoSize > length) return 1;

    int format;
    if (bitCount == 24) {
        format = BGR24;
    } else if (bitCount == 32) {
        format = BGRX32;
    } else {
        return 2;
    }

    const bool topDown = height < 0;
    // Widened before negating, because the negative of INT32_MIN does not fit in 32 bits.
    const int64_t rows = topDown ? -int64_t(height) : int64_t(height);
    if (!ImageSizeAcceptable(width, rows, format)) return 1;

    // Pixel rows start right after the info header, each padded to 4 bytes.
    const uint64_t stride = (uint64_t(width) * uint64_t(bitCount) + 31) / 32 * 4;
    // A row of 5 pixels at 24 bits has a stride of (120 + 31) / 32 * 4 = 16 bytes, of which
    // rowBytes copies 15.
    if (stride * uint64_t(rows) > uint64_t(length - infoSize)) return 1;

    if (image->Create(width, int(rows), format) != 0 || image->GetBits() == nullptr) {
        image->Release();
        return 2;
    }
    const uint8_t* pixels = data.data() + infoSize;
    uint8_t* bits = image->GetBits();
    const int pitch = image->GetPitch();
    const size_t rowBytes = size_t(width) * size_t(bitCount / 8);
    for (int64_t i = 0; i < rows; ++i) {
        // Bottom-up files store the last row first: with 3 rows, image row 0 comes from stored row
        // 2. Rows are copied singly because the image's pitch may differ from the file's stride.
        const int64_t stored = topDown ? i : rows - 1 - i;
        memcpy(bits + i * pitch, pixels + uint64_t(stored) * stride, rowBytes);
    }
    return 0;
}

int WriteBmp(CImage* image, CFile* stream) {
    const int format = image->GetFormat();
    const int bitsPerPixel = image->GetBitsPerPixel();
    if (format == None || bitsPerPixel == 0) return 4;

    const int height = image->GetHeight();
    const int pitch = image->GetPitch();
    const bool grey = format == Gray8;
    const uint32_t tableSize = grey ? kGrayTableEntries * 4 : 0;
    const uint32_t pixelOffset = kFileHeaderSize + kInfoHeaderSize + tableSize;

    std::vector<uint8_t> header;
    header.reserve(pixelOffset);
    header.push_back('B');
    header.push_back('M');
    textutil::AppendLe32(header, uint32_t(height) * uint32_t(pitch) + pixelOffset);
    PutLe16(header, 0);
    PutLe16(header, 0);
    textutil::AppendLe32(header, pixelOffset);

    textutil::AppendLe32(header, kInfoHeaderSize);
    // Rows go out at their full pitch, so the header must name the padded width: 5 BGR24 pixels
    // are declared as 8, whose 24 bytes fill the pitch.
    textutil::AppendLe32(header, uint32_t((image->GetWidth() + 3) & ~3));  // the row padding shows
    textutil::AppendLe32(header, uint32_t(height));                        // positive: bottom-up rows
    PutLe16(header, 1);
    PutLe16(header, uint16_t(bitsPerPixel));
    textutil::AppendLe32(header, 0);  // BI_RGB
    textutil::AppendLe32(header, 0);  // image size
    textutil::AppendLe32(header, 0);  // horizontal resolution
    textutil::AppendLe32(header, 0);  // vertical resolution
    textutil::AppendLe32(header, grey ? kGrayTableEntries : 0);  // colours used
    textutil::AppendLe32(header, 0);  // colours important
    if (grey) {
        for (int i = 0; i < kGrayTableEntries; ++i) {
            header.push_back(uint8_t(i));
            header.push_back(uint8_t(i));
            header.push_back(uint8_t(i));
            header.push_back(0);
        }
    }
    if (!WriteAll(stream, header.data(), header.size())) return 2;

    const uint8_t* bits = image->GetBits();
    // Without pixels this succeeds only if there are no row bytes to write; the headers have
    // already gone out by then.
    if (bits == nullptr) return height > 0 && pitch > 0 ? 2 : 0;
    for (int row = height - 1; row >= 0; --row) {
        if (!WriteAll(stream, bits + size_t(row) * size_t(pitch), size_t(pitch))) return 2;
    }
    return 0;
}
