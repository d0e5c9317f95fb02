// The plug-in manager: its operations on a real engine, and as separately
// built plug-in modules reach it through its table of virtual functions.
#include <windows.h>

#include <gtest/gtest.h>

#include "app/frame_clock.h"

#include "app/debug_log.h"
#include "app/text_helpers.h"
#include "graphics/image_codec.h"
#include "graphics/image_registries.h"
#include "tests/engine/engine_game.h"

namespace {

using engine_test::FakeMessageBox;
using engine_test::GameApp;
using engine_test::GameTest;
using engine_test::TestApp;

// Loads nothing; counts the calls and its own destruction.
class ProbeCodec : public CImageCodec {
public:
    ProbeCodec(int* loads, int* destroyed) : m_loads(loads), m_destroyed(destroyed) {}
    ~ProbeCodec() override {
        if (m_destroyed != nullptr) ++*m_destroyed;
    }
    int Load(CImage*, CFile*) override { return ++*m_loads, 2; }
    int LoadFile(CImage*, const char*) override { return ++*m_loads, 1; }
    CImage* LoadNew(const char*) override { return ++*m_loads, nullptr; }
    int Save(CImage*, const char*) override { return 2; }

private:
    int* m_loads;
    int* m_destroyed;
};

class PlugInManagerDirect : public ::testing::Test {
protected:
    // Runs body with an engine built inside a running window application.
    void WithEngine(const std::function<void(CEngine&, CPlugInManager&)>& body) {
        TestApp app;
        app.onRun = [&](TestApp& self) {
            CEngine engine(self);
            body(engine, engine.GetPlugInManager());
        };
        ASSERT_EQ(app.Run(), CWindowApp::kRan);
    }
};

TEST_F(PlugInManagerDirect, CreatedObjectsAreFreshAndDestroyAcceptsNull) {
    WithEngine([](CEngine&, CPlugInManager& manager) {
        CFrameClockTimer* timer = manager.CreateTimer();
        ASSERT_NE(timer, nullptr);
        EXPECT_LT(timer->Elapsed(), 1000u);
        manager.DestroyTimer(timer);

        CFile* file = manager.CreateFile();
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->GetHandle(), ORV_INVALID_HANDLE);
        manager.DestroyFile(file);

        CImage* image = manager.CreateImage();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetFormat(), ORV_PIXEL_NONE);
        manager.DestroyImage(image);

        CFont* font = manager.CreateFont();
        ASSERT_NE(font, nullptr);
        EXPECT_GT(font->GetHeight(), 0);
        manager.DestroyFont(font);

        CImageCodec* codec = manager.CreateImageCodec();
        ASSERT_NE(codec, nullptr);
        EXPECT_NE(codec, CurrentImageCodec());
        manager.DestroyImageCodec(codec);

        manager.DestroyTimer(nullptr);
        manager.DestroyFile(nullptr);
        manager.DestroyImage(nullptr);
        manager.DestroyFont(nullptr);
        manager.DestroyImageCodec(nullptr);
    });
}

// A plug-in that destroys an object twice, through the wrong kind of slot,
// or hands back something the engine owns must not bring the engine down:
// only live objects of the manager's own making are deleted, each once.
TEST_F(PlugInManagerDirect, DestroySlotsDeleteOnlyLiveObjectsOfTheirOwnMaking) {
    DeleteFileA("debug.txt");
    int destroyed = 0;
    WithEngine([&](CEngine& engine, CPlugInManager& manager) {
        ASSERT_EQ(engine.GetScreen().Create(16, 8, ORV_PIXEL_BGRX32), 0);
        CImage* image = manager.CreateImage();
        ASSERT_NE(image, nullptr);
        manager.DestroyImage(image);
        manager.DestroyImage(image);  // the second time: ignored

        // Any destroy slot takes any object the manager made.
        CFile* file = manager.CreateFile();
        ASSERT_NE(file, nullptr);
        manager.DestroyImage(reinterpret_cast<CImage*>(file));
        manager.DestroyFile(file);  // already gone: ignored

        // The back buffer is the engine's: it stays usable.
        CImage* backBuffer = manager.GetBackBuffer();
        manager.DestroyImage(backBuffer);
        EXPECT_EQ(backBuffer->GetWidth(), 16);
        EXPECT_EQ(backBuffer->FillRect(0xFF00FF00u, nullptr), 0);

        // Text a plug-in's font rendered comes from the engine's factory:
        // the plug-in frees it through the manager like its own images.
        CFont* font = manager.CreateFont();
        ASSERT_NE(font, nullptr);
        CImage* text = font->Render("A");
        ASSERT_NE(text, nullptr);
        manager.DestroyImage(text);
        manager.DestroyFont(font);

        // An object the plug-in made itself is not the manager's to free.
        ProbeCodec own(&destroyed, &destroyed);
        manager.DestroyImageCodec(&own);
        EXPECT_EQ(destroyed, 0);
    });
    // "CPlugInManager : " and then the Shift-JIS text; one line per ignored call.
    const std::string log = testfiles::ReadFile("debug.txt");
    size_t lines = 0;
    for (size_t at = log.find("CPlugInManager : \x83\x76"); at != std::string::npos;
         at = log.find("CPlugInManager : \x83\x76", at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 4u) << log;
}

// Lines of debug.txt that start with text.
size_t LogLinesStartingWith(const std::string& text) {
    const std::string log = testfiles::ReadFile("debug.txt");
    size_t lines = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
        if (at == 0 || log[at - 1] == '\n') ++lines;
    }
    return lines;
}

