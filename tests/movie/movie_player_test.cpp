// CMoviePlayer on a filter graph the test controls: how Play builds, shows
// and starts the graph, every way it can fail (each leaves nothing playing,
// every interface released, the thread's COM count where it was, and one
// line in debug.txt), the bounded wait for a graph that will not run, Stop,
// Close and the destructor, the bounded wait for a graph that will not stop,
// the events Update reads, and re-fitting the video window.
#include <gtest/gtest.h>

#include <stdio.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "movie/movie_player.h"
#include "tests/movie/fake_direct_show.h"
#include "tests/movie/movie_texts.h"

namespace {

using namespace movietest;
typedef std::vector<std::string> Strings;

// debug.txt's lines (without line ends), [] when there is none.
Strings DebugLines() {
    Strings lines;
    FILE* file = fopen("debug.txt", "rb");
    if (file == nullptr) return lines;
    std::string text;
    char buffer[1024];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    fclose(file);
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

// The GDI video renderer added before RenderFile.
const Strings kRendered = {"AddVideoRenderer"};
// The renderer, the video window's set-up inside a 400 x 300 client area,
// then Run.
const Strings kShown = {"AddVideoRenderer", "AutoShow 1",          "Owner main", "Drain main", "Style 46000000",
                        "Position 0 0 400 300", "Visible 1",  "Run"};
// Stop: hidden and unhooked from the main window before the release.
const Strings kHidden = {"Visible 0", "Drain 0", "Owner 0"};

Strings Concat(Strings a, const Strings& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class MoviePlayerTest : public ::testing::Test {
protected:
    void SetUp() override { remove("debug.txt"); }

    FakeMovieSystem sys;
    CMoviePlayer player{FakeDirectShow::MainWindow(), sys.api, sys.com, sys.clock};

    // Nothing of a graph is left and COM is as it was before the player.
    void ExpectNothingHeld() {
        EXPECT_EQ(Strings(), sys.objects.Held());
        EXPECT_EQ(0, sys.com.CurrentCount());
        EXPECT_EQ(sys.runtime.initializes, sys.runtime.uninitializes);
        EXPECT_EQ(nullptr, player.GetGraphBuilder());
        EXPECT_EQ(nullptr, player.GetMediaControl());
        EXPECT_EQ(nullptr, player.GetMediaEvent());
        EXPECT_EQ(nullptr, player.GetVideoWindow());
    }
};

TEST_F(MoviePlayerTest, PlayRendersTheNameShowsTheVideoOverTheClientAreaAndRuns) {
    EXPECT_EQ(0, player.Open("movie\\intro.avi"));
    EXPECT_EQ(Strings(), sys.api.renderedNames) << "Open only stores the name";
    EXPECT_EQ(0, player.Play());
    EXPECT_TRUE(player.IsPlay());
    EXPECT_FALSE(player.IsStopped());
    EXPECT_EQ(Strings({"movie\\intro.avi"}), sys.api.renderedNames);
    EXPECT_EQ(kShown, sys.api.calls);
    ASSERT_EQ(1u, sys.runtime.createdClasses.size());
    EXPECT_TRUE(SameGuid(dshow::kClsidFilterGraph, sys.runtime.createdClasses[0]));
    EXPECT_NE(nullptr, player.GetGraphBuilder());
    EXPECT_EQ(player.GetGraphBuilder(), player.GetGraphHolder().Get());
    EXPECT_EQ(1, sys.com.CurrentCount()) << "the graph holds one COM use";
    EXPECT_EQ(Strings(), DebugLines());

    // A second Play while playing changes nothing.
    EXPECT_EQ(0, player.Play());
    EXPECT_EQ(1, sys.objects.Made("graph"));
    EXPECT_EQ(kShown, sys.api.calls);

    player.Stop();
    EXPECT_FALSE(player.IsPlay());
    EXPECT_TRUE(player.IsStopped());
    EXPECT_EQ(Concat(kShown, kHidden), sys.api.calls);
    ExpectNothingHeld();
    EXPECT_EQ("movie\\intro.avi", player.GetName()) << "Stop keeps the name";

    // Stop again: nothing to do.
    player.Stop();
    EXPECT_EQ(Concat(kShown, kHidden), sys.api.calls);

    // Playing again builds a new graph and clears the stopped flag.
    EXPECT_EQ(0, player.Play());
    EXPECT_FALSE(player.IsStopped());
    EXPECT_EQ(2, sys.objects.Made("graph"));
}

TEST_F(MoviePlayerTest, APendingStartIsWaitedForUntilTheGraphRuns) {
    sys.api.runResult = dshow::kFalse;
    // Still pausing, a transient failure, then running.
    sys.api.states = {{dshow::kStateIntermediate, dshow::kStatePaused},
                      {(int32_t)0x80004004, dshow::kStateStopped},
                      {dshow::kStateIntermediate, dshow::kStateRunning}};
    player.Open("intro.avi");
    EXPECT_EQ(0, player.Play());
    EXPECT_EQ(3, sys.api.stateCalls);
    EXPECT_TRUE(player.IsPlay());
    EXPECT_EQ(Strings(), DebugLines());
}

TEST_F(MoviePlayerTest, WithoutTheGdiRendererRenderFileStillChoosesOne) {
    sys.api.addRendererResult = (int32_t)0x80040154;  // REGDB_E_CLASSNOTREG
    player.Open("intro.avi");
    EXPECT_EQ(0, player.Play());
    EXPECT_EQ(Strings({"intro.avi"}), sys.api.renderedNames);
    EXPECT_EQ(kShown, sys.api.calls);
    EXPECT_TRUE(player.IsPlay());
}

struct PlayFailure {
    const char* what;
    const char* name;
    std::function<void(FakeMovieSystem&)> setUp;
    // The debug.txt line.
    std::string logged;
    // The calls on the graph's interfaces.
    Strings calls;
};

TEST_F(MoviePlayerTest, EveryFailureOfPlayLeavesNothingPlayingNothingHeldAndOneLogLine) {
    const std::string pre = "CMoviePlayer : ";
    const PlayFailure cases[] = {
        {"DirectShow has no filter graph", "intro.avi",
         [](FakeMovieSystem& s) { s.runtime.createResult = os::kComClassNotRegistered; },
         pre + SJIS_CREATE_GRAPH_FAILED, {}},
        {"the graph lacks its video window", "intro.avi", [](FakeMovieSystem& s) { s.api.refuse = "window"; },
         pre + SJIS_CREATE_GRAPH_FAILED, {}},
        {"the graph lacks its event interface", "intro.avi", [](FakeMovieSystem& s) { s.api.refuse = "events"; },
         pre + SJIS_CREATE_GRAPH_FAILED, {}},
        {"a missing file", "missing.avi", [](FakeMovieSystem& s) { s.api.renderResult = dshow::kFileNotFound; },
         pre + "missing.avi " SJIS_MOVIE_NOT_FOUND " (0x80070002)", kRendered},
        {"no name was opened", "", [](FakeMovieSystem& s) { s.api.renderResult = dshow::kPathNotFound; },
         pre + " " SJIS_MOVIE_NOT_FOUND " (0x80070003)", kRendered},
        {"a file no filter renders", "notes.txt",
         [](FakeMovieSystem& s) { s.api.renderResult = dshow::kCannotRender; },
         pre + "notes.txt " SJIS_CANNOT_PLAY " (0x80040218)", kRendered},
        {"Run fails", "intro.avi", [](FakeMovieSystem& s) { s.api.runResult = (int32_t)0x8000FFFF; },
         pre + "intro.avi " SJIS_START_FAILED " (0x8000FFFF)", Concat(kShown, kHidden)},
        {"the pending start fails", "intro.avi",
         [](FakeMovieSystem& s) {
             s.api.runResult = dshow::kFalse;
             s.api.states = {{dshow::kStateIntermediate, dshow::kStatePaused}, {dshow::kFail, dshow::kStatePaused}};
         },
         pre + "intro.avi " SJIS_START_FAILED " (0x80004005)", Concat(kShown, kHidden)},
        {"the graph never runs", "intro.avi",
         [](FakeMovieSystem& s) {
             s.api.runResult = dshow::kFalse;
             s.api.states = {{dshow::kStateIntermediate, dshow::kStatePaused}};
         },
         pre + "intro.avi " SJIS_START_TIMED_OUT_1 " 10 " SJIS_START_TIMED_OUT_2, Concat(kShown, kHidden)},
    };
    for (const PlayFailure& c : cases) {
        SCOPED_TRACE(c.what);
        remove("debug.txt");
        FakeMovieSystem s;
        c.setUp(s);
        {
            CMoviePlayer failing(FakeDirectShow::MainWindow(), s.api, s.com, s.clock);
            failing.Open(c.name);
            EXPECT_EQ(1, failing.Play());
            EXPECT_FALSE(failing.IsPlay());
            EXPECT_EQ(c.calls, s.api.calls);
            EXPECT_EQ(Strings(), s.objects.Held());
            EXPECT_EQ(0, s.com.CurrentCount());
            EXPECT_EQ(s.runtime.initializes, s.runtime.uninitializes);
            EXPECT_EQ(nullptr, failing.GetVideoWindow());
            EXPECT_EQ(Strings({c.logged}), DebugLines());
            // Nothing plays: Update says so, Stop has nothing to do.
            EXPECT_EQ(1, failing.Update());
            failing.Stop();
            EXPECT_EQ(c.calls, s.api.calls);
        }
        EXPECT_EQ(Strings(), s.objects.Held());
    }
}

TEST_F(MoviePlayerTest, TheWaitForAGraphThatNeverRunsIsBounded) {
    sys.api.runResult = dshow::kFalse;
    sys.api.states = {{dshow::kStateIntermediate, dshow::kStatePaused}};
    player.Open("intro.avi");
    const OrvDword start = sys.clock.now;
    EXPECT_EQ(1, player.Play());
    const OrvDword waited = sys.clock.now - start;
    EXPECT_GE(waited, CMoviePlayer::kStartLimitMs);
    EXPECT_LT(waited, CMoviePlayer::kStartLimitMs + 100);
    EXPECT_EQ((int)(waited / CMoviePlayer::kStatePollMs), sys.api.stateCalls) << "one GetState per 20 ms wait";
}

TEST_F(MoviePlayerTest, NamesThatDoNotFitTheConversionBufferAreRefusedBeforeAnyGraphIsMade) {
    const std::string longest(dshow::kNameCapacity - 1, 'a');
    const std::string tooLong(dshow::kNameCapacity, 'b');

    player.Open(tooLong.c_str());
    EXPECT_EQ(1, player.Play());
    EXPECT_EQ(0, sys.objects.Made("graph"));
    EXPECT_EQ(Strings({"CMoviePlayer : " SJIS_NAME_TOO_LONG " : " + tooLong}), DebugLines());
    ExpectNothingHeld();

    // 259 characters and the NUL fit.
    player.Open(longest.c_str());
    EXPECT_EQ(0, player.Play());
    EXPECT_EQ(Strings({longest}), sys.api.renderedNames);
}

TEST_F(MoviePlayerTest, UpdateReportsTheEndFromTheGraphsEventsAndKeepsReportingItUntilStop) {
    EXPECT_EQ(1, player.Update()) << "nothing plays";
    EXPECT_EQ(0, sys.api.invalidates);

    player.Open("intro.avi");
    ASSERT_EQ(0, player.Play());
    EXPECT_EQ(0, player.Update()) << "no event";
    EXPECT_EQ(1, sys.api.invalidates) << "the window repaints around the video";

    // Events that are not an end are taken and freed.
    sys.api.events = {10, 13};
    EXPECT_EQ(0, player.Update());
    EXPECT_EQ(2, sys.api.freedEvents);
    EXPECT_TRUE(sys.api.events.empty());

    // The end among others: all are taken, the end is reported.
    sys.api.events = {13, dshow::kEventComplete, 10};
    EXPECT_EQ(1, player.Update());
    EXPECT_EQ(5, sys.api.freedEvents);
    // Reported again on later calls, though no event is pending; still
    // playing until Stop.
    EXPECT_EQ(1, player.Update());
    EXPECT_TRUE(player.IsPlay());
    EXPECT_EQ(4, sys.api.invalidates);

    player.Stop();
    EXPECT_EQ(1, player.Update());
    EXPECT_EQ(4, sys.api.invalidates) << "nothing to repaint when nothing plays";
    // A new Play starts over.
    ASSERT_EQ(0, player.Play());
    EXPECT_EQ(0, player.Update());
}

TEST_F(MoviePlayerTest, EveryEventThatEndsPlaybackMakesUpdateReturnOne) {
    const struct {
        int32_t code;
        int expected;
    } cases[] = {
        {dshow::kEventComplete, 1},
        {dshow::kEventUserAbort, 1},
        {dshow::kEventErrorAbort, 1},
        {0x0D, 0},  // EC_CLOCK_CHANGED
        {0x0E, 0},  // EC_PAUSED
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        FakeMovieSystem s;
        CMoviePlayer movie(FakeDirectShow::MainWindow(), s.api, s.com, s.clock);
        ASSERT_EQ(0, movie.Play());
        s.api.events = {c.code};
        EXPECT_EQ(c.expected, movie.Update());
        EXPECT_EQ(1, s.api.freedEvents);
    }
}

TEST_F(MoviePlayerTest, CloseAndTheDestructorStopAPlayingMovie) {
    player.Open("intro.avi");
    ASSERT_EQ(0, player.Play());
    player.Close();
    EXPECT_FALSE(player.IsPlay());
    EXPECT_TRUE(player.IsStopped());
    EXPECT_EQ("", player.GetName());
    EXPECT_EQ(Concat(kShown, kHidden), sys.api.calls);
    ExpectNothingHeld();

    // Close when idle only forgets the name.
    player.Open("next.avi");
    player.Close();
    EXPECT_EQ("", player.GetName());
    EXPECT_EQ(Concat(kShown, kHidden), sys.api.calls);

    FakeMovieSystem s;
    {
        CMoviePlayer playing(FakeDirectShow::MainWindow(), s.api, s.com, s.clock);
        playing.Open("intro.avi");
        ASSERT_EQ(0, playing.Play());
    }
    EXPECT_EQ(Concat(kShown, kHidden), s.api.calls);
    EXPECT_EQ(Strings(), s.objects.Held());
    EXPECT_EQ(0, s.com.CurrentCount());
}

// Milliseconds that call takes on the wall clock.
long long MillisecondsOf(const std::function<void()>& call) {
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// Generous: the bound is what matters, not the scheduler's precision.
const long long kSlackMs = 5000;

TEST_F(MoviePlayerTest, StopReturnsWithinItsLimitWhenTheGraphDoesNotStopAndTheGraphIsReleasedLater) {
    EXPECT_EQ(3000u, player.GetStopLimitMs());
    player.SetStopLimitMs(300);
    sys.objects.HangTheGraphsStop();
    player.Open("broken.avi");
    ASSERT_EQ(0, player.Play());

    const long long took = MillisecondsOf([&] { player.Stop(); });
    EXPECT_GE(took, 250) << "Stop waited for the release";
    EXPECT_LT(took, 300 + kSlackMs);
    // Nothing plays and the player holds nothing; the video window was
    // taken out of the main window first.
    EXPECT_FALSE(player.IsPlay());
    EXPECT_TRUE(player.IsStopped());
    EXPECT_EQ(1, player.Update());
    EXPECT_EQ(Concat(kShown, kHidden), sys.api.calls);
    EXPECT_EQ(nullptr, player.GetGraphBuilder());
    EXPECT_EQ(nullptr, player.GetMediaControl());
    EXPECT_EQ(nullptr, player.GetMediaEvent());
    EXPECT_EQ(nullptr, player.GetVideoWindow());
    EXPECT_TRUE(player.GetGraphHolder().IsEmpty());
    EXPECT_EQ(Strings({"CMoviePlayer : broken.avi " SJIS_START_TIMED_OUT_1 " 300 " SJIS_STOP_TIMED_OUT}),
              DebugLines());
    // Only the graph's last reference is left, on its release thread, and
    // COM stays initialised under it.
    EXPECT_EQ(Strings({"graph 1"}), sys.objects.Held());
    EXPECT_EQ(1, player.PendingReleases());
    EXPECT_EQ(1, sys.com.CurrentCount());
    EXPECT_EQ(0, sys.runtime.uninitializes);

    // Another movie plays meanwhile, with a graph of its own.
    player.Open("next.avi");
    ASSERT_EQ(0, player.Play());
    EXPECT_TRUE(player.IsPlay());
    EXPECT_EQ(2, sys.com.CurrentCount());

    // The broken graph stops at last; the next player call that looks
    // finds its release done and gives its COM use back.
    sys.objects.LetTheGraphStop();
    const Strings nextGraph = {"graph 1", "control 1", "events 1", "window 1"};
    EXPECT_EQ(nextGraph, sys.objects.HeldOnceSettled(nextGraph, 10000));
    EXPECT_EQ(2, sys.com.CurrentCount()) << "given back only by a later call";
    player.Stop();
    EXPECT_EQ(0, player.PendingReleases());
    ExpectNothingHeld();
}

TEST_F(MoviePlayerTest, TheDestructorLeavesAGraphThatDoesNotStopToItsReleaseThread) {
    FakeMovieSystem s;
    s.objects.HangTheGraphsStop();
    const long long took = MillisecondsOf([&] {
        CMoviePlayer playing(FakeDirectShow::MainWindow(), s.api, s.com, s.clock);
        playing.SetStopLimitMs(100);
        playing.Open("broken.avi");
        ASSERT_EQ(0, playing.Play());
    });
    EXPECT_LT(took, 100 + kSlackMs);
    EXPECT_EQ(Concat(kShown, kHidden), s.api.calls);
    EXPECT_EQ(Strings({"graph 1"}), s.objects.Held());
    EXPECT_EQ(1, s.com.CurrentCount()) << "COM is not uninitialised under the graph's release";

    s.objects.LetTheGraphStop();
    EXPECT_EQ(Strings(), s.objects.HeldOnceSettled(Strings(), 10000));
}

TEST_F(MoviePlayerTest, FitVideoWindowFollowsTheClientArea) {
    EXPECT_EQ(0, player.FitVideoWindow()) << "no video window: nothing to fit";
    EXPECT_EQ(Strings(), sys.api.calls);

    ASSERT_EQ(0, player.Play());
    sys.api.calls.clear();
    sys.api.clientWidth = 800;
    sys.api.clientHeight = 600;
    EXPECT_EQ(0, player.FitVideoWindow());
    EXPECT_EQ(Strings({"Position 0 0 800 600"}), sys.api.calls);
    sys.api.positionResult = dshow::kFail;
    EXPECT_EQ(dshow::kFail, player.FitVideoWindow()) << "SetWindowPosition's result";
}

TEST_F(MoviePlayerTest, TheGraphSharesTheThreadsComUseWithOtherObjects) {
    // Another COM object of the thread (the sound device, say) is alive.
    ASSERT_EQ(0, sys.com.Enter());
    ASSERT_EQ(0, player.Play());
    EXPECT_EQ(2, sys.com.CurrentCount());
    player.Stop();
    EXPECT_EQ(1, sys.com.CurrentCount());
    EXPECT_EQ(1, sys.runtime.initializes);
    EXPECT_EQ(0, sys.runtime.uninitializes) << "COM stays initialised for the other object";

    sys.runtime.createResult = os::kComClassNotRegistered;
    EXPECT_EQ(1, player.Play());
    EXPECT_EQ(1, sys.com.CurrentCount());
    ASSERT_EQ(0, sys.com.Leave());
    EXPECT_EQ(1, sys.runtime.uninitializes);
}

}  // namespace
