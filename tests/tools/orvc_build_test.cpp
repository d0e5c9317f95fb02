// orvc build as a game maker runs it: a copy of the tool in a folder of its
// own (with the engine and a plug-in beside it, as in bin/), a game's source
// folder, and the folder it makes, which the engine's own file lookup must
// read exactly as the game needs it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "files/pak_reader.h"
#include "plugin/CFile.h"
#include "script/runtime/debug_info.h"
#include "script/runtime/program_image.h"
#include "tests/files/scratch_dir.h"

#if defined(_WIN32)
#include <windows.h>

#include "graphics/dib_image.h"
#include "graphics/image_codec.h"
#else
#include <sys/wait.h>
#endif

namespace {

namespace fs = std::filesystem;

#if defined(_WIN32)
const char kTool[] = "kit\\orvc.exe";
#else
const char kTool[] = "kit/orvc";
#endif

struct ToolResult {
    int status;
    std::string out;
    std::string err;
};

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path().empty() ? fs::path(".") : path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The beginning of a Windows PE file: machine, characteristics and
// optional-header magic as given (by default a 32-bit i386 DLL), then text
// that tells plug-ins apart.
std::string PeFile(const std::string& text, uint16_t machine = 0x014C, uint16_t characteristics = 0x2102,
                   uint16_t magic = 0x010B) {
    std::string bytes(0x200, '\0');
    auto put16 = [&bytes](size_t at, uint16_t v) {
        bytes[at] = static_cast<char>(v & 0xFF);
        bytes[at + 1] = static_cast<char>(v >> 8);
    };
    bytes[0] = 'M';
    bytes[1] = 'Z';
    put16(0x3C, 0x80);  // e_lfanew
    bytes.replace(0x80, 4, std::string("PE\0\0", 4));
    put16(0x84, machine);
    put16(0x94, 0xE0);  // size of the optional header
    put16(0x96, characteristics);
    put16(0x98, magic);
    return bytes + text;
}

// Runs "orvc build" + args from the copy in kit/, with tmp/ as the folder
// for temporary files.
ToolResult Build(const std::string& args) {
    fs::create_directories("tmp");
#if defined(_WIN32)
    const std::string temporary = "set \"TMP=" + fs::absolute("tmp").string() + "\" && ";
#else
    const std::string temporary = "TMPDIR=" + fs::absolute("tmp").string() + " ";
#endif
    const std::string command =
        // The kit's plug-ins are stand-ins that no loader can load: the check
        // of the names a program calls is left out (orvc_names_test has it).
        temporary + std::string(kTool) + " build --no-name-check " + args + " >build_out.txt 2>build_err.txt";
    const int raw = system(command.c_str());
    ToolResult result;
#if defined(_WIN32)
    result.status = raw;
#else
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
    result.out = Read("build_out.txt");
    result.err = Read("build_err.txt");
    return result;
}

// The bytes the engine reads for name with out/ as its folder: the loose
// file, else the archive of its nearest folder. "missing" when it finds
// nothing.
std::string EngineReads(const std::string& name) {
    const fs::path home = fs::current_path();
    EXPECT_TRUE(os::SetCurrentDir("out"));
    std::string bytes = "missing";
    CFile file;
    if (file.OpenRead(name.c_str(), false) == CFile::kOk) {
        bytes.assign(reinterpret_cast<const char*>(file.GetData()), file.GetSize());
        if (file.IsOnDisk()) {
            std::string disk(file.GetSize(), '\0');
            file.Read(&disk[0], file.GetSize());
            bytes = disk;
        }
    }
    file.Close();
    os::SetCurrentDir(home.string().c_str());
    return bytes;
}

class OrvcBuild : public ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        fs::create_directories("kit");
        fs::copy_file(ORVC_PATH, kTool);
        Write("kit/Orvane.exe", "the engine");
        Write("kit/orvdraw.dll", PeFile("the drawing plug-in"));
        Write("kit/unused.dll", "not imported");
    }

    // A game with an import of its own folder's code, a plug-in of its own,
    // data at the top level and in folders, and files that must not ship.
    void WriteGame() {
        Write("game/main.orv",
              "importDll \"orvdraw.dll\"\n"
              "importDll \"Mine.DLL\"\n"
              "import \"lib/consts.txt\"\n"
              "import \"shared.orv\"\n"
              "function main() { return LIVES + twice(2); }\n");
        Write("game/shared.orv", "import \"lib/more.orv\"\nfunction twice(int x) { return x * 2; }\n");
        Write("game/lib/consts.txt", "const LIVES = 3;\n");
        Write("game/lib/more.orv", "const UNUSED = 1;\n");
        Write("game/lib/level1.map", "level one");
        Write("game/mine.dll", PeFile("a game's own plug-in"));
        Write("game/title.png", "title image");
        Write("game/Orvane.exe", "an old engine");
        Write("game/data/img/ship.png", "ship image");
        Write("game/data/img/deep/boss.png", "boss image");
        Write("game/data/readme.txt", "data readme");
        Write("game/sound/bgm.ogg", "music");
        Write("game/script_error.txt", "old errors");
        Write("game/asm/main.ac_", "old listing");
    }
};

