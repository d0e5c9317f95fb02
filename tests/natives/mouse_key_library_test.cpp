// The "Mouse" and "Key" namespaces run from compiled script programs: the
// engine's devices behind them, pointer arguments, and the exact Shift-JIS
// warnings of wrong argument counts.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "natives/key_poller.h"
#include "natives/keyboard_device.h"
#include "natives/mouse_device.h"
#include "natives/mouse_key_library.h"
#include "natives/native_services.h"
#include "script/compiler/compile_driver.h"
#include "script/runtime/script_engine.h"
#include "tests/natives/arg_count_checks.h"
#include "tests/natives/fake_input_system.h"
#include "tests/runtime/test_program.h"

namespace {

// The same key as the 32 that the script programs pass to Key::RegKey.
const int kVkSpace = 0x20;

// Test::Put(v) collects the values a program reports.
std::vector<int> g_put;
int ORV_CDECL Put(int argc, CScriptMachine* machine) {
    EXPECT_EQ(1, argc);
    g_put.push_back(machine->GetArgInt(0));
    return 0;
}

// A test compiles a program and runs it to its first suspend, then changes the fake input or sends
// messages, calls EndFrame so the devices take them in, and runs on to the next suspend. What a
// script reports is therefore the state of the last EndFrame, unless it calls Update, Reset or
// SetPos itself.
class LibraryTest : public ::testing::Test {
protected:
    LibraryTest() : services{&mouse, &keyboard, &input} {
        keyboard.AddSource(SharedPtr<CKeyState>(new CKeyPoller(input, input.window, handlers)));
        // The namespaces have to be filled before any Compile, since compiling with CF_BIND ties
        // the calls in the program to the functions registered here.
        RegisterMouseKeyLibrary(engine);
        CScriptNamespace* test = nullptr;
        engine.GetNamespace("Test", &test);
        test->AddFunction("Put", Put);
        // The library functions find the devices through this global pointer and not through the
        // engine. The destructor takes it back, so it does not point into a destroyed fixture.
        SetActiveNativeServices(&services);
        g_put.clear();
    }
    ~LibraryTest() override { SetActiveNativeServices(nullptr); }

    // Compiles the program and binds it to the namespaces.
    void Compile(const std::string& source) {
        // An error file left by an earlier compile would otherwise be printed as the reason for a
        // failure of this one.
        remove("script_error.txt");
        {
            // The inner block closes the stream, so the whole source is on disk before the
            // compiler opens it. Binary mode keeps the line ends as written.
            std::ofstream out("prog.txt", std::ios::binary | std::ios::trunc);
            out << source;
        }
        ASSERT_EQ(0, CompileScript(engine, "prog.txt", CF_BIND)) << testfiles::ReadFile("script_error.txt") << source;
    }
    // Runs the program to its next suspend (1) or its end (0); returns what
    // it put meanwhile.
    std::vector<int> RunFrame(int expectedState = 1) {
        // Clearing first means the result holds only the values of this run, not those of earlier
        // frames.
        g_put.clear();
        EXPECT_EQ(expectedState, engine.Machine().Run());
        return g_put;
    }
    // The engine's end of a frame.
    void EndFrame() {
        mouse.Update();
        keyboard.Update();
    }
    void Send(uint32_t message, uintptr_t wParam = 0) { handlers.Dispatch(input.window, message, wParam, 0, nullptr); }