const char kRefusedDestroy[] = "CPlugInManager : \x83\x76";

// Images that the engine's factory made and the engine deleted itself (a
// font's supersampled text, the image of a failed LoadNew) are not the
// manager's any more: a later destroy of such an address must not free it
// again, whatever lives there by then.
TEST_F(PlugInManagerDirect, ImagesTheEngineDeletedItselfAreForgotten) {
    DeleteFileA("debug.txt");
    testfiles::WriteFile("broken.bmp", "no picture in here");
    WithEngine([](CEngine& engine, CPlugInManager& manager) {
        const CPlugInManagerImpl& own = engine.GetPlugInManager();
        const size_t before = own.TrackedCount();

        CFont* font = manager.CreateFont();
        ASSERT_NE(font, nullptr);
        CImage* smooth = font->RenderSmooth("Ab");
        ASSERT_NE(smooth, nullptr);
        EXPECT_EQ(own.TrackedCount(), before + 2);  // the font and the text it returned
        manager.DestroyImage(smooth);

        CImageCodec* codec = manager.CreateImageCodec();
        ASSERT_NE(codec, nullptr);
        for (const char* path : {"missing.png", "broken.bmp"}) {
            EXPECT_EQ(codec->LoadNew(path), nullptr) << path;
            EXPECT_EQ(CurrentImageCodec()->LoadNew(path), nullptr) << path;
        }
        EXPECT_EQ(own.TrackedCount(), before + 2);  // the font and the codec

        // The engine's own delete of a factory image, then a plug-in's
        // destroy of the stale pointer: refused, not a second free.
        CImage* gone = CurrentImageFactory()->CreateImage();
        ASSERT_NE(gone, nullptr);
        EXPECT_EQ(own.TrackedCount(), before + 3);
        delete gone;
        EXPECT_EQ(own.TrackedCount(), before + 2);
        manager.DestroyImage(gone);

        manager.DestroyImageCodec(codec);
        manager.DestroyFont(font);
        EXPECT_EQ(own.TrackedCount(), before);
    });
    EXPECT_EQ(LogLinesStartingWith(kRefusedDestroy), 1u) << testfiles::ReadFile("debug.txt");
}

// The codec a plug-in installed is what every image load runs: destroying it
// is refused, through any slot, until another codec has taken its place.
TEST_F(PlugInManagerDirect, TheInstalledCodecCannotBeDestroyed) {
    DeleteFileA("debug.txt");
    WithEngine([](CEngine& engine, CPlugInManager& manager) {
        const CPlugInManagerImpl& own = engine.GetPlugInManager();
        CImageCodec* codec = manager.CreateImageCodec();
        ASSERT_NE(codec, nullptr);
        manager.SetImageCodec(codec);
        const size_t tracked = own.TrackedCount();
        manager.DestroyImageCodec(codec);
        manager.DestroyImage(reinterpret_cast<CImage*>(codec));
        EXPECT_EQ(own.TrackedCount(), tracked);
        ASSERT_EQ(CurrentImageCodec(), codec);

        // Loads and saves still run through it.
        CImage* image = manager.CreateImage();
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->Create(3, 2, ORV_PIXEL_BGR24), 0);
        ASSERT_EQ(image->FillRect(0xFF102030u, nullptr), 0);
        EXPECT_EQ(image->SaveToFile("kept.bmp"), 0);
        CImage* loaded = CurrentImageCodec()->LoadNew("kept.bmp");
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetWidth(), 4);  // BMP rows are stored four pixels wide
        OrvColor pixel = 0;
        EXPECT_EQ(loaded->GetPixel(&pixel, 1, 1), 0);
        EXPECT_EQ(pixel & 0xFFFFFFu, 0x102030u);
        manager.DestroyImage(loaded);
        manager.DestroyImage(image);

        // Replaced, it is the plug-in's to destroy again.
        CImageCodec* next = manager.CreateImageCodec();
        ASSERT_NE(next, nullptr);
        manager.SetImageCodec(next);
        manager.DestroyImageCodec(codec);
        EXPECT_EQ(own.TrackedCount(), tracked);  // one codec more, one less
        // Give the thread an owned codec back before the plug-in's goes.
        ImageCodecRegistry().Set(SharedPtr<CImageCodec>(new CStandardImageCodec()));
        manager.DestroyImageCodec(next);
        EXPECT_EQ(own.TrackedCount(), tracked - 1);
    });
    EXPECT_EQ(LogLinesStartingWith("CPlugInManager : the image codec in use cannot be destroyed"), 2u)
        << testfiles::ReadFile("debug.txt");
    EXPECT_EQ(LogLinesStartingWith(kRefusedDestroy), 0u);
}

