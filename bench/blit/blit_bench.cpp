// Times the rasteriser's main operations on an 800 x 600 BGRX32 destination
// against pixman's nearest equivalents, and Copy against memcpy.
#include <pixman.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <vector>

#include "graphics/blitter.h"

namespace {

const int kW = 800, kH = 600;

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

// Best time of several rounds, each repeating fn until ~50 ms have passed.
double SecondsPerCall(const std::function<void()>& fn) {
    using Clock = std::chrono::steady_clock;
    fn();
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        int calls = 0;
        const auto start = Clock::now();
        double elapsed = 0;
        do {
            fn();
            ++calls;
            elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        } while (elapsed < 0.05);
        best = std::min(best, elapsed / calls);
    }
    return best;
}

void Report(const char* name, const char* against, double ours, double theirs, bool* ok,
            double limit) {
    const double ratio = ours / theirs;
    printf("%-22s %9.3f ms  %-8s %9.3f ms  ratio %.3f%s\n", name, ours * 1e3, against, theirs * 1e3,
           ratio, ratio > limit ? "  SLOWER" : "");
    if (ratio > limit) *ok = false;
}

}  // namespace

int main() {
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

    printf("800 x 600 BGRX32 destination; time per call, ratio = Orvane / other\n");
    bool ok = true;
    const double copy = SecondsPerCall([&] { blit::Copy(d, 0, 0, nullptr, sx, nullptr, nullptr); });
    Report("Copy", "pixman", copy, SecondsPerCall([&] {
        pixman_image_composite32(PIXMAN_OP_SRC, psx, nullptr, pd, 0, 0, 0, 0, 0, 0, kW, kH);
    }), &ok, 1.0);
    Report("Copy", "memcpy", copy, SecondsPerCall([&] {
        memcpy(dst2.bits, srcX.bits, size_t(kW) * kH * 4);
    }), &ok, 1.10);
    Report("Blend (BGRA32)", "pixman",
           SecondsPerCall([&] { blit::Blend(d, 0, 0, nullptr, sa, nullptr, nullptr); }),
           SecondsPerCall([&] {
               pixman_image_composite32(PIXMAN_OP_OVER, psa, nullptr, pd, 0, 0, 0, 0, 0, 0, kW, kH);
           }), &ok, 1.0);
    Report("BlendOpacity 128", "pixman",
           SecondsPerCall([&] { blit::BlendOpacity(d, 0, 0, nullptr, sx, nullptr, 128, nullptr); }),
           SecondsPerCall([&] {
               pixman_image_composite32(PIXMAN_OP_OVER, psx, opacity, pd, 0, 0, 0, 0, 0, 0, kW, kH);
           }), &ok, 1.0);
    Report("BlendAdd", "pixman",
           SecondsPerCall([&] { blit::BlendAdd(d, 0, 0, nullptr, sx, nullptr, nullptr); }),
           SecondsPerCall([&] {
               pixman_image_composite32(PIXMAN_OP_ADD, psxA, nullptr, pdA, 0, 0, 0, 0, 0, 0, kW, kH);
           }), &ok, 1.0);
    Report("FillRect", "pixman", SecondsPerCall([&] { blit::FillRect(d, 0x00102030, nullptr); }),
           SecondsPerCall([&] { pixman_fill(dst2.bits, kW, 32, 0, 0, kW, kH, 0x00102030); }), &ok,
           1.0);
    Report("FillMask (Gray8)", "pixman",
           SecondsPerCall([&] { blit::FillMask(d, 0x00FF2010, m, nullptr, nullptr); }),
           SecondsPerCall([&] {
               pixman_image_composite32(PIXMAN_OP_OVER, colour, pm, pd, 0, 0, 0, 0, 0, 0, kW, kH);
           }), &ok, 1.0);
    Report("Copy 2x stretched", "pixman",
           SecondsPerCall([&] { blit::Copy(d, 0, 0, nullptr, sm, nullptr, nullptr); }),
           SecondsPerCall([&] {
               pixman_image_composite32(PIXMAN_OP_SRC, psm, nullptr, pd, 0, 0, 0, 0, 0, 0, kW, kH);
           }), &ok, 1.0);

    for (pixman_image_t* img : {pd, pdA, psx, psxA, psa, pm, psm, opacity, colour}) pixman_image_unref(img);
    printf(ok ? "all goals met\n" : "some goals missed\n");
    return 0;
}
