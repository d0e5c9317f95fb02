// The mouse device: window messages between updates, the per-frame edges,
// the wheel and the cursor position.
#include <gtest/gtest.h>

#include <vector>

#include "natives/mouse_device.h"
#include "tests/natives/fake_input_system.h"

namespace {

// One button as the scripts see it in a frame.
struct Seen {
    // down is the level after an update, while push and pushUp are edges that last for one update.
    // A click shorter than a frame therefore shows as down with push, then as pushUp alone.
    bool down, push, pushUp;
};

bool operator==(const Seen& a, const Seen& b) { return a.down == b.down && a.push == b.push && a.pushUp == b.pushUp; }

// A plain press and release passes through these four in turn: up, pushed, held, released, then up
// again. In kReleased the level is already false and only the edge remains.
const Seen kUp = {false, false, false};
const Seen kPushed = {true, true, false};
const Seen kHeld = {true, false, false};
const Seen kReleased = {false, false, true};

class MouseTest : public ::testing::Test {
protected:
    // Messages reach the device the way the window delivers them.
    void Send(uint32_t message, uintptr_t wParam = 0) { handlers.Dispatch(input.window, message, wParam, 0, nullptr); }
    // The delta travels as a signed 16-bit value in the high word of wParam. Going through
    // uint16_t first stops the sign extension of a negative delta: -120 becomes 0xFF88 and wParam
    // 0xFF880000, with no stray bits above.
    void Wheel(int delta) { Send(ORV_WM_MOUSEWHEEL, static_cast<uintptr_t>(static_cast<uint16_t>(delta)) << 16); }

    Seen Left() { return {mouse.GetLButton(), mouse.IsPushLButton(), mouse.IsPushUpLButton()}; }
    Seen Right() { return {mouse.GetRButton(), mouse.IsPushRButton(), mouse.IsPushUpRButton()}; }