TEST_F(PlugInManagerDirect, EngineObjectsAreTheEnginesOwn) {
    WithEngine([](CEngine& engine, CPlugInManager& manager) {
        EXPECT_EQ(manager.GetDirtyRectList(), &engine.GetDirtyRectList());
        EXPECT_EQ(manager.GetScriptEngine(), &engine.GetScriptEngine());
        EXPECT_EQ(manager.GetWindowHandle(), engine.GetHwnd());
        CImage* backBuffer = manager.GetBackBuffer();
        EXPECT_EQ(backBuffer, engine.GetScreen().GetBackBuffer().Get());
        ASSERT_EQ(engine.GetScreen().Create(40, 30, ORV_PIXEL_BGRX32), 0);
        EXPECT_EQ(manager.GetBackBuffer(), backBuffer);
        EXPECT_EQ(backBuffer->GetWidth(), 40);
    });
}

TEST_F(PlugInManagerDirect, SetImageCodecReplacesTheThreadsCodecAndIgnoresNull) {
    int engineCodecLoads = 0;
    int engineCodecDestroyed = 0;
    int pluginLoads = 0;
    ProbeCodec pluginCodec(&pluginLoads, nullptr);
    DeleteFileA("debug.txt");
    WithEngine([&](CEngine&, CPlugInManager& manager) {
        // Stands for the codec the engine registered, owned by the registry.
        ImageCodecRegistry().Set(SharedPtr<CImageCodec>(new ProbeCodec(&engineCodecLoads, &engineCodecDestroyed)));
        CImageCodec* before = CurrentImageCodec();

        manager.SetImageCodec(nullptr);
        EXPECT_EQ(CurrentImageCodec(), before);
        EXPECT_EQ(engineCodecDestroyed, 0);

        manager.SetImageCodec(&pluginCodec);
        EXPECT_EQ(CurrentImageCodec(), &pluginCodec);
        EXPECT_EQ(engineCodecDestroyed, 1);

        CImage* image = manager.CreateImage();
        ASSERT_NE(image, nullptr);
        EXPECT_NE(image->LoadFromFile("missing.png"), 0);
        manager.DestroyImage(image);
        EXPECT_EQ(pluginLoads, 1);
        EXPECT_EQ(engineCodecLoads, 0);
        // The plug-in's codec is never the registry's to delete: put an
        // owned one back before it goes out of scope.
        ImageCodecRegistry().Set(SharedPtr<CImageCodec>(new CStandardImageCodec()));
    });
    EXPECT_NE(testfiles::ReadFile("debug.txt").find("SetImageCodec"), std::string::npos);
}

TEST_F(PlugInManagerDirect, TheFactoryIsTheThreadsOnlyWhileTheEngineExists) {
    CImageFactory* during = nullptr;
    WithEngine([&](CEngine&, CPlugInManager&) { during = CurrentImageFactory(); });
    EXPECT_NE(during, nullptr);
    EXPECT_EQ(CurrentImageFactory(), nullptr);
}

using PlugInModules = GameTest;

TEST_F(PlugInModules, EachModuleWithTheExportGetsTheSameManagerInImportOrderBeforeInitialize) {
    Compile(
        "importDll \"mgr_b.dll\"\n"
        "importDll \"mgr_none.dll\"\n"
        "importDll \"mgr_a.dll\"\n"
        "function Initialize() {\n"
        "    Test::Log(MgrA::HasManager());\n"
        "    Test::Log(MgrB::HasManager());\n"
        "    Test::Log(MgrNone::HasManager());\n"
        "}\n"
        "function main() {\n"
        "    Test::Log(MgrA::Manager() == MgrB::Manager());\n"
        "    Test::Log(MgrA::Manager() == Test::Hook(0));\n"
        "    Test::Log(MgrA::Window() == Test::Hook(1));\n"
        "    return 0;\n"
        "}\n");
    m_hook = [&](int n) {
        if (n == 0) return static_cast<int>(reinterpret_cast<intptr_t>(&Engine().GetPlugInManager()));
        return static_cast<int>(reinterpret_cast<intptr_t>(Engine().GetHwnd()));
    };
    Play();
    EXPECT_EQ(m_log, (std::vector<int>{1, 1, 0, 1, 1, 1}));
    EXPECT_EQ(testfiles::ReadFile("manager_order.txt"), "MgrB\r\nMgrA\r\n");
}

