// The "Movie" namespace run from compiled script programs, on a movie player
// whose filter graph is the test's fake: what each function returns, when
// the screen's presentation is suspended and given back, and the exact
// Shift-JIS warnings of wrong argument counts.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "movie/movie_player.h"
#include "natives/movie_library.h"
#include "script/compiler/compile_driver.h"
#include "script/runtime/script_engine.h"
#include "tests/movie/fake_direct_show.h"
#include "tests/movie/movie_texts.h"
#include "tests/natives/arg_count_checks.h"
#include "tests/runtime/test_program.h"

namespace {

using namespace movietest;
typedef std::vector<int> Values;

// Test::Put(v) collects the values a program reports.
Values g_put;
int ORV_CDECL Put(int argc, CScriptMachine* machine) {
    EXPECT_EQ(1, argc);
    g_put.push_back(machine->GetArgInt(0));
    return 0;
}

std::string ReadText(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class MovieLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterMovieLibrary(engine);
        CScriptNamespace* test = nullptr;
        engine.GetNamespace("Test", &test);
        test->AddFunction("Put", Put);
        g_put.clear();
    }

    void Compile(const std::string& source) {
        remove("script_error.txt");
        {
            std::ofstream out("prog.txt", std::ios::binary | std::ios::trunc);
            out << source;
        }
        ASSERT_EQ(0, CompileScript(engine, "prog.txt", CF_BIND)) << ReadText("script_error.txt") << source;
    }
    // Runs the program to its next suspend (1) or its end (0); returns what
    // it put meanwhile.
    Values RunFrame(int expectedState = 1) {
        g_put.clear();
        EXPECT_EQ(expectedState, engine.Machine().Run());
        return g_put;
    }

    FakeMovieSystem sys;
    CMoviePlayer player{FakeDirectShow::MainWindow(), sys.api, sys.com, sys.clock};
    std::vector<int> modes;
    CMovieLibrary library{&player, [this](int mode) { modes.push_back(mode); }};
    WarningCapture warnings;
    CScriptEngineImpl engine{nullptr, warnings.Sink()};
};

TEST_F(MovieLibraryTest, RegistersItsFunctionsInOrder) {
    std::vector<std::string> names;
    for (const auto& top : engine.Namespaces()) {
        if (top->Name() != "Movie") continue;
        for (const auto& member : top->Members()) {
            std::string name;
            member->GetName(&name);
            names.push_back(name);
        }
    }
    EXPECT_EQ(std::vector<std::string>({"Open", "Close", "Stop", "Play", "Update", "IsPlay"}), names);
}

TEST_F(MovieLibraryTest, APlayingMovieSuspendsPresentationUntilStop) {
    Compile(
        "function main() {\n"
        "  Test::Put(Movie::IsPlay()); Test::Put(Movie::Update());\n"
        "  Test::Put(Movie::Open(\"movie/intro.avi\")); Test::Put(Movie::Play()); Test::Put(Movie::IsPlay());\n"
        "  suspend;\n"
        "  Test::Put(Movie::Update()); Test::Put(Movie::Play());\n"
        "  suspend;\n"
        "  Test::Put(Movie::Update()); Test::Put(Movie::IsPlay());\n"
        "  suspend;\n"
        "  Test::Put(Movie::Stop()); Test::Put(Movie::IsPlay()); Test::Put(Movie::Update());\n"
        "}\n");
    EXPECT_EQ(Values({0, 1, 0, 0, 1}), RunFrame());
    EXPECT_EQ(std::vector<std::string>({"movie/intro.avi"}), sys.api.renderedNames);
    EXPECT_EQ(std::vector<int>({2}), modes);
    // Playing, no end yet; a second Play changes nothing.
    EXPECT_EQ(Values({0, 0}), RunFrame());
    EXPECT_EQ(1, sys.objects.Made("graph"));
    // The end: Update 1, still playing.
    sys.api.events = {dshow::kEventComplete};
    EXPECT_EQ(Values({1, 1}), RunFrame());
    EXPECT_EQ(std::vector<int>({2, 2}), modes);
    EXPECT_EQ(Values({0, 0, 1}), RunFrame(0));
    EXPECT_EQ(std::vector<int>({2, 2, 0}), modes);
    EXPECT_EQ(std::vector<std::string>(), sys.objects.Held());
}

TEST_F(MovieLibraryTest, AFailedPlayReturnsOneAndLeavesPresentationAlone) {
    sys.api.renderResult = dshow::kFileNotFound;
    Compile(
        "function main() {\n"
        "  Movie::Open(\"missing.avi\"); Test::Put(Movie::Play()); Test::Put(Movie::IsPlay());\n"
        "  Test::Put(Movie::Update());\n"
        "}\n");
    EXPECT_EQ(Values({1, 0, 1}), RunFrame(0));
    EXPECT_EQ(std::vector<int>(), modes);
    EXPECT_EQ(0, sys.com.CurrentCount());
}

TEST_F(MovieLibraryTest, CloseWhilePlayingStopsAndGivesTheWindowBackToTheBackBuffer) {
    Compile(
        "function main() {\n"
        "  Movie::Open(\"intro.avi\"); Test::Put(Movie::Play());\n"
        "  Test::Put(Movie::Close()); Test::Put(Movie::IsPlay());\n"
        "  Test::Put(Movie::Play());\n"
        "}\n");
    // After Close the name is gone: Play renders an empty name.
    sys.api.renderResult = dshow::kOk;
    EXPECT_EQ(Values({0, 0, 0, 0}), RunFrame(0));
    EXPECT_EQ(std::vector<std::string>({"intro.avi", ""}), sys.api.renderedNames);
    EXPECT_EQ(std::vector<int>({2, 0, 2}), modes);
}

// Every function with one argument too many or too few: the exact warning,
// 0 at once, and the movie left as it was.
const argcount::Case kWrongCounts[] = {
    {"Movie::Open()", "Movie::Open"},
    {"Movie::Open(\"a.avi\", 1)", "Movie::Open"},
    {"Movie::Close(1)", "Movie::Close"},
    {"Movie::Stop(1)", "Movie::Stop"},
    {"Movie::Play(1)", "Movie::Play"},
    {"Movie::Update(1)", "Movie::Update"},
    {"Movie::IsPlay(1, 2)", "Movie::IsPlay"},
};

TEST_F(MovieLibraryTest, WrongArgumentCountsWarnWithTheExactTextAndReturnZeroAtOnce) {
    argcount::CheckWrongArgCounts(
        kWrongCounts, warnings,
        [&](const char* call) {
            modes.clear();
            sys.api.renderedNames.clear();
            // A movie plays while the wrong call is made; the program then
            // reports whether it still plays and stops it.
            Compile(std::string("function main() {\n"
                                "  Movie::Open(\"intro.avi\"); Movie::Play();\n"
                                "  Test::Put(") +
                    call + ");\n  Test::Put(Movie::IsPlay());\n  Movie::Stop(); Movie::Play();\n}\n");
        },
        [&]() {
            EXPECT_EQ(Values({0, 1}), RunFrame(0));
            // The name was not changed or forgotten, the movie not restarted.
            EXPECT_EQ(std::vector<std::string>({"intro.avi", "intro.avi"}), sys.api.renderedNames);
            EXPECT_EQ(std::vector<int>({2, 0, 2}), modes);
            player.Stop();
        });
}

}  // namespace