    // The device is built from the two members before it, so it must be declared last. It is then
    // also destroyed first, while the handler list it registered with still exists.
    FakeInputSystem input;
    CMessageHandlerList handlers;
    CMouseDevice mouse{input, input.window, handlers};
};

// This test uses its own objects instead of the fixture, because the device has to die in the
// middle of the test while the handler list lives on to be counted.
TEST(MouseDevice, RegistersWithTheWindowWhileItLives) {
    FakeInputSystem input;
    CMessageHandlerList handlers;
    {
        CMouseDevice mouse(input, input.window, handlers);
        EXPECT_EQ(1, handlers.GetCount());
        // Dispatch answers 0 although the device does take the message. That the press arrived
        // shows only after the Update below.
        EXPECT_EQ(0, handlers.Dispatch(input.window, ORV_WM_LBUTTONDOWN, 0, 0, nullptr)) << "never handled";
        mouse.Update();
        EXPECT_TRUE(mouse.GetLButton());
    }
    EXPECT_EQ(0, handlers.GetCount());
}

// Clicks shorter than a frame: every message of a case comes between two
// updates (when heldLeft, after the left button was down for a frame), and the
// following updates show what the scripts see.
TEST_F(MouseTest, StrokesBetweenTwoUpdatesAreDownForOneFrame) {
    struct Message {
        uint32_t message;
        uintptr_t wParam;
    };
    struct Case {
        const char* name;
        bool heldLeft;
        std::vector<Message> messages;
        // One expected state for each of the three updates after the messages, so a case also
        // proves that an edge ends and does not come back.
        Seen left[3], right[3];
    };
    const Message lDown = {ORV_WM_LBUTTONDOWN, 0}, lUp = {ORV_WM_LBUTTONUP, 0};
    const Message rDown = {ORV_WM_RBUTTONDOWN, 0}, rUp = {ORV_WM_RBUTTONUP, 0};
    const Message moveNone = {ORV_WM_MOUSEMOVE, 0};
    // A press seen between updates keeps the button down for one frame even if it ended up.
    // Example: held, then up, down, up gives kHeld first, without a push because the button was
    // down the frame before, and kReleased on the next update.
    const Case cases[] = {
        {"left click", false, {lDown, lUp}, {kPushed, kReleased, kUp}, {kUp, kUp, kUp}},
        {"right click", false, {rDown, rUp}, {kUp, kUp, kUp}, {kPushed, kReleased, kUp}},
        {"both clicked", false, {lDown, rDown, rUp, lUp}, {kPushed, kReleased, kUp}, {kPushed, kReleased, kUp}},
        {"a move without buttons after the press", false, {lDown, moveNone, lUp}, {kPushed, kReleased, kUp},
         {kUp, kUp, kUp}},
        {"two clicks in one frame: one push", false, {lDown, lUp, lDown, lUp}, {kPushed, kReleased, kUp},
         {kUp, kUp, kUp}},
        {"clicked, then pressed again and held", false, {lDown, lUp, lDown}, {kPushed, kHeld, kHeld},
         {kUp, kUp, kUp}},
        {"released and clicked while held: still held", true, {lUp, lDown, lUp}, {kHeld, kReleased, kUp},
         {kUp, kUp, kUp}},
        {"released while held", true, {lUp}, {kReleased, kUp, kUp}, {kUp, kUp, kUp}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one device, and the case that ends with the button held would otherwise
        // leak its press into the next one.
        mouse.Reset();
        if (c.heldLeft) {
            Send(ORV_WM_LBUTTONDOWN);
            // Two updates are needed: the first reports the push, the second drops that edge, so
            // the messages of the case start from a plain held button.
            mouse.Update();
            mouse.Update();
            ASSERT_TRUE(Left() == kHeld);
        }
        for (const Message& m : c.messages) Send(m.message, m.wParam);
        for (int frame = 0; frame < 3; ++frame) {
            mouse.Update();
            EXPECT_TRUE(Left() == c.left[frame]) << "frame " << frame;
            EXPECT_TRUE(Right() == c.right[frame]) << "frame " << frame;
            int bits = -1;
            mouse.GetState(nullptr, nullptr, &bits);
            // The left button is worth 1 and the right 2, so the case with both clicked gives 3 in
            // frame 0 and 0 afterwards. Starting bits at -1 makes an unwritten result fail.
            EXPECT_EQ((c.left[frame].down ? 1 : 0) + (c.right[frame].down ? 2 : 0), bits) << "frame " << frame;
        }
    }
}

TEST_F(MouseTest, ResetForgetsAClickNotYetSeen) {
    mouse.Update();
    Send(ORV_WM_LBUTTONDOWN);
    Send(ORV_WM_LBUTTONUP);
    Send(ORV_WM_RBUTTONDOWN);
    Send(ORV_WM_RBUTTONUP);
    // Both buttons are already up again here, so only the remembered clicks are left to clear.
    // Without this Reset the next update would report kPushed for each.
    mouse.Reset();
    mouse.Update();
    EXPECT_TRUE(Left() == kUp);
    EXPECT_TRUE(Right() == kUp);
}

TEST_F(MouseTest, HeldButtonPushesOnceThenStaysDownThenReleases) {
    Send(ORV_WM_LBUTTONDOWN);
    mouse.Update();
    EXPECT_TRUE(Left() == kPushed);
    EXPECT_TRUE(Right() == kUp);
    // No message arrives between these updates: a button stays down until something releases it,
    // and only the push edge goes away.
    mouse.Update();
    EXPECT_TRUE(Left() == kHeld);
    mouse.Update();
    EXPECT_TRUE(Left() == kHeld);
    Send(ORV_WM_LBUTTONUP);
    mouse.Update();
    EXPECT_TRUE(Left() == kReleased);
    mouse.Update();
    EXPECT_TRUE(Left() == kUp);
}

TEST_F(MouseTest, ButtonsFromEveryMessageAndTheirBits) {
    struct Case {
        const char* name;
        uint32_t message;
        uintptr_t wParam;
        bool left, right;
        int bits;
    };
    // The rows run in order on one device without a Reset, so each builds on the one before: the
    // second row gives 3 because the right button is still down. A move replaces both buttons with
    // those in its wParam, which is why the value 2 drops the left one.
    const Case cases[] = {
        {"right down", ORV_WM_RBUTTONDOWN, 0, false, true, 2},
        {"left down too", ORV_WM_LBUTTONDOWN, 0, true, true, 3},
        {"right up", ORV_WM_RBUTTONUP, 0, true, false, 1},
        {"move with MK_RBUTTON only", ORV_WM_MOUSEMOVE, 2, false, true, 2},
        {"move with both", ORV_WM_MOUSEMOVE, 3, true, true, 3},
        {"other message changes nothing", 0x0100, 0xFFFF, true, true, 3},
        {"move with none", ORV_WM_MOUSEMOVE, 0, false, false, 0},
        {"left down", ORV_WM_LBUTTONDOWN, 0, true, false, 1},
        {"left up", ORV_WM_LBUTTONUP, 0, false, false, 0},
    };
    for (const Case& c : cases) {
        Send(c.message, c.wParam);
        mouse.Update();
        // Starting from the opposite of the expected values makes the check fail if GetButtons
        // leaves either of them unwritten.
        bool left = !c.left, right = !c.right;
        mouse.GetButtons(&left, &right);
        int x = -1, y = -1, bits = -1;
        mouse.GetState(&x, &y, &bits);
        EXPECT_EQ(c.left, left) << c.name;
        EXPECT_EQ(c.right, right) << c.name;
        EXPECT_EQ(c.bits, bits) << c.name;
    }
}

TEST_F(MouseTest, WheelLastMessageWinsAndLastsOneFrame) {
    struct Case {
        const char* name;
        std::vector<int> deltas;
        int wheel;
        bool up, down;
    };
    // The flags need a whole notch of 120 in either direction, so 60 and -119 are reported by
    // GetWheel but set neither flag. The last row follows a delta of 360 without a Reset and shows
    // that an update alone clears the wheel.
    const Case cases[] = {
        {"two notches up: the last message wins", {120, 120}, 120, true, false},
        {"up then down", {120, -120}, -120, false, true},
        {"fine wheel: 60", {60}, 60, false, false},
        {"fine wheel: -119", {-119}, -119, false, false},
        {"several notches in one message", {360}, 360, true, false},
        {"no wheel message", {}, 0, false, false},
    };
    for (const Case& c : cases) {
        for (int d : c.deltas) Wheel(d);
        mouse.Update();
        EXPECT_EQ(c.wheel, mouse.GetWheel()) << c.name;
        EXPECT_EQ(c.up, mouse.IsUpWheel()) << c.name;
        EXPECT_EQ(c.down, mouse.IsDownWheel()) << c.name;
    }
    Wheel(120);
    mouse.Update();
    mouse.Update();
    EXPECT_EQ(0, mouse.GetWheel()) << "a frame later the wheel is back at 0";
}

TEST_F(MouseTest, PositionIsInClientCoordinates) {
    input.MoveTo(30, 40);
    mouse.Update();
    int x = 0, y = 0;
    EXPECT_EQ(0, mouse.GetPos(&x, &y));
    EXPECT_EQ(30, x);
    EXPECT_EQ(40, y);

    // Left of and above the client area: negative.
    input.MoveTo(-5, -7);
    mouse.Update();
    mouse.GetPos(&x, &y);
    EXPECT_EQ(-5, x);
    EXPECT_EQ(-7, y);
}

TEST_F(MouseTest, SetPosIsReadBackAtOnceAndMovesTheCursor) {
    // No Update comes between SetPos and GetPos, so the new position has to be stored by SetPos
    // itself.
    EXPECT_EQ(0, mouse.SetPos(10, 20));
    int x = 0, y = 0;
    mouse.GetPos(&x, &y);
    EXPECT_EQ(10, x);
    EXPECT_EQ(20, y);
    ASSERT_EQ(1u, input.cursorMoves.size());
    // The cursor is moved in screen coordinates, so the window's client origin is added to the
    // position the caller gave.
    EXPECT_EQ(std::make_pair(input.originX + 10, input.originY + 20), input.cursorMoves[0]);
    // This update reads the cursor back from the input system, so a mismatch between the two
    // coordinate conversions would show here as a shifted position.
    mouse.Update();
    mouse.GetPos(&x, &y);
    EXPECT_EQ(10, x) << "the moved cursor reads back the same";
    EXPECT_EQ(20, y);
}

TEST_F(MouseTest, ResetClearsButtonsWheelAndEdgesButKeepsThePosition) {
    input.MoveTo(7, 8);
    Send(ORV_WM_LBUTTONDOWN);
    Send(ORV_WM_RBUTTONDOWN);
    Wheel(120);
    mouse.Update();
    Wheel(-120);  // pending raw wheel
    mouse.Reset();
    EXPECT_TRUE(Left() == kUp);
    EXPECT_TRUE(Right() == kUp);
    EXPECT_EQ(0, mouse.GetWheel());
    int x = 0, y = 0, bits = -1;
    mouse.GetState(&x, &y, &bits);
    EXPECT_EQ(7, x);
    EXPECT_EQ(8, y);
    EXPECT_EQ(0, bits);
    // The raw buttons and wheel went too: the next update sees nothing until
    // new messages arrive.
    mouse.Update();
    EXPECT_TRUE(Left() == kUp);
    EXPECT_EQ(0, mouse.GetWheel());
}

TEST_F(MouseTest, ReleaseOutsideDropsButtonsRightOfOrBelowTheClientArea) {
    struct Case {
        const char* name;
        bool flag;
        int x, y;
        bool kept;
    };
    // The rows put the limits at 640 and 480, both exclusive: x = 639 keeps the buttons and x =
    // 640 drops them. Negative positions never count as outside.
    const Case cases[] = {
        {"flag off: kept anywhere", false, 1000, 1000, true},
        {"inside", true, 639, 479, true},
        {"at the right edge", true, 640, 10, false},
        {"at the bottom edge", true, 10, 480, false},
        {"left of the client area counts as inside", true, -50, 10, true},
        {"above the client area counts as inside", true, 10, -50, true},
    };
    EXPECT_FALSE(mouse.GetReleaseOutside());
    for (const Case& c : cases) {
        mouse.Reset();
        mouse.SetReleaseOutside(c.flag);
        EXPECT_EQ(c.flag, mouse.GetReleaseOutside());
        // The cursor is placed before the Update, which is where position and buttons are judged
        // together.
        input.MoveTo(c.x, c.y);
        Send(ORV_WM_LBUTTONDOWN);
        Send(ORV_WM_RBUTTONDOWN);
        mouse.Update();
        EXPECT_EQ(c.kept, mouse.GetLButton()) << c.name;
        EXPECT_EQ(c.kept, mouse.GetRButton()) << c.name;
    }
}

}  // namespace
