// The key poller and the keyboard device: logical keys from mapped virtual
// keys, edges between frames, strokes shorter than a frame, Reset, an
// inactive window, and numbers outside the tables.
#include <gtest/gtest.h>

#include <limits.h>

#include <set>

#include "natives/key_poller.h"
#include "natives/keyboard_device.h"
#include "tests/natives/fake_input_system.h"

namespace {

const int kVkSpace = 0x20;
const int kVkLeft = 0x25;
const int kVkA = 0x41;

class KeyboardTest : public ::testing::Test {
protected:
    KeyboardTest() : poller(new CKeyPoller(input, input.window, handlers)) {
        EXPECT_EQ(0, keyboard.AddSource(poller));
    }

    // One frame end: the device samples its sources.
    int Frame() { return keyboard.Update(); }
    // A key message as the main window delivers it; lParam carries the scan
    // code in bits 16 to 23 and the extended-key flag in bit 24.
    void KeyMessage(uint32_t message, int vk, int scan = 0, bool extended = false) {
        const intptr_t lParam = static_cast<intptr_t>((scan << 16) | (extended ? 1 << 24 : 0) | 1);
        EXPECT_EQ(0, handlers.Dispatch(input.window, message, static_cast<uintptr_t>(vk), lParam, nullptr))
            << "never handled";
    }
    // A stroke that went down and up between two frame ends: the key is up
    // again when the poller reads it.
    void Tap(int vk, uint32_t message = ORV_WM_KEYDOWN) {
        KeyMessage(message, vk);
        KeyMessage(0x101, vk);  // WM_KEYUP
    }

    struct Seen {
        bool down, push, pushUp;
        bool operator==(const Seen& o) const { return down == o.down && push == o.push && pushUp == o.pushUp; }
    };
    Seen Logical(int key) { return {keyboard.GetKey(key), keyboard.IsPushKey(key), keyboard.IsPushUpKey(key)}; }

    FakeInputSystem input;
    CMessageHandlerList handlers;
    SharedPtr<CKeyState> poller;
    CKeyboardDevice keyboard;
};

const bool T = true, F = false;

TEST_F(KeyboardTest, PollerReadsEveryVirtualKeyWhileTheWindowIsActive) {
    input.down = {0, kVkSpace, 255};
    EXPECT_EQ(0, poller->Update());
    const uint8_t* states = poller->GetBuffer();
    for (int vk = 0; vk < 256; ++vk) {
        EXPECT_EQ(input.down.count(vk) ? CKeyPoller::kDown : 0, states[vk]) << vk;
    }
    EXPECT_TRUE(poller->IsPushKey(kVkSpace));
    EXPECT_TRUE(poller->GetKey(255));
}

TEST_F(KeyboardTest, EitherOfTwoMappingsMakesTheLogicalKeyDown) {
    ASSERT_TRUE(keyboard.RegKey(0, 0, kVkLeft));
    ASSERT_TRUE(keyboard.RegKey(0, 0, kVkA));
    struct Step {
        std::set<int> down;
        KeyboardTest::Seen key0;
    };
    const Step steps[] = {
        {{}, {F, F, F}},
        {{kVkLeft}, {T, T, F}},
        {{kVkLeft, kVkA}, {T, F, F}},
        {{kVkA}, {T, F, F}},
        {{}, {F, F, T}},
        {{kVkA}, {T, T, F}},
    };
    int frame = 0;
    for (const Step& s : steps) {
        input.down = s.down;
        EXPECT_EQ(0, Frame());
        EXPECT_TRUE(Logical(0) == s.key0) << "frame " << frame;
        EXPECT_EQ(s.key0.down ? CKeyboardDevice::kDown : 0, keyboard.GetBuffer()[0]) << "frame " << frame;
        ++frame;
    }
}

TEST_F(KeyboardTest, UnmappedLogicalKeysAndStatesAbove63StayUp) {
    keyboard.RegKey(1, 0, kVkSpace);
    for (int vk = 0; vk < 256; ++vk) input.down.insert(vk);
    Frame();
    EXPECT_TRUE(keyboard.GetKey(1));
    for (int key = 0; key < 256; ++key) {
        if (key == 1) continue;
        EXPECT_FALSE(keyboard.GetKey(key)) << key;
    }
}

// Key strokes around the frame ends. Each step is what happens before one
// frame end: key messages (0 = none, else WM_KEYDOWN of the key) and whether
// the key is down when the poller reads it; then what logical key 0
// (mapped to space) shows.
TEST_F(KeyboardTest, StrokesShorterThanAFrameAreDownForOneFrame) {
    struct Step {
        int messages;  // WM_KEYDOWN messages of space before this frame end
        bool down;     // space down at the frame end
        Seen key0;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"a tap between two frame ends", {{1, F, {T, T, F}}, {0, F, {F, F, T}}, {0, F, {F, F, F}}}},
        {"two taps in one frame: one push", {{2, F, {T, T, F}}, {0, F, {F, F, T}}}},
        {"a tap on each of two frames", {{1, F, {T, T, F}}, {0, F, {F, F, T}}, {1, F, {T, T, F}}, {0, F, {F, F, T}}}},
        {"tapped, then pressed and held", {{2, T, {T, T, F}}, {0, T, {T, F, F}}, {0, F, {F, F, T}}}},
        // The message of a press comes after the frame end that saw the key
        // down: it does not keep the key down a frame longer.
        {"held over one frame end, message after it",
         {{0, T, {T, T, F}}, {1, F, {F, F, T}}, {0, F, {F, F, F}}}},
        {"held with auto-repeat, released",
         {{1, T, {T, T, F}}, {3, T, {T, F, F}}, {3, F, {F, F, T}}, {0, F, {F, F, F}}}},
    };
    ASSERT_TRUE(keyboard.RegKey(0, 0, kVkSpace));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        keyboard.Reset();
        poller->Reset();
        input.down.clear();
        Frame();
        int frame = 0;
        for (const Step& s : c.steps) {
            input.down.clear();
            for (int i = 0; i < s.messages; ++i) Tap(kVkSpace);
            if (s.down) input.down = {kVkSpace};
            EXPECT_EQ(0, Frame());
            EXPECT_TRUE(Logical(0) == s.key0) << "frame " << frame;
            ++frame;
        }
    }
}