TEST_F(OrvcBuild, MakesAFolderWhoseFilesTheEngineFinds) {
    WriteGame();
    const ToolResult r = Build("game out");
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ("", r.err);
    EXPECT_NE(std::string::npos, r.out.find("ready to run")) << r.out;

    // The program, compiled, naming both plug-ins.
    ProgramImage image;
    ProgramSymbols symbols;
    std::string error;
    ASSERT_EQ(0, ReadPrecompiledFile("out/main.ac", image, symbols, error)) << error;
    EXPECT_EQ((std::vector<std::string>{"orvdraw.dll", "mine.dll"}), symbols.dlls);
    EXPECT_FALSE(fs::exists("game/main.ac")) << "the compile's by-product is cleaned up";

    // The engine, the plug-ins (the game's own one from its folder, under the
    // name the program gives), and nothing that was not imported.
    EXPECT_EQ("the engine", Read("out/Orvane.exe"));
    EXPECT_EQ(PeFile("the drawing plug-in"), Read("out/orvdraw.dll"));
    EXPECT_EQ(PeFile("a game's own plug-in"), EngineReads("mine.dll"));
    EXPECT_FALSE(fs::exists("out/unused.dll"));

    // What the output holds: top-level data loose, each folder one archive.
    std::vector<std::string> entries;
    for (const fs::directory_entry& e : fs::directory_iterator("out")) entries.push_back(e.path().filename().string());
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ((std::vector<std::string>{"Orvane.exe", "data.pak", "lib.pak", "main.ac", "main.acd", "mine.dll",
                                        "orvdraw.dll", "sound.pak", "title.png"}),
              entries);

    // The data as the engine reads it, with either slash and any case.
    const struct {
        const char* name;
        const char* bytes;
    } reads[] = {
        {"title.png", "title image"},
        {"data/img/ship.png", "ship image"},
        {"data\\IMG\\Ship.png", "ship image"},
        {"data/img/deep/boss.png", "boss image"},
        {"data/readme.txt", "data readme"},
        {"sound/bgm.ogg", "music"},
        {"lib/level1.map", "level one"},
        // Compiled in or only for the build: not shipped.
        {"lib/consts.txt", "missing"},
        {"lib/more.orv", "missing"},
        {"shared.orv", "missing"},
        {"main.orv", "missing"},
        {"script_error.txt", "missing"},
        {"asm/main.ac_", "missing"},
    };
    for (const auto& read : reads) EXPECT_EQ(read.bytes, EngineReads(read.name)) << read.name;

    // The compile's own files stay in its temporary folder, which is gone.
    EXPECT_FALSE(fs::exists("debug.txt"));
    EXPECT_FALSE(fs::exists("script_error.txt"));
    EXPECT_TRUE(fs::is_empty("tmp"));
}

TEST_F(OrvcBuild, AnOutputFolderInsideTheSourceIsNotShippedAgain) {
    WriteGame();
    ASSERT_EQ(0, Build("game game/dist").status);
    // A second build over the first one.
    const ToolResult again = Build("game game/dist");
    ASSERT_EQ(0, again.status) << again.err;
    fs::rename("game/dist", "out");
    EXPECT_FALSE(fs::exists("out/dist.pak"));
    EXPECT_EQ("ship image", EngineReads("data/img/ship.png"));
    EXPECT_FALSE(fs::exists("out/~orvc-build-marker.tmp"));
}

