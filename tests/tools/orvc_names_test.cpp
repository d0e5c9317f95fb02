// orvc's check of Namespace::Function names, as a game maker meets it: a
// copy of the tool with the drawing plug-in beside it (as in bin/), a game's
// source, and orvc compile, run and build refusing a name that neither the
// engine nor an imported plug-in registers, at its line. Also orvc names.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "script/compiler/compiler_messages.h"
#include "tests/files/scratch_dir.h"

#if !defined(_WIN32)
#include <sys/wait.h>
#endif

namespace {

namespace fs = std::filesystem;
namespace msg = orv_compiler_msg;

#if defined(_WIN32)
// The backslash matters on Windows: system() hands the command to cmd.exe, which would take the
// slash in "kit/orvc.exe" as the start of a switch. Both forms are relative to the current
// directory, like the other paths the tests write and read.
const char kTool[] = "kit\\orvc.exe";
#else
const char kTool[] = "kit/orvc";
#endif

struct ToolResult {
    int status;
    std::string out;
    std::string err;
};

// A file that cannot be opened reads as an empty string, so a missing script_error.txt becomes an
// empty list in Lines() and fails the comparison with an expected error. Binary mode keeps any
// "\r", which Lines() strips.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const fs::path& path, const std::string& bytes) {
    // A bare file name has no parent path, so there is no folder to make.
    if (!path.parent_path().empty()) fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A file that starts like a 32-bit Windows DLL and is none.
std::string WindowsDllStandIn() {
    // The buffer starts as zeros and each replacement keeps its length, so the fixed offsets below
    // hold and the bytes not set stay 0.
    std::string bytes(0x200, '\0');
    bytes.replace(0, 2, "MZ");
    // The header offset, stored low byte first: 0x80 is where the "PE" signature goes. The later
    // fields count from there: machine at 0x80 + 4 = 0x84, characteristics at 0x84 + 18 = 0x96,
    // the optional header at 0x84 + 20 = 0x98.
    bytes[0x3C] = static_cast<char>(0x80);
    // The explicit length keeps the two NULs; as a plain C string the literal would end after "PE"
    // and leave the buffer two bytes short.
    bytes.replace(0x80, 4, std::string("PE\0\0", 4));
    bytes[0x84] = 0x4C;  // i386
    bytes[0x85] = 0x01;
    bytes[0x96] = 0x02;  // characteristics 0x2102: a DLL
    bytes[0x97] = 0x21;
    bytes[0x98] = 0x0B;  // PE32
    bytes[0x99] = 0x01;
    return bytes;
}

// Runs the copied tool through the shell and waits for it. system() yields just a status, so both
// streams go to files, which the next call overwrites; the result holds its own copies of the
// texts.
ToolResult Orvc(const std::string& args) {
    const std::string command = std::string(kTool) + " " + args + " >tool_out.txt 2>tool_err.txt";
    const int raw = system(command.c_str());
    ToolResult result;
#if defined(_WIN32)
    result.status = raw;
#else
    // POSIX system() returns a wait status, not the exit code, so the code has to be extracted. A
    // tool ended by a signal gives -1, which none of the tests expects.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
    result.out = Read("tool_out.txt");
    result.err = Read("tool_err.txt");
    return result;
}

// Splits at "\n" and drops one "\r" before it, so the same expectations serve both platforms.
// "a\r\n\nb" gives "a", "" and "b"; a final newline adds no empty entry, and empty text gives no
// lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class OrvcNames : public ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        fs::create_directories("kit");
        // The tool is copied so that its own folder is kit, where it looks for plug-ins that are
        // not in the game's folder.
        fs::copy_file(ORVC_PATH, kTool);
        fs::copy_file(ORVDRAW_PATH, "kit/orvdraw.dll");
        // The build command stops with status 2 before compiling when Orvane.exe is missing beside
        // the tool. It checks just that the file exists at that point, so any content lets the
        // test reach the name check.
        Write("kit/Orvane.exe", "the engine");
    }
};

// One program and what compiling it must give. An empty error marks a program that must compile,
// in which case hint is not used.
struct Mistake {
    const char* what;
    std::string program;     // game/main.orv
    std::string error;       // the line of script_error.txt; empty: compiles
    std::string hint;        // a part of stderr
};

