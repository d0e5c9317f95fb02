// BMP reading (24 and 32 bits per pixel) and writing.
#pragma once

class CImage;
class CFile;

// Reads a BMP file that starts at the stream's position into image
// (BGR24 or BGRX32). 0 on success; 1 when the data is not a usable BMP (no
// "BM", headers or pixel rows not within the stated and available data);
// 2 for a bit count other than 24 or 32.
int ReadBmp(CImage* image, CFile* stream);

// Writes image as a bottom-up BMP with the image's own bits per pixel; a
// Gray8 image gets a 256-entry grey colour table. 0 on success; 4 when the
// image has no pixel format; 2 when the stream refuses the data.
int WriteBmp(CImage* image, CFile* stream);
