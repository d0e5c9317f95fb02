/*
 * Runs test scripts against the drawing plug-in and records what they do. A script is written to
 * disk with its imports, compiled and run with a manager that supplies a back buffer and keeps
 * account of the images and fonts it hands out. Values put by the script and warnings raised by
 * the plug-in land in static lists, because the callbacks are plain functions without an object;
 * these must be cleared between runs. Pattern painting, copying and byte comparison give the tests
 * reproducible pixels to check, and a synthetic font replaces GDI on other platforms.
 */
#include "tests/drawplugin/draw_test_support.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <fstream>

#include "graphics/image_codec.h"
#include "graphics/image_factory.h"
#include "graphics/image_registries.h"
#include "platform/os.h"
#include "script/compiler/compile_driver.h"

#if defined(_WIN32)
#include "graphics/gdi_font.h"
#endif

// ---- The font of the host build ------------------------------------------------

#if !defined(_WIN32)
namespace {

// GDI is not there: a font that renders every byte as a 3-pixel-wide cell
// of a coverage pattern made from the byte, the row and the font's
// settings, so a test sees which text, size and kind of rendering arrived.
class PatternFont final : public CFont {
public:
    int GetHeight() override { return height_; }
    int GetQuality() override { return quality_; }
    int GetWeight() override { return weight_; }
    bool GetUnderline() override { return underline_; }
    bool GetStrikeOut() override { return strikeOut_; }
    bool GetItalic() override { return italic_; }
    const char* GetFaceName() override { return face_.c_str(); }
    void SetHeight(int height) override { height_ = height; }
    // Stored and returned, but quality does not enter the pattern Make draws.
    void SetQuality(int quality) override { quality_ = quality; }
    void SetWeight(int weight) override { weight_ = weight; }
    void SetItalic(bool italic) override { italic_ = italic; }
    void SetUnderline(bool underline) override { underline_ = underline; }
    void SetStrikeOut(bool strikeOut) override { strikeOut_ = strikeOut; }
    int SetFaceName(const char* faceName) override {
        // A name needs room for its terminator, so a length equal to kFaceNameSize is already
        // refused. The old name stays in that case.
        if (strlen(faceName) >= kFaceNameSize) return 1;
        face_ = faceName;
        return 0;
    }
    CImage* RenderSmooth(const char* text) override { return Make(text, 2); }
    CImage* Render(const char* text) override { return Make(text, 1); }

private:
    // Builds a grey image of 3 columns per byte and height_ rows, which the caller then owns. kind
    // separates smooth (2) from plain (1) rendering.
    CImage* Make(const char* text, int kind) {
        const int length = static_cast<int>(strlen(text));
        // Empty text still gives an image one column wide, not one of width 0.
        const int width = length > 0 ? 3 * length : 1;
        CImage* image = CurrentImageFactory()->CreateImage();
        image->Create(width, height_, ORV_PIXEL_GRAY8);
        // With the defaults and kind 1 this is 31 + 3 = 34, and the letters of "default" add 741,
        // giving 775. Weights within the same hundred give the same pattern.
        int salt = kind * 31 + weight_ / 100 + (italic_ ? 5 : 0) + (underline_ ? 7 : 0) + (strikeOut_ ? 11 : 0);
        for (char c : face_) salt += static_cast<unsigned char>(c);
        for (int y = 0; y < height_; ++y) {
            uint8_t* row = image->GetBits() + y * image->GetPitch();
            for (int x = 0; x < width; ++x) {
                const int byte = length > 0 ? static_cast<unsigned char>(text[x / 3]) : 0;
                // The sum wraps to a byte. For "A" at (0, 0) with default settings it is 65 * 7 +
                // 775 = 1230, stored as 206.
                row[x] = static_cast<uint8_t>(byte * 7 + y * 13 + x * 3 + salt);
            }
        }
        return image;
    }