std::vector<Mistake> Mistakes() {
    const std::string function = msg::kUnregisteredFunction;
    const std::string space = msg::kUnregisteredNamespace;
    const std::string dll = std::string(msg::kImportDllPrefix);
    const std::string head = "importDll \"orvdraw.dll\"\nfunction main() {\n    int x;\n";
    return {
        {"misspelled function of the drawing plug-in", head + "    Draw::Fil(1);\n    return 0;\n}\n",
         "game/main.orv(4) : Draw::Fil" + function, "did you mean Draw::Fill? (Draw is registered by orvdraw.dll)"},
        {"misspelled function of the engine", head + "    Draw::Fill(0);\n    Mouse::GetPoss(&x, &x);\n    return 0;\n}\n",
         "game/main.orv(5) : Mouse::GetPoss" + function, "did you mean Mouse::GetPos?"},
        {"unknown namespace", head + "    Zork::Bar();\n    return 0;\n}\n", "game/main.orv(4) : Zork" + space,
         "registered namespaces: Mouse, Key, Window, Sound, Movie, Draw"},
        {"a function used as a namespace", head + "\n    Draw::Fill::X();\n    return 0;\n}\n",
         "game/main.orv(5) : Draw::Fill" + space, "Draw::Fill is a function"},
        {"unknown nested namespace", head + "    Window::Screen::Set(1);\n    return 0;\n}\n",
         "game/main.orv(4) : Window::Screen" + space, "Window (registered by the engine) has no namespace Screen"},
        {"the plug-in not imported",
         "function main() {\n    Window::SetTitle(\"x\");\n    Draw::Fill(0);\n    return 0;\n}\n",
         "game/main.orv(3) : Draw" + space, "importDll"},
        {"a DLL that is no library", "importDll \"orvdraw.dll\"\nimportDll \"broken.dll\"\nfunction main() { return 0; }\n",
         "game/main.orv(2) : " + dll + "broken.dll" + msg::kImportDllNotLoaded, "the plug-in DLL broken.dll cannot be used"},
        {"a DLL that is nowhere", "\nimportDll \"Absent.dll\"\nfunction main() { return 0; }\n",
         "game/main.orv(2) : " + dll + "Absent.dll" + msg::kImportDllNotLoaded,
         "it is neither beside the program (in game) nor beside orvc"},
        {"a correct program",
         head + "    Draw::Fill(0);\n    Mouse::GetPos(&x, &x);\n    Window::SetSize(640, 480);\n"
                "    Key::RegKey(0, 32);\n    Sound::Create();\n    Movie::IsPlay();\n    return 0;\n}\n",
         "", ""},
    };
}

// Each mistake fails orvc compile at its line, in script_error.txt and on
// stderr with a hint, and no program is written; a correct program compiles.
TEST_F(OrvcNames, CompileNamesEachMistakeAtItsLine) {
    for (const Mistake& m : Mistakes()) {
        // Output of the previous row has to go: an old main.ac would break the check that no
        // program is written, and an old script_error.txt could pass for this row's.
        fs::remove_all("game");
        fs::remove("script_error.txt");
        Write("game/main.orv", m.program);
        Write("game/broken.dll", "a text file, not a library at all, though it has the name of one\n");
        const ToolResult r = Orvc("compile game/main.orv");
        if (m.error.empty()) {
            EXPECT_EQ(0, r.status) << m.what << ": " << r.err;
            EXPECT_TRUE(fs::exists("game/main.ac")) << m.what;
            EXPECT_EQ("", r.err) << m.what;
            continue;
        }
        EXPECT_EQ(1, r.status) << m.what << ": " << r.err;
        // The whole list is compared, so a second error following from the same mistake fails the
        // test too.
        EXPECT_EQ(std::vector<std::string>{m.error}, Lines(Read("script_error.txt"))) << m.what << ": " << r.err;
        // Cuts the place out of the expected line, separator included: "game/main.orv(4) :
        // Draw::Fil..." gives "game/main.orv(4) : ". The full message is compared in
        // script_error.txt above; stderr is searched for the place and the hint.
        const std::string where = m.error.substr(0, m.error.find(" : ") + 3);
        EXPECT_NE(std::string::npos, r.err.find(where)) << m.what << ": " << r.err;
        EXPECT_NE(std::string::npos, r.err.find(m.hint)) << m.what << ": " << r.err;
        EXPECT_FALSE(fs::exists("game/main.ac")) << m.what;
    }
}

