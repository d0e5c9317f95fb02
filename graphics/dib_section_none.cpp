// Builds without GDI: there are no DIB sections; images use heap pixels.
#include "graphics/dib_section.h"

DibSectionResult CreateDibSection(int, int, int, DibSection* out) {
    *out = DibSection();
    return kDibUnavailable;
}

void DestroyDibSection(DibSection* section) { *section = DibSection(); }
