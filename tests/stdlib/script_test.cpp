// The script functions of orvstd.dll, called from compiled programs the way
// a game calls them: each namespace's main paths with exact values, every
// mistake with its result code and its one "WARNING" text, buffers that are
// never written past their capacity, the game clock on a frame clock the
// test moves, and saves in a folder of the test's own.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <direct.h>
#include <windows.h>
#undef CreateFile
#undef CreateFont
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "app/frame_clock.h"
#include "platform/os.h"
#include "plugin/CPlugInManager.h"
#include "random_gen.h"
#include "save_store.h"
#include "script/compiler/compile_driver.h"
#include "script/runtime/script_engine.h"
#include "tests/app/fake_clock.h"

namespace {

// Shift-JIS bytes of the plug-in's texts.
#define SJIS_ARG_COUNT "\x82\xcc\x88\xf8\x90\x94\x82\xcc\x90\x94\x82\xaa\x82\xa8\x82\xa9\x82\xb5\x82\xa2"
#define SJIS_NOT_READY                                                                                  \
    "\x83\x76\x83\x89\x83\x4f\x83\x43\x83\x93\x83\x7d\x83\x6c\x81\x5b\x83\x57\x83\x83\x82\xaa\x82\xdc" \
    "\x82\xbe\x93\x6e\x82\xb3\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb9\x82\xf1"
#define SJIS_BAD_HANDLE "\x83\x6e\x83\x93\x83\x68\x83\x8b\x82\xaa\x96\xb3\x8c\xf8\x82\xc5\x82\xb7"
#define SJIS_BAD_SIZE "\x91\xe5\x82\xab\x82\xb3\x82\xaa\x82\xa8\x82\xa9\x82\xb5\x82\xa2"
#define SJIS_NEGATIVE "\x95\x89\x82\xcc\x90\x94\x82\xc5\x82\xb7"
#define SJIS_BAD_RANGE "\x94\xcd\x88\xcd\x82\xaa\x82\xa8\x82\xa9\x82\xb5\x82\xa2"
#define SJIS_TOO_MANY "\x83\x6e\x83\x93\x83\x68\x83\x8b\x82\xaa\x91\xbd\x82\xb7\x82\xac\x82\xdc\x82\xb7"
#define SJIS_BAD_FORMAT "\x8f\x91\x8e\xae\x82\xcc\x8e\x77\x92\xe8\x82\xaa\x82\xa8\x82\xa9\x82\xb5\x82\xa2"
#define SJIS_TOO_SMALL \
    "\x83\x6f\x83\x62\x83\x74\x83\x40\x82\xaa\x8f\xac\x82\xb3\x82\xb7\x82\xac\x82\xdc\x82\xb7"
#define SJIS_NOT_TEXT                                                                                   \
    "\x83\x6f\x83\x62\x83\x74\x83\x40\x82\xcc\x92\x86\x82\xc9\x95\xb6\x8e\x9a\x97\xf1\x82\xcc\x8f\x49" \
    "\x82\xed\x82\xe8\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1"
#define SJIS_NO_STRING "\x95\xb6\x8e\x9a\x97\xf1\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1"
#define SJIS_NO_POINTER                                                                                 \
    "\x8c\x8b\x89\xca\x82\xf0\x8f\x91\x82\xad\x83\x7c\x83\x43\x83\x93\x83\x5e\x82\xaa\x82\xa0\x82\xe8" \
    "\x82\xdc\x82\xb9\x82\xf1"
#define SJIS_BAD_NAME                                                                                   \
    "\x96\xbc\x91\x4f\x82\xc9\x8e\x67\x82\xa6\x82\xc8\x82\xa2\x95\xb6\x8e\x9a\x82\xaa\x82\xa0\x82\xe8" \
    "\x82\xdc\x82\xb7"
// The first literal ends with half of a two-byte character. The compiler joins the literals, so
// the bytes meet again in the finished text.
#define SJIS_NO_GAME                                                                                    \
    "Save::SetGame\x82\xc5\x83\x51\x81\x5b\x83\x80\x96\xbc\x82\xf0\x8c\x88\x82\xdf\x82\xc4\x82\xad\x82" \
    "\xbe\x82\xb3\x82\xa2"
#define SJIS_DAMAGED                                                                                    \
    "\x83\x5a\x81\x5b\x83\x75\x83\x66\x81\x5b\x83\x5e\x82\xaa\x89\xf3\x82\xea\x82\xc4\x82\xa2\x82\xdc" \
    "\x82\xb7"
#define SJIS_WRONG_KIND                                                                                 \
    "\x83\x5a\x81\x5b\x83\x75\x83\x66\x81\x5b\x83\x5e\x82\xcc\x8e\xed\x97\xde\x82\xaa\x88\xe1\x82\xa2" \
    "\x82\xdc\x82\xb7"

// Texts received by Collect, oldest first. The sink has no context argument, so the list must be
// static. It therefore outlives a test, and SetUp has to clear it.
std::vector<std::string>& Shown() {
    static std::vector<std::string> shown;
    return shown;
}

// The caption is checked on arrival, so Shown() holds just the texts and the tests can compare
// whole lists.
void ORV_CDECL Collect(const char* caption, const char* text) {
    EXPECT_STREQ("WARNING", caption);
    Shown().push_back(text);
}

// Values the scripts pass to Test::Put, in call order. The tests compare this list position by
// position, so an added Put in a script shifts every later expected value.
std::vector<int>& Put() {
    static std::vector<int> values;
    return values;
}

// A call with another argument count records nothing, so the mistake shows up as a list that is
// too short.
int ORV_CDECL PutValue(int argc, CScriptMachine* machine) {
    if (argc == 1) Put().push_back(machine->GetArgInt(0));
    return 0;
}

// These must match the plug-in's exported function by hand: the symbol arrives as an untyped
// pointer, and the cast in Sink() checks nothing.
typedef void(ORV_CDECL* SinkFn)(const char*, const char*);
typedef SinkFn(ORV_CDECL* SetSinkFn)(SinkFn);

// Loads orvstd.dll (the engine then finds it loaded) with its warnings
// collected.
class StdModule {
public:
    // A failed load leaves module_ null. A constructor cannot report that to the test, so SetUp
    // asks Loaded() first.
    StdModule() {
        module_ = os::LibraryLoad(ORV_STD_PLUGIN_PATH);
        if (module_ != nullptr) Sink()(Collect);
    }
    // The sink is reset while the library is still loaded, because the function that resets it
    // lives in that library.
    ~StdModule() {
        if (module_ == nullptr) return;
        Sink()(nullptr);
        os::LibraryFree(module_);
    }
    bool Loaded() const { return module_ != nullptr; }

private:
    // Needs a loaded module; the constructor and the destructor both test module_ before coming
    // here.
    SetSinkFn Sink() { return reinterpret_cast<SetSinkFn>(os::LibrarySymbol(module_, "StdSetWarningSink")); }
    void* module_ = nullptr;
};

// Hands out timers on the frame clock; everything else the plug-in never
// asks for.
class TimerManager final : public CPlugInManager {
public:
    CFrameClockTimer* CreateTimer() override {
        ++live;
        return new CFrameClockTimer();
    }
    // Null is accepted and not counted, so live stays equal to the timers still handed out.
    void DestroyTimer(CFrameClockTimer* timer) override {
        if (timer != nullptr) --live;
        delete timer;
    }
    CFile* CreateFile() override { return nullptr; }
    void DestroyFile(CFile*) override {}
    CImage* CreateImage() override { return nullptr; }
    void DestroyImage(CImage*) override {}
    CFont* CreateFont() override { return nullptr; }
    void DestroyFont(CFont*) override {}
    CDirtyRectList* GetDirtyRectList() override { return nullptr; }
    CImage* GetBackBuffer() override { return nullptr; }
    CScriptEngine* GetScriptEngine() override { return nullptr; }
    CImageCodec* CreateImageCodec() override { return nullptr; }
    void DestroyImageCodec(CImageCodec*) override {}
    void SetImageCodec(CImageCodec*) override {}
    OrvHwnd GetWindowHandle() override { return nullptr; }

