// Two script engines in one process, each built with a warning sink of its
// own: every kind of run-time warning (the machine's faults, the engine's
// host calls, the native functions' argument counts) reaches the sink of the
// engine it happened on, and no other.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "natives/mouse_key_library.h"
#include "script/compiler/compile_driver.h"
#include "script/runtime/script_engine.h"
#include "tests/runtime/test_program.h"

namespace {

// "の引数の数がおかしい" in Shift-JIS.
#define SJIS_BAD_ARG_COUNT "\x82\xcc\x88\xf8\x90\x94\x82\xcc\x90\x94\x82\xaa\x82\xa8\x82\xa9\x82\xb5\x82\xa2"

struct WarningKind {
    const char* name;
    // A program that shows the warning once: when its main runs, or when
    // the host calls its function "sleepy".
    const char* source;
    bool hostCall;
    const char* expected;  // the text, Shift-JIS
};

const WarningKind kKinds[] = {
    {"division by zero", "function main() { int z; z = 0; return 1 / z; }\n", false, SJIS_DIVISION_BY_ZERO},
    {"stack fault", "function f(int n) { return f(n + 1); }\nfunction main() { return f(0); }\n", false,
     SJIS_STACK_FAULT},
    {"native argument count", "function main() { return Mouse::GetWheel(1); }\n", false,
     "Mouse::GetWheel" SJIS_BAD_ARG_COUNT},
    {"host call left its frame", "function sleepy() { suspend; }\nfunction main() { return 0; }\n", true,
     SJIS_STACK_MISMATCH},
};

typedef std::vector<std::pair<std::string, std::string>> Shown;

// An engine with the Mouse and Key namespaces whose warnings go to its own
// capture.
struct Game {
    explicit Game(const char* sourcePath) : path(sourcePath), engine(nullptr, warnings.Sink()) {
        RegisterMouseKeyLibrary(engine);
    }

    // Compiles the kind's program into the engine, then makes it warn.
    void Provoke(const WarningKind& kind) {
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << kind.source;
        }
        ASSERT_EQ(0, CompileScript(engine, path.c_str(), CF_BIND)) << kind.source;
        if (kind.hostCall) {
            EXPECT_EQ(1, engine.Call("sleepy", nullptr, 0, nullptr));
        } else {
            EXPECT_EQ(0, engine.Machine().Run());
        }
    }

    std::string path;
    WarningCapture warnings;
    CScriptEngineImpl engine;
};

TEST(WarningSinks, EachEngineReportsItsOwnWarningsToItsOwnSinkOnly) {
    const size_t count = sizeof kKinds / sizeof kKinds[0];
    for (size_t i = 0; i < count; ++i) {
        // Each engine shows a different kind: a warning that went to both
        // sinks, or to the other one, would show up twice or in the wrong
        // place.
        const WarningKind& first = kKinds[i];
        const WarningKind& second = kKinds[(i + 1) % count];
        SCOPED_TRACE(std::string(first.name) + " on the first engine, " + second.name + " on the second");
        Game a("sink_a.txt");
        Game b("sink_b.txt");
        a.Provoke(first);
        EXPECT_TRUE(b.warnings.Shown().empty());
        b.Provoke(second);
        EXPECT_EQ(Shown({{"WARNING", first.expected}}), a.warnings.Shown());
        EXPECT_EQ(Shown({{"WARNING", second.expected}}), b.warnings.Shown());
    }
}

// An engine's sink set after it was built takes the place of the first for
// its machine, host calls and native functions alike.
TEST(WarningSinks, ASinkSetLaterReplacesTheOneTheEngineWasBuiltWith) {
    for (const WarningKind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        WarningCapture later;
        Game game("sink_later.txt");
        game.engine.SetWarnings(later.Sink());
        game.Provoke(kind);
        EXPECT_TRUE(game.warnings.Shown().empty());
        EXPECT_EQ(Shown({{"WARNING", kind.expected}}), later.Shown());
    }
}

}  // namespace
