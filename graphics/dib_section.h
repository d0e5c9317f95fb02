// GDI DIB sections with their memory device context, for images that are
// presented with BitBlt. Only the Windows build has them.
#pragma once

#include <stdint.h>

#include "plugin/orv_types.h"

struct DibSection {
    uint8_t* bits = nullptr;
    OrvHandle bitmap = nullptr;          // HBITMAP
    OrvHandle dc = nullptr;              // memory HDC with the bitmap selected
    OrvHandle previousBitmap = nullptr;  // what the DC held before
};

enum DibSectionResult { kDibMade, kDibFailed, kDibUnavailable };

// A top-down DIB section of paddedWidth x height pixels at bitCount (8, 24
// or 32; 0 for an unknown format) selected into a new memory DC compatible
// with the screen. kDibUnavailable where GDI does not exist.
DibSectionResult CreateDibSection(int paddedWidth, int height, int bitCount, DibSection* out);

// Selects the previous object back, deletes the DC and the bitmap. Fields
// that are null are skipped; every field is null afterwards.
void DestroyDibSection(DibSection* section);