    // Timers created and not yet given back. The game clock test expects 1 once the manager is
    // handed out and 0 after Unload.
    int live = 0;
};

// Reads in binary mode so that line ends and save bytes arrive unchanged. A file that cannot be
// opened gives an empty string, not an error.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class StdScript : public ::testing::Test {
protected:
    // Test::Put has to be registered before any script is compiled, since the scripts call it by
    // name. Both lists are static and may still hold the values of an earlier test.
    void SetUp() override {
        ASSERT_TRUE(module_.Loaded()) << ORV_STD_PLUGIN_PATH;
        CScriptNamespace* test = nullptr;
        engine_.GetNamespace("Test", &test);
        test->AddFunction("Put", PutValue);
        Put().clear();
        Shown().clear();
    }
    // Unloads while the manager and the plug-in still exist, since the program gives its timer
    // back at this point.
    void TearDown() override { engine_.Unload(); }

    // Compiles the program (std.orv imported); false after a failure.
    bool Compile(const std::string& body) {
        {
            std::ofstream out("prog.orv", std::ios::binary | std::ios::trunc);
            out << "importDll \"orvstd.dll\"\nimport \"std.orv\"\n" << body;
        }
        // A function that returns bool cannot use ASSERT, so the failure is recorded here, with
        // the compiler's error file and the source, and the caller decides whether to stop.
        const int compiled = CompileScript(engine_, "prog.orv", CF_BIND);
        EXPECT_EQ(0, compiled) << FileBytes("script_error.txt") << body;
        return compiled == 0;
    }
    // Runs main until it suspends (1) or ends (0).
    int Run() { return engine_.Machine().Run(); }
    // Compiles and runs main to its end, with the manager handed out first.
    bool CompileAndRun(const std::string& body, CPlugInManager* manager) {
        // The manager goes out after compiling and before main runs, so main can already use the
        // clock. With a null manager that step is skipped, and the Time functions answer -5. The
        // result is false only for a failed compile; a main that does not end is recorded as a
        // failure but still returns true.
        if (!Compile(body)) return false;
        if (manager != nullptr) engine_.HandOutPlugInManager(manager);
        EXPECT_EQ(0, Run()) << "the program runs to its end";
        return true;
    }

