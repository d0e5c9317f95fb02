// The key poller and the keyboard device: logical keys from mapped virtual
// keys, edges between frames, Reset, an inactive window, and numbers outside
// the tables.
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
    KeyboardTest() : poller(new CKeyPoller(input, input.window)) { EXPECT_EQ(0, keyboard.AddSource(poller)); }

    // One frame end: the device samples its sources.
    int Frame() { return keyboard.Update(); }

    struct Seen {
        bool down, push, pushUp;
        bool operator==(const Seen& o) const { return down == o.down && push == o.push && pushUp == o.pushUp; }
    };
    Seen Logical(int key) { return {keyboard.GetKey(key), keyboard.IsPushKey(key), keyboard.IsPushUpKey(key)}; }

    FakeInputSystem input;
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
    EXPECT_EQ(1, keyboard.AddSource(SharedPtr<CKeyState>(new CKeyPoller(other, other.window))));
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
