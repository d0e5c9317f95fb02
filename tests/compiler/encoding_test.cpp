// Source text in UTF-8: told apart from Shift-JIS, refused with the line of
// its first multibyte character, or converted to Shift-JIS when the compile
// is given a converter (main file and imports alike).
#include "platform/os_text.h"
#include "script/compiler/compiler_messages.h"
#include "script/compiler/source_encoding.h"
#include "tests/compiler/compiler_test_support.h"
#include "tests/text_file_lines.h"

namespace {

// "あ表ソ能ｱ" in UTF-8 and in Shift-JIS ("表", "ソ" and "能" end in 0x5C).
const char kJapaneseUtf8[] = "\xE3\x81\x82\xE8\xA1\xA8\xE3\x82\xBD\xE8\x83\xBD\xEF\xBD\xB1";
// The last character takes one byte here but three in UTF-8, so this text is 9 bytes long against
// 15 for the UTF-8 one.
const char kJapaneseSjis[] = "\x82\xA0\x95\x5C\x83\x5C\x94\x5C\xB1";

TEST(SourceEncoding, TellsUtf8FromShiftJis) {
    const struct {
        const char* what;
        std::string text;
        bool utf8;
        int line;  // of the evidence, when utf8
    } cases[] = {
        {"pure ASCII", "function main() { return 1; }\n", false, 0},
        {"empty", "", false, 0},
        {"Shift-JIS kanji and kana", std::string("// \x95\x5C\n\"") + kJapaneseSjis + "\"\n", false, 0},
        {"Shift-JIS that ends in a lead byte", "x = \"\x82", false, 0},
        {"half-width katakana that read as UTF-8", "// \xC3\xA8 \xC6\xAD\n", false, 0},
        {"byte order mark", "\xEF\xBB\xBF" "function main() { }\n", true, 1},
        {"byte order mark alone", "\xEF\xBB\xBF", true, 1},
        {"Japanese in UTF-8", std::string("int a;\n\n// ") + kJapaneseUtf8 + "\n", true, 3},
        {"a two-byte character besides katakana pairs", "// \xC3\xA8\n// \xC3\x9F\n", true, 1},
        {"a four-byte character", "\n\"\xF0\x9F\x98\x80\"", true, 2},
        {"UTF-8 with one broken sequence", std::string("// ") + kJapaneseUtf8 + "\n// \xE3\x81\n", false, 0},
        {"overlong form", "// \xC0\xAF\xE3\x81\x82\n", false, 0},
        {"surrogate", "// \xED\xA0\x80\xE3\x81\x82\n", false, 0},
        {"cut at the end", std::string("// ") + kJapaneseUtf8 + "\xE3\x81", false, 0},
    };
    for (const auto& c : cases) {
        const SourceEncoding found = DetectSourceEncoding(c.text);
        EXPECT_EQ(c.utf8, found.utf8) << c.what;
        // The offset is compared only when both sides say UTF-8, so a wrong verdict is reported
        // once, by the check above.
        if (c.utf8 && found.utf8) EXPECT_EQ(c.line, LineAtOffset(c.text, found.offset)) << c.what;
    }
}

TEST(SourceEncoding, ConvertsToShiftJisByteForByte) {
    std::string sjis;
    // Starts at a value no check expects, so a failed conversion that leaves the offset unset
    // shows up below.
    size_t bad = 99;
    ASSERT_TRUE(os::Utf8ToShiftJis(std::string("a") + kJapaneseUtf8 + "\n", &sjis, &bad));
    EXPECT_EQ(std::string("a") + kJapaneseSjis + "\n", sjis);
    // sjis still holds the previous result here, so an empty input has to clear the output and not
    // just succeed.
    ASSERT_TRUE(os::Utf8ToShiftJis("", &sjis, &bad));
    EXPECT_EQ("", sjis);
    // A character that code page 932 lacks: its offset.
    EXPECT_FALSE(os::Utf8ToShiftJis(std::string(kJapaneseUtf8) + "x\xF0\x9F\x98\x80", &sjis, &bad));
    // sizeof counts the terminating zero: 15 bytes of text plus 1 is 16, which is also the offset
    // after those 15 bytes and the "x".
    EXPECT_EQ(sizeof kJapaneseUtf8, bad);
}

class EncodingTest : public CompilerTest {
protected:
    // A null converter asks for UTF-8 to be refused. The result is 0 on success and otherwise
    // positive in these tests.
    int CompileWith(SourceConverter converter, const std::string& name = "prog.orv") {
        CompileOptions options;
        options.convertUtf8 = converter;
        options.diagnostics = &diagnostics_;
        // Emptied for each compile, so that index 0 is the first error of the latest one.
        diagnostics_.clear();
        return CompileScript(*engine_, name.c_str(), 0, options);
    }

    // Whether the program's image holds bytes.
    bool ImageHolds(const std::string& bytes) const {
        const ProgramImage& image = engine_->Image();
        // Built with an explicit length because the image may contain zero bytes, which would
        // otherwise cut the search short.
        const std::string block(reinterpret_cast<const char*>(image.Block()), image.TotalBytes());
        return block.find(bytes) != std::string::npos;
    }