    int height_ = 21;
    int quality_ = 0;
    int weight_ = 300;
    bool underline_ = false, strikeOut_ = false, italic_ = false;
    std::string face_ = "default";
};

}  // namespace
#endif

// Returns a new font with default settings, owned by the caller. The tests and AccountedFont both
// use it, so the expected and actual text come from the same renderer.
std::unique_ptr<CFont> MakeBuildFont() {
#if defined(_WIN32)
    return std::unique_ptr<CFont>(new CGdiFont());
#else
    return std::unique_ptr<CFont>(new PatternFont());
#endif
}

// ---- Manager and dirty list ----------------------------------------------------

int RecordingDirtyList::GetBounds(OrvRect* out) {
    // Computes the smallest rectangle around the recorded ones: (5, 7, 17, 17) and (0, 10, 10, 20)
    // give (0, 7, 17, 20). An empty list writes zeros and returns 1.
    OrvRect bounds = {0, 0, 0, 0};
    for (size_t i = 0; i < rects.size(); ++i) {
        const OrvRect& r = rects[i];
        if (i == 0) {
            // The first rectangle replaces the zeros; a union with them would pull left and top to
            // 0.
            bounds = r;
            continue;
        }
        bounds.left = std::min(bounds.left, r.left);
        bounds.top = std::min(bounds.top, r.top);
        bounds.right = std::max(bounds.right, r.right);
        bounds.bottom = std::max(bounds.bottom, r.bottom);
    }
    if (out != nullptr) *out = bounds;
    return rects.empty() ? 1 : 0;
}

TestPlugInManager::TestPlugInManager(int width, int height) {
    // The screen is 32-bit without alpha, the format the refusal and blending cases rely on.
    backBuffer.Create(width, height, ORV_PIXEL_BGRX32);
}

TestPlugInManager::~TestPlugInManager() {}

void TestPlugInManager::DestroyTimer(CFrameClockTimer* timer) { delete timer; }

CFile* TestPlugInManager::CreateFile() { return new CFile(); }

void TestPlugInManager::DestroyFile(CFile* file) { delete file; }

namespace {

// The build's font, with every image it renders entered in the manager's
// account.
class AccountedFont final : public CFont {
public:
    // Keeps a reference to the manager, so the font must not outlive it.
    explicit AccountedFont(TestPlugInManager& owner) : owner_(owner), font_(MakeBuildFont()) {}
    int GetHeight() override { return font_->GetHeight(); }
    int GetQuality() override { return font_->GetQuality(); }
    int GetWeight() override { return font_->GetWeight(); }
    bool GetUnderline() override { return font_->GetUnderline(); }
    bool GetStrikeOut() override { return font_->GetStrikeOut(); }
    bool GetItalic() override { return font_->GetItalic(); }
    const char* GetFaceName() override { return font_->GetFaceName(); }
    void SetHeight(int height) override { font_->SetHeight(height); }
    void SetQuality(int quality) override { font_->SetQuality(quality); }
    void SetWeight(int weight) override { font_->SetWeight(weight); }
    void SetItalic(bool italic) override { font_->SetItalic(italic); }
    void SetUnderline(bool underline) override { font_->SetUnderline(underline); }
    void SetStrikeOut(bool strikeOut) override { font_->SetStrikeOut(strikeOut); }
    int SetFaceName(const char* faceName) override { return font_->SetFaceName(faceName); }
    CImage* RenderSmooth(const char* text) override { return Adopted(font_->RenderSmooth(text)); }
    CImage* Render(const char* text) override { return Adopted(font_->Render(text)); }

private:
    // A rendered image is later given back through DestroyImage, which would count it as foreign
    // if it had not been entered here.
    CImage* Adopted(CImage* image) {
        owner_.Adopt(image);
        return image;
    }
    TestPlugInManager& owner_;
    std::unique_ptr<CFont> font_;
};

}  // namespace

