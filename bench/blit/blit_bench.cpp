// Times the rasteriser's main operations on an 800 x 600 BGRX32 destination
// against pixman's nearest equivalents, and Copy against memcpy. Built twice
// by run.sh: natively (x86-64, the figures that say how a real processor
// runs the loops) and as the product's 32-bit code, which may run emulated.
#include <pixman.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <vector>

#include "graphics/blit_rows.h"
#include "graphics/blitter.h"

namespace {

const int kW = 800, kH = 600;
// Copy moves the same bytes as memcpy and may take at most this much longer;
// every other operation at most as long as pixman's.
const double kMemcpyLimit = 1.05;

struct Buffer {
    std::vector<uint32_t> store;
    uint32_t* bits;
    Buffer(size_t words) : store(words + 16) {
        bits = store.data();
        while (reinterpret_cast<uintptr_t>(bits) % 16) ++bits;  // 16-byte aligned rows
    }
};

PixelView View(void* bits, int w, int h, int pitch, int format) {
    PixelView v;
    v.bits = static_cast<uint8_t*>(bits);
    v.width = w;
    v.height = h;
    v.pitch = pitch;
    v.format = format;
    return v;
}

// Rounds of each side, alternated so that drift of the (emulated, noisy)
// machine hits both alike; the median of the rounds is reported.
int g_rounds = 9;

// Seconds per call of one round: fn repeated until ~40 ms have passed.
double RoundSeconds(const std::function<void()>& fn) {
    using Clock = std::chrono::steady_clock;
    int calls = 0;
    const auto start = Clock::now();
    double elapsed = 0;
    do {
        fn();
        ++calls;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    } while (elapsed < 0.04);
    return elapsed / calls;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One line: median time of each side and their ratio. The line starts with
// "case" so that run.sh can take the median ratio over several runs.
// ours returns the rasteriser's result: anything but kOk means the timing
// would measure a refusal, so the case is reported and the run fails.
bool Compare(const char* name, const char* against, const std::function<int()>& ours,
             const std::function<void()>& theirs, bool* ok, double limit) {
    const int result = ours();
    if (result != blit::kOk) {
        printf("case %s: the rasteriser returned %d instead of doing the work\n", name, result);
        return false;
    }
    theirs();
    std::vector<double> a, b;
    for (int round = 0; round < g_rounds; ++round) {
        a.push_back(RoundSeconds([&] { ours(); }));
        b.push_back(RoundSeconds(theirs));
    }
    const double mo = Median(a), mt = Median(b);
    const double ratio = mo / mt;
    printf("case %-24s %9.3f ms  %-8s %9.3f ms  ratio %.3f%s\n", name, mo * 1e3, against, mt * 1e3,
           ratio, ratio > limit ? "  SLOWER" : "");
    if (ratio > limit) *ok = false;
    return true;
}

// True when big (2w x 2h) is a nearest-sample 2x stretch of small (w x h):
// each pixel is the source pixel at half its position, or the one before it
// (the stepping rule lags half a pixel behind the centre).
bool IsDoubled(const uint32_t* big, const uint32_t* small, int w, int h) {
    for (int y = 0; y < 2 * h; ++y) {
        for (int x = 0; x < 2 * w; ++x) {
            const uint32_t p = big[y * 2 * w + x];
            bool found = false;
            for (int sy : {y / 2, std::max(0, (y - 1) / 2)}) {
                for (int sx : {x / 2, std::max(0, (x - 1) / 2)}) found = found || small[sy * w + sx] == p;
            }
            if (!found) return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) g_rounds = std::max(1, atoi(argv[1]));
    std::mt19937 rng(42);
    Buffer dst(kW * kH), dst2(kW * kH), srcX(kW * kH), srcA(kW * kH), small(kW / 2 * kH / 2);
    std::vector<uint8_t> maskStore(kW * kH + 16);
    uint8_t* mask = maskStore.data();
    while (reinterpret_cast<uintptr_t>(mask) % 16) ++mask;
    for (int i = 0; i < kW * kH; ++i) {
        dst.bits[i] = rng() & 0x00FFFFFF;
        srcX.bits[i] = rng() & 0x00FFFFFF;
        srcA.bits[i] = rng();  // every alpha, the general case
        mask[i] = uint8_t(rng());
    }
    for (int i = 0; i < kW / 2 * kH / 2; ++i) small.bits[i] = rng() & 0x00FFFFFF;
    memcpy(dst2.bits, dst.bits, size_t(kW) * kH * 4);

    const int pitch = kW * 4;
    const PixelView d = View(dst.bits, kW, kH, pitch, BGRX32);
    const PixelView sx = View(srcX.bits, kW, kH, pitch, BGRX32);
    const PixelView sa = View(srcA.bits, kW, kH, pitch, BGRA32);
    const PixelView m = View(mask, kW, kH, kW, Gray8);
    const PixelView sm = View(small.bits, kW / 2, kH / 2, kW / 2 * 4, BGRX32);

    pixman_image_t* pd = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, dst2.bits, pitch);
    pixman_image_t* pdA = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, dst2.bits, pitch);
    pixman_image_t* psx = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, srcX.bits, pitch);
    pixman_image_t* psxA = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, srcX.bits, pitch);
    pixman_image_t* psa = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, srcA.bits, pitch);
    pixman_image_t* pm = pixman_image_create_bits(PIXMAN_a8, kW, kH, reinterpret_cast<uint32_t*>(mask), kW);
    pixman_image_t* psm = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW / 2, kH / 2, small.bits, kW / 2 * 4);
    const pixman_color_t half = {0, 0, 0, 0x8080};
    pixman_image_t* opacity = pixman_image_create_solid_fill(&half);
    const pixman_color_t red = {0xFFFF, 0x2020, 0x1010, 0xFFFF};
    pixman_image_t* colour = pixman_image_create_solid_fill(&red);
    pixman_transform_t scale;
    pixman_transform_init_scale(&scale, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
    pixman_image_set_transform(psm, &scale);
    pixman_image_set_filter(psm, PIXMAN_FILTER_NEAREST, nullptr, 0);

#if defined(__x86_64__)
    const char* build = "x86-64";
#elif defined(__i386__)
    const char* build = "i386";
#else
    const char* build = "other processor";
#endif
    printf("%s build, packed SSE2 loops %s; 800 x 600 BGRX32 destination; median of %d alternated rounds "
           "per side; ratio = Orvane / other\n",
           build, ProcessorHasSse2() ? "on" : "off", g_rounds);
    // What each pixman call computes, against the rasteriser's rule:
    //  Copy           SRC x8r8g8b8 -> x8r8g8b8: the same bytes moved.
    //  Blend          OVER a8r8g8b8 -> x8r8g8b8: one multiply-blend per channel
    //                 (pixman treats the source as premultiplied; same work).
    //  BlendOpacity   OVER with a solid 50% mask: source scaled, then blended.
    //  BlendAdd       ADD a8r8g8b8 -> a8r8g8b8 on the same bytes: a saturating
    //                 add of every byte (the rule adds three and clears the fourth).
    //  BlendAdd BGRA  ADD with the source as its own unified-alpha mask: each
    //                 channel scaled by the source alpha, then saturating add.
    //  FillRect       pixman_fill of the same whole 800 x 600 rectangle, 32 bpp,
    //                 the same word.
    //  FillMask       OVER of a solid colour through an a8 mask.
    //  2x stretched   SRC with a 0.5 scale, nearest filter.
    const size_t bytes = size_t(kW) * kH * 4;
    struct Case {
        const char* name;
        const char* against;
        std::function<int()> ours;
        std::function<void()> theirs;
        double limit;
    };
    const Case cases[] = {
        {"Copy", "pixman", [&] { return blit::Copy(d, 0, 0, nullptr, sx, nullptr, nullptr); },
         [&] { pixman_image_composite32(PIXMAN_OP_SRC, psx, nullptr, pd, 0, 0, 0, 0, 0, 0, kW, kH); }, 1.0},
        {"Copy", "memcpy", [&] { return blit::Copy(d, 0, 0, nullptr, sx, nullptr, nullptr); },
         [&] { memcpy(dst2.bits, srcX.bits, bytes); }, kMemcpyLimit},
        {"Blend (BGRA32)", "pixman", [&] { return blit::Blend(d, 0, 0, nullptr, sa, nullptr, nullptr); },
         [&] { pixman_image_composite32(PIXMAN_OP_OVER, psa, nullptr, pd, 0, 0, 0, 0, 0, 0, kW, kH); }, 1.0},
        {"BlendOpacity k=128", "pixman",
         [&] { return blit::BlendOpacity(d, 0, 0, nullptr, sx, nullptr, 128, nullptr); },
         [&] { pixman_image_composite32(PIXMAN_OP_OVER, psx, opacity, pd, 0, 0, 0, 0, 0, 0, kW, kH); }, 1.0},
        {"BlendAdd (BGRX32)", "pixman", [&] { return blit::BlendAdd(d, 0, 0, nullptr, sx, nullptr, nullptr); },
         [&] { pixman_image_composite32(PIXMAN_OP_ADD, psxA, nullptr, pdA, 0, 0, 0, 0, 0, 0, kW, kH); }, 1.0},
        {"BlendAdd (BGRA32)", "pixman", [&] { return blit::BlendAdd(d, 0, 0, nullptr, sa, nullptr, nullptr); },
         [&] { pixman_image_composite32(PIXMAN_OP_ADD, psa, psa, pdA, 0, 0, 0, 0, 0, 0, kW, kH); }, 1.0},
        {"FillRect", "pixman", [&] { return blit::FillRect(d, 0x00102030, nullptr); },
         [&] { pixman_fill(dst2.bits, kW, 32, 0, 0, kW, kH, 0x00102030); }, 1.0},
        {"FillMask (Gray8)", "pixman", [&] { return blit::FillMask(d, 0x00FF2010, m, nullptr, nullptr); },
         [&] { pixman_image_composite32(PIXMAN_OP_OVER, colour, pm, pd, 0, 0, 0, 0, 0, 0, kW, kH); }, 1.0},
        {"Copy 2x stretched", "pixman", [&] { return blit::Copy(d, 0, 0, nullptr, sm, nullptr, nullptr); },
         [&] { pixman_image_composite32(PIXMAN_OP_SRC, psm, nullptr, pd, 0, 0, 0, 0, 0, 0, kW, kH); }, 1.0},
    };

    // Timings only mean something when the work is done: the copies must give
    // the source's pixels (every other operation must at least not refuse).
    bool done = true;
    if (blit::Copy(d, 0, 0, nullptr, sx, nullptr, nullptr) != blit::kOk || memcmp(dst.bits, srcX.bits, bytes)) {
        printf("check Copy: the destination does not hold the source's pixels\n");
        done = false;
    }
    if (blit::Copy(d, 0, 0, nullptr, sm, nullptr, nullptr) != blit::kOk ||
        !IsDoubled(dst.bits, small.bits, kW / 2, kH / 2)) {
        printf("check Copy 2x stretched: the destination is not the source at twice its size\n");
        done = false;
    }

    bool ok = true;
    for (const Case& c : cases) done = Compare(c.name, c.against, c.ours, c.theirs, &ok, c.limit) && done;

    for (pixman_image_t* img : {pd, pdA, psx, psxA, psa, pm, psm, opacity, colour}) pixman_image_unref(img);
    if (!done) {
        printf("this run: FAILED (see above)\n");
        return 1;
    }
    printf(ok ? "this run: all goals met\n" : "this run: some goals missed\n");
    return 0;
}
