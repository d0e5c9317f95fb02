// The precompiled program file: exact bytes, round trip, damaged files.
#include <gtest/gtest.h>

#include "script/runtime/program_image.h"
#include "test_program.h"

namespace {

// Checks the precompiled program format in both directions, byte by byte, and feeds the decoder
// damaged input. Words, Str and Cat build expected or broken files by hand, independent of the
// encoder, with each word written low byte first. RichFile encodes a small program with
// RichSymbols, and the round trip, truncation and load tests all start from those bytes. A file
// holds a marker byte, a word 9, the code and data sizes, the image, and then the DLL names,
// functions and namespaces, each list led by its count.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> out;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(w >> (8 * i)));
    return out;
}

std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Strings are stored as a length word and the bytes, with no terminator: "main" becomes 4, 0, 0, 0
// and its four letters.
std::vector<uint8_t> Str(const std::string& s) {
    std::vector<uint8_t> out = Words({static_cast<uint32_t>(s.size())});
    out.insert(out.end(), s.begin(), s.end());
    return out;
}

TEST(PrecompiledFile, EmptyMainHasTheDocumentedBytes) {
    // The code size is exact: three instructions of 8 bytes and a return of 4 make 28.
    TestProgram program(28, 0);
    program.Op(SC_JMP, {8});
    program.Op(SC_AddFP, {0});
    program.Op(SC_SUBFP, {0});
    program.Op(SC_RET);
    ProgramImage image;
    program.Build(image);
    ProgramSymbols symbols;
    symbols.functions = {{"main", 8}};
    ASSERT_EQ(WritePrecompiledFile("empty.ac", image, symbols), 0);
    const std::string file = testfiles::ReadFile("empty.ac");
    // After 9 come the sizes 28 and 0, then the code: 40 is the jump, 38 and 37 adjust the frame
    // and 4 returns. The lone 0 means no DLLs, 1 announces main at offset 8, and the last 0 means
    // no namespaces.
    const std::vector<uint8_t> expected = Cat({{0xFF}, Words({9, 28, 0, 40, 8, 38, 0, 37, 0, 4}), Words({0}),
                                               Words({1}), Str("main"), Words({8}), Words({0})});
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.end()), expected);
}

ProgramSymbols RichSymbols() {
    ProgramSymbols symbols;
    symbols.dlls = {"draw.dll", "sound.dll"};
    symbols.functions = {{"ab", 8}, {"ba", 12}};
    // Deliberately not in alphabetical order and nested, so the round trip shows that order and
    // depth survive. The cells lie in the data part, bytes 24 to 39 of the image.
    symbols.namespaces = {
        NamespaceRefOf("Sound", {FunctionRef("Play", 36)}),
        NamespaceRefOf("Gfx", {FunctionRef("Draw", 32), NamespaceRefOf("Text", {FunctionRef("Put", 28)})}),
    };
    return symbols;
}

void ExpectSameTree(const std::vector<NamespaceRef>& a, const std::vector<NamespaceRef>& b) {
    // ASSERT leaves this call when the sizes differ, which keeps the loop from indexing past the
    // end of b. It does not stop the calling level, which goes on with its next entry.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].name, b[i].name);
        EXPECT_EQ(a[i].kind, b[i].kind);
        EXPECT_EQ(a[i].cellOffset, b[i].cellOffset);
        ExpectSameTree(a[i].members, b[i].members);
    }
}

std::vector<uint8_t> RichFile() {
    TestProgram program(24, 16);
    program.Op(SC_JMP, {8});
    program.Op(SC_AddFP, {0});
    program.String("hi");
    ProgramImage image;
    program.Build(image);
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(EncodePrecompiled(image, RichSymbols(), bytes));
    return bytes;
}

TEST(PrecompiledFile, RoundTripKeepsImageNamesAndNesting) {
    const std::vector<uint8_t> bytes = RichFile();
    ProgramImage image;
    ProgramSymbols symbols;
    std::string error;
    ASSERT_TRUE(DecodePrecompiled(bytes.data(), bytes.size(), image, symbols, error)) << error;
    EXPECT_EQ(image.CodeBytes(), 24u);
    EXPECT_EQ(image.DataBytes(), 16u);
    EXPECT_EQ(image.ReadWord(0), static_cast<uint32_t>(SC_JMP));
    // Strings are placed at the end of the data: the image has 24 + 16 = 40 bytes, and "hi" with
    // its zero takes the last three, from 37.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(image.Block()) + 37), "hi");
    const ProgramSymbols expected = RichSymbols();
    EXPECT_EQ(symbols.dlls, expected.dlls);
    ASSERT_EQ(symbols.functions.size(), 2u);
    EXPECT_EQ(symbols.functions[1].name, "ba");
    EXPECT_EQ(symbols.functions[1].codeOffset, 12u);
    ExpectSameTree(symbols.namespaces, expected.namespaces);
}

TEST(PrecompiledFile, TopLevelFunctionCannotBeWritten) {
    ProgramImage image;
    image.Allocate(8, 0);
    ProgramSymbols symbols;
    // The top level of the file holds namespaces only, so a function there cannot be encoded; Bind
    // refuses the same shape with -1.
    symbols.namespaces = {FunctionRef("Loose", 0)};
    EXPECT_EQ(WritePrecompiledFile("loose.ac", image, symbols), -1);
}