TEST_F(OrvcBuild, ExistingMainAcBesideTheSourceStays) {
    WriteGame();
    Write("game/main.ac", "kept");
    ASSERT_EQ(0, Build("game out").status);
    EXPECT_EQ("kept", Read("game/main.ac")) << "the source folder is not written";
    ProgramImage image;
    ProgramSymbols symbols;
    std::string error;
    EXPECT_EQ(0, ReadPrecompiledFile("out/main.ac", image, symbols, error)) << error;
}

// --utf8 converts a UTF-8 source as compile does: the shipped program holds
// the text in Shift-JIS.
TEST_F(OrvcBuild, Utf8SourcesAreConvertedOnRequest) {
    Write("game/main.orv", "function main() {\n  return \"\xE3\x81\x82\";\n}\n");  // "あ"
    const ToolResult built = Build("--utf8 game out");
    ASSERT_EQ(0, built.status) << built.err;
    const std::string program = Read("out/main.ac");
    EXPECT_NE(std::string::npos, program.find("\x82\xA0")) << "Shift-JIS of the text";
    EXPECT_EQ(std::string::npos, program.find("\xE3\x81\x82")) << "no UTF-8 left";
}

// main.acd, the debug information of the main.ac shipped with it, is in
// the folder unless --release; a side file in the source folder never is.
TEST_F(OrvcBuild, DebugInformationIsShippedUnlessRelease) {
    WriteGame();
    Write("game/main.acd", "a stale side file");
    ASSERT_EQ(0, Build("game out").status);
    ProgramImage image;
    ProgramSymbols symbols;
    std::string error;
    ASSERT_EQ(0, ReadPrecompiledFile("out/main.ac", image, symbols, error)) << error;
    DebugInfo info;
    ASSERT_EQ(kDebugInfoRead, ReadDebugInfoFile("out/main.acd", image, &info, &error)) << error;
    // Named as in the source folder, not the temporary one.
    std::sort(info.files.begin(), info.files.end());
    EXPECT_EQ((std::vector<std::string>{"main.orv", "shared.orv"}), info.files);
    std::vector<std::string> functions;
    for (const DebugFunctionRow& f : info.functions) functions.push_back(f.name);
    EXPECT_EQ((std::vector<std::string>{"twice", "main"}), functions);

    // A release build over the first one: main.ac alone.
    const ToolResult release = Build("--release game out");
    ASSERT_EQ(0, release.status) << release.err;
    EXPECT_EQ(std::string::npos, release.out.find("main.acd")) << release.out;
    EXPECT_FALSE(fs::exists("out/main.acd"));
    EXPECT_TRUE(fs::exists("out/main.ac"));
    EXPECT_EQ("a stale side file", Read("game/main.acd")) << "the source folder is not written";
}

