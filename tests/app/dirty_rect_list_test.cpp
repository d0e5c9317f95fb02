// The dirty-rectangle list: what AddRect keeps when a sixth rectangle
// arrives, what Coalesce merges, and GetBounds.
#include <gtest/gtest.h>

#include <stdint.h>

#include <random>
#include <vector>

#include "app/dirty_rect_list.h"

// Beside OrvRect (global namespace) for argument-dependent lookup.
static bool operator==(const OrvRect& a, const OrvRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// gtest finds this by argument-dependent lookup and prints the four coordinates when a comparison
// fails.
static void PrintTo(const OrvRect& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

// Copies the held rectangles in slot order, so the result stays valid when the list changes
// afterwards.
std::vector<OrvRect> Listed(CDirtyRectList& list) {
    const OrvRect* rects = list.GetRects();
    return std::vector<OrvRect>(rects, rects + list.GetCount());
}

// One row: rectangles added in order to a fresh list and the slots expected afterwards. The
// sixth-rectangle rows fit a cost of union area minus both areas. Squares at x 100 and 110 give
// 200 - 100 - 100 = 0, and two identical squares give 100 - 200 = -100, which wins. The inverted
// {30, 0, 20, 10} has area -100, so joining it to {0, 0, 10, 10} costs 200 - 100 + 100 = 200.
struct Sequence {
    const char* name;
    std::vector<OrvRect> added;
    // Coalesce merges pairs whose cost is zero or less. Diagonal neighbours cost 400 - 200 = 200
    // and stay apart; a 10 x 10 square inside a 100 x 100 one costs 10000 - 100 - 10000 = -100 and
    // disappears.
    bool coalesce;  // Coalesce after the last AddRect
    // Slot order counts, since the vectors are compared element by element. It shows which slot
    // took the merged rectangle and which one was refilled from the end.
    std::vector<OrvRect> expected;
};

// Ten-pixel squares along a row, far apart unless a case puts them together.
const std::vector<Sequence> kSequences = {
    {"five are kept as added", {{0, 0, 10, 10}, {100, 0, 110, 10}, {200, 0, 210, 10}, {300, 0, 310, 10}, {400, 0, 410, 10}},
     false, {{0, 0, 10, 10}, {100, 0, 110, 10}, {200, 0, 210, 10}, {300, 0, 310, 10}, {400, 0, 410, 10}}},
    {"sixth: the cheapest pair merges into i and the sixth moves into j",
     {{0, 0, 10, 10}, {100, 0, 110, 10}, {200, 0, 210, 10}, {110, 0, 120, 10}, {400, 0, 410, 10}, {600, 0, 610, 10}},
     false, {{0, 0, 10, 10}, {100, 0, 120, 10}, {200, 0, 210, 10}, {600, 0, 610, 10}, {400, 0, 410, 10}}},
    {"sixth: a tie goes to the first pair in (i, j) order",
     {{0, 0, 10, 10}, {10, 0, 20, 10}, {100, 0, 110, 10}, {110, 0, 120, 10}, {300, 0, 310, 10}, {500, 0, 510, 10}},
     false, {{0, 0, 20, 10}, {500, 0, 510, 10}, {100, 0, 110, 10}, {110, 0, 120, 10}, {300, 0, 310, 10}}},
    {"sixth: an overlap (negative waste) beats an earlier touching pair",
     {{0, 0, 10, 10}, {10, 0, 20, 10}, {100, 0, 110, 10}, {300, 0, 310, 10}, {400, 0, 410, 10}, {300, 0, 310, 10}},
     false, {{0, 0, 10, 10}, {10, 0, 20, 10}, {100, 0, 110, 10}, {300, 0, 310, 10}, {400, 0, 410, 10}}},
    {"sixth: j is the sixth slot, so nothing moves",
     {{0, 0, 10, 10}, {100, 0, 110, 10}, {200, 0, 210, 10}, {300, 0, 310, 10}, {400, 0, 410, 10}, {405, 0, 415, 10}},
     false, {{0, 0, 10, 10}, {100, 0, 110, 10}, {200, 0, 210, 10}, {300, 0, 310, 10}, {400, 0, 415, 10}}},
    {"sixth: an inverted rectangle's negative area takes part",
     {{0, 0, 10, 10}, {100, 0, 110, 10}, {200, 0, 210, 10}, {300, 0, 310, 10}, {400, 0, 410, 10}, {30, 0, 20, 10}},
     false, {{0, 0, 20, 10}, {100, 0, 110, 10}, {200, 0, 210, 10}, {300, 0, 310, 10}, {400, 0, 410, 10}}},
    {"sixth: an empty rectangle merges into the one holding its corner",
     {{0, 0, 10, 10}, {100, 0, 110, 10}, {200, 0, 210, 10}, {300, 0, 310, 10}, {400, 0, 410, 10}, {205, 5, 205, 5}},
     false, {{0, 0, 10, 10}, {100, 0, 110, 10}, {200, 0, 210, 10}, {300, 0, 310, 10}, {400, 0, 410, 10}}},
    {"coalesce: two identical rectangles leave one", {{5, 5, 15, 15}, {5, 5, 15, 15}}, true, {{5, 5, 15, 15}}},
    {"coalesce: a contained rectangle disappears", {{10, 10, 20, 20}, {0, 0, 100, 100}}, true, {{0, 0, 100, 100}}},
    {"coalesce: diagonal neighbours cost area and stay", {{0, 0, 10, 10}, {10, 10, 20, 20}}, true,
     {{0, 0, 10, 10}, {10, 10, 20, 20}}},
    {"coalesce: the moved last rectangle is compared again",
     {{0, 0, 10, 10}, {10, 0, 20, 10}, {50, 0, 60, 10}, {20, 0, 30, 10}}, true, {{0, 0, 30, 10}, {50, 0, 60, 10}}},
    {"coalesce: one pass; a pair skipped before a merge is not tried again",
     {{0, 0, 10, 10}, {20, 0, 30, 10}, {10, 0, 20, 10}}, true, {{0, 0, 20, 10}, {20, 0, 30, 10}}},
    {"coalesce: later indices merge among themselves",
     {{500, 500, 510, 510}, {0, 0, 10, 10}, {0, 10, 10, 20}, {0, 20, 10, 30}}, true,
     {{500, 500, 510, 510}, {0, 0, 10, 30}}},
};

TEST(DirtyRectList, SequencesLeaveExactlyTheseRectangles) {
    for (const Sequence& s : kSequences) {
        CDirtyRectListImpl list;
        for (size_t i = 0; i < s.added.size(); ++i) {
            // Both entry points: the pointer form for odd positions.
            if (i % 2 != 0) {
                list.AddRect(&s.added[i]);
            } else {
                list.AddRect(s.added[i].left, s.added[i].top, s.added[i].right, s.added[i].bottom);
            }
        }
        if (s.coalesce) list.Coalesce();
        EXPECT_EQ(s.expected, Listed(list)) << s.name;
    }
}

TEST(DirtyRectList, ClearEmptiesAndNullIsIgnored) {
    CDirtyRectListImpl list;
    // A null pointer must not use up a slot; the count stays at zero.
    list.AddRect(nullptr);
    EXPECT_EQ(0, list.GetCount());
    list.AddRect(1, 2, 3, 4);
    list.AddRect(5, 6, 7, 8);
    list.Clear();
    EXPECT_EQ(0, list.GetCount());
    // Adding after Clear has to start again at the first slot; a leftover {1, 2, 3, 4} would show
    // up in Listed.
    list.AddRect(9, 9, 19, 19);
    EXPECT_EQ(std::vector<OrvRect>({{9, 9, 19, 19}}), Listed(list));
}

struct BoundsCase {
    const char* name;
    std::vector<OrvRect> added;
    // 1 when the list holds nothing, with zeroed bounds; 0 once it holds a rectangle, even an
    // empty or inverted one.
    int result;
    OrvRect bounds;
};

// The first rectangle is the starting value and later ones widen it. In the union row the smallest
// left is -5 and the largest right and bottom are 40 and 50. An empty start is replaced, not
// joined: {5, 5, 5, 5} followed by {20, 20, 30, 30} gives {20, 20, 30, 30}, not {5, 5, 30, 30}.
const std::vector<BoundsCase> kBounds = {
    {"empty list", {}, 1, {0, 0, 0, 0}},
    {"one rectangle", {{3, 4, 5, 6}}, 0, {3, 4, 5, 6}},
    {"union of all", {{0, 0, 10, 10}, {20, 30, 40, 50}, {-5, 15, 1, 16}}, 0, {-5, 0, 40, 50}},
    {"later empty and inverted rectangles are skipped", {{0, 0, 10, 10}, {50, 50, 50, 60}, {90, 0, 80, 5}}, 0,
     {0, 0, 10, 10}},
    {"an empty first rectangle gives way to the next", {{5, 5, 5, 5}, {20, 20, 30, 30}}, 0, {20, 20, 30, 30}},
    {"a lone inverted rectangle is returned as it is", {{10, 10, 0, 0}}, 0, {10, 10, 0, 0}},
};

TEST(DirtyRectList, GetBounds) {
    for (const BoundsCase& c : kBounds) {
        CDirtyRectListImpl list;
        for (const OrvRect& r : c.added) list.AddRect(&r);
        // The 77s make an untouched output visible: for the empty list GetBounds must still write
        // four zeros.
        OrvRect out = {77, 77, 77, 77};
        EXPECT_EQ(c.result, list.GetBounds(&out)) << c.name;
        EXPECT_EQ(c.bounds, out) << c.name;
        // The output pointer is optional, and the return value must not depend on it.
        EXPECT_EQ(c.result, list.GetBounds(nullptr)) << c.name;
    }
}

// Shared edges count as inside. One outer rectangle must hold the whole inner one; being covered
// by several together is not enough.
bool Contains(const OrvRect& outer, const OrvRect& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

// Whatever is added, at most five rectangles remain and every area that was
// added lies inside one of them.
TEST(DirtyRectList, RandomSequencesStayWithinFiveAndCoverEverything) {
    // The fixed seed repeats the same sequence on each run, so a reported round and step can be
    // reproduced.
    std::mt19937 random(1234);
    for (int round = 0; round < 200; ++round) {
        CDirtyRectListImpl list;
        std::vector<OrvRect> added;
        for (int n = 0; n < 40; ++n) {
            const OrvLong x = static_cast<OrvLong>(random() % 800);
            const OrvLong y = static_cast<OrvLong>(random() % 600);
            // Adding 1 keeps width and height between 1 and 100, so no empty or inverted rectangle
            // enters this test, where containment would mean little.
            const OrvRect r = {x, y, x + 1 + static_cast<OrvLong>(random() % 100),
                               y + 1 + static_cast<OrvLong>(random() % 100)};
            list.AddRect(&r);
            added.push_back(r);
            // Coalescing at random points mixes its merges with those AddRect makes on a full
            // list; the limits below must hold after either.
            if (random() % 7 == 0) list.Coalesce();
            ASSERT_LE(list.GetCount(), 5);
            ASSERT_GE(list.GetCount(), 1);
            // Checks the rectangles of all earlier steps too, because a later merge or slot move
            // could lose an area that was covered before.
            for (const OrvRect& a : added) {
                bool covered = false;
                for (const OrvRect& held : Listed(list)) covered = covered || Contains(held, a);
                ASSERT_TRUE(covered) << "round " << round << " step " << n;
            }
        }
    }
}

// Coordinates at the ends of the 32-bit range: the merge arithmetic must not
// overflow (UBSan) and still merges the cheapest pair.
TEST(DirtyRectList, ExtremeCoordinatesMergeWithoutOverflow) {
    CDirtyRectListImpl list;
    const OrvLong lo = INT32_MIN;
    const OrvLong hi = INT32_MAX;
    // The width here is 2^32 - 1, too large for 32 bits, and its square, about 1.8e19, is beyond
    // the signed 64-bit maximum of about 9.2e18 as well.
    list.AddRect(lo, lo, hi, hi);
    list.AddRect(hi, hi, lo, lo);
    list.AddRect(lo, 0, hi, 1);
    list.AddRect(0, lo, 1, hi);
    list.AddRect(lo, lo, lo + 1, lo + 1);
    // This is the sixth rectangle, so it forces a merge among the extreme values and the count
    // drops back to five.
    list.AddRect(hi - 1, hi - 1, hi, hi);
    EXPECT_EQ(5, list.GetCount());
    list.Coalesce();
    OrvRect bounds;
    EXPECT_EQ(0, list.GetBounds(&bounds));
    // The first rectangle already spans the full range, so the bounds must equal it however the
    // others were merged.
    EXPECT_EQ((OrvRect{lo, lo, hi, hi}), bounds);
}

}  // namespace