CImage* TestPlugInManager::CreateImage() {
    CImage* image = CurrentImageFactory()->CreateImage();
    Adopt(image);
    return image;
}

void TestPlugInManager::DestroyImage(CImage* image) {
    // An image that is not in the account raises foreignDestroys, and it is deleted all the same.
    // Null is neither counted nor an error.
    if (image != nullptr && liveImages_.erase(image) == 0) ++foreignDestroys;
    delete image;
}

CFont* TestPlugInManager::CreateFont() {
    CFont* font = new AccountedFont(*this);
    // Entered as the wrapper, not the font inside it, since the wrapper is the pointer that comes
    // back to DestroyFont.
    liveFonts_.insert(font);
    return font;
}

void TestPlugInManager::DestroyFont(CFont* font) {
    if (font != nullptr && liveFonts_.erase(font) == 0) ++foreignDestroys;
    delete font;
}

CImageCodec* TestPlugInManager::CreateImageCodec() { return new CStandardImageCodec(); }

void TestPlugInManager::DestroyImageCodec(CImageCodec* codec) { delete codec; }

// Fills the global registries for the lifetime of this object; the destructor puts empty pointers
// back in reverse order, so nothing of one test's services stays registered for the next.
ImageServices::ImageServices() {
    ImageFactoryRegistry().Set(SharedPtr<CImageFactory>(new CImageFactory()));
    ImageCodecRegistry().Set(SharedPtr<CImageCodec>(new CStandardImageCodec()));
}

ImageServices::~ImageServices() {
    ImageCodecRegistry().Set(SharedPtr<CImageCodec>());
    ImageFactoryRegistry().Set(SharedPtr<CImageFactory>());
}

// ---- The module and its warnings ---------------------------------------------

namespace {

typedef void(ORV_CDECL* SinkFn)(const char* caption, const char* text);
// These signatures and the calling convention must agree with the library's export, because the
// symbol is cast without a check. The returned previous value is not used here.
typedef SinkFn(ORV_CDECL* SetSinkFn)(SinkFn sink);

void ORV_CDECL CollectWarning(const char* caption, const char* text) {
    DrawModule::Shown().emplace_back(caption, text);
}

}  // namespace

// A local static is created on first use and shared by the whole test program, so entries stay
// until someone clears them.
Warnings& DrawModule::Shown() {
    static Warnings shown;
    return shown;
}

DrawModule::DrawModule() {
    Shown().clear();
    module_ = os::LibraryLoad(ORV_DRAW_PLUGIN_PATH);
    // A constructor cannot use ASSERT, so a failed load just leaves module_ null, and the
    // fixture's SetUp reports it.
    if (module_ == nullptr) return;
    SetSinkFn setSink = reinterpret_cast<SetSinkFn>(os::LibrarySymbol(module_, "DrawSetWarningSink"));
    if (setSink != nullptr) setSink(CollectWarning);
}

DrawModule::~DrawModule() {
    if (module_ == nullptr) return;
    SetSinkFn setSink = reinterpret_cast<SetSinkFn>(os::LibrarySymbol(module_, "DrawSetWarningSink"));
    // The sink is removed before the library is released: if something else still holds the
    // library, it must not keep a pointer to CollectWarning.
    if (setSink != nullptr) setSink(nullptr);
    os::LibraryFree(module_);
}

// ---- Scripts ---------------------------------------------------------------------

namespace {

int ORV_CDECL Put(int argc, CScriptMachine* machine) {
    // Calls with another number of arguments are ignored and show up as a missing value in the
    // comparison.
    if (argc == 1) DrawScript::Put().push_back(machine->GetArgInt(0));
    return 0;
}

}  // namespace

std::vector<int>& DrawScript::Put() {
    static std::vector<int> values;
    return values;
}

DrawScript::DrawScript() {
    CScriptNamespace* test = nullptr;
    engine_.GetNamespace("Test", &test);
    // The name is registered in the constructor so that it exists before a script is compiled. The
    // leading :: is needed because DrawScript::Put hides the free function.
    test->AddFunction("Put", ::Put);
    Put().clear();
}