// run and build check the same way; --no-name-check leaves the check out.
TEST_F(OrvcNames, RunAndBuildCheckToo) {
    Write("game/main.orv", "function main() {\n    Mouse::Rest();\n    return 0;\n}\n");
    // The folder is left off because the run check adds "game/" itself.
    const std::string error = std::string("main.orv(2) : Mouse::Rest") + msg::kUnregisteredFunction;

    ToolResult r = Orvc("run game/main.orv");
    EXPECT_EQ(1, r.status) << r.err;
    EXPECT_NE(std::string::npos, r.err.find("did you mean Mouse::Reset?")) << r.err;
    EXPECT_EQ(std::vector<std::string>{"game/" + error}, Lines(Read("script_error.txt")));
    fs::remove("script_error.txt");

    r = Orvc("build game out");
    EXPECT_EQ(1, r.status) << r.err;
    EXPECT_NE(std::string::npos, r.err.find("main.orv(2) : ")) << r.err;
    // The build compiles in a temporary folder before it creates OUT_DIR, so a compile error
    // leaves no output folder behind.
    EXPECT_FALSE(fs::exists("out"));

    // The same source compiles here, which shows that the refusals above came from the name check
    // alone.
    r = Orvc("compile --no-name-check game/main.orv");
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_TRUE(fs::exists("game/main.ac"));
}

// A Windows DLL: the Windows build loads it (this stand-in fails as a DLL
// that cannot be loaded); the host build cannot, says so once, and checks
// the engine's names all the same.
TEST_F(OrvcNames, AWindowsDllOnEachBuild) {
    Write("game/winonly.dll", WindowsDllStandIn());
    Write("game/main.orv",
          "importDll \"winonly.dll\"\nfunction main() {\n    WinOnly::Go();\n    WinOnly::Stop();\n"
          "    Key::GetKy(1);\n    return 0;\n}\n");
    const ToolResult r = Orvc("compile game/main.orv");
    EXPECT_EQ(1, r.status) << r.err;
    const std::vector<std::string> errors = Lines(Read("script_error.txt"));
#if defined(_WIN32)
    EXPECT_EQ((std::vector<std::string>{std::string("game/main.orv(1) : ") + msg::kImportDllPrefix + "winonly.dll" +
                                        msg::kImportDllNotLoaded,
                                        std::string("game/main.orv(5) : Key::GetKy") + msg::kUnregisteredFunction}),
              errors)
        << r.err;
    EXPECT_NE(std::string::npos, r.err.find("the system cannot load it")) << r.err;
#else
    // Here the import itself is no error: the one line expected is the engine's misspelled name.
    EXPECT_EQ(std::vector<std::string>{std::string("game/main.orv(5) : Key::GetKy") + msg::kUnregisteredFunction},
              errors)
        << r.err;
    const std::string note = "cannot check the names of plug-in namespaces here (WinOnly)";
    const size_t at = r.err.find(note);
    EXPECT_NE(std::string::npos, at) << r.err;
    // The program calls WinOnly twice, so a note printed per call would be found again after the
    // first.
    EXPECT_EQ(std::string::npos, r.err.find(note, at + 1)) << "said once: " << r.err;
#endif
}

TEST_F(OrvcNames, NamesListsWhatAScriptMayCall) {
    ToolResult r = Orvc("names");
    ASSERT_EQ(0, r.status) << r.err;
    std::vector<std::string> lines = Lines(r.out);
    for (const char* name : {"Mouse::GetLButton", "Mouse::IsDownWheel", "Key::RegKey", "Window::SetSize",
                             "Window::Center", "Sound::Create", "Sound::IsLoop", "Movie::Open", "Movie::IsPlay"}) {
        EXPECT_TRUE(Has(lines, name)) << name << "\n" << r.out;
    }
    // With no plug-in given, just the engine's names are listed.
    EXPECT_FALSE(Has(lines, "Draw::Fill"));
    EXPECT_EQ("Mouse::GetLButton", lines.front());

    // A DLL given by path, and the DLLs a source imports (found beside orvc).
    Write("game/main.orv", "importDll \"ORVDRAW.DLL\"\nfunction main() { return 0; }\n");
    // The source spells the import in capitals while the file is kit/orvdraw.dll, so the second
    // run also needs a match that ignores case, in the tool's folder.
    for (const char* args : {"names kit/orvdraw.dll", "names game/main.orv"}) {
        r = Orvc(args);
        ASSERT_EQ(0, r.status) << args << ": " << r.err;
        lines = Lines(r.out);
        EXPECT_TRUE(Has(lines, "Mouse::GetPos")) << args;
        EXPECT_TRUE(Has(lines, "Draw::Fill")) << args;
        EXPECT_TRUE(Has(lines, "Draw::Frame")) << args;
    }

    r = Orvc("names game/absent.dll");
    // An absent file is status 2, the shared failure status, not the 1 that compile errors give.
    EXPECT_EQ(2, r.status);
    EXPECT_NE(std::string::npos, r.err.find("absent.dll")) << r.err;
}

}  // namespace
