// A plug-in module built separately against the plug-in headers alone calls
// every operation of a CImage; the effects are checked here, on the engine
// side.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "graphics/dib_image.h"
#include "graphics/image_registries.h"
#include "platform/os.h"

namespace {

typedef int(ORV_CDECL* ExerciseFn)(CImage*, CImage*, CImage*, CImage*, CImage*, CFile*,
                                   CImageCodec*, int32_t*);

class CountingImage : public CDIBImage {
public:
    explicit CountingImage(int* destroyed) : destroyed_(destroyed) {}
    ~CountingImage() override { ++*destroyed_; }

private:
    int* destroyed_;
};

class AnsweringCodec : public CImageCodec {
public:
    explicit AnsweringCodec(int base) : base_(base) {}
    int Load(CImage* image, CFile*) override { return Note(image, "Load") + 1; }
    int LoadFile(CImage* image, const char* path) override { return Note(image, path) + 2; }
    CImage* LoadNew(const char*) override { return nullptr; }
    int Save(CImage* image, const char* path) override { return Note(image, path) + 4; }
    std::vector<std::string> calls;
    CImage* lastImage = nullptr;

private:
    int Note(CImage* image, const std::string& what) {
        calls.push_back(what);
        lastImage = image;
        return base_;
    }
    int base_;
};

uint32_t At(CDIBImage& image, int x, int y) {
    OrvColor c = 0;
    EXPECT_EQ(0, image.GetPixel(&c, x, y));
    return c;
}

TEST(ImagePlugin, SeparatelyBuiltModuleCallsEveryOperation) {
    void* module = os::LibraryLoad(ORV_IMAGE_PLUGIN_PATH);
    ASSERT_NE(nullptr, module) << ORV_IMAGE_PLUGIN_PATH;
    ExerciseFn exercise = reinterpret_cast<ExerciseFn>(os::LibrarySymbol(module, "ExerciseImage"));
    ASSERT_NE(nullptr, exercise);

    CDIBImage image, source, mask, spare;
    ASSERT_EQ(0, source.Create(2, 2, ORV_PIXEL_BGRA32));
    for (int i = 0; i < 4; ++i) {
        const uint8_t px[4] = {200, 10, 60, 128};
        memcpy(source.GetBits() + (i / 2) * source.GetPitch() + (i % 2) * 4, px, 4);
    }
    ASSERT_EQ(0, mask.Create(2, 2, ORV_PIXEL_GRAY8));
    memset(mask.GetBits(), 128, size_t(mask.GetPitch()) * 2);
    int destroyed = 0;
    CImage* victim = new CountingImage(&destroyed);
    AnsweringCodec explicitCodec(10), threadCodec(20);
    ImageCodecRegistry().Set(SharedPtr<CImageCodec>(&threadCodec, false));
    CFile* stream = reinterpret_cast<CFile*>(0x1000);

    std::vector<int32_t> r(39, -99);
    ASSERT_EQ(0, exercise(&image, &source, &mask, &spare, victim, stream, &explicitCodec, r.data()));
    ImageCodecRegistry().Set(SharedPtr<CImageCodec>());
    os::LibraryFree(module);

    EXPECT_EQ(1, r[0]);
    EXPECT_EQ(1, destroyed);  // slot 0 ran the engine's destructor
    EXPECT_EQ(32, r[1]);
    EXPECT_EQ(8, r[2]);
    EXPECT_EQ(6, r[3]);
    EXPECT_EQ(1, r[4]);
    EXPECT_EQ(32, r[5]);
    EXPECT_EQ(4, r[6]);
    EXPECT_EQ(8006, r[7]);
    EXPECT_EQ(8006, r[8]);
    EXPECT_EQ(ORV_PIXEL_BGRX32, r[9]);
    EXPECT_EQ(0, r[10]);  // heap-backed: no device context
    EXPECT_EQ(1, r[11]);
    EXPECT_EQ(1, r[12]);  // on after SetGdiBacked(true), off after false
    EXPECT_EQ(0, r[13]);
    EXPECT_EQ(0, r[14]);  // released: format None, no bits
    EXPECT_EQ(11, r[15]);
    EXPECT_EQ(21, r[16]);
    EXPECT_EQ(12, r[17]);
    EXPECT_EQ(22, r[18]);
    EXPECT_EQ(14, r[19]);
    EXPECT_EQ(24, r[20]);
    EXPECT_EQ((std::vector<std::string>{"Load", "explicit.png", "explicit.bmp"}), explicitCodec.calls);
    EXPECT_EQ((std::vector<std::string>{"Load", "thread.png", "thread.bmp"}), threadCodec.calls);
    EXPECT_EQ(&image, explicitCodec.lastImage);
    EXPECT_EQ(&image, threadCodec.lastImage);
    for (int slot = 21; slot <= 36; ++slot) EXPECT_EQ(0, r[slot]) << "slot " << slot;
    EXPECT_EQ(0x00ABCDEF, r[37]);  // result 0, colour read back
    EXPECT_EQ(0, r[38]);

    // Pixel n shows operation 21 + n on a background of (100, 50, 200) with
    // the source (200, 10, 60, 128), the colour (200, 10, 60) and mask 128.
    struct Expect {
        int index;
        uint32_t color;  // 0x00RRGGBB
    } expected[] = {
        {0, 0x821E96},   // Blend: (150, 30, 130)
        {1, 0xB62D71},   // BlendOpacity 64: (113, 45, 182)
        {2, 0xE637C8},   // BlendAdd: d + S(s, 128) = (200, 55, 230)
        {3, 0x000000},   // BlendSub: S(s, 128) - d, all below 0
        {4, 0x90455E},   // BlendGray: (94, 69, 144)
        {6, 0x123456},   // FillRect
        {7, 0x821E96},   // FillMask
        {8, 0xA4277C},   // FillRectOpacity 64: (124, 39, 164)
        {9, 0xB62D71},   // FillMaskOpacity 64
        {10, 0xE637C8},  // FillMaskAdd
        {11, 0xFF3CFF},  // FillRectAdd: (255, 60, 255)
        {12, 0x000000},  // FillMaskSub
        {13, 0x8C2800},  // FillRectSub: (0, 40, 140)
        {17, 0x3C0AC8},  // Copy: (200, 10, 60)
        {15, 0xABCDEF},  // SetPixel
    };
    for (const Expect& e : expected) {
        EXPECT_EQ(e.color, At(image, e.index % 8, e.index / 8)) << "pixel " << e.index;
    }
    // FrameRect (4, 3)-(7, 6), thickness 1: the ring is blue, the centre not.
    EXPECT_EQ(0x0000FFu, At(image, 4, 3));
    EXPECT_EQ(0x0000FFu, At(image, 6, 5));
    EXPECT_EQ(0xC83264u, At(image, 5, 4));
    // Mosaic of (0, 5)-(2, 6) with blocks of 2: both take pixel (1, 5).
    EXPECT_EQ(0x020202u, At(image, 0, 5));
    EXPECT_EQ(0x020202u, At(image, 1, 5));
}

}  // namespace
