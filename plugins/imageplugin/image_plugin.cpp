// A plug-in module built against the plug-in headers alone. Its one export
// drives every operation of a CImage handed in by the engine, so a test can
// prove that a separately built module reaches each entry of the interface.
#include <stdint.h>

#include "CImage.h"

namespace {

OrvRect Pixel(int index) {
    const int x = index % 8, y = index / 8;
    OrvRect r = {x, y, x + 1, y + 1};
    return r;
}

}  // namespace

// image: an empty image the module sizes itself (8 x 6, BGRX32).
// source: 2 x 2 BGRA32; mask: 2 x 2 Gray8; spare: any image; victim: an
// engine image the module deletes through the destructor entry.
// results[n] receives what operation n returned (see the test for the
// encoding); results has 39 entries.
ORV_PLUGIN_EXPORT int ORV_CDECL ExerciseImage(CImage* image, CImage* source, CImage* mask,
                                              CImage* spare, CImage* victim, CFile* stream,
                                              CImageCodec* codec, int32_t* results) {
    // 11, 12
    image->SetGdiBacked(true);
    const int gdiOn = image->IsGdiBacked() ? 1 : 0;
    image->SetGdiBacked(false);
    results[11] = 1;
    results[12] = (image->IsGdiBacked() ? 10 : 0) + gdiOn;
    // 13 and the queries
    results[13] = image->Create(8, 6, ORV_PIXEL_BGRX32);
    results[1] = image->GetPitch();
    results[2] = image->GetWidth();
    results[3] = image->GetHeight();
    results[4] = image->GetBits() != nullptr;
    results[5] = image->GetBitsPerPixel();
    results[6] = image->GetBytesPerPixel();
    int w = 0, h = 0;
    image->GetSize(&w, &h);
    results[7] = w * 1000 + h;
    const OrvSize size = image->GetSize();
    results[8] = size.width * 1000 + size.height;
    results[9] = image->GetFormat();
    results[10] = image->GetDeviceContext() != nullptr;
    // 14
    spare->Create(2, 2, ORV_PIXEL_GRAY8);
    spare->Release();
    results[14] = spare->GetFormat() + (spare->GetBits() ? 100 : 0);
    // 15 - 20
    results[15] = image->LoadFromStream(stream, codec);
    results[16] = image->LoadFromStream(stream);
    results[17] = image->LoadFromFile("explicit.png", codec);
    results[18] = image->LoadFromFile("thread.png");
    results[19] = image->SaveToFile("explicit.bmp", codec);
    results[20] = image->SaveToFile("thread.bmp");

    // Drawing: every operation draws the pixel numbered (slot - 21) of a
    // background of (100, 50, 200).
    results[27] = image->FillRect(0x00C83264, nullptr);
    const OrvSize one = {1, 1};
    const OrvRect srcPixel = {0, 0, 1, 1};
    OrvRect r = Pixel(0);
    results[21] = image->Blend(r.left, r.top, &one, source, &srcPixel, nullptr);
    r = Pixel(1);
    results[22] = image->BlendOpacity(r.left, r.top, &one, source, &srcPixel, 64, nullptr);
    r = Pixel(2);
    results[23] = image->BlendAdd(r.left, r.top, &one, source, &srcPixel, nullptr);
    r = Pixel(3);
    results[24] = image->BlendSub(r.left, r.top, &one, source, &srcPixel, nullptr);
    r = Pixel(4);
    results[25] = image->BlendGray(r.left, r.top, &one, source, &srcPixel, nullptr);
    r = Pixel(6);
    results[27] = results[27] * 10 + image->FillRect(0x00123456, &r);
    r = Pixel(7);
    results[28] = image->FillMask(0x003C0AC8, mask, &r, nullptr);
    r = Pixel(8);
    results[29] = image->FillRectOpacity(0x003C0AC8, &r, 64);
    r = Pixel(9);
    results[30] = image->FillMaskOpacity(0x003C0AC8, mask, &r, 64, nullptr);
    r = Pixel(10);
    results[31] = image->FillMaskAdd(0x003C0AC8, mask, &r, nullptr);
    r = Pixel(11);
    results[32] = image->FillRectAdd(0x003C0AC8, &r);
    r = Pixel(12);
    results[33] = image->FillMaskSub(0x003C0AC8, mask, &r, nullptr);
    r = Pixel(13);
    results[34] = image->FillRectSub(0x003C0AC8, &r);
    const OrvRect frame = {4, 3, 7, 6};
    results[35] = image->FrameRect(0x000000FF, 1, &frame);
    results[36] = image->SetPixel(0x00ABCDEF, 7, 1);
    OrvColor read = 1;
    results[37] = image->GetPixel(&read, 7, 1) * 0x1000000 + static_cast<int32_t>(read);
    r = Pixel(17);
    results[38] = image->Copy(r.left, r.top, &one, source, &srcPixel, nullptr);
    // Mosaic: two different pixels in one block take the block's centre.
    image->SetPixel(0x00010101, 0, 5);
    image->SetPixel(0x00020202, 1, 5);
    const OrvRect mosaic = {0, 5, 2, 6};
    results[26] = image->Mosaic(&mosaic, 2);
    // 0
    delete victim;
    results[0] = 1;
    return 0;
}