TEST_F(KeyboardTest, TappedKeysFromEitherKeyDownMessageAndModifierSides) {
    const uint32_t kSysKeyDown = ORV_WM_SYSKEYDOWN;
    struct Case {
        const char* name;
        uint32_t message;
        int vk, scan;
        bool extended;
        std::set<int> pushed;  // virtual keys down on the next frame
    };
    const Case cases[] = {
        {"A", ORV_WM_KEYDOWN, kVkA, 0x1E, false, {kVkA}},
        {"F10 (a system key)", kSysKeyDown, 0x79, 0x44, false, {0x79}},
        {"left Shift", ORV_WM_KEYDOWN, 0x10, 0x2A, false, {0x10, 0xA0}},
        {"right Shift", ORV_WM_KEYDOWN, 0x10, 0x36, false, {0x10, 0xA1}},
        {"left Ctrl", ORV_WM_KEYDOWN, 0x11, 0x1D, false, {0x11, 0xA2}},
        {"right Ctrl", ORV_WM_KEYDOWN, 0x11, 0x1D, true, {0x11, 0xA3}},
        {"left Alt", kSysKeyDown, 0x12, 0x38, false, {0x12, 0xA4}},
        {"right Alt", kSysKeyDown, 0x12, 0x38, true, {0x12, 0xA5}},
        {"a key code above 255 keeps its low byte", ORV_WM_KEYDOWN, 0x100 | kVkLeft, 0x4B, true, {kVkLeft}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        poller->Update();
        KeyMessage(c.message, c.vk, c.scan, c.extended);
        KeyMessage(0x102, 'a');                      // WM_CHAR: no press (0x61 is a key code too)
        KeyMessage(0x101, c.vk, c.scan, c.extended);  // WM_KEYUP
        EXPECT_EQ(0, poller->Update());
        std::set<int> pushed;
        for (int vk = 0; vk < 256; ++vk) {
            if (poller->IsPushKey(vk)) pushed.insert(vk);
        }
        EXPECT_EQ(c.pushed, pushed);
        poller->Update();
        for (int vk : c.pushed) EXPECT_TRUE(poller->IsPushUpKey(vk)) << vk;
        poller->Update();
        for (int vk = 0; vk < 256; ++vk) EXPECT_FALSE(poller->GetKey(vk)) << vk;
    }
}

TEST_F(KeyboardTest, TapsAreForgottenByAnInactiveWindowAndByTheSourcesReset) {
    keyboard.RegKey(2, 0, kVkA);
    Tap(kVkA);
    input.active = false;
    EXPECT_EQ(1, Frame());
    EXPECT_TRUE(Logical(2) == (Seen{F, F, F})) << "an inactive window reads every key up";
    input.active = true;
    EXPECT_EQ(0, Frame());
    EXPECT_TRUE(Logical(2) == (Seen{F, F, F})) << "the tap did not wait for the window to come back";

    Tap(kVkA);
    poller->Reset();
    Frame();
    EXPECT_TRUE(Logical(2) == (Seen{F, F, F})) << "the poller's Reset forgets a tap not yet read";

    // The device's own Reset clears only the logical keys; a tap not yet
    // read still shows.
    Tap(kVkA);
    keyboard.Reset();
    Frame();
    EXPECT_TRUE(Logical(2) == (Seen{T, T, F}));
}

TEST(KeyPoller, RegistersWithTheWindowWhileItLives) {
    FakeInputSystem input;
    CMessageHandlerList handlers;
    {
        CKeyPoller poller(input, input.window, handlers);
        EXPECT_EQ(1, handlers.GetCount());
    }
    EXPECT_EQ(0, handlers.GetCount());
}

TEST_F(KeyboardTest, ResetMakesAHeldKeyPushAgain) {
    keyboard.RegKey(3, 0, kVkSpace);
    input.down = {kVkSpace};
    Frame();
    EXPECT_TRUE(Logical(3) == (Seen{T, T, F}));
    Frame();
    EXPECT_TRUE(Logical(3) == (Seen{T, F, F}));
    keyboard.Reset();
    EXPECT_TRUE(Logical(3) == (Seen{F, F, F}));
    Frame();
    EXPECT_TRUE(Logical(3) == (Seen{T, T, F}));
}

TEST_F(KeyboardTest, InactiveWindowReadsEveryKeyUpAndReportsOne) {
    keyboard.RegKey(2, 0, kVkA);
    input.down = {kVkA};
    EXPECT_EQ(0, Frame());
    EXPECT_TRUE(Logical(2) == (Seen{T, T, F}));
    input.active = false;
    EXPECT_EQ(1, Frame());
    EXPECT_TRUE(Logical(2) == (Seen{F, F, T})) << "keys held at deactivation go up";
    EXPECT_FALSE(poller->GetKey(kVkA));

    static_cast<CKeyPoller&>(*poller).SetIgnoreActivity(true);
    EXPECT_EQ(0, Frame());
    EXPECT_TRUE(Logical(2) == (Seen{T, T, F})) << "ignore-activity reads keys anyway";
}

TEST_F(KeyboardTest, ResultIsTheOrOfAllSources) {
    FakeInputSystem other;
    other.active = false;
    EXPECT_EQ(1, keyboard.AddSource(SharedPtr<CKeyState>(new CKeyPoller(other, other.window, handlers))));
    EXPECT_EQ(-1, keyboard.AddSource(SharedPtr<CKeyState>())) << "an empty source is refused";
    EXPECT_EQ(2, keyboard.GetSourceCount());
    other.active = true;
    other.down = {kVkSpace};
    ASSERT_TRUE(keyboard.RegKey(5, 1, kVkSpace)) << "source 1 exists";
    EXPECT_EQ(0, Frame());
    EXPECT_TRUE(keyboard.GetKey(5));
    input.active = false;
    EXPECT_EQ(1, Frame());
    EXPECT_TRUE(keyboard.GetKey(5)) << "the second source still reads its keys";
}

TEST_F(KeyboardTest, NumbersOutsideTheTablesAnswerFalseAndAreNotMapped) {
    struct Mapping {
        int logical, source, code;
    };
    const Mapping bad[] = {
        {64, 0, kVkSpace}, {-1, 0, kVkSpace}, {INT_MIN, 0, kVkSpace}, {0, 1, kVkSpace},
        {0, -1, kVkSpace}, {0, 0, 256},       {0, 0, -1},             {0, 0, INT_MAX},
    };
    for (const Mapping& m : bad) {
        EXPECT_FALSE(keyboard.RegKey(m.logical, m.source, m.code)) << m.logical << " " << m.source << " " << m.code;
    }
    for (int vk = 0; vk < 256; ++vk) input.down.insert(vk);
    Frame();
    for (int key = 0; key < 64; ++key) EXPECT_FALSE(keyboard.GetKey(key)) << "bad mapping left a trace: " << key;

    const int outside[] = {-1, 256, INT_MIN, INT_MAX, 1000};
    for (int key : outside) {
        EXPECT_FALSE(keyboard.GetKey(key)) << key;
        EXPECT_FALSE(keyboard.IsPushKey(key)) << key;
        EXPECT_FALSE(keyboard.IsPushUpKey(key)) << key;
        EXPECT_FALSE(poller->GetKey(key)) << key;
        EXPECT_FALSE(poller->IsPushKey(key)) << key;
        EXPECT_FALSE(poller->IsPushUpKey(key)) << key;
    }
}

}  // namespace
