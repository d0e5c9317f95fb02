/*
 * Renders text through GDI into Gray8 images whose bytes are coverage, 0 for background and 255
 * for full ink. Render makes a GDI font from the stored settings, splits and measures the text,
 * draws it white on black on a temporary 32-bit canvas and copies one channel out. RenderSmooth
 * runs Render at four times the height and averages blocks of 4 x 4 pixels. The result comes from
 * the current image factory and belongs to the caller; null means failure.
 */
#include "graphics/gdi_font.h"

#include <windows.h>

#include <string.h>

#include <string>
#include <vector>

#include "graphics/codec_limits.h"
#include "graphics/dib_image.h"
#include "graphics/graphics_messages.h"
#include "graphics/image_registries.h"
#include "graphics/pixel_format.h"
#include "graphics/text_lines.h"

namespace {

const int kDefaultHeight = 21;
const int kDefaultWeight = 300;
const int kSmoothFactor = 4;

// Width of the widest line in pixels, measured on a memory DC compatible
// with the screen.
int WidestLine(HFONT font, const std::vector<std::string>& lines) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    // A width of 0, here or for text without extent, makes Render fall back to a 1 x 1 image.
    if (dc == nullptr) return 0;
    HGDIOBJ previous = SelectObject(dc, font);
    int widest = 0;
    for (const std::string& line : lines) {
        SIZE size = {0, 0};
        if (GetTextExtentPoint32A(dc, line.c_str(), int(line.size()), &size) && size.cx > widest) widest = size.cx;
    }
    SelectObject(dc, previous);
    DeleteDC(dc);
    return widest;
}

// A new Gray8 image of the calling thread's factory, or null.
CImage* NewGrayImage(int width, int height) {
    CImageFactory* factory = CurrentImageFactory();
    CImage* image = factory != nullptr ? factory->CreateImage() : nullptr;
    if (image == nullptr) return nullptr;
    // Null bits are accepted for an empty image, which RenderSmooth asks for when the large
    // rendering is under 4 pixels wide or high.
    if (image->Create(width, height, Gray8) != 0 || (width > 0 && height > 0 && image->GetBits() == nullptr)) {
        delete image;
        return nullptr;
    }
    return image;
}

}  // namespace

CGdiFont::CGdiFont()
    : height_(kDefaultHeight), weight_(kDefaultWeight), quality_(DEFAULT_QUALITY), underline_(0), strikeOut_(0),
      italic_(0) {
    memset(faceName_, 0, sizeof faceName_);
    // Copies at most one byte less than the array holds, so the zero from memset remains as
    // terminator.
    strncpy(faceName_, graphics_messages::kDefaultFaceName, sizeof faceName_ - 1);
}

int CGdiFont::GetHeight() { return height_; }
int CGdiFont::GetQuality() { return quality_; }
int CGdiFont::GetWeight() { return weight_; }
bool CGdiFont::GetUnderline() { return underline_ != 0; }
bool CGdiFont::GetStrikeOut() { return strikeOut_ != 0; }
bool CGdiFont::GetItalic() { return italic_ != 0; }
const char* CGdiFont::GetFaceName() { return faceName_; }
void CGdiFont::SetHeight(int height) { height_ = height; }
void CGdiFont::SetQuality(int quality) { quality_ = quality; }
void CGdiFont::SetWeight(int weight) { weight_ = weight; }
void CGdiFont::SetItalic(bool italic) { italic_ = italic ? 1 : 0; }
void CGdiFont::SetUnderline(bool underline) { underline_ = underline ? 1 : 0; }
void CGdiFont::SetStrikeOut(bool strikeOut) { strikeOut_ = strikeOut ? 1 : 0; }

int CGdiFont::SetFaceName(const char* faceName) {
    // A name that fills the array leaves no room for its terminator; it is refused and the old
    // name stays.
    if (faceName == nullptr || strlen(faceName) >= sizeof faceName_) return 1;
    memset(faceName_, 0, sizeof faceName_);
    strcpy(faceName_, faceName);
    return 0;
}

