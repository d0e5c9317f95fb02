// The integer maths and the random generator of orvstd.dll, against values
// worked out independently: the C library's sine and arctangent (which the
// plug-in itself never calls), published outputs of splitmix64 and of
// xoshiro128**, and exact integer roots.
#include <gtest/gtest.h>
#include <limits.h>
#include <math.h>

#include "fixed_math.h"
#include "random_gen.h"

namespace {

using namespace orvstd;

const double kTwoPi = 6.28318530717958647692;

TEST(StdMath, SineOfEveryAngleIsTheRoundedTrueSine) {
    for (int a = 0; a < kTurn; ++a) {
        const int expected = static_cast<int>(lround(4096.0 * sin(kTwoPi * a / kTurn)));
        ASSERT_EQ(expected, Sine(a)) << "angle " << a;
        ASSERT_EQ(Sine(a + kTurn / 4), Cosine(a)) << "angle " << a;
    }
}

TEST(StdMath, SineAndCosineTable) {
    struct Case {
        int angle, sine, cosine;
    } cases[] = {
        {0, 0, 4096},        {1, 6, 4096},          {100, 626, 4048},     {512, 2896, 2896},
        {1024, 4096, 0},     {2048, 0, -4096},      {3072, -4096, 0},     {3000, -4071, -451},
        {4095, -6, 4096},    {-1, -6, 4096},        {-1024, -4096, 0},    {4096 + 512, 2896, 2896},
        {INT_MIN, 0, 4096},  {INT_MAX, -6, 4096},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.sine, Sine(c.angle)) << c.angle;
        EXPECT_EQ(c.cosine, Cosine(c.angle)) << c.angle;
    }
}

TEST(StdMath, Atan2Table) {
    struct Case {
        int y, x, angle;
    } cases[] = {
        {0, 0, 0},          {0, 1, 0},           {1, 0, 1024},        {0, -1, 2048},
        {-1, 0, 3072},      {1, 1, 512},         {1, -1, 1536},       {-1, -1, 2560},
        {-1, 1, 3584},      {0, INT_MIN, 2048},  {INT_MIN, 0, 3072},  {INT_MIN, INT_MIN, 2560},
        {INT_MAX, INT_MAX, 512}, {-1, INT_MAX, 0}, {16, 10000, 1},     {-16, 10000, 4095},
    };
    for (const Case& c : cases) EXPECT_EQ(c.angle, Atan2(c.y, c.x)) << c.y << ", " << c.x;
}

TEST(StdMath, Atan2InvertsSineAndCosine) {
    // A point far out along each of the 4096 directions comes back as that
    // direction; near points agree with the C library's arctangent.
    for (int a = 0; a < kTurn; ++a) {
        const double t = kTwoPi * a / kTurn;
        const int x = static_cast<int>(lround(1e8 * cos(t))), y = static_cast<int>(lround(1e8 * sin(t)));
        ASSERT_EQ(a, Atan2(y, x)) << "angle " << a;
    }
    for (int y = -40; y <= 40; ++y) {
        for (int x = -40; x <= 40; ++x) {
            if (x == 0 && y == 0) continue;
            double units = atan2(y, x) / kTwoPi * kTurn;
            if (units < 0) units += kTurn;
            const int expected = static_cast<int>(lround(units)) % kTurn;
            ASSERT_EQ(expected, Atan2(y, x)) << y << ", " << x;
        }
    }
}