    // Members are destroyed in reverse order: the engine first, then the manager, and the library
    // last, so the library stays loaded for as long as the engine exists.
    StdModule module_;
    TimerManager manager_;  // outlives the program, which gives its timer back at Unload
    CScriptEngineImpl engine_;
};

TEST_F(StdScript, EveryFunctionRefusesAWrongArgumentCount) {
    // One argument too many (or, for those with none, one where none is
    // taken): nothing is read and nothing happens.
    struct Fn {
        const char* name;
        // The correct count. The loop below passes one more.
        int args;
    } functions[] = {
        {"Math::Sin", 1},      {"Math::Cos", 1},         {"Math::Atan2", 2},       {"Math::Sqrt", 1},
        {"Math::Abs", 1},      {"Math::Min", 2},         {"Math::Max", 2},         {"Math::Clamp", 3},
        {"Math::Distance", 2}, {"Random::Create", 1},    {"Random::Free", 1},      {"Random::Seed", 2},
        {"Random::GetSeed", 1}, {"Random::Next", 1},     {"Random::Range", 3},     {"Time::Millis", 0},
        {"Time::Frame", 0},    {"Time::Local", 2},       {"Text::Length", 1},      {"Text::Copy", 3},
        {"Text::Append", 3},   {"Text::Compare", 2},     {"Text::FromNumber", 5},  {"Text::ToNumber", 2},
        {"Save::SetGame", 1},  {"Save::WriteNumbers", 3}, {"Save::ReadNumbers", 3}, {"Save::WriteText", 2},
        {"Save::ReadText", 3}, {"Save::Exists", 1},      {"Save::Delete", 1},      {"Debug::Print", 1},
        {"Debug::PrintNumber", 2}, {"Debug::Assert", 2},
    };
    std::string body = "function main() {\n";
    std::vector<std::string> expected;
    for (const Fn& f : functions) {
        // Starting from one "0" gives the extra argument: Math::Clamp takes 3 and is called with
        // (0, 0, 0, 0), Time::Millis takes none and is called with (0).
        std::string args = "0";
        for (int i = 0; i < f.args; ++i) args += ", 0";
        body += std::string("  Test::Put(") + f.name + "(" + args + "));\n";
        // This text follows the function name directly, without the " : " that the other warnings
        // have.
        expected.push_back(std::string(f.name) + SJIS_ARG_COUNT);
    }
    body += "}\n";
    // The manager is handed out so that the Time functions have no other reason to refuse: a
    // missing manager would give -5, not -1.
    ASSERT_TRUE(CompileAndRun(body, &manager_));
    EXPECT_EQ(std::vector<int>(expected.size(), -1), Put());
    EXPECT_EQ(expected, Shown());
}

