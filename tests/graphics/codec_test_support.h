// Helpers of the image codec tests: file bytes, images with known pixels,
// and encoders (through libpng and libjpeg directly) for the kinds of files
// the engine itself never writes.
#pragma once

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/dib_image.h"
#include "tests/files/debug_log.h"

typedef std::vector<uint8_t> Bytes;

Bytes ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const Bytes& bytes);
bool FileExists(const std::string& path);

uint32_t Le32(const Bytes& bytes, size_t offset);
void PutLe32(Bytes& bytes, size_t offset, uint32_t value);
void AppendLe32(Bytes& bytes, uint32_t value);
void AppendLe16(Bytes& bytes, uint16_t value);

// An image of the given size and format whose every byte (padding excluded)
// follows a pattern that differs per row, column and channel.
std::unique_ptr<CDIBImage> MakePatternImage(int width, int height, int format, int seed = 0);
// Byte at (x, y, channel) of the pattern above.
uint8_t PatternByte(int x, int y, int channel, int seed);
// A solid image of colour 0x00RRGGBB (alpha 255 for BGRA32).
std::unique_ptr<CDIBImage> MakeSolidImage(int width, int height, int format, uint32_t rgb);

// A BMP with a 40-byte info header and no colour table, rows stored as given
// (each row of stride bytes). The file-size field covers exactly the data.
Bytes MakeBmp(int32_t width, int32_t height, int bitCount, const Bytes& storedRows);

// A PNG made by libpng from rows of packed samples (rowBytes per row).
Bytes MakePng(int width, int height, int bitDepth, int colorType, const std::vector<Bytes>& rows,
              bool interlaced = false);
// A PNG of colour type 3 (palette) with a two-entry palette.
Bytes MakePalettePng(int width, int height);

// A baseline JPEG from interleaved samples of the given component count
// (1: greyscale, 3: RGB).
Bytes MakeJpeg(int width, int height, int components, const Bytes& samples);

// Recomputes the CRC of the PNG chunk that starts at offset (its length field).
void FixPngChunkCrc(Bytes& png, size_t chunkOffset);
// Offset of the first chunk of the given type, or 0 when there is none.
size_t FindPngChunk(const Bytes& png, const char* type);

using testfiles::ClearDebugLog;
using testfiles::DebugLogLines;