TEST(StdMath, RootsDistancesAndAbs) {
    struct Root {
        uint64_t n;
        uint32_t root;
    } roots[] = {
        {0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {15, 3}, {16, 4}, {17, 4},
        {2147483647, 46340}, {uint64_t(1) << 62, 2147483648u},
        {0xFFFFFFFE00000001ull, 0xFFFFFFFFu},  // (2^32 - 1)^2
        {0xFFFFFFFE00000000ull, 0xFFFFFFFEu},  // one less
        {0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFFu},
    };
    for (const Root& r : roots) EXPECT_EQ(r.root, Isqrt(r.n)) << r.n;

    struct Dist {
        int dx, dy, d;
    } dists[] = {
        {0, 0, 0}, {3, 4, 5}, {-5, -12, 13}, {1, 1, 1}, {46341, 0, 46341},
        {65536, 65536, 92681},  // the square overflows 32 bits
        {INT_MIN, 0, INT_MAX}, {INT_MIN, INT_MIN, INT_MAX}, {INT_MAX, 0, INT_MAX},
    };
    for (const Dist& c : dists) EXPECT_EQ(c.d, Distance(c.dx, c.dy)) << c.dx << ", " << c.dy;

    EXPECT_EQ(5, Abs(-5));
    EXPECT_EQ(INT_MAX, Abs(INT_MIN));
    EXPECT_EQ(INT_MAX, Abs(INT_MAX));
}

TEST(StdRandom, SplitMix64PublishedOutputs) {
    uint64_t state = 1234567;
    EXPECT_EQ(6457827717110365317ull, SplitMix64(&state));
    EXPECT_EQ(3203168211198807973ull, SplitMix64(&state));
    EXPECT_EQ(9817491932198370423ull, SplitMix64(&state));
}

TEST(StdRandom, Xoshiro128StarStarReferenceOutputs) {
    RandomGen gen = {{0x964D4A0Cu, 0xD40AB895u, 0xAD7FDECBu, 0x3006F0F0u}};
    const uint32_t expected[] = {0xF1391922u, 0x6FE53806u, 0xA5BE2840u, 0xF510EE70u};
    for (uint32_t e : expected) EXPECT_EQ(e, NextBits(&gen));
    EXPECT_EQ(0xFC65379Cu, gen.s[0]);
    EXPECT_EQ(0xF1908343u, gen.s[3]);
}

TEST(StdRandom, SeedingIsFixed) {
    // Seeding is part of what a game relies on (a level made from its
    // number): these are the first outputs for seed 42 and seed 0 on every
    // machine and every build.
    uint64_t sm = 42;
    const uint64_t a = SplitMix64(&sm), b = SplitMix64(&sm);
    RandomGen gen = SeededGen(42);
    EXPECT_EQ(static_cast<uint32_t>(a), gen.s[0]);
    EXPECT_EQ(static_cast<uint32_t>(a >> 32), gen.s[1]);
    EXPECT_EQ(static_cast<uint32_t>(b), gen.s[2]);
    EXPECT_EQ(static_cast<uint32_t>(b >> 32), gen.s[3]);
    RandomGen again = SeededGen(42);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(NextBits(&again), NextBits(&gen));
    RandomGen other = SeededGen(43);
    RandomGen first = SeededGen(42);
    EXPECT_NE(NextBits(&first), NextBits(&other));
}

TEST(StdRandom, RangesCoverTheirEndsOnly) {
    RandomGen gen = SeededGen(7);
    bool seen[7] = {};
    for (int i = 0; i < 2000; ++i) {
        const int v = InRange(&gen, -3, 3);
        ASSERT_TRUE(v >= -3 && v <= 3) << v;
        seen[v + 3] = true;
    }
    for (bool s : seen) EXPECT_TRUE(s);
    EXPECT_EQ(5, InRange(&gen, 5, 5));
    EXPECT_EQ(INT_MIN, InRange(&gen, INT_MIN, INT_MIN));
    // The whole int range: both signs come out.
    int negatives = 0;
    for (int i = 0; i < 1000; ++i) negatives += InRange(&gen, INT_MIN, INT_MAX) < 0;
    EXPECT_GT(negatives, 400);
    EXPECT_LT(negatives, 600);
    int top = 0;
    for (int i = 0; i < 1000; ++i) top += InRange(&gen, INT_MAX - 1, INT_MAX) == INT_MAX;
    EXPECT_GT(top, 400);
    EXPECT_LT(top, 600);
}

TEST(StdRandom, NoModuloBias) {
    // 3 * 2^30 values: taking the 32 random bits modulo the bound would make
    // the lowest third twice as likely as the others (1/2 instead of 1/3).
    RandomGen gen = SeededGen(2024);
    const uint32_t bound = 0xC0000000u;
    const int draws = 60000;
    int low = 0;
    for (int i = 0; i < draws; ++i) {
        const uint32_t v = Below(&gen, bound);
        ASSERT_LT(v, bound);
        low += v < 0x40000000u;
    }
    EXPECT_NEAR(draws / 3.0, low, draws * 0.02);
    // Small bounds: each of six faces within a few percent of a sixth.
    int faces[6] = {};
    for (int i = 0; i < draws; ++i) faces[Below(&gen, 6)]++;
    for (int f : faces) EXPECT_NEAR(draws / 6.0, f, draws * 0.01);
}

}  // namespace