// Roots and distances round down: 46341 squared is already above 0x7FFFFFFF, so the root is 46340,
// and the distance for 65536 by 65536 is 92681, from 92681.9. Text::Length counts bytes, so a
// two-byte character and an x make 3. In that literal the x also ends the hex escape, as it is not
// a hex digit.
TEST_F(StdScript, MathAndTextValues) {
    struct Case {
        const char* call;
        int value;
    } cases[] = {
        {"Math::Sin(512)", 2896},       {"Math::Sin(-1024)", -4096},     {"Math::Cos(2048)", -4096},
        {"Math::Cos(MATH_RIGHT)", 0},   {"Math::Atan2(1, 0)", 1024},     {"Math::Atan2(0, -5)", 2048},
        {"Math::Atan2(-3, 3)", 3584},   {"Math::Sqrt(17)", 4},           {"Math::Sqrt(0x7FFFFFFF)", 46340},
        {"Math::Abs(-7)", 7},           {"Math::Min(3, -2)", -2},        {"Math::Max(3, -2)", 3},
        {"Math::Clamp(15, 0, 10)", 10}, {"Math::Clamp(-5, 0, 10)", 0},   {"Math::Clamp(5, 0, 10)", 5},
        {"Math::Clamp(4, 4, 4)", 4},    {"Math::Distance(3, -4)", 5},    {"Math::Distance(-65536, 65536)", 92681},
        {"Text::Length(\"abc\")", 3},   {"Text::Length(\"\x82\xa0x\")", 3}, {"Text::Length(\"\")", 0},
        {"Text::Compare(\"a\", \"b\")", -1}, {"Text::Compare(\"b\", \"a\")", 1}, {"Text::Compare(\"ab\", \"ab\")", 0},
    };
    std::string body = "function main() {\n";
    std::vector<int> expected;
    for (const Case& c : cases) {
        // All calls go into one program, so the results come back in table order.
        body += std::string("  Test::Put(") + c.call + ");\n";
        expected.push_back(c.value);
    }
    body += "}\n";
    ASSERT_TRUE(CompileAndRun(body, nullptr));
    EXPECT_EQ(expected, Put());
    EXPECT_TRUE(Shown().empty());
}

// A text that does not fit is cut so that its terminator still fits, and never inside a two-byte
// character. With "ab" in 8 bytes there is room for 5 more; the three characters need 6, so two
// are added and the length is 6.
TEST_F(StdScript, TextBuffersKeepTheirCapacity) {
    // buf[0..1] is the 8-byte buffer; buf[2] and buf[3] lie past it.
    ASSERT_TRUE(CompileAndRun(
        "int buf[4];\n"
        "int n;\n"
        "function main() {\n"
        "  buf[2] = 0x55555555; buf[3] = 0x66666666;\n"
        "  Test::Put(Text::Copy(&buf[0], 8, \"abcdefghij\"));\n"
        "  Test::Put(Text::Compare(&buf[0], \"abcdefg\"));\n"
        "  Test::Put(Text::Append(&buf[0], 8, \"xyz\"));\n"
        "  Text::Copy(&buf[0], 8, \"ab\");\n"
        "  Test::Put(Text::Append(&buf[0], 8, \"\x82\xa0\x82\xa2\x82\xa4\"));\n"
        "  Test::Put(Text::Compare(&buf[0], \"ab\x82\xa0\x82\xa2\"));\n"
        "  Test::Put(Text::FromNumber(&buf[0], 8, -42, 5, TEXT_ZERO_PAD));\n"
        "  Test::Put(Text::Compare(&buf[0], \"-0042\"));\n"
        "  Test::Put(Text::FromNumber(&buf[0], 8, 255, 0, TEXT_HEX + TEXT_PLUS));\n"
        "  Test::Put(Text::Compare(&buf[0], \"FF\"));\n"
        "  Test::Put(Text::FromNumber(&buf[0], 8, 7, 7, TEXT_LEFT));\n"
        "  Test::Put(Text::Compare(&buf[0], \"7      \"));\n"
        "  Test::Put(Text::ToNumber(\" -0x1f!\", &n));\n"
        "  Test::Put(n);\n"
        "  n = 5;\n"
        "  Test::Put(Text::ToNumber(\"x1\", &n));\n"
        "  Test::Put(n);\n"
        "  Test::Put(buf[2]); Test::Put(buf[3]);\n"
        "}\n",
        nullptr));
    // Copy and Append return the new length, and each Compare gives 0 for equal. FromNumber also
    // returns a length; TEXT_PLUS adds nothing to the hex "FF". ToNumber returns the characters
    // used: " -0x1f" is 6 and stores -31, while "x1" uses 0 and leaves n at 5. The last two values
    // are the words past the buffer, unchanged.
    EXPECT_EQ((std::vector<int>{7, 0, 7, 6, 0, 5, 0, 2, 0, 7, 0, 6, -31, 0, 5, 0x55555555, 0x66666666}), Put());
    // Cutting a text in Copy or Append is not a mistake and gives no warning, unlike a number that
    // does not fit, which FromNumber refuses with -7.
    EXPECT_TRUE(Shown().empty());
}