    std::vector<CompileDiagnostic> diagnostics_;
};

const std::string kUtf8Program = std::string("function main() {\n  int s;\n  s = \"") + kJapaneseUtf8 +
                                 "\";\n  return 7;\n}\n";

TEST_F(EncodingTest, Utf8SourceIsRefusedWithItsLine) {
    testfiles::WriteFile("prog.orv", kUtf8Program);
    EXPECT_EQ(1, CompileWith(nullptr));
    EXPECT_EQ(WithTextNewlines(std::string("prog.orv(3) : ") + orv_compiler_msg::kSourceIsUtf8 + "\n"), Errors());
    ASSERT_EQ(1u, diagnostics_.size());
    EXPECT_NE(std::string::npos, diagnostics_[0].hint.find("--utf8"));
    EXPECT_NE(std::string::npos, diagnostics_[0].hint.find("iconv -f UTF-8 -t CP932"));
    // The engine's own Compile refuses it the same way.
    EXPECT_EQ(1, CompileScript(*engine_, "prog.orv", 0));
}

TEST_F(EncodingTest, Utf8SourceIsConvertedWhenAsked) {
    testfiles::WriteFile("prog.orv", kUtf8Program);
    ASSERT_EQ(0, CompileWith(&os::Utf8ToShiftJis)) << Errors();
    // The appended zero makes the match cover the end of the stored string, so no byte may follow
    // the last character. The 0x5C trail bytes must also survive as they are, not be taken for
    // escapes.
    EXPECT_TRUE(ImageHolds(std::string(kJapaneseSjis) + '\0'));
    EXPECT_FALSE(ImageHolds(kJapaneseUtf8));
    EXPECT_EQ(7, RunMain());
    // With a byte order mark.
    SetUp();
    // The mark must not count as script text: the program still has to compile and return 7.
    testfiles::WriteFile("prog.orv", "\xEF\xBB\xBF" + kUtf8Program);
    ASSERT_EQ(0, CompileWith(&os::Utf8ToShiftJis)) << Errors();
    EXPECT_EQ(7, RunMain());
}

TEST_F(EncodingTest, ShiftJisAndAsciiSourcesAreReadAsTheyAre) {
    // A converter that must not be asked.
    const SourceConverter refuseAll = [](const std::string&, std::string*, size_t*) { return false; };
    testfiles::WriteFile("prog.orv", std::string("function main() {\n  int s;\n  s = \"") + kJapaneseSjis +
                                         "\";\n  return 5;\n}\n");
    // A converter that returns false would fail the compile, so a result of 0 shows it was not
    // consulted.
    ASSERT_EQ(0, CompileWith(refuseAll)) << Errors();
    EXPECT_TRUE(ImageHolds(std::string(kJapaneseSjis) + '\0'));
    EXPECT_EQ(5, RunMain());
}

TEST_F(EncodingTest, CharacterWithoutShiftJisFormIsReportedAtItsLine) {
    testfiles::WriteFile("prog.orv", "function main() {\n  int s;\n  s = \"\xF0\x9F\x98\x80\";\n}\n");
    EXPECT_EQ(1, CompileWith(&os::Utf8ToShiftJis));
    EXPECT_EQ(WithTextNewlines(std::string("prog.orv(3) : ") + orv_compiler_msg::kSourceNotConvertible + "\n"),
              Errors());
}

TEST_F(EncodingTest, ImportedFilesFollowTheSameRule) {
    testfiles::WriteFile("lib.orv", std::string("// ") + kJapaneseUtf8 + "\n\nfunction text() { return \"" +
                                        kJapaneseUtf8 + "\"; }\n");
    testfiles::WriteFile("prog.orv", "import \"lib.orv\"\nfunction main() { text(); return 3; }\n");
    // The exact count is left open, since errors may follow the one for the import; the checks
    // below look at the first error only.
    EXPECT_GT(CompileWith(nullptr), 0);
    ASSERT_FALSE(diagnostics_.empty());
    // The error names the imported file and its line.
    EXPECT_EQ("lib.orv", diagnostics_[0].file);
    EXPECT_EQ(1, diagnostics_[0].line);
    EXPECT_EQ(orv_compiler_msg::kSourceIsUtf8, diagnostics_[0].message);
    EXPECT_EQ(0u, Errors().find(std::string("lib.orv(1) : ") + orv_compiler_msg::kSourceIsUtf8));

    // Neither source is written again, so this second compile relies on SetUp leaving both files
    // in place.
    SetUp();
    ASSERT_EQ(0, CompileWith(&os::Utf8ToShiftJis)) << Errors();
    // The main file is pure ASCII, so these bytes can only come from the import, converted by the
    // converter given for the whole compile.
    EXPECT_TRUE(ImageHolds(std::string(kJapaneseSjis) + '\0'));
    EXPECT_EQ(3, RunMain());
}

}  // namespace
