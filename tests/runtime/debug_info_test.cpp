// The side file of debug information (format, limits, places) and the run
// watchdog that names the place of a script that does not come back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/compiler/compile_driver.h"
#include "script/runtime/debug_info.h"
#include "script/runtime/run_watchdog.h"
#include "script/runtime/script_engine.h"
#include "tests/runtime/test_program.h"

namespace {

DebugInfo SampleInfo() {
    DebugInfo info;
    info.codeBytes = 64;
    info.codeChecksum = 0x0123abcdu;
    info.files = {"main.orv", "lib/util.orv"};
    info.lines = {{8, 1, 0}, {16, 3, 0}, {32, 2, 1}, {48, 7, 0}};
    info.functions = {{8, 32, "main"}, {32, 48, "Helper"}};
    return info;
}

std::string Decoded(const std::string& text, std::string* error = nullptr) {
    DebugInfo info;
    std::string why;
    if (!DecodeDebugInfo(text.data(), text.size(), &info, &why)) {
        if (error != nullptr) *error = why;
        return "rejected";
    }
    return EncodeDebugInfo(info);
}

TEST(DebugInfoFile, RoundTripAndPlaces) {
    const std::string text = EncodeDebugInfo(SampleInfo());
    EXPECT_EQ(
        "ORVDEBUG 1\ncode 64 0123abcd\nfiles 2\nmain.orv\nlib/util.orv\nlines 4\n8 1 0\n16 3 0\n32 2 1\n48 7 0\n"
        "functions 2\n8 32 main\n32 48 Helper\nend\n",
        text);
    EXPECT_EQ(text, Decoded(text));

    const CodeLocator locator(SampleInfo());
    struct Case {
        uint32_t offset;
        const char* place;  // null: not located
    } cases[] = {
        {0, nullptr},                      // the jump to main, before every row
        {8, "main.orv(1) : main"},         // a row's first instruction
        {28, "main.orv(3) : main"},        // inside a row
        {32, "lib/util.orv(2) : Helper"},  // a function's first instruction
        {52, "main.orv(7)"},               // after every function
        {64, nullptr},                     // past the code
        {0xFFFFFFFCu, nullptr},
    };
    for (const Case& c : cases) {
        std::string place;
        const bool found = locator.Describe(c.offset, &place);
        EXPECT_EQ(c.place != nullptr, found) << c.offset;
        if (c.place != nullptr) EXPECT_EQ(c.place, place) << c.offset;
    }
}

TEST(DebugInfoFile, CarriageReturnsBeforeLineEndsAreAccepted) {
    std::string text = EncodeDebugInfo(SampleInfo());
    std::string crlf;
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(text, Decoded(crlf));
}

// Damaged and hostile files: each one is refused, with a reason.
TEST(DebugInfoFile, MalformedFilesAreRejected) {
    const std::string good = EncodeDebugInfo(SampleInfo());
    auto replaced = [&good](const std::string& from, const std::string& to) {
        std::string text = good;
        const size_t at = text.find(from);
        EXPECT_NE(std::string::npos, at) << from;
        return text.replace(at, from.size(), to);
    };
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"other version", replaced("ORVDEBUG 1", "ORVDEBUG 2")},
        {"checksum not hex", replaced("0123abcd", "0123abcz")},
        {"checksum too short", replaced("0123abcd", "123abcd")},
        {"code size past 32 bits", replaced("code 64", "code 4294967296")},
        {"eleven digits", replaced("code 64", "code 00000000064")},
        {"file count past the limit", replaced("files 2", "files 5000")},
        {"file count larger than the table", replaced("files 2", "files 3")},
        {"empty file name", replaced("lib/util.orv", "")},
        {"control character in a name", replaced("lib/util.orv", "lib\x01util")},
        {"more rows than the code has words", replaced("lines 4", "lines 4294967295")},
        {"row count larger than the table", replaced("lines 4", "lines 5")},
        {"rows out of order", replaced("16 3 0\n32 2 1", "32 2 1\n16 3 0")},
        {"two rows at one offset", replaced("16 3 0", "8 3 0")},
        {"row not at a word", replaced("16 3 0", "17 3 0")},
        {"row past the code", replaced("48 7 0", "64 7 0")},
        {"line 0", replaced("16 3 0", "16 0 0")},
        {"unknown file", replaced("32 2 1", "32 2 2")},
        {"negative number", replaced("16 3 0", "16 -3 0")},
        {"two blanks", replaced("16 3 0", "16  3 0")},
        {"trailing blank", replaced("16 3 0", "16 3 0 ")},
        {"function ending where it starts", replaced("8 32 main", "8 8 main")},
        {"functions overlapping", replaced("32 48 Helper", "24 48 Helper")},
        {"function past the code", replaced("32 48 Helper", "32 68 Helper")},
        {"function without a name", replaced("32 48 Helper", "32 48 ")},
        {"no end", good.substr(0, good.size() - 4)},
        {"no last line end", good.substr(0, good.size() - 1)},
        {"bytes after the end", good + "x\n"},
        {"zero byte in a row", replaced("16 3 0", std::string("16 3\0 0", 7))},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ("rejected", Decoded(c.text, &error)) << c.name;
        EXPECT_NE("", error) << c.name;
    }
}

