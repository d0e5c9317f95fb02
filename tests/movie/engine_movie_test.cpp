// The engine's movie player in the real engine under Wine's DirectShow: a
// compiled game plays a small uncompressed AVI the test writes itself. While
// it plays the screen's presentation is suspended, a close request asks the
// user (the window's title as caption, OK and Cancel) instead of calling the
// script's "Close", and Alt+Enter re-fits the video window to the new client
// area; a file that cannot be played changes none of that.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "tests/engine/engine_game.h"

namespace {

using namespace engine_test;

void Put32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out += (char)((value >> (8 * i)) & 0xFF);
}
void Put16(std::string& out, uint16_t value) {
    out += (char)(value & 0xFF);
    out += (char)(value >> 8);
}
std::string Chunk(const char* id, const std::string& data) {
    std::string out(id, 4);
    Put32(out, (uint32_t)data.size());
    return out + data + (data.size() % 2 ? std::string(1, '\0') : std::string());
}
std::string List(const char* type, const std::string& data) { return Chunk("LIST", std::string(type, 4) + data); }

// An AVI of `frames` uncompressed 24-bit frames of one colour, 10 per second.
std::string SolidAvi(int width, int height, int frames, uint8_t r, uint8_t g, uint8_t b) {
    const uint32_t row = (uint32_t)(width * 3 + 3) / 4 * 4;
    const uint32_t frameBytes = row * (uint32_t)height;
    std::string avih;
    for (uint32_t v : {100000u, frameBytes * 10, 0u, 0x10u, (uint32_t)frames, 0u, 1u, frameBytes, (uint32_t)width,
                       (uint32_t)height, 0u, 0u, 0u, 0u}) {
        Put32(avih, v);
    }
    std::string strh = "vidsDIB ";
    for (uint32_t v : {0u, 0u, 0u, 1u, 10u, 0u, (uint32_t)frames, frameBytes, 0xFFFFFFFFu, frameBytes}) {
        Put32(strh, v);
    }
    Put16(strh, 0);
    Put16(strh, 0);
    Put16(strh, (uint16_t)width);
    Put16(strh, (uint16_t)height);
    std::string strf;
    Put32(strf, 40);
    Put32(strf, (uint32_t)width);
    Put32(strf, (uint32_t)height);
    Put16(strf, 1);
    Put16(strf, 24);
    for (uint32_t v : {0u, frameBytes, 0u, 0u, 0u, 0u}) Put32(strf, v);
    const std::string hdrl = List("hdrl", Chunk("avih", avih) + List("strl", Chunk("strh", strh) + Chunk("strf", strf)));

    std::string pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) pixels += std::string{(char)b, (char)g, (char)r};
        pixels.resize((size_t)(y + 1) * row, '\0');
    }
    std::string movi;
    std::string idx1;
    for (int i = 0; i < frames; ++i) {
        idx1 += "00db";
        Put32(idx1, 0x10);
        Put32(idx1, (uint32_t)(4 + movi.size()));
        Put32(idx1, frameBytes);
        movi += Chunk("00db", pixels);
    }
    return Chunk("RIFF", "AVI " + hdrl + List("movi", movi) + Chunk("idx1", idx1));
}

