// The movie player's Windows side under Wine: the ids it asks COM for are
// DirectShow's own, file names reach RenderFile converted from the ANSI code
// page (932 here), names too long for the buffer are refused, and a real
// filter graph that cannot render a file gives everything back.
#include <windows.h>
#include <dshow.h>

#include <gtest/gtest.h>

#include <stdio.h>

#include <string>

#include "movie/direct_show.h"
#include "movie/movie_player.h"

namespace {

bool Same(const OrvGuid& ours, const GUID& theirs) { return memcmp(&ours, &theirs, sizeof theirs) == 0; }

TEST(DirectShowSystem, TheIdsAreDirectShows) {
    EXPECT_TRUE(Same(dshow::kClsidFilterGraph, CLSID_FilterGraph));
    EXPECT_TRUE(Same(dshow::kIidGraphBuilder, IID_IGraphBuilder));
    EXPECT_TRUE(Same(dshow::kIidMediaControl, IID_IMediaControl));
    EXPECT_TRUE(Same(dshow::kIidMediaEvent, IID_IMediaEvent));
    EXPECT_TRUE(Same(dshow::kIidVideoWindow, IID_IVideoWindow));
}

TEST(DirectShowSystem, NamesAreConvertedFromTheAnsiCodePageAndMustFit) {
    ASSERT_EQ(932u, GetACP()) << "the tests run with the Japanese code page";
    // "ムービー\a.avi" in Shift-JIS.
    const char name[] = "\x83\x80\x81\x5b\x83\x72\x81\x5b\\a.avi";
    uint16_t wide[dshow::kNameCapacity];
    ASSERT_TRUE(SystemDirectShow().AnsiToUtf16(name, wide, dshow::kNameCapacity));
    const uint16_t expected[] = {0x30E0, 0x30FC, 0x30D3, 0x30FC, '\\', 'a', '.', 'a', 'v', 'i', 0};
    EXPECT_EQ(0, memcmp(expected, wide, sizeof expected));

    const std::string longest(dshow::kNameCapacity - 1, 'a');
    const std::string tooLong(dshow::kNameCapacity, 'a');
    EXPECT_TRUE(SystemDirectShow().AnsiToUtf16(longest.c_str(), wide, dshow::kNameCapacity));
    EXPECT_FALSE(SystemDirectShow().AnsiToUtf16(tooLong.c_str(), wide, dshow::kNameCapacity));
}

TEST(DirectShowSystem, AFileTheRealGraphCannotRenderLeavesNothingBehind) {
    HWND window = CreateWindowExA(0, "STATIC", "movie test", WS_OVERLAPPEDWINDOW, 0, 0, 200, 150, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, window);
    FILE* text = fopen("notes.txt", "wb");
    ASSERT_NE(nullptr, text);
    fputs("not a movie\n", text);
    fclose(text);
    remove("debug.txt");

    const int before = ComUseCount().CurrentCount();
    {
        CMoviePlayer player(window);
        for (const char* name : {"missing.avi", "notes.txt"}) {
            SCOPED_TRACE(name);
            player.Open(name);
            EXPECT_EQ(1, player.Play());
            EXPECT_FALSE(player.IsPlay());
            EXPECT_EQ(nullptr, player.GetGraphBuilder());
            EXPECT_EQ(before, ComUseCount().CurrentCount());
        }
    }
    EXPECT_EQ(before, ComUseCount().CurrentCount());
    // One line per failure, naming the file.
    FILE* log = fopen("debug.txt", "rb");
    ASSERT_NE(nullptr, log);
    char buffer[2048] = {};
    fread(buffer, 1, sizeof buffer - 1, log);
    fclose(log);
    const std::string lines(buffer);
    EXPECT_NE(std::string::npos, lines.find("CMoviePlayer : missing.avi ")) << lines;
    EXPECT_NE(std::string::npos, lines.find("CMoviePlayer : notes.txt ")) << lines;
    DestroyWindow(window);
}

}  // namespace
