// What the drawing plug-in's tests share: a plug-in manager of the test's
// own (the real one needs the engine's window), a dirty list that records
// every rectangle, the plug-in module with its warnings captured, and a
// runner that compiles a script importing orvdraw.dll, hands it the manager
// and runs it.
#pragma once

#include <stdint.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "graphics/dib_image.h"
#include "plugin/CPlugInManager.h"
#include "script/runtime/script_engine.h"

// Records every rectangle it is given, in order.
class RecordingDirtyList final : public CDirtyRectList {
public:
    void Clear() override { rects.clear(); }
    void AddRect(const OrvRect* rect) override {
        if (rect != nullptr) rects.push_back(*rect);
    }
    void AddRect(OrvLong left, OrvLong top, OrvLong right, OrvLong bottom) override {
        rects.push_back(OrvRect{left, top, right, bottom});
    }
    void Coalesce() override {}
    int GetCount() override { return static_cast<int>(rects.size()); }
    const OrvRect* GetRects() override { return rects.data(); }
    int GetBounds(OrvRect* out) override;

    std::vector<OrvRect> rects;
};

// The manager the plug-in gets: a back buffer of the given size (BGRX32,
// as the engine's), images from the thread's image factory, the build's
// fonts (GDI on Windows; a made-up font elsewhere), and an account of the
// images (its own and those its fonts rendered) and fonts it handed out
// that were not destroyed yet.
class TestPlugInManager final : public CPlugInManager {
public:
    TestPlugInManager(int width, int height);
    ~TestPlugInManager() override;

    CFrameClockTimer* CreateTimer() override { return nullptr; }  // the plug-in has no use for timers
    void DestroyTimer(CFrameClockTimer* timer) override;
    CFile* CreateFile() override;
    void DestroyFile(CFile* file) override;
    CImage* CreateImage() override;
    void DestroyImage(CImage* image) override;
    CFont* CreateFont() override;
    void DestroyFont(CFont* font) override;
    CDirtyRectList* GetDirtyRectList() override { return &dirty; }
    CImage* GetBackBuffer() override { return &backBuffer; }
    CScriptEngine* GetScriptEngine() override { return nullptr; }
    CImageCodec* CreateImageCodec() override;
    void DestroyImageCodec(CImageCodec* codec) override;
    void SetImageCodec(CImageCodec*) override {}
    OrvHwnd GetWindowHandle() override { return nullptr; }

    // Images made by CreateImage or rendered by the manager's fonts, and
    // fonts, that were not destroyed yet.
    int LiveImages() const { return static_cast<int>(liveImages_.size()); }
    int LiveFonts() const { return static_cast<int>(liveFonts_.size()); }
    // Destroy calls with objects this manager never handed out.
    int foreignDestroys = 0;

    // For the fonts: an image they rendered.
    void Adopt(CImage* image) {
        if (image != nullptr) liveImages_.insert(image);
    }

    CDIBImage backBuffer;
    RecordingDirtyList dirty;

private:
    std::set<CImage*> liveImages_;
    std::set<CFont*> liveFonts_;
};

// A font as the build's manager makes it.
std::unique_ptr<CFont> MakeBuildFont();

// The thread's image factory and codec, registered while it lives (the
// engine registers both at start-up).
class ImageServices {
public:
    ImageServices();
    ~ImageServices();
};

// The warnings the plug-in showed, as (caption, text).
typedef std::vector<std::pair<std::string, std::string>> Warnings;

// Loads orvdraw.dll (the module the engine then finds already loaded) and
// sends its warnings to Shown() while it lives.
class DrawModule {
public:
    DrawModule();
    ~DrawModule();
    bool Loaded() const { return module_ != nullptr; }
    static Warnings& Shown();

private:
    void* module_ = nullptr;
};

// Runs script programs that import orvdraw.dll and the constants draw.orv.
// Test::Put(v) appends v to Put().
class DrawScript {
public:
    DrawScript();
    ~DrawScript();
    // Compiles the program: prelude + body. 0 on success, else the compile
    // result (and script_error.txt).
    int Compile(const std::string& body);
    // Hands out the manager (unless null) and runs main to its end.
    void Run(CPlugInManager* manager);
    // Compile and Run; false (with a gtest failure) when it did not compile.
    bool CompileAndRun(const std::string& body, CPlugInManager* manager);
    // Unloads the program: UninitializeScript, then the module.
    void Unload() { engine_.Unload(); }

    static std::vector<int>& Put();

private:
    CScriptEngineImpl engine_;
};

// Compares the pixels (width x bytes per pixel of every row) of two
// images; an empty string when equal, else where they first differ.
std::string ComparePixels(CImage& actual, CImage& expected);

// Fills an image with a pattern that gives every pixel different channels.
void PaintPattern(CImage& image, int seed);

// Copies pixels and format.
void CopyImage(CImage& from, CDIBImage& to);

// The Shift-JIS bytes of a file, or of "script_error.txt".
std::string ReadFileBytes(const char* path);