    // Declaration order matters: the mouse is built from the input and the handler list, and the
    // engine at the end takes its sink from warnings, so those must exist first.
    FakeInputSystem input;
    CMessageHandlerList handlers;
    CMouseDevice mouse{input, input.window, handlers};
    CKeyboardDevice keyboard;
    NativeServices services;
    WarningCapture warnings;
    CScriptEngineImpl engine{nullptr, warnings.Sink()};
};

typedef std::vector<int> Values;

TEST_F(LibraryTest, NamespacesHoldEveryFunctionInTableOrder) {
    EXPECT_EQ(std::vector<std::string>({"GetLButton", "GetRButton", "IsPushUpLButton", "IsPushUpRButton",
                                        "IsPushLButton", "IsPushRButton", "GetWheel", "Reset", "GetPos", "SetPos",
                                        "Update", "GetSize", "IsUpWheel", "IsDownWheel"}),
              MemberNames(engine, "Mouse"));
    EXPECT_EQ(std::vector<std::string>({"GetKey", "IsPushKey", "IsPushUpKey", "Reset", "RegKey"}),
              MemberNames(engine, "Key"));
}

TEST_F(LibraryTest, KeysMappedByRegKeyPushHoldReleaseAndResetAcrossFrames) {
    // Key 3 is mapped once, in the first frame, and key 5 never is, so the fourth value of each
    // report stays 0 throughout.
    Compile(
        "function report() {\n"
        "  Test::Put(Key::GetKey(3)); Test::Put(Key::IsPushKey(3)); Test::Put(Key::IsPushUpKey(3));\n"
        "  Test::Put(Key::GetKey(5));\n"
        "}\n"
        "function main() {\n"
        "  Test::Put(Key::RegKey(3, 32));\n"
        "  suspend;\n"
        "  report(); suspend;\n"
        "  report(); suspend;\n"
        "  report(); Test::Put(Key::Reset()); suspend;\n"
        "  report(); suspend;\n"
        "  report();\n"
        "}\n");
    EXPECT_EQ(Values({0}), RunFrame());
    input.down = {kVkSpace};
    EndFrame();
    EXPECT_EQ(Values({1, 1, 0, 0}), RunFrame()) << "pushed";
    EndFrame();
    EXPECT_EQ(Values({1, 0, 0, 0}), RunFrame()) << "held";
    EndFrame();
    // Five values: the four of the report, which runs before Reset and so still sees the key held,
    // and then the 0 that Reset returns.
    EXPECT_EQ(Values({1, 0, 0, 0, 0}), RunFrame()) << "held, then Reset";
    EndFrame();
    // The space key was never let go. Reset forgets that it was down, so the next update takes it
    // for a new push, and the mapping of key 3 survives.
    EXPECT_EQ(Values({1, 1, 0, 0}), RunFrame()) << "pushed again after Reset";
    input.down.clear();
    EndFrame();
    EXPECT_EQ(Values({0, 0, 1, 0}), RunFrame(0)) << "released";
}

TEST_F(LibraryTest, MouseButtonsAndWheelAsTheDeviceSawThemAtTheFrameEnd) {
    Compile(
        "function report() {\n"
        "  Test::Put(Mouse::GetLButton()); Test::Put(Mouse::IsPushLButton()); Test::Put(Mouse::IsPushUpLButton());\n"
        "  Test::Put(Mouse::GetRButton()); Test::Put(Mouse::IsPushRButton()); Test::Put(Mouse::IsPushUpRButton());\n"
        "  Test::Put(Mouse::GetWheel()); Test::Put(Mouse::IsUpWheel()); Test::Put(Mouse::IsDownWheel());\n"
        "}\n"
        "function main() {\n"
        "  suspend;\n"
        "  report(); suspend;\n"
        "  report(); Test::Put(Mouse::Reset()); report();\n"
        "}\n");
    EXPECT_EQ(Values(), RunFrame());
    Send(ORV_WM_LBUTTONDOWN);
    Send(ORV_WM_MOUSEWHEEL, static_cast<uintptr_t>(static_cast<uint16_t>(-240)) << 16);
    EndFrame();
    // Left button, right button, then the wheel, three values each. The delta of -240 is two
    // notches in one message, enough for IsDownWheel.
    EXPECT_EQ(Values({1, 1, 0, 0, 0, 0, -240, 0, 1}), RunFrame());
    Send(ORV_WM_LBUTTONUP);
    Send(ORV_WM_RBUTTONDOWN);
    Send(ORV_WM_MOUSEWHEEL, 60u << 16);
    EndFrame();
    // Nine values of the first report, the 0 of Reset, and nine zeros. The second report runs in
    // the same frame, so Reset takes effect at once and not at the next update.
    EXPECT_EQ(Values({0, 0, 1, 1, 1, 0, 60, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), RunFrame(0));
}

TEST_F(LibraryTest, PositionAndCursorSizeReachScriptVariables) {
    input.MoveTo(33, 44);
    EndFrame();
    // The size is set after the last EndFrame and still reaches the script, so GetSize asks the
    // input system at the time of the call.
    input.cursorWidth = 48;
    input.cursorHeight = 40;
    Compile(
        "int g[2];\n"
        "function main() {\n"
        "  int x; int y;\n"
        "  x = 99; y = 99;\n"
        "  Test::Put(Mouse::GetPos(&x, &y)); Test::Put(x); Test::Put(y);\n"
        "  Test::Put(Mouse::SetPos(10, 20));\n"
        "  Mouse::GetPos(&g[0], &g[1]); Test::Put(g[0]); Test::Put(g[1]);\n"
        "  Test::Put(Mouse::GetSize(&x, &y)); Test::Put(x); Test::Put(y);\n"
        "  suspend;\n"
        "  Test::Put(Mouse::Update());\n"
        "  Mouse::GetPos(&x, &y); Test::Put(x); Test::Put(y);\n"
        "}\n");
    // In order: GetPos with 33 and 44, the result of SetPos, the new 10 and 20 read back through
    // array elements without an update, and GetSize with 48 and 40.
    EXPECT_EQ(Values({0, 33, 44, 0, 10, 20, 0, 48, 40}), RunFrame());
    ASSERT_EQ(1u, input.cursorMoves.size());
    EXPECT_EQ(std::make_pair(input.originX + 10, input.originY + 20), input.cursorMoves[0]);
    // Within the next frame the cursor moves; the script's own Update sees it.
    input.MoveTo(-3, 7);
    EXPECT_EQ(Values({0, -3, 7}), RunFrame(0));
}

// Every function with one argument too many or too few. Each call returns 0
// at once and changes nothing, though the devices hold a pressed left button,
// a wheel notch, a mapped held key and a cursor at (5, 6).
const argcount::Case kWrongCounts[] = {
    {"Mouse::GetLButton(1)", "Mouse::GetLButton"},
    {"Mouse::GetRButton(1)", "Mouse::GetRButton"},
    {"Mouse::IsPushUpLButton(1)", "Mouse::IsPushUpLButton"},
    {"Mouse::IsPushUpRButton(1)", "Mouse::IsPushUpRButton"},
    {"Mouse::IsPushLButton(1)", "Mouse::IsPushLButton"},
    {"Mouse::IsPushRButton(1)", "Mouse::IsPushRButton"},
    {"Mouse::GetWheel(1)", "Mouse::GetWheel"},
    {"Mouse::Reset(1)", "Mouse::Reset"},
    {"Mouse::GetPos(&x)", "Mouse::GetPos"},
    {"Mouse::SetPos(50)", "Mouse::SetPos"},
    {"Mouse::Update(1)", "Mouse::Update"},
    {"Mouse::GetSize(&x, &x, &x)", "Mouse::GetSize"},
    {"Mouse::IsUpWheel(1)", "Mouse::IsUpWheel"},
    {"Mouse::IsDownWheel(1)", "Mouse::IsDownWheel"},
    {"Key::GetKey()", "Key::GetKey"},
    {"Key::IsPushKey(3, 3)", "Key::IsPushKey"},
    {"Key::IsPushUpKey()", "Key::IsPushUpKey"},
    {"Key::Reset(1)", "Key::ResetKey"},
    {"Key::RegKey(4)", "Key::RegKey"},
};

TEST_F(LibraryTest, WrongArgumentCountsWarnWithTheExactTextAndReturnZeroAtOnce) {
    // A frame with the left button down, a wheel notch and key 3 held.
    input.MoveTo(5, 6);
    Send(ORV_WM_LBUTTONDOWN);
    Send(ORV_WM_MOUSEWHEEL, 120u << 16);
    // The key is mapped from here and not by the script, because every case compiles a program of
    // its own and all of them need the same state.
    keyboard.RegKey(3, 0, kVkSpace);
    input.down = {kVkSpace};
    // This is the only update before the cases run. The push edges and the wheel last until the
    // next one, so each program finds the same pushed state.
    EndFrame();
    // After the call the program checks that nothing changed: button and
    // wheel as of the last update, key 3 still pushed, x untouched.
    const std::string check =
        "Test::Put(Mouse::GetLButton() && Mouse::IsPushLButton() && Mouse::GetWheel() == 120"
        " && Key::IsPushKey(3) && x == 7);\n";
    // Shared by the two callbacks below: the first notes the number of cursor moves before a
    // program runs, the second compares it afterwards.
    size_t movesBefore = 0;
    // The second string of a row is not always the script's name for the function: Key::Reset is
    // paired with Key::ResetKey.
    argcount::CheckWrongArgCounts(
        kWrongCounts, warnings,
        [&](const char* call) {
            Compile(std::string("function main() {\n  int x; x = 7;\n  Test::Put(") + call + ");\n  " + check +
                    "}\n");
            movesBefore = input.cursorMoves.size();
        },
        [&]() {
            // The 0 is what the wrong call returned, and the 1 says that the whole check held
            // after it.
            EXPECT_EQ(Values({0, 1}), RunFrame(0));
            EXPECT_EQ(movesBefore, input.cursorMoves.size()) << "the cursor was moved";
        });
    // Key states change only in an update, and space is still down, so a mapping made by the short
    // RegKey call could show up now.
    EndFrame();
    EXPECT_FALSE(keyboard.GetKey(4)) << "Key::RegKey(4) mapped the key";
}

TEST_F(LibraryTest, WithoutAnEngineEveryFunctionAnswersZero) {
    input.MoveTo(5, 6);
    // The devices hold a press and a position, so the zeros below come from the missing services
    // and not from idle devices.
    Send(ORV_WM_LBUTTONDOWN);
    EndFrame();
    SetActiveNativeServices(nullptr);
    Compile(
        "function main() {\n"
        "  int x; int y; x = 9; y = 9;\n"
        "  Test::Put(Mouse::GetLButton()); Test::Put(Mouse::GetRButton()); Test::Put(Mouse::IsPushUpLButton());\n"
        "  Test::Put(Mouse::IsPushUpRButton()); Test::Put(Mouse::IsPushLButton()); Test::Put(Mouse::IsPushRButton());\n"
        "  Test::Put(Mouse::GetWheel()); Test::Put(Mouse::Reset()); Test::Put(Mouse::GetPos(&x, &y));\n"
        "  Test::Put(Mouse::SetPos(1, 2)); Test::Put(Mouse::Update()); Test::Put(Mouse::GetSize(&x, &y));\n"
        "  Test::Put(Mouse::IsUpWheel()); Test::Put(Mouse::IsDownWheel());\n"
        "  Test::Put(Key::GetKey(1)); Test::Put(Key::IsPushKey(1)); Test::Put(Key::IsPushUpKey(1));\n"
        "  Test::Put(Key::Reset()); Test::Put(Key::RegKey(1, 32));\n"
        "  Test::Put(x); Test::Put(y);\n"
        "}\n");
    // Cleared after compiling, so the check for no warnings covers the run alone.
    warnings.Clear();
    // One zero for each of the 14 Mouse and 5 Key calls. The two nines after them are x and y,
    // which GetPos and GetSize must leave unwritten.
    Values expected(19, 0);
    expected.push_back(9);
    expected.push_back(9);
    EXPECT_EQ(expected, RunFrame(0));
    EXPECT_TRUE(warnings.Shown().empty());
    EXPECT_TRUE(input.cursorMoves.empty());
}

}  // namespace
