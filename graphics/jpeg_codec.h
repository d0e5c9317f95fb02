// JPEG reading and writing through libjpeg (version-62 interface).
#pragma once

class CImage;
class CFile;

// Reads a JPEG that starts at the stream's position into a BGR24 image.
// 0 on success; 1 when the data does not start with a JPEG marker; 2 for
// other than 3 components, unacceptable dimensions, more pixels than the
// data from the stream's position to its end could describe (over 1024 per
// byte), more than 256 scans, or when libjpeg gave up on the data. Data
// that ends early loads, the missing part left grey.
int ReadJpeg(CImage* image, CFile* stream);

// Writes a BGR24, BGRX32 or BGRA32 image as a baseline JPEG of quality 100
// (any fourth byte is dropped). 0 on success; 1 for other formats; 2 when
// writing failed.
int WriteJpeg(CImage* image, CFile* stream);
