// CDirtyRectListImpl: the engine's dirty-rectangle list (plugin/CDirtyRectList.h).
//
// Areas and the waste of a merge are computed in 64 bits (sides clamped to
// 2^30), so rectangles with coordinates anywhere in the 32-bit range merge
// without overflow; when six rectangles are held the cheapest pair is always
// merged, whatever its waste.
#pragma once

#include <stdint.h>

#include "plugin/CDirtyRectList.h"

class CDirtyRectListImpl final : public CDirtyRectList {
public:
    CDirtyRectListImpl();
    ~CDirtyRectListImpl() override;

    void Clear() override;
    void AddRect(const OrvRect* rect) override;
    void AddRect(OrvLong left, OrvLong top, OrvLong right, OrvLong bottom) override;
    void Coalesce() override;
    int GetCount() override;
    const OrvRect* GetRects() override;
    int GetBounds(OrvRect* out) override;

private:
    // One slot more than the list holds: the sixth rectangle waits there
    // while the merge runs.
    enum { kSlots = kMaxRects + 1 };

    void Store(int index, const OrvRect& rect);
    void Move(int from, int to);

    int m_count;
    OrvRect m_rects[kSlots];
    int64_t m_areas[kSlots];
};