// Each mistake: its exit status, what stderr says, and no output folder.
TEST_F(OrvcBuild, MistakesAreNamed) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        const char* args;
        int status;
        std::vector<std::string> says;
    };
    const auto importing = [](const std::string& dll, const std::string& bytes) {
        return [dll, bytes] {
            Write("game/main.orv", "importDll \"" + dll + "\"\nfunction main() { return 0; }\n");
            Write("game/" + dll, bytes);
        };
    };
    std::vector<Case> cases = {
        {"no main.orv", [] { Write("game/other.orv", "function main() {}\n"); }, "game out", 2,
         {"main.orv not found", "game"}},
        {"no such folder", [] {}, "nowhere out", 2, {"nowhere/main.orv not found"}},
        {"compile error",
         [] { Write("game/main.orv", "function main() {\n  return 1 +;\n}\n"); }, "game out", 1,
         {"game/main.orv(", ") : ", "1 error(s)"}},
        // The console explains the Japanese message and names what the
        // language lacks, as compile does.
        {"construct the language lacks",
         [] { Write("game/main.orv", "function main() {\n  loop { continue; }\n  return 0;\n}\n"); }, "game out", 1,
         {"game/main.orv(", " -- ", "hint: the language has no 'continue'"}},
        // UTF-8 ("あ") is refused with the way out named.
        {"UTF-8 source",
         [] { Write("game/main.orv", "function main() {\n  return \"\xE3\x81\x82\";\n}\n"); }, "game out", 1,
         {"game/main.orv(2)", "--utf8"}},
        {"plug-in nowhere",
         [] { Write("game/main.orv", "importDll \"absent.dll\"\nfunction main() { return 0; }\n"); }, "game out", 2,
         {"\"absent.dll\"", "found neither in game nor beside orvc"}},
        {"plug-in outside the folder",
         [] { Write("game/main.orv", "importDll \"../up.dll\"\nfunction main() { return 0; }\n"); }, "game out", 2,
         {"\"../up.dll\"", "cannot be shipped"}},
        // The engine drops a trailing dot or space when it loads a DLL and
        // refuses such a name; the build refuses it as the engine does.
        {"plug-in name ending in a dot",
         [] { Write("game/main.orv", "importDll \"mine.dll.\"\nfunction main() { return 0; }\n"); }, "game out", 2,
         {"\"mine.dll.\"", "cannot be shipped", "ending in a dot or a space"}},
        {"engine missing",
         [] {
             Write("game/main.orv", "function main() { return 0; }\n");
             fs::remove("kit/Orvane.exe");
         },
         "game out", 2, {"Orvane.exe is missing"}},
        {"output is the source", [] { Write("game/main.orv", "function main() { return 0; }\n"); }, "game game/.",
         2, {"OUT_DIR must be another folder than SRC_DIR"}},
        {"usage", [] {}, "game", 2, {"usage: orvc build [--release] SRC_DIR OUT_DIR"}},
        // A loose file that the archive of its namesake folder would replace.
        {"data.pak beside data/",
         [] {
             Write("game/main.orv", "function main() { return 0; }\n");
             Write("game/Data.pak", "an old archive");
             Write("game/data/a.png", "image");
         },
         "game out", 2, {"Data.pak has the name of the archive made from the folder", "would replace it"}},
        // Plug-ins that are no 32-bit DLL.
        {"plug-in is text", importing("mine.dll", "just text, long enough to hold an MZ header's place...........\n"),
         "game out", 2, {"\"mine.dll\"", "is not a Windows DLL", "\"MZ\""}},
        {"plug-in is MZ without PE", importing("mine.dll", "MZ" + std::string(0x100, '\0')), "game out", 2,
         {"\"mine.dll\"", "without a PE header"}},
        {"plug-in is 64-bit", importing("mine.dll", PeFile("x64", 0x8664, 0x2022, 0x020B)), "game out", 2,
         {"\"mine.dll\"", "64-bit (x64)", "32-bit (i386)"}},
        {"plug-in is a program", importing("mine.dll", PeFile("exe", 0x014C, 0x0102)), "game out", 2,
         {"\"mine.dll\"", "program (.exe), not a DLL"}},
        {"source folder named like a device", [] {}, "com1 out", 2, {"SRC_DIR com1", "Windows device name"}},
        {"output folder named like a device",
         [] { Write("game/main.orv", "function main() { return 0; }\n"); }, "game out/NUL.dir", 2,
         {"OUT_DIR out/NUL.dir", "Windows device name"}},
    };
#if !defined(_WIN32)
    // On the host these names are ordinary files and links; Windows would
    // open the devices, and the link would ship a file from outside.
    const auto withFile = [](const std::string& name) {
        return [name] {
            Write("game/main.orv", "function main() { return 0; }\n");
            Write("game/" + name, "device?");
        };
    };
    cases.push_back({"aux.txt in the source", withFile("aux.txt"), "game out", 2, {"game/aux.txt: ", "device name"}});
    cases.push_back({"com1 in a folder", withFile("data/com1"), "game out", 2, {"game/data/com1: ", "device name"}});
    cases.push_back({"lpt1 as a folder", withFile("LPT1/x.png"), "game out", 2, {"game/LPT1: ", "device name"}});
    cases.push_back({"link out of the source",
                     [] {
                         Write("game/main.orv", "function main() { return 0; }\n");
                         Write("secret.txt", "not the game's");
                         fs::create_directories("game/data");
                         fs::create_symlink("../../secret.txt", "game/data/leak.txt");
                     },
                     "game out", 2, {"game/data/leak.txt is a symbolic link", "outside game"}});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all("game");
        fs::remove_all("out");
        Write("kit/Orvane.exe", "the engine");
        c.prepare();
        const ToolResult r = Build(c.args);
        EXPECT_EQ(c.status, r.status);
        for (const std::string& text : c.says) EXPECT_NE(std::string::npos, r.err.find(text)) << r.err;
        EXPECT_FALSE(fs::exists("out")) << "nothing is made";
        EXPECT_FALSE(fs::exists("game/main.ac"));
        EXPECT_FALSE(fs::exists("script_error.txt")) << "the compiler's files stay in its temporary folder";
        EXPECT_FALSE(fs::exists("debug.txt"));
        EXPECT_TRUE(fs::is_empty("tmp"));
    }
}