TEST(PrecompiledFile, EveryTruncationIsRefused) {
    const std::vector<uint8_t> bytes = RichFile();
    // Stops one short of the full size, so the last case lacks a single byte. Every byte is
    // needed, and each refusal must come with a reason.
    for (size_t length = 0; length < bytes.size(); ++length) {
        ProgramImage image;
        ProgramSymbols symbols;
        std::string error;
        EXPECT_FALSE(DecodePrecompiled(bytes.data(), length, image, symbols, error)) << "length " << length;
        EXPECT_FALSE(error.empty());
    }
}

TEST(PrecompiledFile, DamagedSizesCountsAndOffsetsAreRefused) {
    const auto header = [](uint32_t code, uint32_t data) { return Cat({{0xFF}, Words({9, code, data})}); };
    // One jump to offset 8, eight bytes in all, matching the code size in those cases below that
    // damage something after the image.
    const auto image8 = Words({40, 8});
    // The large values are picked to wrap in 32 bits: 0xFFFFFFF0 + 0x20 gives 16, which would seem
    // to fit the file, and 0x40000000 counts of four bytes give 0. Limits therefore have to be
    // checked without overflow. The cell at 8 is the first offset past an image of eight bytes.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"sizes overflow", Cat({header(0xFFFFFFF0u, 0x20), image8, Words({0, 0, 0})})},
        {"image larger than file", Cat({header(0x7FFFFFF0u, 0), image8, Words({0, 0, 0})})},
        {"huge DLL count", Cat({header(8, 0), image8, Words({0x40000000u}), Words({0, 0})})},
        {"DLL name past the end", Cat({header(8, 0), image8, Words({1, 0xFFFFFFFFu}), Words({0, 0})})},
        {"function outside image", Cat({header(8, 0), image8, Words({0, 1}), Str("main"), Words({4096, 0})})},
        {"cell outside image",
         Cat({header(8, 0), image8, Words({0, 0, 1}), Str("N"), Words({2, 1}), Str("F"), Words({1, 8})})},
        {"unknown kind", Cat({header(8, 0), image8, Words({0, 0, 1}), Str("N"), Words({2, 1}), Str("F"), Words({7})})},
        {"huge entry count", Cat({header(8, 0), image8, Words({0, 0, 1}), Str("N"), Words({2, 0x7FFFFFFFu})})},
    };
    for (const auto& c : cases) {
        ProgramImage image;
        ProgramSymbols symbols;
        std::string error;
        EXPECT_FALSE(DecodePrecompiled(c.bytes.data(), c.bytes.size(), image, symbols, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(PrecompiledFile, LoadOfADamagedFileFailsWithOneAndNamesItInShiftJis) {
    std::vector<uint8_t> bytes = RichFile();
    // Cuts into the last word, the cell offset of Put, so everything before it is still well
    // formed.
    bytes.resize(bytes.size() - 3);
    FILE* file = fopen("damaged.ac", "wb");
    ASSERT_NE(file, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
    remove("debug.txt");
    CScriptEngineImpl engine;
    EXPECT_EQ(engine.Load("damaged.ac"), 1);
    const std::string log = testfiles::ReadFile("debug.txt");
    // "CScriptEngine : damaged.ac : プログラムファイルが壊れています": Shift-JIS
    // like every other line of the log.
    EXPECT_EQ(log, "CScriptEngine : damaged.ac : "
                   "\x83\x76\x83\x8d\x83\x4f\x83\x89\x83\x80\x83\x74\x83\x40\x83\x43\x83\x8b"
                   "\x82\xaa\x89\xf3\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb7" LOG_LINE_END);
    // A failed load must not leave a partly read program behind in the engine.
    EXPECT_TRUE(engine.Image().Empty());
}

TEST(PrecompiledFile, InstructionTableMatchesTheCodes) {
    // 0 and 43 lie outside the table and give null, so callers must check before using the entry.
    EXPECT_EQ(GetInstructionInfo(0), nullptr);
    EXPECT_EQ(GetInstructionInfo(43), nullptr);
    const struct { uint32_t op; const char* name; int operands; } cases[] = {
        {SC_Call, "SC_Call", 2}, {SC_CallUF, "SC_CallUF", 3}, {SC_SUSPEND, "SC_SUSPEND", 0},
        {SC_LoadV, "SC_LoadV", 1}, {SC_CmpGE, "SC_CmpGE", 0}, {SC_SUBFP, "SC_SUBFP", 1},
        {SC_AddFP, "SC_AddFP", 1}, {SC_JZ, "SC_JZ", 1}, {SC_LogOr, "SC_LogOr", 0},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(GetInstructionName(c.op), c.name);
        // The count leaves out the opcode itself: an instruction takes 4 * (1 + operands) bytes,
        // which is 16 for SC_CallUF.
        EXPECT_EQ(GetOperandCount(c.op), c.operands);
    }
}

}  // namespace
