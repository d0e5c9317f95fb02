#include "app/dirty_rect_list.h"

#include <string.h>

namespace {

// A side longer than 2^30 counts as 2^30: every area then fits in 61 bits and
// a waste (three areas) in 63, whatever the coordinates. Real rectangles are
// far smaller, so their results are exact.
int64_t ClampSide(int64_t side) {
    const int64_t limit = (int64_t)1 << 30;
    return side > limit ? limit : (side < -limit ? -limit : side);
}

int64_t Area(const OrvRect& r) {
    return ClampSide((int64_t)r.right - r.left) * ClampSide((int64_t)r.bottom - r.top);
}

OrvRect BoundingUnion(const OrvRect& a, const OrvRect& b) {
    OrvRect u;
    u.left = a.left < b.left ? a.left : b.left;
    u.top = a.top < b.top ? a.top : b.top;
    u.right = a.right > b.right ? a.right : b.right;
    u.bottom = a.bottom > b.bottom ? a.bottom : b.bottom;
    return u;
}

bool IsEmpty(const OrvRect& r) { return r.right <= r.left || r.bottom <= r.top; }

// UnionRect: an empty operand is ignored; both empty give (0, 0, 0, 0).
OrvRect UnionRect(const OrvRect& a, const OrvRect& b) {
    if (IsEmpty(a) && IsEmpty(b)) return OrvRect{0, 0, 0, 0};
    if (IsEmpty(a)) return b;
    if (IsEmpty(b)) return a;
    return BoundingUnion(a, b);
}

}  // namespace

CDirtyRectListImpl::CDirtyRectListImpl() : m_count(0) {
    memset(m_rects, 0, sizeof m_rects);
    memset(m_areas, 0, sizeof m_areas);
}

CDirtyRectListImpl::~CDirtyRectListImpl() {}

void CDirtyRectListImpl::Clear() { m_count = 0; }

void CDirtyRectListImpl::Store(int index, const OrvRect& rect) {
    m_rects[index] = rect;
    m_areas[index] = Area(rect);
}

void CDirtyRectListImpl::Move(int from, int to) {
    m_rects[to] = m_rects[from];
    m_areas[to] = m_areas[from];
}

void CDirtyRectListImpl::AddRect(const OrvRect* rect) {
    if (rect == nullptr) return;
    AddRect(rect->left, rect->top, rect->right, rect->bottom);
}

void CDirtyRectListImpl::AddRect(OrvLong left, OrvLong top, OrvLong right, OrvLong bottom) {
    Store(m_count, OrvRect{left, top, right, bottom});
    if (m_count < kMaxRects) {
        m_count += 1;
        return;
    }
    // Six rectangles: merge the pair whose union wastes the least area, the
    // first such pair in (i, j) order.
    int bestI = 0;
    int bestJ = 1;
    int64_t bestWaste = INT64_MAX;
    for (int i = 0; i < kSlots - 1; ++i) {
        for (int j = i + 1; j < kSlots; ++j) {
            const int64_t waste = Area(BoundingUnion(m_rects[i], m_rects[j])) - m_areas[i] - m_areas[j];
            if (waste < bestWaste) {
                bestWaste = waste;
                bestI = i;
                bestJ = j;
            }
        }
    }
    Store(bestI, BoundingUnion(m_rects[bestI], m_rects[bestJ]));
    if (bestJ != kSlots - 1) Move(kSlots - 1, bestJ);
}

void CDirtyRectListImpl::Coalesce() {
    for (int i = 0; i < m_count - 1; ++i) {
        int j = i + 1;
        while (j < m_count) {
            const OrvRect u = BoundingUnion(m_rects[i], m_rects[j]);
            if (Area(u) - m_areas[i] - m_areas[j] > 0) {
                j += 1;
                continue;
            }
            Store(i, u);
            if (j != m_count - 1) Move(m_count - 1, j);
            m_count -= 1;
            // j now holds the moved rectangle: compare it too.
        }
    }
}

int CDirtyRectListImpl::GetCount() { return m_count; }

const OrvRect* CDirtyRectListImpl::GetRects() { return m_rects; }

int CDirtyRectListImpl::GetBounds(OrvRect* out) {
    if (m_count == 0) {
        if (out != nullptr) *out = OrvRect{0, 0, 0, 0};
        return 1;
    }
    OrvRect bounds = m_rects[0];
    for (int i = 1; i < m_count; ++i) {
        if (!IsEmpty(m_rects[i])) bounds = UnionRect(bounds, m_rects[i]);
    }
    if (out != nullptr) *out = bounds;
    return 0;
}