CImage* CGdiFont::Render(const char* text) {
    HFONT font = CreateFontA(height_, 0, 0, 0, weight_, italic_, underline_, strikeOut_, SHIFTJIS_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DWORD(quality_), FF_MODERN | DEFAULT_PITCH,
                             faceName_);
    if (font == nullptr) return nullptr;

    const std::vector<std::string> lines = SplitTextLines(text);
    int64_t width = WidestLine(font, lines);
    int64_t height = int64_t(lines.size()) * height_;
    if (width <= 0 || height <= 0) {
        width = 1;
        height = 1;
    }
    // Checked as BGRA32 because the canvas needs four bytes per pixel where the result needs one.
    if (!ImageSizeAcceptable(width, height, BGRA32)) {
        DeleteObject(font);
        return nullptr;
    }

    // GDI draws white on black into a 32-bit DIB section; its blue byte is
    // the coverage.
    CDIBImage canvas;
    // Must precede Create: the drawing below needs the device context that only a GDI-backed image
    // has.
    canvas.SetGdiBacked(true);
    if (canvas.Create(int(width), int(height), BGRA32) != 0 || canvas.GetBits() == nullptr) {
        DeleteObject(font);
        return nullptr;
    }
    memset(canvas.GetBits(), 0, size_t(canvas.GetPitch()) * size_t(height));
    HDC dc = static_cast<HDC>(canvas.GetDeviceContext());
    HGDIOBJ previous = SelectObject(dc, font);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(0, 0, 0));
    SetTextColor(dc, RGB(255, 255, 255));
    for (size_t i = 0; i < lines.size(); ++i) {
        TextOutA(dc, 0, int(i) * height_, lines[i].c_str(), int(lines[i].size()));
    }
    // The font has to leave the DC before it can be deleted.
    SelectObject(dc, previous);
    DeleteObject(font);
    // GDI may batch drawing calls, so they are flushed before the pixels are read directly.
    GdiFlush();

    CImage* result = NewGrayImage(int(width), int(height));
    if (result == nullptr) return nullptr;
    for (int y = 0; y < int(height); ++y) {
        const uint8_t* in = canvas.GetBits() + size_t(y) * size_t(canvas.GetPitch());
        uint8_t* out = result->GetBits() + size_t(y) * size_t(result->GetPitch());
        for (int x = 0; x < width; ++x) out[x] = in[x * 4];
    }
    return result;
}

CImage* CGdiFont::RenderSmooth(const char* text) {
    const int height = height_;
    // Render reads height_, so the larger size is set there for one call and put back before the
    // null check, leaving the setting intact on failure. The default 21 is drawn at 84 and reduced
    // to 21 again.
    height_ = height * kSmoothFactor;
    CImage* big = Render(text);
    height_ = height;
    if (big == nullptr) return nullptr;

    // Leftover columns are dropped: a width of 103 gives 25, and columns 100 to 102 are not
    // sampled.
    const int width = big->GetWidth() / kSmoothFactor;
    const int rows = big->GetHeight() / kSmoothFactor;
    CImage* reduced = NewGrayImage(width, rows);
    if (reduced == nullptr) {
        delete big;
        return nullptr;
    }
    const int bigPitch = big->GetPitch();
    for (int y = 0; y < rows; ++y) {
        uint8_t* out = reduced->GetBits() + size_t(y) * size_t(reduced->GetPitch());
        for (int x = 0; x < width; ++x) {
            int sum = 0;
            for (int dy = 0; dy < kSmoothFactor; ++dy) {
                const uint8_t* in = big->GetBits() + size_t(y * kSmoothFactor + dy) * size_t(bigPitch) + x * kSmoothFactor;
                for (int dx = 0; dx < kSmoothFactor; ++dx) sum += in[dx];
            }
            // The shift divides by the 16 samples of a 4 x 4 block, so it must change together
            // with kSmoothFactor. Full ink gives 16 * 255 = 4080, and 4080 >> 4 = 255.
            out[x] = uint8_t(sum >> 4);
        }
    }
    delete big;
    return reduced;
}
