/*
 * Writes through COutputFileStream and DebugLog to real files in the current directory, then
 * compares the bytes read back with the expected lines. ReadAll reads in binary and Lines adds the
 * platform's line ending, so the endings are checked as well. Because the streams append, the
 * fixture removes its file before and after each test; the global log's test has to clear
 * debug.txt itself.
 */
#include <gtest/gtest.h>

#include <stdio.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/app_messages.h"
#include "app/debug_log.h"
#include "platform/os.h"

namespace {

// A file that cannot be opened reads as an empty string, exactly like an empty file.
std::string ReadAll(const char* name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Text mode writes "\r\n" on Windows.
std::string Lines(std::initializer_list<std::string> lines) {
    std::string out;
#if defined(_WIN32)
    const char* end = "\r\n";
#else
    const char* end = "\n";
#endif
    for (const std::string& line : lines) out += line + end;
    return out;
}

class DebugLogTest : public ::testing::Test {
protected:
    void SetUp() override { remove(kName); }
    void TearDown() override { remove(kName); }
    static constexpr const char* kName = "log_test.txt";
};

}  // namespace

TEST_F(DebugLogTest, AppendsLinesAcrossStreams) {
    {
        COutputFileStream log(kName);
        log.Printf("%s=%d", "frame", 42);
        log.WriteLine("100% done %d");  // written unchanged
    }
    COutputFileStream again(kName);  // a second run appends
    again.WriteLine("second run");
    EXPECT_EQ(ReadAll(kName), Lines({"frame=42", "100% done %d", "second run"}));
}

TEST_F(DebugLogTest, LongMessagesAreCutAt1023Bytes) {
    COutputFileStream log(kName);
    std::string huge(5000, 'x');
    log.Printf("%s%s", "ab", huge.c_str());
    // "ab" uses 2 of the 1023 bytes, which leaves room for 1021 of the 5000 x's; the line ending
    // is added after the cut.
    std::string expected = "ab" + std::string(1021, 'x');
    EXPECT_EQ(ReadAll(kName), Lines({expected}));
}

TEST_F(DebugLogTest, GlobalLogAppendsToDebugTxtInTheCurrentDirectory) {
    remove("debug.txt");
    DebugLog().Printf("first %d", 1);
    DebugLog().WriteLine("second");
    EXPECT_EQ(ReadAll("debug.txt"), Lines({"first 1", "second"}));
    remove("debug.txt");
    // The directory is the one current at each call, not at the first.
    std::filesystem::create_directory("logdir");
    remove("logdir/debug.txt");
    ASSERT_TRUE(os::SetCurrentDir("logdir"));
    DebugLog().WriteLine("inside");
    ASSERT_TRUE(os::SetCurrentDir(".."));
    EXPECT_EQ(ReadAll("logdir/debug.txt"), Lines({"inside"}));
    // debug.txt was removed before the directory change, so an empty result shows that "inside"
    // went to logdir alone.
    EXPECT_EQ(ReadAll("debug.txt"), "");
}

TEST(DebugLogNotice, IsShiftJis) {
    // "COutputFileStream : ファイルを開けません\n"
    const char expected[] =
        "COutputFileStream : "
        "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x8A\x4A\x82\xAF\x82\xDC\x82\xB9\x82\xF1\n";
    EXPECT_STREQ(app_messages::kLogOpenFailed, expected);
}

#if !defined(_WIN32)
// On the host the debugger output is stderr.
TEST(DebugLogNotice, UnopenableFileDropsTheMessageAndTellsTheDebugger) {
    COutputFileStream log("no-such-directory/debug.txt");
    testing::internal::CaptureStderr();
    log.Printf("lost %d", 1);
    log.WriteLine("lost too");
    std::string err = testing::internal::GetCapturedStderr();
    // Each failed call reports once, so Printf and WriteLine together give the notice twice,
    // without the lost text.
    EXPECT_EQ(err, std::string(app_messages::kLogOpenFailed) + app_messages::kLogOpenFailed);
}
#endif
