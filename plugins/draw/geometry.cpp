/*
 * Turns script rectangles into clamped edges and reports drawn areas of the back buffer.
 */
#include "geometry.h"

namespace draw {

int ClampCoord(long long value) {
    if (value < -kCoordLimit) return -kCoordLimit;
    if (value > kCoordLimit) return kCoordLimit;
    return static_cast<int>(value);
}

OrvRect RectOf(int x, int y, int width, int height) {
    OrvRect r;
    r.left = ClampCoord(x);
    r.top = ClampCoord(y);
    // The sum is formed in 64 bits because x + width can overflow an int: 2147483647 + 10 ends up
    // as 536870912, the limit.
    r.right = ClampCoord(static_cast<long long>(x) + width);
    r.bottom = ClampCoord(static_cast<long long>(y) + height);
    return r;
}

void MarkDirty(CPlugInManager* manager, CImage* screen, const OrvRect& rect) {
    const OrvLong left = rect.left > 0 ? rect.left : 0;
    const OrvLong top = rect.top > 0 ? rect.top : 0;
    const OrvLong right = rect.right < screen->GetWidth() ? rect.right : screen->GetWidth();
    const OrvLong bottom = rect.bottom < screen->GetHeight() ? rect.bottom : screen->GetHeight();
    // Edges are half-open, so equal ones mean nothing is visible.
    if (left >= right || top >= bottom) return;
    CDirtyRectList* list = manager->GetDirtyRectList();
    if (list != nullptr) list->AddRect(left, top, right, bottom);
}

}  // namespace draw
