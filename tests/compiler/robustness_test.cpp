// A compile of any input ends with a result: mutated and truncated programs,
// deep nesting, long expressions and too many nested loops.
#include <ctype.h>

#include "tests/compiler/compiler_test_support.h"

namespace {

const char* const kSeeds[] = {
    "int g; int a[10];\nclass P { int x; int *p; int b[3]; };\nconst N = 4 * 2;\n"
    "function f(int a, int b[2]) { int i; for (i = 0; i < a; i++) b[i] += a; return b[0]; }\n"
    "function main() { P s; P *q; q = &s; q.b[1] = f(2, &a); loop { if (g > N) break; g++; }\n"
    "  select { case g == 1: g = 2; default: g = 3; } goto end; end: Sound::Play(\"x\\\"y\", 1); return -g; }\n",
    "import \"lib.txt\"\nimportDll \"x.dll\"\nfunction main() { while (1) { suspend; } return 0; }\n",
};

// A valid program whose operators and numbers stand between blanks, so that
// swapping them keeps it valid while changing the code.
const char kSwapSeed[] =
    "int g ; int t[8] ; const K = 3 ;\n"
    "function calc(int a, int b) { int r ; r = a + b * K - ( a << 2 ) ; r += b ;\n"
    "  if ( r > 10 ) r = r % 7 ; else r = - r ; return r ; }\n"
    "function main() { int i ; int s ; for ( i = 0 ; i < 8 ; i++ ) { t[i] = calc( i , s ) ; s = s ^ t[i] | 5 ; }\n"
    "  while ( s != 0 ) { s = s / 2 ; g += 1 ; if ( g >= 40 ) break ; }\n"
    "  select { case g == 3 : g = 4 ; case g <= 1 && s < 2 : g = 9 ; default : ; }\n"
    "  loop { g -= 1 ; if ( g < 0 || g == 7 ) break ; } return g & 255 ; }\n";

const char* const kBinaryOperators[] = {"+",  "-",  "*",  "/",  "%",  "<<", ">>", "<", ">",  "<=",
                                        ">=", "==", "!=", "&",  "^",  "|",  "&&", "||"};
const char* const kAssignments[] = {"=", "+=", "-=", "*=", "/=", "%=", "<<=", ">>=", "^="};

// kSwapSeed with about a third of its operators and numbers replaced by
// others of their kind.
template <typename Next>
std::string SwapOperators(Next& next) {
    std::string out, word;
    auto pick = [&](const char* const* set, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            if (word == set[i]) return next() % 3 == 0 ? std::string(set[next() % count]) : word;
        }
        return std::string();
    };
    for (const char* p = kSwapSeed;; ++p) {
        if (*p != ' ' && *p != '\n' && *p != '\0') {
            word += *p;
            continue;
        }
        std::string replaced = pick(kBinaryOperators, sizeof kBinaryOperators / sizeof *kBinaryOperators);
        if (replaced.empty()) replaced = pick(kAssignments, sizeof kAssignments / sizeof *kAssignments);
        if (replaced.empty() && !word.empty() && isdigit(static_cast<unsigned char>(word[0])) && next() % 3 == 0) {
            replaced = std::to_string(next() % 100);
        }
        out += replaced.empty() ? word : replaced;
        word.clear();
        if (*p == '\0') break;
        out += *p;
    }
    return out;
}

const char kAlphabet[] = "(){}[];,.:+-*/%<>=!&|^~#$?@\"'\\ \n\tabcxyzif int for while loop select case break 0x1F 99999999999";

class RobustnessTest : public CompilerTest {};

