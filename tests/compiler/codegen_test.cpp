// The exact code words the compiler emits for the language's forms.
#include "tests/compiler/compiler_test_support.h"

namespace {

using Words = std::vector<uint32_t>;
// Compiles small programs and compares the emitted words with hand-written sequences, so a change
// in instruction choice, operand order or layout shows up here. Main wraps a body in a main
// function, compiles it and returns the words from main's start to the end of the code; other
// tests call Compile themselves and read the image. M turns a negative frame offset into the
// unsigned word stored in the code. Addresses depend on the finished image, so they are read after
// compiling, and a test that compiles repeatedly calls SetUp in between for a fresh engine.
constexpr uint32_t M(int v) { return static_cast<uint32_t>(v); }

class CodegenTest : public CompilerTest {
protected:
    // Compiles a program whose main has the given body (and declarations
    // before it) and returns main's words.
    Words Main(const std::string& before, const std::string& body) {
        // EXPECT and not ASSERT, because ASSERT returns without a value and can't be used in a
        // function that returns Words.
        EXPECT_EQ(0, Compile(before + "\nfunction main() {\n" + body + "\n}\n")) << Errors();
        return MainWords();
    }
};

TEST_F(CodegenTest, EmptyMainIsSevenWords) {
    ASSERT_EQ(0, Compile("function main() { }"));
    // The opening jump goes to byte 8, the word right after its own two words, since main is the
    // first function here. Seven words of 4 bytes give the 28 code bytes.
    EXPECT_EQ((Words{SC_JMP, 8, SC_AddFP, 0, SC_SUBFP, 0, SC_RET}), CodeWords());
    EXPECT_EQ(28u, engine_->Image().CodeBytes());
    EXPECT_EQ(0u, engine_->Image().DataBytes());
}

TEST_F(CodegenTest, FoldedAssignmentToAGlobal) {
    const Words main = Main("int x;", "x = 2 + 3 * 4;");
    // The first global occupies the last word of the image. The total is known only after Main has
    // compiled the program.
    const uint32_t x = engine_->Image().TotalBytes() - 4;
    EXPECT_EQ((Words{SC_AddFP, 0, SC_LoadV, 14, SC_LoadG, x, SC_Store, SC_Pop, SC_SUBFP, 0, SC_RET}), main);
}

TEST_F(CodegenTest, OperandOrderOfEveryBinaryOperator) {
    struct Case {
        const char* op;
        uint32_t opcode;
        // True where the right operand is pushed before the left, which leaves the left one on top
        // of the stack. The operators whose operands can be swapped, and the logical ones, push
        // left first.
        bool rightFirst;
    };
    const Case cases[] = {
        {"-", SC_Sub, true},     {"/", SC_Div, true},     {"%", SC_Mod, true},       {"<<", SC_LShift, true},
        {">>", SC_RShift, true}, {"<", SC_CmpLT, true},   {">", SC_CmpGT, true},     {"<=", SC_CmpLE, true},
        {">=", SC_CmpGE, true},  {"+", SC_Add, false},    {"*", SC_Mul, false},      {"&", SC_And, false},
        {"^", SC_Xor, false},    {"|", SC_Or, false},     {"==", SC_CmpE, false},    {"!=", SC_CmpNE, false},
        {"&&", SC_LogAnd, false}, {"||", SC_LogOr, false},
    };
    for (const Case& c : cases) {
        // Each round needs a new engine, since SetUp otherwise runs once for the whole test.
        SetUp();
        // Locals a (offset 0, operand -4) and b (offset 4, operand -8).
        const Words main = Main("", std::string("int a; int b; a ") + c.op + " b;");
        const Words a = {SC_LoadFM, M(-4)}, b = {SC_LoadFM, M(-8)};
        Words expected = {SC_AddFP, 8};
        const Words& first = c.rightFirst ? b : a;
        const Words& second = c.rightFirst ? a : b;
        expected.insert(expected.end(), first.begin(), first.end());
        expected.insert(expected.end(), second.begin(), second.end());
        // An expression statement leaves its value on the stack, so a Pop follows the operator
        // before the 8-byte frame is released.
        expected.insert(expected.end(), {c.opcode, SC_Pop, SC_SUBFP, 8, SC_RET});
        EXPECT_EQ(expected, main) << c.op;
    }
}

TEST_F(CodegenTest, CallsPushTheLastArgumentFirst) {
    ASSERT_EQ(0, Compile("function f(int a, int b, int c) { return a; }\n"
                         "function main() { f(1, 2, 3); }\n"));
    const Words words = CodeWords();
    // f: AddFP 0, LoadPM -12 (a), SUBFP 0, RETNUM, SUBFP 0, RET.
    EXPECT_EQ((Words{SC_AddFP, 0, SC_LoadPM, M(-12), SC_SUBFP, 0, SC_RETNUM, SC_SUBFP, 0, SC_RET}),
              Words(words.begin() + 2, words.begin() + 12));
    // The last operand of SC_Call, 8, is f's byte address. The Pop drops the result that the
    // statement doesn't use.
    EXPECT_EQ((Words{SC_AddFP, 0, SC_LoadV, 3, SC_LoadV, 2, SC_LoadV, 1, SC_Call, 20, 8, SC_Pop, SC_SUBFP, 0,
                     SC_RET}),
              MainWords());
}

TEST_F(CodegenTest, ParametersSitBelowP) {
    // The comma operator makes Compile finish before CodeWords reads the image.
    const Words words = (Compile("function g(int a, int b) { return b - a; }\nfunction main() { g(1, 2); }"),
                         CodeWords());
    // The last parameter lies at -4 and earlier ones further down, so a is at -8 here but at -12
    // in a function of three. The right operand a is loaded first, as for any subtraction.
    EXPECT_EQ((Words{SC_AddFP, 0, SC_LoadPM, M(-8), SC_LoadPM, M(-4), SC_Sub}),
              Words(words.begin() + 2, words.begin() + 9));
}

TEST_F(CodegenTest, IndexingALocalArray) {
    // The array takes bytes -20 to -1 and q lies at -24. LoadF pushes the address of p, the index
    // is scaled by 4 at run time, and Ref turns the resulting address into the value.
    EXPECT_EQ((Words{SC_AddFP, 24, SC_LoadF, M(-20), SC_LoadV, 2, SC_LoadV, 4, SC_Mul, SC_Add, SC_Ref, SC_LoadF,
                     M(-24), SC_Store, SC_Pop, SC_SUBFP, 24, SC_RET}),
              Main("", "int p[5]; int q; q = p[2];"));
}

TEST_F(CodegenTest, IndexingThroughAPointerUsesItsValue) {
    // LoadFM pushes what p holds, where an array would push its own address with LoadF. The value
    // 9 comes before the target's address, the order Store is given in each assignment here.
    EXPECT_EQ((Words{SC_AddFP, 4, SC_LoadV, 9, SC_LoadFM, M(-4), SC_LoadV, 1, SC_LoadV, 4, SC_Mul, SC_Add,
                     SC_Store, SC_Pop, SC_SUBFP, 4, SC_RET}),
              Main("", "int *p; p[1] = 9;"));
}

TEST_F(CodegenTest, MemberAccessAddsTheMemberOffset) {
    // Members lie at a 0, p 4 and b 8, so C takes 20 bytes with a 4-byte pointer. The target is c
    // + 8 + 1 * 4, and the member offset and index are added separately, not folded.
    EXPECT_EQ((Words{SC_AddFP, 20, SC_LoadV, 5, SC_LoadF, M(-20), SC_LoadV, 8, SC_Add, SC_LoadV, 1, SC_LoadV, 4,
                     SC_Mul, SC_Add, SC_Store, SC_Pop, SC_SUBFP, 20, SC_RET}),
              Main("class C { int a; int *p; int b[3]; };", "C c; c.b[1] = 5;"));
}

TEST_F(CodegenTest, StatementShapes) {
    // while (i < 3) i += 1;  L: [i<3] JZ N [body] JMP L N:
    {
        const Words main = Main("", "int i; while (i < 3) i += 1;");
        // Word 1 of the image is the opening jump's operand, which is main's byte address; jump
        // targets are absolute, so they are built from it.
        const uint32_t base = engine_->Image().ReadWord(4);
        // The loop returns to the condition at word 2, past the two words of AddFP. The exit is
        // word 20, the SUBFP that ends the function.
        const uint32_t top = base + 8, exit = base + 4 * 20;
        EXPECT_EQ((Words{SC_AddFP, 4, SC_LoadV, 3, SC_LoadFM, M(-4), SC_CmpLT, SC_JZ, exit, SC_LoadFM, M(-4),
                         SC_LoadV, 1, SC_Add, SC_LoadF, M(-4), SC_Store, SC_Pop, SC_JMP, top, SC_SUBFP, 4,
                         SC_RET}),
                  main);
    }
    // for (i = 0; i < n; i++) S: init SC_Pop K: cond JZ N JMP B A: step SC_Pop JMP K B: S JMP A N:
    {
        SetUp();
        const Words main = Main("", "int i; int n; for (i = 0; i < n; i++) n;");
        const uint32_t base = engine_->Image().ReadWord(4);
        // The step is emitted before the body, in source order. The condition therefore jumps over
        // it to B, the body jumps back to A, and the step jumps to K.
        const uint32_t k = base + 4 * 8, a = base + 4 * 17, b = base + 4 * 23, n = base + 4 * 28;
        EXPECT_EQ((Words{SC_AddFP, 8, SC_LoadV, 0, SC_LoadF, M(-4), SC_Store, SC_Pop,
                         /* K */ SC_LoadFM, M(-8), SC_LoadFM, M(-4), SC_CmpLT, SC_JZ, n, SC_JMP, b,
                         /* A */ SC_LoadF, M(-4), SC_Inc, SC_Pop, SC_JMP, k,
                         /* B */ SC_LoadFM, M(-8), SC_Pop, SC_JMP, a,
                         /* N */ SC_SUBFP, 8, SC_RET}),
                  main);
    }
    // return; and return x + 1; and suspend;
    {
        SetUp();
        // The returned value is pushed before SUBFP releases the frame. A bare return emits SUBFP
        // and RET, and the function's end adds the same pair again.
        EXPECT_EQ((Words{SC_AddFP, 4, SC_SUSPEND, SC_LoadFM, M(-4), SC_LoadV, 1, SC_Add, SC_SUBFP, 4, SC_RETNUM,
                         SC_SUBFP, 4, SC_RET, SC_SUBFP, 4, SC_RET}),
                  Main("", "int x; suspend; return x + 1; return;"));
    }
}

TEST_F(CodegenTest, FrameSizeCoversEveryLocal) {
    const Words main = Main("", "int a; int b[2]; if (a) return 1;");
    EXPECT_EQ(12u, main[1]);
    // The early return releases the same 12 bytes that AddFP reserved: 4 for a and 8 for b. Word 8
    // follows AddFP, the load of a, JZ and the load of 1, two words each.
    EXPECT_EQ((Words{SC_SUBFP, 12, SC_RETNUM}), Words(main.begin() + 8, main.begin() + 11));
}

TEST_F(CodegenTest, NativeCallsShareOneCell) {
    ASSERT_EQ(0, Compile("function main() { int x; Sound::Play(x); Sound::Play(1, 2); }"));
    const uint32_t cell = engine_->Image().TotalBytes() - 4;
    // The first pass reserved a cell per call site; only one is used.
    EXPECT_EQ(8u, engine_->Image().DataBytes());
    // After the cell come the argument count and the argument bytes: 1 and 4 for the first call, 2
    // and 8 for the second.
    EXPECT_EQ((Words{SC_AddFP, 4, SC_LoadFM, M(-4), SC_CallUF, cell, 1, 4, SC_Pop, SC_LoadV, 2, SC_LoadV, 1,
                     SC_CallUF, cell, 2, 8, SC_Pop, SC_SUBFP, 4, SC_RET}),
              MainWords());
}

TEST_F(CodegenTest, StringLiteralsArePooledBelowEarlierGlobals) {
    ASSERT_EQ(0, Compile("int a; int b;\nfunction main() { a = \"xy\" \"z\"; b = \"xyz\"; }"));
    const uint32_t total = engine_->Image().TotalBytes();
    const uint32_t a = total - 4, b = total - 8, s = total - 12;
    EXPECT_EQ(12u, engine_->Image().DataBytes());
    // Comparing four bytes includes the terminating zero. The adjacent literals are joined first,
    // so both assignments load the one string at s.
    EXPECT_EQ(0, memcmp(engine_->Image().Block() + s, "xyz", 4));
    EXPECT_EQ((Words{SC_AddFP, 0, SC_LoadG, s, SC_LoadG, a, SC_Store, SC_Pop, SC_LoadG, s, SC_LoadG, b, SC_Store,
                     SC_Pop, SC_SUBFP, 0, SC_RET}),
              MainWords());
}

TEST_F(CodegenTest, ConstantFolding) {
    struct Case {
        const char* expression;
        Words code;  // after SC_AddFP 4
    };
    // The tail that stores into the script's x, the same for each expression.
    const Words x = {SC_LoadF, M(-4), SC_Store, SC_Pop};
    // Shift counts wrap at 32, so 1 << 35 is 1 << 3 = 8. Division truncates toward zero: 7 / -2 is
    // -3 with remainder 1. In 6 & 3 | 8 ^ 1 the parts are 2 and 9, giving 11. Sums and literals
    // keep their low 32 bits, so 4294967297 becomes 1.
    const std::vector<Case> cases = {
        {"1 << 35", {SC_LoadV, 8}},
        {"-8 >> 1", {SC_LoadV, M(-4)}},
        {"7 / -2", {SC_LoadV, M(-3)}},
        {"7 % -2", {SC_LoadV, 1}},
        {"!0 + !5", {SC_LoadV, 1}},
        {"6 & 3 | 8 ^ 1", {SC_LoadV, 11}},
        {"2147483647 + 1", {SC_LoadV, 0x80000000u}},
        {"4294967297", {SC_LoadV, 1}},
        {"0xFFFFFFFF", {SC_LoadV, M(-1)}},
        // Folding only while both operands are constants.
        {"1 + 2 + x", {SC_LoadV, 3, SC_LoadFM, M(-4), SC_Add}},
        {"x + 1 + 2", {SC_LoadFM, M(-4), SC_LoadV, 1, SC_Add, SC_LoadV, 2, SC_Add}},
        // Comparisons and logical operators are never folded.
        {"1 < 2", {SC_LoadV, 2, SC_LoadV, 1, SC_CmpLT}},
        {"1 && 0", {SC_LoadV, 1, SC_LoadV, 0, SC_LogAnd}},
        // Division by zero and INT_MIN / -1 are left for run time.
        {"7 / 0", {SC_LoadV, 0, SC_LoadV, 7, SC_Div}},
        {"-2147483648 % -1", {SC_LoadV, M(-1), SC_LoadV, 0x80000000u, SC_Mod}},
        {"+5", {SC_LoadV, 5}},
    };
    for (const Case& c : cases) {
        SetUp();
        Words expected = {SC_AddFP, 4};
        expected.insert(expected.end(), c.code.begin(), c.code.end());
        expected.insert(expected.end(), x.begin(), x.end());
        expected.insert(expected.end(), {SC_SUBFP, 4, SC_RET});
        EXPECT_EQ(expected, Main("", std::string("int x; x = ") + c.expression + ";")) << c.expression;
    }
}

TEST_F(CodegenTest, CompoundAssignmentEvaluatesTheTargetTwice) {
    // a *= b + 1 is a = a * (b + 1).
    EXPECT_EQ((Words{SC_AddFP, 8, SC_LoadFM, M(-4), SC_LoadFM, M(-8), SC_LoadV, 1, SC_Add, SC_Mul, SC_LoadF,
                     M(-4), SC_Store, SC_Pop, SC_SUBFP, 8, SC_RET}),
              Main("", "int a; int b; a *= b + 1;"));
}

TEST_F(CodegenTest, GlobalsAreLaidOutDownwardAndZeroed) {
    ASSERT_EQ(0, Compile("int a; int b[2]; int c;\nfunction main() { a; b; c; }"));
    const uint32_t total = engine_->Image().TotalBytes();
    const Words main = MainWords();
    // Each statement takes three words, a load, its operand and a Pop, so the operands stand at 3,
    // 6 and 9. The array b occupies 8 bytes below a, which puts c at total - 16.
    EXPECT_EQ(total - 4, main[3]);   // a
    EXPECT_EQ(total - 12, main[6]);  // b (its address)
    EXPECT_EQ(total - 16, main[9]);  // c
    for (uint32_t off = engine_->Image().CodeBytes(); off < total; off += 4) EXPECT_EQ(0u, GlobalWord(off));
}

TEST_F(CodegenTest, FunctionCalledBeforeItsDefinitionIsPatched) {
    ASSERT_EQ(0, Compile("function main() { f(); f(); }\nfunction f() { }"));
    const Words words = CodeWords();
    const Words main = MainWords();
    // The empty f is the last function and five words long, so it starts 20 bytes before the end.
    // Both calls must hold that address although it was unknown when they were emitted.
    const uint32_t f = static_cast<uint32_t>(words.size() * 4 - 20);
    EXPECT_EQ(f, main[4]);
    EXPECT_EQ(f, main[8]);
}

}  // namespace
