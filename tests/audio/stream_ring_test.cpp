// The ring arithmetic of streamed sounds: distances round the ring, how
// much may be written before the play cursor, and what is still to be heard.
#include <gtest/gtest.h>

#include "audio/stream_ring.h"

namespace {

const OrvDword kRing = 1000;

// From 900 to 100 the way runs to the ring's end and on from zero, 100 + 100 = 200 bytes. Equal
// positions give 0, not a full turn.
TEST(StreamRingTest, ForwardDistanceGoesRoundTheRing) {
    struct Case {
        OrvDword from, to, distance;
    } cases[] = {
        {0, 0, 0}, {100, 350, 250}, {900, 100, 200}, {999, 0, 1}, {0, 999, 999},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.distance, stream_ring::Forward(c.from, c.to, kRing)) << c.from << "->" << c.to;
    }
    // A ring of no bytes must give 0 instead of a division by its size.
    EXPECT_EQ(0u, stream_ring::Forward(5, 7, 0));
}

// Equal positions leave the whole ring open, so 500 and 500 grant all 300 bytes. With the write
// position at 800 and the cursor at 100, a wish for 400 gets 200 bytes up to the end and 100 from
// zero.
TEST(StreamRingTest, WritesStopAtThePlayCursor) {
    struct Case {
        const char* what;
        OrvDword write, play, wanted, writable;
    } cases[] = {
        {"cursor far behind", 500, 100, 300, 300},
        {"cursor inside the region", 500, 600, 300, 100},
        {"cursor at the write position", 500, 500, 300, 300},
        {"region ends exactly at the ring's end", 700, 100, 300, 300},
        {"region wraps, cursor after its end", 800, 300, 400, 400},
        {"region wraps, cursor inside its wrapped part", 800, 100, 400, 300},
        {"region wraps, cursor at zero", 800, 0, 400, 200},
        {"region wraps, cursor just ahead before the end", 800, 900, 400, 100},
        {"more than the ring", 0, 0, 5000, 1000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.writable, stream_ring::Writable(c.write, c.play, c.wanted, kRing)) << c.what;
    }
}

// Equal positions mean nothing is pending, which matches Writable taking them as an empty ring.
TEST(StreamRingTest, PendingBytesRunFromThePlayCursorToTheWritePosition) {
    EXPECT_EQ(300u, stream_ring::Pending(400, 100, kRing));
    EXPECT_EQ(300u, stream_ring::Pending(100, 800, kRing));  // written past the wrap
    EXPECT_EQ(0u, stream_ring::Pending(250, 250, kRing));
}

}  // namespace