// Walks the code area: "" when every word decodes as an instruction with all
// its operands, every jump and call lands on an instruction start, and every
// data operand points into the data area; otherwise what is wrong.
std::string CheckCode(const ProgramImage& image) {
    const uint32_t code = image.CodeBytes(), total = image.TotalBytes();
    std::vector<bool> starts(code / 4 + 1, false);
    struct Operand {
        uint32_t at;
        OperandKind kind;
        uint32_t value;
    };
    std::vector<Operand> operands;
    for (uint32_t at = 0; at < code;) {
        const InstructionInfo* info = GetInstructionInfo(image.ReadWord(at));
        if (info == nullptr) return "no instruction at " + std::to_string(at);
        starts[at / 4] = true;
        for (int i = 0; i < info->operandCount; ++i) {
            const uint32_t word = at + 4 + 4 * static_cast<uint32_t>(i);
            if (word + 4 > code) return std::string(info->name) + " cut at the end of the code";
            operands.push_back(Operand{at, info->operands[i], image.ReadWord(word)});
        }
        at += GetInstructionBytes(image.ReadWord(at));
    }
    for (const Operand& o : operands) {
        const std::string where = " (instruction at " + std::to_string(o.at) + ")";
        if (o.kind == OperandKind::CodeOffset && (o.value % 4 != 0 || o.value >= code || !starts[o.value / 4])) {
            return "target " + std::to_string(o.value) + " is no instruction" + where;
        }
        // A global of a class without members takes no bytes and may sit at
        // the very end.
        if (o.kind == OperandKind::DataOffset && (o.value < code || o.value > total)) {
            return "data operand " + std::to_string(o.value) + " outside the data area" + where;
        }
        if (o.kind == OperandKind::CellOffset && (o.value < code || o.value > total - 4)) {
            return "cell " + std::to_string(o.value) + " outside the data area" + where;
        }
    }
    return "";
}

// Lines of script_error.txt: each starts with "prog.txt(" or "lib.txt(",
// the line number and " : ".
int CountErrorLines(const std::string& errors) {
    int count = 0;
    for (size_t at = 0; at < errors.size(); at = errors.find('\n', at) == std::string::npos
                                                    ? errors.size()
                                                    : errors.find('\n', at) + 1) {
        for (const char* file : {"prog.txt(", "lib.txt("}) {
            const size_t length = strlen(file);
            if (errors.compare(at, length, file) != 0) continue;
            size_t digits = at + length;
            while (digits < errors.size() && isdigit(static_cast<unsigned char>(errors[digits]))) ++digits;
            if (digits > at + length && errors.compare(digits, 4, ") : ") == 0) ++count;
        }
    }
    return count;
}

TEST_F(RobustnessTest, MutatedProgramsGiveTheirErrorLinesOrSoundCode) {
    testfiles::WriteFile("lib.txt", "function helper() { return 1; }\n");
    for (const char* seed : {kSeeds[0], kSeeds[1], kSwapSeed}) {
        ASSERT_EQ(0, Compile(seed)) << seed << "\n" << Errors();
        EXPECT_EQ("", CheckCode(engine_->Image()));
    }
    uint32_t state = 12345;
    auto next = [&state]() {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    };
    int failures = 0, successes = 0;
    for (int round = 0; round < 900; ++round) {
        std::string text = round % 3 == 2 ? SwapOperators(next) : kSeeds[round % 3];
        const int edits = round % 3 == 2 ? 0 : 1 + static_cast<int>(next() % 4);
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const size_t at = next() % text.size();
            switch (next() % 4) {
                case 0: text.erase(at, 1 + next() % 8); break;
                case 1: text.insert(at, 1, kAlphabet[next() % (sizeof kAlphabet - 1)]); break;
                case 2: text.resize(at); break;
                default: text[at] = static_cast<char>(next() & 0xFF); break;
            }
        }
        remove("script_error.txt");
        const int result = Compile(text);
        if (result == 0) {
            ++successes;
            EXPECT_EQ("", CheckCode(engine_->Image())) << text;
            EXPECT_FALSE(FileExistsHere("script_error.txt")) << text;
        } else {
            ++failures;
            // Every counted error is one line of the error file.
            EXPECT_GT(result, 0) << text;
            EXPECT_EQ(result, CountErrorLines(Errors())) << text << "\n--- errors:\n" << Errors();
        }
    }
    // Both outcomes are exercised in earnest (727 and 173 with these seeds).
    EXPECT_GE(failures, 500);
    EXPECT_GE(successes, 100);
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

// A statement at the deepest nesting whose expression is refused for depth
// has read no token: the statement lists around it end instead of trying
// that token again forever (each kind of statement that starts with an
// expression, behind more blocks than the limit).
TEST_F(RobustnessTest, AStatementRefusedForDepthEndsItsBlock) {
    const char* const kStatements[] = {"r;", "r = 1;", "-r;", "+r;", "*p;", "l: r;", "r++;"};
    for (const char* statement : kStatements) {
        SetUp();
        const std::string source =
            "function main() { int r; int *p; " + std::string(5000, '{') + statement + " }\nfunction f() { }";
        EXPECT_GT(Compile(source), 0) << statement;
        EXPECT_NE(std::string::npos, Errors().find("prog.txt(1) : ")) << statement;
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