TEST_F(StdScript, RandomFollowsItsSeedAndItsHandles) {
    ASSERT_TRUE(CompileAndRun(
        "int h, g, i, old;\n"
        "function main() {\n"
        "  Test::Put(Random::Seed(RANDOM_SHARED, 42));\n"
        "  Test::Put(Random::GetSeed(RANDOM_SHARED));\n"
        "  for (i = 0; i < 5; i++) Test::Put(Random::Next(RANDOM_SHARED));\n"
        "  h = Random::Create(42);\n"
        "  Test::Put(h > 0);\n"
        "  for (i = 0; i < 5; i++) Test::Put(Random::Next(h));\n"
        "  Test::Put(Random::Seed(h, -7));\n"
        "  Test::Put(Random::GetSeed(h));\n"
        "  Test::Put(Random::Range(h, 1, 1));\n"
        "  old = h;\n"
        "  Test::Put(Random::Free(h));\n"
        "  g = Random::Create(1);\n"
        "  Test::Put(g != old);\n"
        "  Test::Put(Random::Next(old));\n"
        "  Test::Put(Random::Free(old));\n"
        "}\n",
        nullptr));
    orvstd::RandomGen gen = orvstd::SeededGen(42);
    std::vector<int> sequence;
    // Random::Next gives the upper 31 of the 32 bits. The result is therefore never negative and
    // cannot be mistaken for an error code.
    for (int i = 0; i < 5; ++i) sequence.push_back(static_cast<int>(orvstd::NextBits(&gen) >> 1));
    std::vector<int> expected = {0, 42};
    expected.insert(expected.end(), sequence.begin(), sequence.end());
    // The 1 is the script's h > 0. The same sequence follows again because the new handle has the
    // same seed, 42, as the shared generator.
    expected.push_back(1);
    expected.insert(expected.end(), sequence.begin(), sequence.end());
    // In order: Seed gives 0, GetSeed returns -7, the one-value range gives 1, Free gives 0, the
    // new handle differs from the freed one (1), and both uses of the freed handle give -2.
    // Handing the old number out again at once would break the last three.
    const std::vector<int> rest = {0, -7, 1, 0, 1, -2, -2};
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(expected, Put());
    const std::string bad = std::string(" : ") + SJIS_BAD_HANDLE;
    EXPECT_EQ((std::vector<std::string>{"Random::Next" + bad, "Random::Free" + bad}), Shown());
}

TEST_F(StdScript, RangesAreFairAndStayInside) {
    ASSERT_TRUE(CompileAndRun(
        "int count[6], i, v, outside;\n"
        "function main() {\n"
        "  Random::Seed(RANDOM_SHARED, 99);\n"
        "  for (i = 0; i < 6000; i++) {\n"
        "    v = Random::Range(RANDOM_SHARED, 1, 6);\n"
        "    if (v < 1 || v > 6) outside++; else count[v - 1] += 1;\n"
        "  }\n"
        "  Test::Put(outside);\n"
        "  for (i = 0; i < 6; i++) Test::Put(count[i]);\n"
        "}\n",
        nullptr));
    // One count of values outside the range, then six faces. This stops the test before the
    // indexing below could run past the list. The script never sets its counters, so it relies on
    // globals starting at zero.
    ASSERT_EQ(7u, Put().size());
    EXPECT_EQ(0, Put()[0]);
    // 6000 draws over 6 faces make 1000 each. Chance alone spreads a count by about 29, so 100
    // leaves room, and the fixed seed repeats the same draws on every run.
    for (int i = 1; i <= 6; ++i) EXPECT_NEAR(1000, Put()[i], 100) << "face " << i;
}

