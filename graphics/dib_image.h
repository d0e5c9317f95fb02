// CDIBImage: the engine's image. Its pixels live either in a plain heap
// block or, when GDI-backed, in a DIB section selected into a memory device
// context of its own (Windows build; elsewhere a GDI-backed image simply gets
// heap pixels and no device context).
#pragma once

#include <stdint.h>

#include "plugin/CImage.h"

class CDIBImage : public CImage {
public:
    CDIBImage() = default;
    ~CDIBImage() override;
    CDIBImage(const CDIBImage&) = delete;
    CDIBImage& operator=(const CDIBImage&) = delete;

    int GetPitch() override;
    int GetWidth() override;
    int GetHeight() override;
    uint8_t* GetBits() override;
    int GetBitsPerPixel() override;
    int GetBytesPerPixel() override;
    void GetSize(int* width, int* height) override;
    OrvSize GetSize() override;
    int GetFormat() override;
    OrvHandle GetDeviceContext() override;
    void SetGdiBacked(bool gdiBacked) override;
    bool IsGdiBacked() override;
    int Create(int width, int height, int format) override;
    void Release() override;
    int LoadFromStream(CFile* stream, CImageCodec* codec) override;
    int LoadFromStream(CFile* stream) override;
    int LoadFromFile(const char* path, CImageCodec* codec) override;
    int LoadFromFile(const char* path) override;
    int SaveToFile(const char* path, CImageCodec* codec) override;
    int SaveToFile(const char* path) override;

private:
    bool gdiBacked_ = false;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t pitch_ = 0;
    uint8_t* bits_ = nullptr;
    int32_t format_ = ORV_PIXEL_NONE;
    OrvHandle previousBitmap_ = nullptr;  // restored into dc_ on release
    OrvHandle dc_ = nullptr;              // memory DC holding bitmap_
    OrvHandle bitmap_ = nullptr;          // the DIB section
};
