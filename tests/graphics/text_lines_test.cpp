// How a text is cut into the lines the font draws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/text_lines.h"

namespace {

typedef std::vector<std::string> Lines;

TEST(TextLines, LineFeedsCarriageReturnsAndEmptyTexts) {
    const struct {
        const char* text;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"abc", {"abc"}},
        {"ab\r\nc", {"ab", "c"}},
        {"a\rb", {"ab"}},
        {"a\n", {"a"}},
        {"a\n\nb", {"a", "", "b"}},
        {"\n", {""}},
        {"\r\n\r\n", {"", ""}},
        // "日本\n語" in Shift-JIS: multibyte characters pass unchanged.
        {"\x93\xFA\x96\x7B\n\x8C\xEA", {"\x93\xFA\x96\x7B", "\x8C\xEA"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.lines, SplitTextLines(c.text));
    }
    EXPECT_TRUE(SplitTextLines(nullptr).empty());
}

TEST(TextLines, LongLinesAreCutAt1023Bytes) {
    const std::string exact(1023, 'x');
    EXPECT_EQ(Lines({exact}), SplitTextLines(exact.c_str()));

    const std::string longer = std::string(3000, 'y') + "\nz";
    EXPECT_EQ(Lines({std::string(1023, 'y'), "z"}), SplitTextLines(longer.c_str()));

    // Carriage returns do not count towards the length.
    std::string withReturns;
    for (int i = 0; i < 1100; ++i) withReturns += "w\r";
    EXPECT_EQ(Lines({std::string(1023, 'w')}), SplitTextLines(withReturns.c_str()));
}

TEST(TextLines, CutNeverSplitsADoubleByteCharacter) {
    // 1022 single bytes, then "語" (two bytes) would end at byte 1024.
    const std::string text = std::string(1022, 'a') + "\x8C\xEA" + "b";
    const Lines lines = SplitTextLines(text.c_str());
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(std::string(1022, 'a'), lines[0]);

    // 1021 single bytes and the character fit exactly.
    const std::string fits = std::string(1021, 'a') + "\x8C\xEA" + "b";
    EXPECT_EQ(Lines({std::string(1021, 'a') + "\x8C\xEA"}), SplitTextLines(fits.c_str()));
}

}  // namespace