// Every prefix of a valid file and every single-byte change of it is read
// without reading outside it; what is accepted locates only inside the code.
TEST(DebugInfoFile, CutsAndByteChangesNeverBreakTheReader) {
    const std::string good = EncodeDebugInfo(SampleInfo());
    for (size_t cut = 0; cut < good.size(); ++cut) {
        // An exact-size copy, so that AddressSanitizer sees any read past it.
        const std::vector<char> bytes(good.begin(), good.begin() + cut);
        DebugInfo info;
        EXPECT_FALSE(DecodeDebugInfo(bytes.data(), bytes.size(), &info, nullptr)) << cut;
    }
    const char replacements[] = {'0', '9', ' ', '\n', '\0', '-', 'x', '\x81'};
    int accepted = 0;
    for (size_t at = 0; at < good.size(); ++at) {
        for (char with : replacements) {
            std::vector<char> bytes(good.begin(), good.end());
            bytes[at] = with;
            DebugInfo info;
            if (!DecodeDebugInfo(bytes.data(), bytes.size(), &info, nullptr)) continue;
            ++accepted;
            const CodeLocator locator(info);
            for (uint32_t offset = 0; offset < info.codeBytes + 8; offset += 4) {
                std::string place;
                if (locator.Describe(offset, &place)) EXPECT_LT(offset, info.codeBytes);
            }
        }
    }
    // Some changes keep the file valid (another line number, say).
    EXPECT_GT(accepted, 0);
}

TEST(DebugInfoFile, PathBesideTheProgram) {
    EXPECT_EQ("main.acd", DebugInfoPathOf("main.ac"));
    EXPECT_EQ("game/main.acd", DebugInfoPathOf("game/main.ac"));
    EXPECT_EQ("dir.v2\\prog.acd", DebugInfoPathOf("dir.v2\\prog"));
    EXPECT_EQ("prog.acd", DebugInfoPathOf("prog"));
}

// ---- The run watchdog --------------------------------------------------------

// A clock that moves step ms each time it is read, and the answers given.
struct FakeUser {
    uint32_t time = 0;
    uint32_t step = 100;
    uint32_t jumpAt = 0;  // at this reading, the clock jumps by jump ms
    uint32_t jump = 0;
    int readings = 0;
    std::vector<bool> answers;  // true: end the game
    std::vector<std::string> places;
    std::vector<uint32_t> askedAt;

    static uint32_t Now(void* self) {
        FakeUser* user = static_cast<FakeUser*>(self);
        ++user->readings;
        user->time += user->step;
        if (user->jump != 0 && user->readings == static_cast<int>(user->jumpAt)) user->time += user->jump;
        return user->time;
    }
    static bool Ask(void* self, uint32_t, const std::string& place) {
        FakeUser* user = static_cast<FakeUser*>(self);
        user->places.push_back(place);
        user->askedAt.push_back(user->time);
        const size_t n = user->places.size();
        return n <= user->answers.size() ? user->answers[n - 1] : true;
    }
    RunWatchdogHooks Hooks() { return RunWatchdogHooks{&Now, &Ask, this}; }
};

const char kSpin[] =
    "function Spin() {\n"
    "  int i;\n"
    "  loop { i = i + 1; }\n"
    "}\n"
    "function Initialize() { Spin(); }\n"
    "function main() {\n"
    "  Spin();\n"
    "  return 0;\n"
    "}\n";