#if defined(_WIN32) && defined(ORVANE_PATH)
// Runs program (in its own folder) and waits up to ms for it to end; the
// exit code, or -1 when it did not end in time (it is then stopped).
int RunAndWait(const std::string& program, DWORD ms) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    std::string command = "\"" + program + "\"";
    const std::string folder = fs::path(program).parent_path().string();
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                        &process)) {
        return -2;
    }
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(process.hProcess, ms) == WAIT_OBJECT_0) {
        GetExitCodeProcess(process.hProcess, &code);
    } else {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, 5000);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

// The whole way: a game that draws with orvdraw.dll an image it loads from
// the archive orvc build made, built with the real engine and plug-in, runs
// in the built folder and saves what its screen shows.
TEST_F(OrvcBuild, TheBuiltFolderRunsInTheEngine) {
    fs::remove("kit/Orvane.exe");
    fs::remove("kit/orvdraw.dll");
    fs::copy_file(ORVANE_PATH, "kit/Orvane.exe");
    fs::copy_file(ORVDRAW_PATH, "kit/orvdraw.dll");
    fs::create_directories("game/data/img");
    fs::copy_file(DRAW_ORV_PATH, "game/draw.orv");
    CDIBImage tile;
    ASSERT_EQ(0, tile.Create(8, 4, ORV_PIXEL_BGR24));
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) tile.SetPixel(static_cast<OrvColor>(0x102030 * (x + 1) + 0x0F * y), x, y);
    }
    ASSERT_EQ(0, CStandardImageCodec().Save(&tile, "game/data/img/tile.png"));
    Write("game/main.orv",
          "importDll \"orvdraw.dll\"\n"
          "import \"draw.orv\"\n"
          "function Initialize() { Window::SetSize(64, 48); }\n"
          "function main() {\n"
          "  int scr, tile;\n"
          "  scr = Draw::Screen();\n"
          "  tile = Draw::Load(\"data/img/tile.png\");\n"
          "  Draw::Fill(scr, 0, 0, 64, 48, 0x405060, DRAW_COPY);\n"
          "  Draw::BlitStretch(scr, 4, 6, 16, 8, tile, 0, 0, 8, 4, DRAW_COPY);\n"
          "  Draw::Save(scr, \"shot.bmp\");\n"
          "  Window::Exit();\n"
          "  suspend;\n"
          "}\n");
    const ToolResult r = Build("game out");
    ASSERT_EQ(0, r.status) << r.err;
    ASSERT_FALSE(fs::exists("out/data")) << "the image is only in the archive";

    ASSERT_EQ(0, RunAndWait(fs::absolute("out/Orvane.exe").string(), 120000)) << Read("out/debug.txt");
    CDIBImage shot;
    ASSERT_EQ(0, CStandardImageCodec().LoadFile(&shot, "out/shot.bmp"));
    EXPECT_EQ(64, shot.GetWidth());
    EXPECT_EQ(48, shot.GetHeight());
    const struct {
        int x, y;
        OrvColor colour;
    } expected[] = {
        {0, 0, 0x405060}, {4, 6, 0x102030}, {5, 7, 0x102030}, {19, 13, 0x102030 * 8 + 0x0F * 3},
        {20, 6, 0x405060}, {4, 14, 0x405060}, {63, 47, 0x405060},
    };
    for (const auto& e : expected) {
        OrvColor colour = 1;
        EXPECT_EQ(0, shot.GetPixel(&colour, e.x, e.y));
        EXPECT_EQ(e.colour, colour) << e.x << ", " << e.y;
    }
}
#endif

}  // namespace
