// Mistakes a game maker makes with constructs the language lacks: the
// first error names the construct in a hint (console only), no error after
// it repeats the hint, every error has an explanation in English, and
// "script_error.txt" holds exactly the lines the compiler always wrote. This
// file is compiled with the CP932 execution charset, so the expected texts
// are the Shift-JIS bytes of the error file.
#include <algorithm>

#include "script/compiler/compile_explanations.h"
#include "script/compiler/compile_hints.h"
#include "tests/compiler/compiler_test_support.h"
#include "tests/text_file_lines.h"

namespace {

struct Mistake {
    const char* what;
    const char* source;
    const char* errors;  // "script_error.txt", with LF line ends
    const char* names;   // a text the first error's hint holds; null: no error has a hint
};

const Mistake kMistakes[] = {
    {"continue", "function main() {\n  int i;\n  for (i = 0; i < 3; i++) {\n    continue;\n  }\n}\n",
     "m.orv(4) : }を忘れている\nm.orv(4) : 関数が\"}\"で終わっていない\n"
     "m.orv(4) : ファイルスコープに意味不明の文字がある\n",
     "no 'continue'"},
    {"do while", "function main() {\n  int i;\n  do { i++; } while (i < 3);\n}\n",
     "m.orv(3) : 関数が\"}\"で終わっていない\nm.orv(3) : ファイルスコープに意味不明の文字がある\n", "no 'do"},
    {"switch", "function main() {\n  int x;\n  switch (x) {\n  case 1: x = 2;\n  }\n}\n",
     "m.orv(3) : ;がないよ\nm.orv(4) : }を忘れている\nm.orv(4) : 関数が\"}\"で終わっていない\n"
     "m.orv(4) : ファイルスコープに意味不明の文字がある\n"
     "m.orv(4) : 関数\"switch\"が未解決です(実体が定義されていません)\n",
     "no 'switch': write 'select"},
    {"float local", "function main() {\n  float f;\n  f = 1;\n}\n",
     "m.orv(2) : 未定義の変数 : float\nm.orv(2) : ;がないよ\nm.orv(2) : 未定義の変数 : f\n", "no floating point"},
    {"float parameter", "function f(float x) { return 0; }\nfunction main() { }\n",
     "m.orv(1) : 宣言されていない型名です\nm.orv(1) : 引数の部分がおかしい\nm.orv(1) : 関数定義で\")\"を忘れている\n"
     "m.orv(1) : 関数が{で始まっていない\nm.orv(1) : 関数が\"}\"で終わっていない\n"
     "m.orv(1) : ファイルスコープに意味不明の文字がある\n"
     "m.orv(1) : 関数\"main\"が未解決です(実体が定義されていません)\n",
     "no floating point"},
    {"&=", "function main() {\n  int x;\n  x &= 1;\n}\n",
     "m.orv(3) : ;がないよ\nm.orv(3) : 関数が\"}\"で終わっていない\nm.orv(3) : ファイルスコープに意味不明の文字がある\n",
     "no '&=': write 'x = x & y;'"},
    {"|=", "function main() {\n  int x;\n  x |= 1;\n}\n",
     "m.orv(3) : ;がないよ\nm.orv(3) : 関数が\"}\"で終わっていない\nm.orv(3) : ファイルスコープに意味不明の文字がある\n",
     "no '|=': write 'x = x | y;'"},
    {"~", "function main() {\n  int x;\n  x = ~x;\n}\n",
     "m.orv(3) : 代入式で右辺がおかしい\nm.orv(3) : ;がないよ\nm.orv(3) : 関数が\"}\"で終わっていない\n"
     "m.orv(3) : ファイルスコープに意味不明の文字がある\n",
     "no '~'"},
    {"->", "class P { int x; };\nfunction main() {\n  P *p;\n  p->x = 1;\n}\n",
     "m.orv(4) : ;がないよ\nm.orv(4) : 関数が\"}\"で終わっていない\nm.orv(4) : ファイルスコープに意味不明の文字がある\n",
     "no '->': '.' reaches members through a pointer"},
    {"declaration in a for", "function main() {\n  int n;\n  for (int i = 0; i < 3; i++) n++;\n}\n",
     "m.orv(3) : 無効な変数名です\nm.orv(3) : forで)を忘れている\nm.orv(3) : ;がないよ\n"
     "m.orv(3) : 関数が\"}\"で終わっていない\nm.orv(3) : ファイルスコープに意味不明の文字がある\n",
     "a 'for' cannot declare its variable"},
    {"prefix ++ statement", "function main() {\n  int i;\n  ++i;\n}\n",
     "m.orv(3) : 関数が\"}\"で終わっていない\nm.orv(3) : ファイルスコープに意味不明の文字がある\n", "no prefix '++'"},
    {"prefix -- operand", "function main() {\n  int i, j;\n  j = --i;\n}\n",
     "m.orv(3) : 代入式で右辺がおかしい\nm.orv(3) : ;がないよ\nm.orv(3) : 関数が\"}\"で終わっていない\n"
     "m.orv(3) : ファイルスコープに意味不明の文字がある\n",
     "no prefix '++' or '--'"},
    {"local initializer", "function main() {\n  int x = 0;\n}\n",
     "m.orv(2) : 無効な変数名です\nm.orv(2) : 関数が\"}\"で終わっていない\n"
     "m.orv(2) : ファイルスコープに意味不明の文字がある\n",
     "takes no initial value"},
    {"global initializer", "int g = 5;\nfunction main() { }\n",
     "m.orv(1) : ';'を忘れている\nm.orv(1) : ファイルスコープに意味不明の文字がある\n"
     "m.orv(1) : 関数\"main\"が未解決です(実体が定義されていません)\n",
     "takes no initial value"},
    {"preprocessor", "#include \"lib.orv\"\nfunction main() { }\n",
     "m.orv(1) : ファイルスコープに意味不明の文字がある\n"
     "m.orv(1) : 関数\"main\"が未解決です(実体が定義されていません)\n",
     "no preprocessor"},
    {"case outside select", "function main() {\n  int x;\n  case 1: x = 2;\n}\n",
     "m.orv(3) : 関数が\"}\"で終わっていない\nm.orv(3) : ファイルスコープに意味不明の文字がある\n",
     "belong inside 'select"},
    {"true", "function main() {\n  int x;\n  x = true;\n}\n", "m.orv(3) : 未定義の変数 : true\n", "use 1 and 0"},
    // Mistakes with nothing the language lacks get no hint: "++" after an
    // array is a postfix operator, the missing ":" stands before a name.
    {"postfix ++ on an array", "function main() {\n  int a[2];\n  a++;\n}\n",
     "m.orv(3) : 構造体や配列に'++' '--'は使用できません\n", nullptr},
    {"case without colon", "function main() {\n  int x;\n  select { case x == 1 x = 2; }\n}\n",
     "m.orv(3) : caseで:を忘れている\n", nullptr},
    {"missing operand", "function main() {\n  return 1 +;\n}\n", "m.orv(2) : +の右辺がおかしい\n", nullptr},
};

class HintsTest : public CompilerTest {
protected:
    int CompileWithDiagnostics(const std::string& text) {
        testfiles::WriteFile("m.orv", text);
        diagnostics_.clear();
        CompileOptions options;
        options.diagnostics = &diagnostics_;
        return CompileScript(*engine_, "m.orv", 0, options);
    }

