#include "fixed_math.h"

namespace orvstd {

namespace {

// The tables are computed by the compiler (constant evaluation of the
// series below), so they are data in the module: nothing of the machine's
// floating point runs when a game calls these functions.
constexpr double kPi = 3.14159265358979323846;

constexpr double SinSeries(double x) {
    double term = x, sum = x;
    for (int n = 1; n < 24; ++n) {
        term *= -x * x / ((2.0 * n) * (2.0 * n + 1.0));
        sum += term;
    }
    return sum;
}

constexpr double CosSeries(double x) {
    double term = 1.0, sum = 1.0;
    for (int n = 1; n < 24; ++n) {
        term *= -x * x / ((2.0 * n - 1.0) * (2.0 * n));
        sum += term;
    }
    return sum;
}

constexpr int kQuarter = kTurn / 4;  // 1024
constexpr int kEighth = kTurn / 8;   // 512

struct SineTable {
    int16_t value[kQuarter + 1];
};

constexpr SineTable MakeSineTable() {
    SineTable table{};
    for (int k = 0; k <= kQuarter; ++k) {
        const double s = SinSeries(k * (kPi / 2) / kQuarter) * kOne;
        table.value[k] = static_cast<int16_t>(s + 0.5);
    }
    return table;
}

// tan at the middle between two units, (k + 1/2) of 4096 turn for k = 0 ..
// 511, in 2.30 fixed point: the boundaries between the angles of the first
// eighth of a turn.
struct TangentTable {
    uint32_t boundary[kEighth];
};

constexpr TangentTable MakeTangentTable() {
    TangentTable table{};
    for (int k = 0; k < kEighth; ++k) {
        const double x = (k + 0.5) * (2 * kPi) / kTurn;
        table.boundary[k] = static_cast<uint32_t>(SinSeries(x) / CosSeries(x) * 1073741824.0 + 0.5);
    }
    return table;
}

constexpr SineTable kSine = MakeSineTable();
constexpr TangentTable kTangent = MakeTangentTable();

static_assert(kSine.value[0] == 0 && kSine.value[kQuarter] == kOne, "the sine table spans 0 .. 4096");

uint32_t Magnitude(int v) { return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v); }

// How many boundaries lie at or below lo / hi (0 <= lo <= hi, hi > 0): the
// unit of the first eighth nearest to atan(lo / hi), 0 .. 512.
int EighthAngle(uint32_t lo, uint32_t hi) {
    const uint64_t scaled = static_cast<uint64_t>(lo) << 30;
    int first = 0, count = kEighth;
    while (count > 0) {
        const int half = count / 2;
        if (static_cast<uint64_t>(kTangent.boundary[first + half]) * hi <= scaled) {
            first += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    return first;
}

}  // namespace

int Sine(int angle) {
    const int a = angle & (kTurn - 1);
    if (a <= kQuarter) return kSine.value[a];
    if (a <= 2 * kQuarter) return kSine.value[2 * kQuarter - a];
    if (a <= 3 * kQuarter) return -kSine.value[a - 2 * kQuarter];
    return -kSine.value[kTurn - a];
}

int Cosine(int angle) { return Sine(static_cast<int>(static_cast<uint32_t>(angle) + kQuarter)); }

int Atan2(int y, int x) {
    if (x == 0 && y == 0) return 0;
    const uint32_t ax = Magnitude(x), ay = Magnitude(y);
    // The first quadrant, from the nearer axis.
    int a = ay <= ax ? EighthAngle(ay, ax) : kQuarter - EighthAngle(ax, ay);
    if (x < 0) a = 2 * kQuarter - a;
    if (y < 0) a = kTurn - a;
    return a & (kTurn - 1);
}

uint32_t Isqrt(uint64_t n) {
    uint64_t root = 0;
    uint64_t bit = uint64_t(1) << 62;
    while (bit > n) bit >>= 2;
    while (bit != 0) {
        if (n >= root + bit) {
            n -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
        bit >>= 2;
    }
    return static_cast<uint32_t>(root);
}

int Distance(int dx, int dy) {
    const uint64_t x = Magnitude(dx), y = Magnitude(dy);
    const uint32_t d = Isqrt(x * x + y * y);  // at most 2^63: no overflow
    return d > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(d);
}

int Abs(int v) {
    const uint32_t m = Magnitude(v);
    return m > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(m);
}

}  // namespace orvstd
