// Run-time warnings of a compiled program name their place when the
// program's side file of debug information is beside it: the exact text,
// "\n" and "file(line) : function" in the box, both lines in debug.txt.
// Without the side file, or with one that is damaged or belongs to another
// compile, the warning is the exact text alone.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "natives/mouse_key_library.h"
#include "script/compiler/compile_driver.h"
#include "script/runtime/script_engine.h"
#include "tests/runtime/test_program.h"

namespace {

// "Mouse::GetWheelの引数の数がおかしい" in Shift-JIS.
#define SJIS_GETWHEEL_ARGS "Mouse::GetWheel\x82\xcc\x88\xf8\x90\x94\x82\xcc\x90\x94\x82\xaa\x82\xa8\x82\xa9\x82\xb5\x82\xa2"

const char kMain[] =
    "import \"lib/tick.orv\"\n"
    "function main() {\n"
    "  int r;\n"
    "  r = Tick(0);\n"
    "  return Mouse::GetWheel(1);\n"
    "}\n";
const char kTick[] =
    "function Tick(int d) {\n"
    "  int x;\n"
    "  x = 10 / d;\n"
    "  return x;\n"
    "}\n";

typedef std::vector<std::pair<std::string, std::string>> Shown;

// Compiles game/main.orv (with game/lib/tick.orv) to game/main.ac and its
// side file; main is the main file's text.
void CompileGame(const char* main) {
    testfiles::MakeDir("game");
    testfiles::MakeDir("game/lib");
    testfiles::WriteFile("game/main.orv", main);
    testfiles::WriteFile("game/lib/tick.orv", kTick);
    CScriptEngineImpl compiler;
    RegisterMouseKeyLibrary(compiler);
    ASSERT_EQ(0, CompileScript(compiler, "game/main.orv", CF_SAVE));
}

// Loads game/main.ac into an engine with the Mouse namespace, runs main to
// its end and returns the warnings shown.
Shown RunGame() {
    WarningCapture warnings;
    CScriptEngineImpl engine(nullptr, warnings.Sink());
    RegisterMouseKeyLibrary(engine);
    EXPECT_EQ(0, engine.Load("game/main.ac"));
    EXPECT_EQ(0, engine.Machine().Run());
    return warnings.Shown();
}

TEST(WarningPlace, SideFileAddsThePlaceToTheBoxAndTheDebugLog) {
    CompileGame(kMain);
    ASSERT_NE("", testfiles::ReadFile("game/main.acd"));
    remove("debug.txt");
    const Shown expected = {
        {"WARNING", SJIS_DIVISION_BY_ZERO "\nlib/tick.orv(3) : Tick"},
        {"WARNING", SJIS_GETWHEEL_ARGS "\nmain.orv(5) : main"},
    };
    EXPECT_EQ(expected, RunGame());
    EXPECT_EQ(testfiles::ReadFile("debug.txt"),
              SJIS_DIVISION_BY_ZERO LOG_LINE_END "lib/tick.orv(3) : Tick" LOG_LINE_END SJIS_GETWHEEL_ARGS LOG_LINE_END
              "main.orv(5) : main" LOG_LINE_END);
}

// What is beside main.ac, and the one debug log line that says so.
struct SideFileCase {
    const char* name;
    // Makes game/main.acd (or removes it) after the game was compiled.
    void (*prepare)();
    const char* logLine;  // "" when nothing is logged
};

std::string Damaged(std::string text, size_t at, const std::string& with) { return text.replace(at, 1, with); }

const SideFileCase kSideFiles[] = {
    {"no side file", [] { testfiles::RemoveFile("game/main.acd"); }, ""},
    {"side file of another compile",
     [] {
         // The same program with one more statement: another code size.
         const std::string current = testfiles::ReadFile("game/main.ac");
         CompileGame("import \"lib/tick.orv\"\nfunction main() {\n  int r;\n  r = 1;\n  r = Tick(0);\n"
                     "  return Mouse::GetWheel(1);\n}\n");
         testfiles::WriteFile("game/main.ac", current);
     },
     "CScriptEngine : game/main.acd : ignored (written for another compile of the program)"},
    {"side file of another compile of the same size",
     [] {
         // A constant changed: the same code size, another checksum.
         const std::string current = testfiles::ReadFile("game/main.ac");
         CompileGame("import \"lib/tick.orv\"\nfunction main() {\n  int r;\n  r = Tick(7);\n"
                     "  return Mouse::GetWheel(1);\n}\n");
         testfiles::WriteFile("game/main.ac", current);
     },
     "CScriptEngine : game/main.acd : ignored (written for another compile of the program)"},
    {"side file cut short",
     [] {
         const std::string text = testfiles::ReadFile("game/main.acd");
         testfiles::WriteFile("game/main.acd", text.substr(0, text.size() / 2));
     },
     "CScriptEngine : game/main.acd : ignored ("},
    {"side file naming a file index that does not exist",
     [] {
         std::string text = testfiles::ReadFile("game/main.acd");
         const size_t rows = text.find("lines ");
         const size_t firstRowEnd = text.find('\n', text.find('\n', rows) + 1);
         testfiles::WriteFile("game/main.acd", Damaged(text, firstRowEnd - 1, "9"));
     },
     "CScriptEngine : game/main.acd : ignored (line row out of order or out of range)"},
};

TEST(WarningPlace, WithoutAUsableSideFileTheWarningIsTheExactText) {
    const Shown exact = {{"WARNING", SJIS_DIVISION_BY_ZERO}, {"WARNING", SJIS_GETWHEEL_ARGS}};
    for (const SideFileCase& c : kSideFiles) {
        SCOPED_TRACE(c.name);
        CompileGame(kMain);
        c.prepare();
        remove("debug.txt");
        EXPECT_EQ(exact, RunGame());
        const std::string log = testfiles::ReadFile("debug.txt");
        if (c.logLine[0] == '\0') {
            EXPECT_EQ("", log);
        } else {
            // One line, and the warnings are not logged.
            EXPECT_EQ(0u, log.find(c.logLine)) << log;
            EXPECT_EQ(log.size() - std::string(LOG_LINE_END).size(), log.find(LOG_LINE_END)) << log;
        }
    }
}

// A compile keeps the information of what it compiled; the warnings name
// their place only once the caller asks for it (orvc run does).
TEST(WarningPlace, CompileInMemoryKeepsTheInformationWithoutUsingIt) {
    CompileGame(kMain);
    WarningCapture warnings;
    CScriptEngineImpl engine(nullptr, warnings.Sink());
    RegisterMouseKeyLibrary(engine);
    ASSERT_EQ(0, CompileScript(engine, "game/main.orv", CF_BIND));
    ASSERT_TRUE(engine.HasDebugInfo());
    EXPECT_EQ(0, engine.Machine().Run());
    const Shown exact = {{"WARNING", SJIS_DIVISION_BY_ZERO}, {"WARNING", SJIS_GETWHEEL_ARGS}};
    EXPECT_EQ(exact, warnings.Shown());

    // UseDebugInfo: the places of a program compiled in memory.
    ASSERT_EQ(0, CompileScript(engine, "game/main.orv", CF_BIND));
    ASSERT_TRUE(engine.UseDebugInfo());
    warnings.Clear();
    EXPECT_EQ(0, engine.Machine().Run());
    ASSERT_EQ(2u, warnings.Shown().size());
    EXPECT_EQ(SJIS_DIVISION_BY_ZERO "\nlib/tick.orv(3) : Tick", warnings.Shown()[0].second);
}

}  // namespace
