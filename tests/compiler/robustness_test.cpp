// A compile of any input ends with a result: mutated and truncated programs,
// deep nesting, long expressions and too many nested loops.
#include "tests/compiler/compiler_test_support.h"

namespace {

const char* const kSeeds[] = {
    "int g; int a[10];\nclass P { int x; int *p; int b[3]; };\nconst N = 4 * 2;\n"
    "function f(int a, int b[2]) { int i; for (i = 0; i < a; i++) b[i] += a; return b[0]; }\n"
    "function main() { P s; P *q; q = &s; q.b[1] = f(2, &a); loop { if (g > N) break; g++; }\n"
    "  select { case g == 1: g = 2; default: g = 3; } goto end; end: Sound::Play(\"x\\\"y\", 1); return -g; }\n",
    "import \"lib.txt\"\nimportDll \"x.dll\"\nfunction main() { while (1) { suspend; } return 0; }\n",
};

const char kAlphabet[] = "(){}[];,.:+-*/%<>=!&|^~#$?@\"'\\ \n\tabcxyzif int for while loop select case break 0x1F 99999999999";

class RobustnessTest : public CompilerTest {};

TEST_F(RobustnessTest, MutatedProgramsAlwaysCompileToAResult) {
    WriteTextFile("lib.txt", "function helper() { return 1; }\n");
    uint32_t state = 12345;
    auto next = [&state]() {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    };
    int failures = 0, successes = 0;
    for (int round = 0; round < 600; ++round) {
        std::string text = kSeeds[round % 2];
        const int edits = 1 + static_cast<int>(next() % 4);
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const size_t at = next() % text.size();
            switch (next() % 4) {
                case 0: text.erase(at, 1 + next() % 8); break;
                case 1: text.insert(at, 1, kAlphabet[next() % (sizeof kAlphabet - 1)]); break;
                case 2: text.resize(at); break;
                default: text[at] = static_cast<char>(next() & 0xFF); break;
            }
        }
        const int result = Compile(text);
        EXPECT_GE(result, 0) << text;
        (result == 0 ? successes : failures)++;
    }
    EXPECT_GT(failures, 0);
}

TEST_F(RobustnessTest, DeepNestingIsReportedNotOverflowed) {
    const std::vector<std::string> sources = {
        "function main() { int x; x = " + std::string(20000, '(') + "1; }",
        "function main() { " + std::string(20000, '{') + " }",
        "function main() { int x; x = " + std::string(20000, '-') + "x; }",
        "function main() { int x; x = x" + [] {
            std::string s;
            for (int i = 0; i < 5000; ++i) s += " + x";
            return s;
        }() + "; }",
        "function main() { int x; x = x" + std::string(5000, '[') + "; }",
        "int a[99999999];\nfunction main() { }",
        "class C { int a[9000000]; int b[9000000]; };\nfunction main() { }",
    };
    for (const std::string& source : sources) {
        SetUp();
        EXPECT_GT(Compile(source), 0) << source.substr(0, 60);
    }
}

TEST_F(RobustnessTest, MoreThanThirtyTwoNestedLoopsAreReported) {
    std::string body;
    for (int i = 0; i < 40; ++i) body += "loop { ";
    body += "break; ";
    for (int i = 0; i < 40; ++i) body += "} ";
    EXPECT_GT(Compile("function main() { " + body + "}"), 0);
    EXPECT_NE(std::string::npos, Errors().find("prog.txt(1) : "));
    // Thirty-two levels are fine.
    std::string ok;
    for (int i = 0; i < 32; ++i) ok += "loop { ";
    ok += "break; ";
    for (int i = 0; i < 32; ++i) ok += "break; } ";
    EXPECT_EQ(0, Compile("function main() { " + ok + "}")) << Errors();
    EXPECT_EQ(0, RunMain());
}

}  // namespace
