// CGdiFont: the engine's font. It draws text with GDI into coverage images
// (Windows build only).
#pragma once

#include <stdint.h>

#include "plugin/CFont.h"

class CGdiFont : public CFont {
public:
    CGdiFont();

    int GetHeight() override;
    int GetQuality() override;
    int GetWeight() override;
    bool GetUnderline() override;
    bool GetStrikeOut() override;
    bool GetItalic() override;
    const char* GetFaceName() override;
    void SetHeight(int height) override;
    void SetQuality(int quality) override;
    void SetWeight(int weight) override;
    void SetItalic(bool italic) override;
    void SetUnderline(bool underline) override;
    void SetStrikeOut(bool strikeOut) override;
    int SetFaceName(const char* faceName) override;
    CImage* RenderSmooth(const char* text) override;
    CImage* Render(const char* text) override;

private:
    int32_t height_;   // GDI cell height in pixels
    int32_t weight_;
    int32_t quality_;  // GDI output quality
    uint8_t underline_;
    uint8_t strikeOut_;
    uint8_t italic_;
    char faceName_[kFaceNameSize];
};
