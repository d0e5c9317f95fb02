// The SSE2 loops against the portable loops on random data: the bytes must
// be identical for every operation and format pair that has a packed loop.
#include <gtest/gtest.h>

#include <string.h>

#include <random>
#include <vector>

#include "graphics/blit_rows.h"
#include "graphics/pixel_format.h"

namespace {

// The alphas of count source pixels, by pattern (random otherwise): all 255,
// all 0, each 0 or 255, each 0 or 255 but one in between. The extremes take
// shortcuts, over groups of pixels that may hold both.
void SetAlphas(uint8_t* pixels, int count, int pattern, std::mt19937& rng) {
    switch (pattern % 5) {
    case 0:
    case 1:
        for (int i = 0; i < count; ++i) pixels[i * 4 + 3] = pattern % 5 == 0 ? 255 : 0;
        break;
    case 2:
    case 3:
        for (int i = 0; i < count; ++i) pixels[i * 4 + 3] = (rng() & 1) ? 255 : 0;
        if (pattern % 5 == 3 && count > 0) pixels[int(rng() % count) * 4 + 3] = uint8_t(1 + rng() % 254);
        break;
    default:
        break;
    }
}

TEST(BlitPacked, Sse2LoopsGiveThePortableBytes) {
    // The engine is built for SSE2 processors; the packed loops must run.
    ASSERT_TRUE(ProcessorHasSse2()) << "no SSE2 on this processor";
    std::mt19937 rng(1234);
    const int formats[] = {None, Gray8, BGR24, BGRX32, BGRA32};
    int covered = 0;
    for (int op = 0; op < kOpCount; ++op) {
        for (int d : formats) {
            for (int s : formats) {
                RowFn fast = SelectSse2Row(static_cast<BlitOp>(op), d, s);
                if (!fast) continue;
                RowFn slow = SelectScalarRow(static_cast<BlitOp>(op), d, s);
                ASSERT_NE(nullptr, slow) << op << " " << d << " " << s;
                ++covered;
                for (int trial = 0; trial < 200; ++trial) {
                    const int count = int(rng() % 41);
                    std::vector<uint8_t> dst(count * 4 + 8), src(count * 4 + 8);
                    for (auto& b : dst) b = uint8_t(rng());
                    for (auto& b : src) b = uint8_t(rng());
                    SetAlphas(src.data(), count, trial, rng);
                    const RowArgs args = MakeRowArgs(rng(), 1 + int(rng() % 255));
                    std::vector<uint8_t> a = dst, b = dst;
                    fast(a.data(), src.data(), count, args);
                    slow(b.data(), src.data(), count, args);
                    ASSERT_EQ(b, a) << "op " << op << " dst " << d << " src " << s << " count "
                                    << count << " k " << args.k;
                }
            }
        }
    }
    EXPECT_GE(covered, 20);
}

// The packed loops take a portable head up to the destination's first 16-byte
// boundary, aligned or unaligned source loads depending on where the source
// lands, and a portable tail: every start offset of both rows must give the
// portable bytes, and nothing outside the row may change.
TEST(BlitPacked, Sse2LoopsMatchAtEveryAlignment) {
    // The engine is built for SSE2 processors; the packed loops must run.
    ASSERT_TRUE(ProcessorHasSse2()) << "no SSE2 on this processor";
    std::mt19937 rng(99);
    const int formats[] = {None, Gray8, BGR24, BGRX32, BGRA32};
    alignas(16) static uint8_t dst[1024], src[1024], a[1024], b[1024];
    for (int op = 0; op < kOpCount; ++op) {
        for (int d : formats) {
            for (int s : formats) {
                RowFn fast = SelectSse2Row(static_cast<BlitOp>(op), d, s);
                if (!fast) continue;
                RowFn slow = SelectScalarRow(static_cast<BlitOp>(op), d, s);
                for (int dstOffset = 0; dstOffset < 16; ++dstOffset) {
                    for (int srcOffset = 0; srcOffset < 16; ++srcOffset) {
                        const int count = 1 + int(rng() % 60);
                        const int bytes = count * 4 + 32;
                        for (int i = 0; i < bytes; ++i) {
                            dst[i] = uint8_t(rng());
                            src[i] = uint8_t(rng());
                        }
                        SetAlphas(src + srcOffset, count, dstOffset + srcOffset, rng);
                        const RowArgs args = MakeRowArgs(rng(), 1 + int(rng() % 255));
                        memcpy(a, dst, bytes);
                        memcpy(b, dst, bytes);
                        fast(a + dstOffset, src + srcOffset, count, args);
                        slow(b + dstOffset, src + srcOffset, count, args);
                        ASSERT_EQ(0, memcmp(a, b, bytes))
                            << "op " << op << " dst " << d << " src " << s << " dst offset " << dstOffset
                            << " src offset " << srcOffset << " count " << count;
                    }
                }
            }
        }
    }
}

}  // namespace
