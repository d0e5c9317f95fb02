// PNG reading and writing through libpng.
#pragma once

#include <stddef.h>
#include <stdint.h>

class CImage;
class CFile;

const int kPngSignatureSize = 8;

// True when the bytes are the 8-byte PNG signature.
bool IsPngSignature(const uint8_t* bytes, size_t size);

// Reads a PNG whose signature has already been consumed from the stream.
// Bit depth 8 only: grey gives Gray8, RGB gives BGR24, RGB + alpha gives
// BGRA32, grey + alpha gives BGRA32 with the grey in all three colour bytes.
// 0 on success; 1 for a palette image, another bit depth or unacceptable
// dimensions; 2 when libpng gave up on the data (logged as a read error).
int ReadPng(CImage* image, CFile* stream);

// Writes image as a PNG of bit depth 8 (Gray8 as grey, BGR24 as RGB,
// BGRX32 as RGB + alpha with alpha 255, BGRA32 as RGB + alpha).
// 0 on success; 4 for any other format; 2 when writing failed.
int WritePng(CImage* image, CFile* stream);