DrawScript::~DrawScript() { engine_.Unload(); }

int DrawScript::Compile(const std::string& body) {
    // Removes the old report, so text shown after a failure belongs to this compile.
    remove("script_error.txt");
    {
        // The inner block closes the stream, which writes the file out before the compiler opens
        // it.
        std::ofstream out("prog.orv", std::ios::binary | std::ios::trunc);
        out << "importDll \"orvdraw.dll\"\nimport \"draw.orv\"\n" << body;
    }
    return CompileScript(engine_, "prog.orv", CF_BIND);
}

void DrawScript::Run(CPlugInManager* manager) {
    Put().clear();
    // The manager must be handed out before the machine runs, since the script draws through it.
    // Null skips this step.
    if (manager != nullptr) engine_.HandOutPlugInManager(manager);
    EXPECT_EQ(0, engine_.Machine().Run()) << "the program runs to its end";
}

// Returns false only when compiling fails. A failed run is recorded by the check in Run, and the
// result is still true.
bool DrawScript::CompileAndRun(const std::string& body, CPlugInManager* manager) {
    const int compiled = Compile(body);
    EXPECT_EQ(0, compiled) << ReadFileBytes("script_error.txt") << body;
    if (compiled != 0) return false;
    Run(manager);
    return true;
}

// ---- Images ----------------------------------------------------------------------

std::string ComparePixels(CImage& actual, CImage& expected) {
    if (actual.GetFormat() != expected.GetFormat()) return "formats differ";
    if (actual.GetWidth() != expected.GetWidth() || actual.GetHeight() != expected.GetHeight()) {
        return "sizes differ";
    }
    // Compares the bytes that hold pixels and leaves out any padding up to the pitch. In 32-bit
    // formats the fourth byte counts too.
    const int rowBytes = actual.GetWidth() * actual.GetBytesPerPixel();
    for (int y = 0; y < actual.GetHeight(); ++y) {
        const uint8_t* a = actual.GetBits() + y * actual.GetPitch();
        const uint8_t* e = expected.GetBits() + y * expected.GetPitch();
        for (int i = 0; i < rowBytes; ++i) {
            if (a[i] != e[i]) {
                char where[128];
                // Reports the first difference and stops. At 4 bytes per pixel, i = 30 is byte 2
                // of pixel 7.
                snprintf(where, sizeof where, "pixel (%d, %d) byte %d: %d, expected %d",
                         i / actual.GetBytesPerPixel(), y, i % actual.GetBytesPerPixel(), a[i], e[i]);
                return where;
            }
        }
    }
    return "";
}

void PaintPattern(CImage& image, int seed) {
    const int bpp = image.GetBytesPerPixel();
    for (int y = 0; y < image.GetHeight(); ++y) {
        uint8_t* row = image.GetBits() + y * image.GetPitch();
        for (int x = 0; x < image.GetWidth(); ++x) {
            for (int c = 0; c < bpp; ++c) {
                // Each channel has its own slopes, so swapped channels, shifts and flips change
                // the bytes. At (1, 1) with seed 1 the first three are 47, 49 and 51.
                row[x * bpp + c] = static_cast<uint8_t>(x * (17 + c * 6) + y * (29 - c * 5) + seed * (c + 1));
            }
        }
    }
}

void CopyImage(CImage& from, CDIBImage& to) {
    to.Create(from.GetWidth(), from.GetHeight(), from.GetFormat());
    // Copies whole rows, padding included, and relies on both images having the same pitch, as
    // they share width and format.
    memcpy(to.GetBits(), from.GetBits(), static_cast<size_t>(from.GetPitch()) * from.GetHeight());
}

std::string ReadFileBytes(const char* path) {
    // A missing file reads as an empty string, so a failure message can be built without checking
    // first.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