// A timer a plug-in makes while the program loads counts from the start of
// the game, not from whenever the clock began (the machine's start).
TEST_F(PlugInModules, ATimerMadeWhileTheProgramLoadsCountsFromTheGamesStart) {
    Compile(
        "importDll \"mgr_a.dll\"\n"
        "function Initialize() { Test::Log(MgrA::LoadTimer()); }\n"
        "function main() {\n"
        "    int i;\n"
        "    for (i = 0; i < 6; i++) suspend;\n"
        "    Test::Log(MgrA::LoadTimer());\n"
        "    return 0;\n"
        "}\n");
    // As in a new process, where nothing has latched the frame clock yet.
    struct StoppedClock : CClock {
        OrvDword Now() override { return 0; }
        void Sleep(OrvDword) override {}
    } stopped;
    LatchFrameClock(stopped);
    Play();
    ASSERT_EQ(m_log.size(), 2u);
    // Made in SetPlugInManager and read in "Initialize", with no frame latched
    // in between.
    EXPECT_EQ(m_log[0], 0);
    EXPECT_GE(m_log[1], m_log[0]);
    // Six frames are 100 ms; the limit allows for a slow machine.
    EXPECT_GE(m_log[1], 80);
    EXPECT_LT(m_log[1], 60000);
}

// A program may name a DLL in a folder below the game's, never one outside
// it: that stops the game as a DLL that cannot be loaded does, and the log
// names it. The refused name is the real path of a working module.
TEST_F(PlugInModules, ADllOutsideTheGameFolderStopsTheStartWithTheLoadError) {
    char exe[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameA(nullptr, exe, MAX_PATH), 0u);
    std::string absolute(exe);
    absolute = absolute.substr(0, absolute.find_last_of("\\/") + 1) + "mgr_a.dll";
    testfiles::MakeDir("plug");
    testfiles::WriteFile("plug\\mgr_a.dll", testfiles::ReadFile(absolute));
    const struct {
        std::string dll;
        bool starts;
    } cases[] = {{"plug\\mgr_a.dll", true}, {absolute, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dll);
        DeleteFileA("debug.txt");
        FakeMessageBox::All().clear();
        m_log.clear();
        Compile("importDll \"" + c.dll + "\"\n"
                "function Initialize() { Test::Log(MgrA::HasManager()); }\n"
                "function main() { return 0; }\n");
        Play();
        // The compiler keeps DLL names in lower case.
        const std::string log = testfiles::ReadFile("debug.txt");
        const bool logged =
            log.find("CScriptEngine : " + textutil::AsciiLowerCopy(c.dll) + " : ") != std::string::npos;
        if (c.starts) {
            EXPECT_TRUE(FakeMessageBox::All().empty());
            EXPECT_EQ(m_log, (std::vector<int>{1}));
            EXPECT_FALSE(logged) << log;
        } else {
            ASSERT_EQ(FakeMessageBox::All().size(), 1u);
            EXPECT_EQ(FakeMessageBox::All()[0].text, engine_test::kScriptLoadFailed);
            EXPECT_TRUE(m_log.empty());
            EXPECT_TRUE(logged) << log;
        }
    }
}

TEST_F(PlugInModules, AModuleReachesEveryOperationThroughTheTable) {
    Compile(
        "importDll \"mgr_a.dll\"\n"
        "function main() {\n"
        "    Window::SetSize(64, 32);\n"
        "    Test::Log(MgrA::Probe(64));\n"
        "    Test::Log(MgrA::InstallCodec());\n"
        "    Test::Hook(0);\n"
        "    Test::Log(MgrA::CodecCalls());\n"
        "    return 0;\n"
        "}\n");
    m_hook = [&](int) {
        CImage* image = Engine().GetPlugInManager().CreateImage();
        image->LoadFromFile("nothing.png");
        Engine().GetPlugInManager().DestroyImage(image);
        return 0;
    };
    int dirty = 0;
    Play([&](GameApp&, CEngine& engine) {
        dirty = engine.GetDirtyRectList().GetCount();
        // The module is gone: its codec must not stay the thread's codec
        // for anything that loads images later in this process.
        ImageCodecRegistry().Set(SharedPtr<CImageCodec>(new CStandardImageCodec()));
    });
    EXPECT_EQ(m_log, (std::vector<int>{0x3FF, 0, 1}));
    EXPECT_EQ(dirty, 1);  // the rectangle the module added
}

}  // namespace