void WriteFile(const char* name, const std::string& bytes) {
    FILE* file = fopen(name, "wb");
    ASSERT_NE(nullptr, file);
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

const char kTitle[] = "engine movie test";
// "終了しますか？"
const char kConfirmQuit[] = "\x8f\x49\x97\xb9\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81\x48";

struct Seen {
    int mode = -1;
    int boxes = 0;
    int videoWidth = -1;
    int videoHeight = -1;
    int clientWidth = -1;
    int clientHeight = -1;
    HWND hwnd = nullptr;
};

// The video window (the main window's child) and the client area.
void Measure(CEngine& engine, Seen& seen) {
    seen.mode = engine.GetScreen().GetPresentMode();
    seen.boxes = (int)FakeMessageBox::All().size();
    seen.hwnd = engine.GetHwnd();
    HWND video = GetWindow(engine.GetHwnd(), GW_CHILD);
    RECT client;
    GetClientRect(engine.GetHwnd(), &client);
    seen.clientWidth = client.right;
    seen.clientHeight = client.bottom;
    if (video != nullptr && IsWindowVisible(video)) {
        RECT rect;
        GetWindowRect(video, &rect);
        seen.videoWidth = rect.right - rect.left;
        seen.videoHeight = rect.bottom - rect.top;
    } else {
        seen.videoWidth = seen.videoHeight = 0;
    }
}

class EngineMovieTest : public GameTest {};

TEST_F(EngineMovieTest, APlayingMovieOwnsTheWindowAndTheCloseRequest) {
    WriteFile("tiny.avi", SolidAvi(32, 24, 20, 0xFF, 0, 0));
    Compile(std::string("function Initialize() { Window::SetTitle(\"") + kTitle +
            "\"); Window::SetSize(160, 120); }\n"
            "function Close() { Test::Log(99); }\n"
            "function Uninitialize() { Test::Log(100); }\n"
            "function main() {\n"
            "  Movie::Open(\"missing.avi\"); Test::Log(Movie::Play()); Test::Hook(0); Test::Hook(1);\n"
            "  suspend;\n"
            "  Movie::Open(\"tiny.avi\"); Test::Log(Movie::Play()); Test::Hook(2); Test::Hook(3);\n"
            "  Test::Hook(4); suspend; Test::Hook(5);\n"
            "  Movie::Stop(); Test::Hook(6);\n"
            "  Test::Log(Movie::Play()); Test::Hook(7);\n"
            "  loop { suspend; }\n"
            "}\n");
    std::vector<Seen> seen(8);
    m_hook = [&](int step) {
        CEngine& engine = Engine();
        switch (step) {
            case 1:
            case 3:
                // A user's close request (the close box, Alt+F4).
                FakeMessageBox::Answer() = IDCANCEL;
                engine.CloseQuery();
                break;
            case 4:
                // Alt+Enter: the display takes 800 x 600 (the stand-in says
                // yes), the window grows to it.
                engine.OnMessage(engine.GetHwnd(), WM_COMMAND, 40001, 0);
                break;
            case 7:
                FakeMessageBox::Answer() = IDOK;
                engine.CloseQuery();
                break;
        }
        Measure(engine, seen[step]);
        return 0;
    };
    Play();

    // The missing file: nothing plays, the close request is the script's.
    EXPECT_EQ(0, seen[0].mode);
    EXPECT_EQ(0, seen[1].boxes);
    ASSERT_GE(m_log.size(), 2u);
    EXPECT_EQ(1, m_log[0]);
    EXPECT_EQ(99, m_log[1]) << "Close was called";

    // Playing: presentation suspended, the video over the whole client area.
    ASSERT_GE(m_log.size(), 3u);
    EXPECT_EQ(0, m_log[2]);
    EXPECT_EQ(2, seen[2].mode);
    EXPECT_EQ(160, seen[2].videoWidth);
    EXPECT_EQ(120, seen[2].videoHeight);
    // The close request asks; Cancel changes nothing.
    ASSERT_EQ(1, seen[3].boxes);
    const FakeMessageBox::Shown& box = FakeMessageBox::All()[0];
    EXPECT_EQ(kConfirmQuit, box.text);
    EXPECT_EQ(kTitle, box.caption);
    EXPECT_EQ((UINT)MB_OKCANCEL, box.type);
    EXPECT_EQ(seen[3].hwnd, box.owner);
    // Alt+Enter: the video follows the client area.
    EXPECT_EQ(800, seen[4].clientWidth);
    EXPECT_EQ(600, seen[4].clientHeight);
    EXPECT_EQ(800, seen[4].videoWidth);
    EXPECT_EQ(600, seen[4].videoHeight);
    EXPECT_EQ(2, seen[5].mode) << "still playing a frame later";
    // Stop: the back buffer is presented again, the video window is gone.
    EXPECT_EQ(0, seen[6].mode);
    EXPECT_EQ(0, seen[6].videoWidth);
    // OK ends the game after Uninitialize; Close never ran while playing.
    ASSERT_EQ(2u, FakeMessageBox::All().size());
    EXPECT_EQ(std::vector<int>({1, 99, 0, 0, 100}), m_log);
}

}  // namespace