    std::vector<CompileDiagnostic> diagnostics_;
};

TEST_F(HintsTest, FirstErrorNamesTheMissingConstruct) {
    for (const Mistake& m : kMistakes) {
        SCOPED_TRACE(m.what);
        SetUp();
        const int errors = CompileWithDiagnostics(m.source);
        EXPECT_EQ(WithTextNewlines(m.errors), Errors());
        ASSERT_EQ(static_cast<size_t>(errors), diagnostics_.size());
        ASSERT_FALSE(diagnostics_.empty());
        // The diagnostics are the file's lines.
        std::string lines;
        for (const CompileDiagnostic& d : diagnostics_) {
            lines += d.file + "(" + std::to_string(d.line) + ") : " + d.message + "\n";
            EXPECT_NE("", ExplainCompileMessage(d.message)) << d.message;
        }
        EXPECT_EQ(m.errors, lines);
        const std::string& hint = diagnostics_[0].hint;
        if (m.names == nullptr) {
            for (const CompileDiagnostic& d : diagnostics_) EXPECT_EQ("", d.hint) << d.message;
            continue;
        }
        EXPECT_NE(std::string::npos, hint.find(m.names)) << hint;
        for (size_t i = 1; i < diagnostics_.size(); ++i) EXPECT_NE(hint, diagnostics_[i].hint) << i;
    }
}

// The file is written as before when a hint goes with an error, and the
// hints stay out of it.
TEST_F(HintsTest, HintsNeverReachTheErrorFile) {
    ASSERT_GT(CompileWithDiagnostics("function main() {\n  continue;\n}\n"), 0);
    ASSERT_FALSE(diagnostics_.empty());
    ASSERT_NE("", diagnostics_[0].hint);
    EXPECT_EQ(std::string::npos, Errors().find("continue"));
    EXPECT_EQ(std::string::npos, Errors().find("hint"));
}

// A message with a name in it is explained by the message it was built
// from, even where another message's text ends the same way.
TEST(CompileExplanations, NamedMessagesFindTheirOwnExplanation) {
    const struct {
        const char* message;
        const char* says;
    } cases[] = {
        {"posメンバが見つかりませんでした", "no member of this name"},
        {"lib.orvが見つかりませんでした", "source file cannot be opened"},
        {"importで指定したlib.orvファイルが見つかりませんでした", "imported file cannot be opened"},
        {"関数f呼び出しで引数の個数が違う", "another number of arguments"},
        {"f関数は既に存在しています", "already defined"},
        {"関数\"f\"が未解決です(実体が定義されていません)", "never defined"},
        {"ローカルラベル\"L\"が未解決です", "label that the function does not define"},
        {"式がおかしい", "invalid or missing expression"},
        {"式がおかしい？", "prefix operator"},
        {";を忘れている", "';' is missing"},
        {"';'を忘れている", "global declaration"},
        {"+の右辺がおかしい", "right operand"},
        {"代入式で右辺がおかしい", "after '='"},
        {"\"Ns:F\"はnamespace名に使用されているのに関数で呼び出そうとしています", "is a namespace"},
        {"something else", ""},
    };
    for (const auto& c : cases) {
        const std::string english = ExplainCompileMessage(c.message);
        if (*c.says == '\0') {
            EXPECT_EQ("", english) << c.message;
        } else {
            EXPECT_NE(std::string::npos, english.find(c.says)) << c.message << " -> " << english;
        }
    }
}

// Every message the compiler declares has an explanation: a message added
// without one fails here.
TEST(CompileExplanations, EveryDeclaredMessageIsExplained) {
    const std::string header = testfiles::ReadFile(ORV_COMPILER_MESSAGES_HEADER);
    ASSERT_NE("", header) << ORV_COMPILER_MESSAGES_HEADER;
    const std::vector<std::string> explained = ExplainedCompileMessages();
    const std::string marker = "extern const char ";
    int declared = 0;
    for (size_t at = header.find(marker); at != std::string::npos; at = header.find(marker, at + 1)) {
        const size_t start = at + marker.size();
        const std::string name = header.substr(start, header.find('[', start) - start);
        ++declared;
        EXPECT_NE(explained.end(), std::find(explained.begin(), explained.end(), name)) << name;
    }
    EXPECT_GT(declared, 100);
}

}  // namespace