struct WatchedGame {
    explicit WatchedGame(const char* source) : engine(nullptr, warnings.Sink()) {
        testfiles::WriteFile("watched.orv", source);
        EXPECT_EQ(0, CompileScript(engine, "watched.orv", CF_BIND));
        EXPECT_TRUE(engine.UseDebugInfo());
    }
    WarningCapture warnings;
    CScriptEngineImpl engine;
};

TEST(RunWatchdog, AsksWithThePlaceAndNoGrantsTheTimeAgainYesStops) {
    WatchedGame game(kSpin);
    FakeUser user;
    user.answers = {false, true};
    CRunWatchdog watchdog(game.engine.Machine(), user.Hooks(), 5000, 64);
    watchdog.Arm();
    const uint32_t start = user.time;
    EXPECT_EQ(0, game.engine.Machine().Run());
    EXPECT_TRUE(game.engine.Machine().Stopped());
    ASSERT_EQ(2u, user.places.size());
    EXPECT_EQ("watched.orv(3) : Spin", user.places[0]);
    EXPECT_EQ("watched.orv(3) : Spin", user.places[1]);
    // 5 s of running each time, measured from the start, then from the No.
    EXPECT_EQ(start + 5000, user.askedAt[0]);
    EXPECT_EQ(user.askedAt[0] + 100 + 5000, user.askedAt[1]);

    // Stopped: nothing runs again, and host calls end at once and quietly.
    const int readings = user.readings;
    EXPECT_EQ(0, game.engine.Machine().Run());
    EXPECT_EQ(0, game.engine.Call("Initialize", nullptr, 0, nullptr));
    EXPECT_EQ(readings, user.readings);
    EXPECT_TRUE(game.warnings.Shown().empty());
}

TEST(RunWatchdog, StopsAHostCallWithoutAStackWarning) {
    WatchedGame game(kSpin);
    FakeUser user;
    CRunWatchdog watchdog(game.engine.Machine(), user.Hooks(), 5000, 64);
    const uint32_t sp = game.engine.Machine().SP();
    EXPECT_EQ(0, game.engine.Call("Initialize", nullptr, 0, nullptr));
    ASSERT_EQ(1u, user.places.size());
    EXPECT_EQ("watched.orv(3) : Spin", user.places[0]);
    EXPECT_EQ(sp, game.engine.Machine().SP());
    EXPECT_TRUE(game.warnings.Shown().empty());
    EXPECT_EQ(0, game.engine.Machine().Run());
}

// Time outside the scripts during a run (a box a native function showed)
// counts at most a second.
TEST(RunWatchdog, ALongWaitOutsideTheScriptsCountsOneSecond) {
    WatchedGame game(kSpin);
    FakeUser user;
    user.jumpAt = 5;
    user.jump = 60000;
    CRunWatchdog watchdog(game.engine.Machine(), user.Hooks(), 5000, 64);
    watchdog.Arm();
    const uint32_t start = user.time;
    EXPECT_EQ(0, game.engine.Machine().Run());
    ASSERT_EQ(1u, user.places.size());
    // 5 s = 40 readings of 100 ms and the jump's 1000 ms.
    EXPECT_EQ(start + 60000 + 4100, user.askedAt[0]);
}

// A watched run computes what a plain run computes, suspends where it
// suspends, and is never asked about while the clock stands still.
TEST(RunWatchdog, WatchedRunsGiveThePlainResults) {
    const char source[] =
        "int g;\n"
        "function Fib(int n) { if (n < 2) return n; return Fib(n - 1) + Fib(n - 2); }\n"
        "function main() {\n"
        "  int i;\n"
        "  for (i = 0; i < 20; i++) { g = g + Fib(i) % 97; suspend; }\n"
        "  return g * 3 + 1;\n"
        "}\n";
    auto frames = [&source](bool watched, int* result) {
        WatchedGame game(source);
        FakeUser user;
        user.step = 0;
        std::unique_ptr<CRunWatchdog> watchdog;
        if (watched) watchdog.reset(new CRunWatchdog(game.engine.Machine(), user.Hooks(), 5000, 7));
        int count = 0;
        while (game.engine.Machine().Run() == 1) ++count;
        *result = game.engine.Machine().GetResult();
        EXPECT_TRUE(user.places.empty());
        if (watched) EXPECT_GT(user.readings, 1000);
        return count;
    };
    int plain = 0, watched = 0;
    EXPECT_EQ(20, frames(false, &plain));
    EXPECT_EQ(20, frames(true, &watched));
    EXPECT_EQ(plain, watched);
    EXPECT_NE(0, plain);
}

}  // namespace
