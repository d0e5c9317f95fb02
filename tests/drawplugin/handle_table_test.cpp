// The plug-in's handle table on its own: what makes a handle stop working,
// and that a slot's reuse never revives an old handle.
#include <gtest/gtest.h>

#include <set>

#include "plugins/draw/handle_table.h"

namespace {

using draw::HandleTable;
using draw::kKindFont;
using draw::kKindImage;
using draw::kKindScreen;

// Only the addresses matter: the tests hand them to the table as objects and compare the pointers
// that come back; the ints are never read or written here.
int g_objects[8];

TEST(DrawHandleTable, TheScreenIsAlwaysThereAndCannotBeRemoved) {
    HandleTable table;
    ASSERT_NE(nullptr, table.Find(HandleTable::kScreenHandle));
    EXPECT_EQ(kKindScreen, table.Find(HandleTable::kScreenHandle)->kind);
    EXPECT_FALSE(table.Remove(HandleTable::kScreenHandle));
    table.Reset();
    EXPECT_NE(nullptr, table.Find(HandleTable::kScreenHandle));
}

TEST(DrawHandleTable, MadeUpHandlesFindNothing) {
    HandleTable table;
    const int live = table.Add(kKindImage, &g_objects[0]);
    ASSERT_GT(live, 0);
    // Adding or subtracting 65536 leaves the low 16 bits, the slot part, unchanged, so those two
    // handles name the live slot and must fail on the generation alone.
    for (int handle : {0, -1, -65536, 1, live + 1, live + 65536, live - 65536, 0x7FFFFFFF,
                       static_cast<int>(0x80000001u)}) {
        EXPECT_EQ(nullptr, table.Find(handle)) << handle;
    }
    EXPECT_EQ(&g_objects[0], table.Find(live)->object);
}

TEST(DrawHandleTable, AFreedHandleStaysDeadWhenItsSlotIsReused) {
    // With room for two, a and b fill the table, so c can only land in a's slot and the Add after
    // it must return 0. The screen takes none of this room.
    HandleTable table(2);
    const int a = table.Add(kKindImage, &g_objects[0]);
    const int b = table.Add(kKindFont, &g_objects[1], 16);
    EXPECT_EQ(16, table.Find(b)->style);
    EXPECT_TRUE(table.Remove(a));
    EXPECT_FALSE(table.Remove(a)) << "removed twice";
    EXPECT_EQ(nullptr, table.Find(a));
    const int c = table.Add(kKindImage, &g_objects[2]);
    EXPECT_EQ(a & 0xFFFF, c & 0xFFFF) << "the slot is reused";
    EXPECT_NE(a, c);
    EXPECT_EQ(nullptr, table.Find(a));
    EXPECT_EQ(&g_objects[2], table.Find(c)->object);
    EXPECT_EQ(0, table.Add(kKindImage, &g_objects[3])) << "full";
}

TEST(DrawHandleTable, FreedSlotsAreReusedOldestFirst) {
    HandleTable table;
    int handles[4];
    for (int i = 0; i < 4; ++i) handles[i] = table.Add(kKindImage, &g_objects[i]);
    // Freed in the order 2, 0, so that neither last-freed-first nor lowest-slot-first reuse would
    // pass.
    table.Remove(handles[2]);
    table.Remove(handles[0]);
    EXPECT_EQ(handles[2] & 0xFFFF, table.Add(kKindImage, &g_objects[4]) & 0xFFFF);
    EXPECT_EQ(handles[0] & 0xFFFF, table.Add(kKindImage, &g_objects[5]) & 0xFFFF);
}

TEST(DrawHandleTable, GenerationsWrapWithoutGivingOutZeroOrNegativeHandles) {
    // A single slot makes each Add reuse it, which moves its generation on every round.
    HandleTable table(1);
    std::set<int> seen;
    int first = table.Add(kKindImage, &g_objects[0]);
    // The three extra rounds go past the wrap. Their handles must repeat earlier ones, as the
    // set's size is checked against kMaxGeneration.
    for (int i = 0; i < HandleTable::kMaxGeneration + 3; ++i) {
        const int handle = i == 0 ? first : table.Add(kKindImage, &g_objects[0]);
        ASSERT_GT(handle, 0);
        seen.insert(handle);
        // Without this the table would stay full and the next Add would return 0.
        ASSERT_TRUE(table.Remove(handle));
    }
    EXPECT_EQ(static_cast<size_t>(HandleTable::kMaxGeneration), seen.size()) << "every generation once";
}

TEST(DrawHandleTable, ResetForgetsEveryObject) {
    HandleTable table;
    const int a = table.Add(kKindImage, &g_objects[0]);
    int count = 0;
    table.ForEachObject([&](draw::HandleEntry&) { ++count; });
    // One, not two: the screen's entry is not visited.
    EXPECT_EQ(1, count);
    table.Reset();
    EXPECT_EQ(nullptr, table.Find(a));
    count = 0;
    table.ForEachObject([&](draw::HandleEntry&) { ++count; });
    EXPECT_EQ(0, count);
}

}  // namespace