TEST_F(StdScript, MistakesGiveTheirCodeAndOneWarning) {
    // The codes group the mistakes: -2 for a handle, -3 for an argument, -5 for something not set
    // up yet, -7 for a result that does not fit. Debug::Assert differs: it returns 1 when the
    // condition fails and 0 when it holds.
    struct Case {
        const char* call;
        int result;
        const char* warning;  // after "<Ns>::<Fn> : "; null: none
    } cases[] = {
        {"Math::Sqrt(-1)", -3, SJIS_NEGATIVE},
        {"Math::Clamp(1, 5, 2)", -3, SJIS_BAD_RANGE},
        {"Random::Range(RANDOM_SHARED, 5, 1)", -3, SJIS_BAD_RANGE},
        {"Random::Next(12345)", -2, SJIS_BAD_HANDLE},
        {"Random::Next(-1)", -2, SJIS_BAD_HANDLE},
        {"Random::Seed(300, 1)", -2, SJIS_BAD_HANDLE},
        {"Random::Free(RANDOM_SHARED)", -2, SJIS_BAD_HANDLE},
        {"Text::Copy(&buf[0], 0, \"x\")", -3, SJIS_BAD_SIZE},
        {"Text::Copy(0, 8, \"x\")", -3, SJIS_NO_POINTER},
        {"Text::Length(0)", -3, SJIS_NO_STRING},
        {"Text::ToNumber(\"1\", 0)", -3, SJIS_NO_POINTER},
        {"Text::FromNumber(&buf[0], 8, 1, -1, 0)", -3, SJIS_BAD_FORMAT},
        {"Text::FromNumber(&buf[0], 8, 1, 256, 0)", -3, SJIS_BAD_FORMAT},
        {"Text::FromNumber(&buf[0], 8, 1, 0, 16)", -3, SJIS_BAD_FORMAT},
        {"Text::FromNumber(&buf[0], 3, 1234, 0, 0)", -7, SJIS_TOO_SMALL},
        {"Text::Append(&full[0], 4, \"x\")", -3, SJIS_NOT_TEXT},
        {"Time::Local(&buf[0], 0)", -3, SJIS_BAD_SIZE},
        {"Save::WriteText(\"best\", \"x\")", -5, SJIS_NO_GAME},
        {"Save::SetGame(\"../evil\")", -3, SJIS_BAD_NAME},
        {"Save::SetGame(\"CON\")", -3, SJIS_BAD_NAME},
        {"Save::WriteNumbers(\"best\", &buf[0], -1)", -3, SJIS_BAD_SIZE},
        {"Save::ReadText(\"best\", &buf[0], 0)", -3, SJIS_BAD_SIZE},
        {"Debug::Assert(1 == 2, \"one is not two\")", 1, "one is not two"},
        {"Debug::Assert(1 == 1, \"fine\")", 0, nullptr},
        {"Time::Millis()", -5, SJIS_NOT_READY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // Each case is a program of its own. The lists are emptied and the last program is
        // unloaded, so a warning can be blamed on the case that caused it.
        Put().clear();
        Shown().clear();
        engine_.Unload();
        // full[0] is four bytes of 0x41 with no terminator, so Text::Append finds no end of text
        // within its 4 bytes. Every case prints the word again after the call to show that it was
        // left alone.
        if (!CompileAndRun(std::string("int buf[2], full[1];\nfunction main() {\n"
                                       "  full[0] = 0x41414141;\n  Test::Put(") +
                               c.call + ");\n  Test::Put(full[0]);\n}\n",
                           nullptr)) {
            // Compile has already recorded the failure; the remaining cases still run.
            continue;
        }
        EXPECT_EQ((std::vector<int>{c.result, 0x41414141}), Put());
        std::vector<std::string> expected;
        if (c.warning != nullptr) {
            const std::string call(c.call);
            // Cuts the call at its parenthesis: "Math::Sqrt(-1)" gives "Math::Sqrt", then " : "
            // and the text.
            expected.push_back(call.substr(0, call.find('(')) + " : " + c.warning);
        }
        // With a null warning the expected list is empty, so an unwanted warning fails the case
        // too.
        EXPECT_EQ(expected, Shown());
    }
}

TEST_F(StdScript, WithoutTheEngineTimeSaysSoOnce) {
    ASSERT_TRUE(CompileAndRun(
        "function main() {\n"
        "  Test::Put(Time::Millis()); Test::Put(Time::Frame()); Test::Put(Time::Millis());\n"
        "}\n",
        nullptr));
    EXPECT_EQ((std::vector<int>{-5, -5, -5}), Put());
    // Three calls fail but one warning is shown, and it names the first of them. Time::Frame
    // shares that single warning with Time::Millis and adds none of its own.
    EXPECT_EQ((std::vector<std::string>{std::string("Time::Millis : ") + SJIS_NOT_READY}), Shown());
}

TEST_F(StdScript, GameTimeFramesAndTheLocalDate) {
    FakeClock clock;
    clock.now = 5000;
    LatchFrameClock(clock);  // the engine latches before the program loads
    ASSERT_TRUE(Compile(
        "int t[8], u[4];\n"
        "function main() {\n"
        "  loop {\n"
        "    Test::Put(Time::Millis()); Test::Put(Time::Frame());\n"
        "    suspend;\n"
        "  }\n"
        "}\n"
        "function Dates() {\n"
        "  t[7] = 99; u[3] = 77;\n"
        "  Test::Put(Time::Local(&t[0], 8));\n"
        "  Test::Put(t[0]); Test::Put(t[1]); Test::Put(t[2]); Test::Put(t[3]);\n"
        "  Test::Put(t[4]); Test::Put(t[5]); Test::Put(t[6]); Test::Put(t[7]);\n"
        "  Test::Put(Time::Local(&u[0], 3));\n"
        "  Test::Put(u[3]);\n"
        "  return 0;\n"
        "}\n"));
    engine_.HandOutPlugInManager(&manager_);
    EXPECT_EQ(1, manager_.live);
    // (frame clock, expected milliseconds, expected frames): frames of the
    // 16/17 ms grid latched a little late still count once each.
    const int steps[][3] = {{5000, 0, 0}, {5017, 17, 1}, {5034, 34, 2}, {5051, 51, 3}, {6000, 1000, 60},
                            {65000, 60000, 3600}};
    // At 60 frames a second, frame 3 is due at 50 ms and is latched here at 51. The step to 6000
    // covers 949 ms in a single run and still expects 60 frames, so the count follows the clock
    // and not the number of runs.
    for (const auto& step : steps) {
        clock.now = static_cast<OrvDword>(step[0]);
        // Moving the fake clock is not enough: the timer reads the latched time, so the latch must
        // come before the run.
        LatchFrameClock(clock);
        Put().clear();
        // 1 means suspended. Each run goes on from the last suspend, once round the loop, and so
        // puts exactly two values.
        ASSERT_EQ(1, Run());
        EXPECT_EQ((std::vector<int>{step[1], step[2]}), Put()) << "frame clock " << step[0];
    }

    Put().clear();
    // Taken before the call, so the year may change in between; the check below allows a
    // difference of 1 for that.
    const time_t before = time(nullptr);
    // Dates is called while main is still suspended in its loop.
    ASSERT_EQ(0, engine_.Call("Dates", nullptr, 0, nullptr));
    const struct tm* now = localtime(&before);
    // One result, eight words of t, a second result and u[3] make 11. The check also guards the
    // indexing below.
    ASSERT_EQ(11u, Put().size());
    // Room for 8 words was offered, and 7 were filled: year, month, day, hour, minute, second and
    // weekday. Put()[1] is t[0], so each index here is one above the script's.
    EXPECT_EQ(7, Put()[0]);
    EXPECT_NEAR(now->tm_year + 1900, Put()[1], 1);
    EXPECT_TRUE(Put()[2] >= 1 && Put()[2] <= 12) << Put()[2];
    EXPECT_TRUE(Put()[3] >= 1 && Put()[3] <= 31) << Put()[3];
    EXPECT_TRUE(Put()[4] >= 0 && Put()[4] <= 23) << Put()[4];
    EXPECT_TRUE(Put()[5] >= 0 && Put()[5] <= 59) << Put()[5];
    // 60 is allowed for a leap second.
    EXPECT_TRUE(Put()[6] >= 0 && Put()[6] <= 60) << Put()[6];
    EXPECT_TRUE(Put()[7] >= 0 && Put()[7] <= 6) << Put()[7];
    EXPECT_EQ(99, Put()[8]) << "a word past the count given";
    // A smaller count is no mistake: the first 3 fields are written, and u[3] keeps its 77.
    EXPECT_EQ(3, Put()[9]);
    EXPECT_EQ(77, Put()[10]);
    EXPECT_TRUE(Shown().empty());

    // main never ended by itself, so this also shows that unloading a suspended program returns
    // its timer.
    engine_.Unload();
    EXPECT_EQ(0, manager_.live) << "the timer is given back when the program ends";
}

#if defined(_WIN32)
// The result is ignored, because the folder may be there from an earlier run.
void MakeFolder(const char* path) { _mkdir(path); }
// The path is made absolute from the current folder. The variable belongs to the process and stays
// set after the test. A failed ASSERT leaves this helper, not the test that called it.
void SetSaveRoot(const std::string& folder) {
    char cwd[1024];
    ASSERT_NE(nullptr, _getcwd(cwd, sizeof cwd));
    SetEnvironmentVariableA("APPDATA", (std::string(cwd) + "\\" + folder).c_str());
}
#else
void MakeFolder(const char* path) { mkdir(path, 0755); }
// The final 1 replaces a value the user's environment may already have, which keeps the saves out
// of the real data folder.
void SetSaveRoot(const std::string& folder) {
    char cwd[1024];
    ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
    setenv("XDG_DATA_HOME", (std::string(cwd) + "/" + folder).c_str(), 1);
}
#endif

TEST_F(StdScript, SavesLiveInTheGamesFolder) {
    // Must come before the script's Save::SetGame, so that the saves go into the test's own
    // folder.
    SetSaveRoot("appdata");
    // Creating a folder does not create its parents, so the levels are made one by one, outermost
    // first.
    MakeFolder("appdata");
    MakeFolder("appdata/Orvane");
    MakeFolder("appdata/Orvane/Stdlib Test");
    const std::string folder = "appdata/Orvane/Stdlib Test/";
    // Leftovers of an earlier run would let the file checks at the end pass without a new save.
    remove((folder + "best.sav").c_str());
    remove((folder + "name.sav").c_str());
    {
        std::ofstream broken(folder + "broken.sav", std::ios::binary | std::ios::trunc);
        broken << "OSAV\x02\x03\0\0\0abc\x01\x02\x03\x04";  // a wrong checksum
    }
    ASSERT_TRUE(CompileAndRun(
        "int v[3], r[4], one, buf[2];\n"
        "function main() {\n"
        "  Test::Put(Save::SetGame(\"Stdlib Test\"));\n"
        "  v[0] = 1200; v[1] = -5; v[2] = 0x7FFFFFFF; r[3] = 99;\n"
        "  Test::Put(Save::WriteNumbers(\"best\", &v[0], 3));\n"
        "  Test::Put(Save::ReadNumbers(\"best\", &r[0], 4));\n"
        "  Test::Put(r[0]); Test::Put(r[1]); Test::Put(r[2]); Test::Put(r[3]);\n"
        "  Test::Put(Save::ReadNumbers(\"best\", &one, 1));\n"
        "  Test::Put(one);\n"
        "  Test::Put(Save::Exists(\"best\")); Test::Put(Save::Exists(\"none\"));\n"
        "  Test::Put(Save::ReadNumbers(\"none\", &r[0], 4));\n"
        "  Test::Put(Save::WriteText(\"name\", \"\x82\xa0\x82\xa2\"));\n"
        "  Test::Put(Save::ReadText(\"name\", &buf[0], 4));\n"
        "  Test::Put(Text::Compare(&buf[0], \"\x82\xa0\"));\n"
        "  Test::Put(Save::ReadText(\"best\", &buf[0], 8));\n"
        "  Test::Put(Save::ReadText(\"broken\", &buf[0], 8));\n"
        "  Test::Put(Save::WriteText(\"..\", \"x\"));\n"
        "  Test::Put(Save::WriteText(\"a/../../x\", \"x\"));\n"
        "  Test::Put(Save::Delete(\"best\")); Test::Put(Save::Delete(\"best\"));\n"
        "}\n",
        nullptr));
    // ReadNumbers returns the count read: 3 of 4, with r[3] still 99, then 1 when there is room
    // for one. A missing save gives -6, as does the second Delete. ReadText into 4 bytes returns
    // 2, since both characters would need 5 with the terminator. Reading numbers as text and
    // reading the broken save both give -4, and the two bad names give -3.
    EXPECT_EQ((std::vector<int>{0, 0, 3, 1200, -5, 0x7FFFFFFF, 99, 1, 1200, 1, 0, -6, 0, 2, 0, -4, -4, -3, -3, 0, -6}),
              Put());
    // Four warnings for six negative results: a save that does not exist is an ordinary answer and
    // stays silent.
    EXPECT_EQ((std::vector<std::string>{std::string("Save::ReadText : ") + SJIS_WRONG_KIND,
                                        std::string("Save::ReadText : ") + SJIS_DAMAGED,
                                        std::string("Save::WriteText : ") + SJIS_BAD_NAME,
                                        std::string("Save::WriteText : ") + SJIS_BAD_NAME}),
              Shown());
    // Compares the whole file, so both the encoding and the untouched Shift-JIS bytes are checked.
    EXPECT_EQ(orvstd::EncodeSave(orvstd::kSaveText, "\x82\xa0\x82\xa2"), FileBytes(folder + "name.sav"));
    EXPECT_FALSE(std::ifstream(folder + "best.sav").good()) << "deleted";
    // No temporary file may be left beside the finished save.
    EXPECT_FALSE(std::ifstream(folder + "name.sav.tmp").good());
    // From the game's folder, "a/../../x" would lead one level up, to this path. The next check
    // looks one level higher still.
    EXPECT_FALSE(std::ifstream("appdata/Orvane/x.sav").good());
    EXPECT_FALSE(std::ifstream("appdata/x.sav").good());
}

}  // namespace
