// orvc run and orvc disasm as a game maker uses them.
#include <stdlib.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_program.h"

namespace {

// Runs the built orvc executable through a shell and compares its exit status and captured output
// with what a user should see. The programs are either put together instruction by instruction
// with TestProgram and written as .ac files, or compiled by orvc itself from .orv text. All files
// have fixed names in the working directory and each run overwrites the captures of the one
// before, so a result must be read before the next call and tests sharing a directory cannot run
// at the same time. The expected statuses are 0 for success, 1 for a source that does not compile
// and 2 for a bad command line or a program that cannot be loaded.
struct ToolResult {
    int status;
    std::string out;
    std::string err;
};

// args reaches the shell as it stands, so spaces separate arguments. system() hands back only a
// status, so both streams go to files that are read once the command has ended.
ToolResult Orvc(const std::string& args) {
    const std::string command = std::string(ORVC_PATH) + " " + args + " >orvc_out.txt 2>orvc_err.txt";
    const int raw = system(command.c_str());
    ToolResult result;
    // The raw value is a wait status and has to be unpacked. A command that did not exit normally
    // becomes -1, which no test expects.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = testfiles::ReadFile("orvc_out.txt");
    result.err = testfiles::ReadFile("orvc_err.txt");
    return result;
}

// main: for (;;) { counter += 1; if (counter == limit) return counter * 10; suspend; }
// Initialize sets counter to 100; Uninitialize appends a line via Test::Echo.
void WriteCounterProgram(const char* path, uint32_t limit, bool withDivision) {
    // Data addresses count on from the 256 bytes of code: the disassembly test finds the echo cell
    // at 276, 20 bytes into the data.
    TestProgram program(256, 32);
    const uint32_t counter = program.Data(4);
    const uint32_t bye = program.String("bye");
    const uint32_t echo = program.Data(4);
    // The target is still unknown here. Patch(4, main) below fills it in: the opcode is the word
    // at 0 and its operand the word at 4.
    program.Op(SC_JMP, {0});
    const uint32_t init = program.Op(SC_AddFP, {0});
    program.Op(SC_LoadV, {100});
    program.Op(SC_LoadG, {counter});
    program.Op(SC_Store);
    program.Op(SC_Pop);
    program.Op(SC_SUBFP, {0});
    program.Op(SC_RET);
    const uint32_t uninit = program.Op(SC_AddFP, {0});
    program.Op(SC_LoadG, {bye});
    // The operands are the cell that names the native function, the argument count and the bytes
    // those arguments take on the stack, 4 for each.
    program.Op(SC_CallUF, {echo, 1, 4});
    program.Op(SC_Pop);
    program.Op(SC_SUBFP, {0});
    program.Op(SC_RET);
    const uint32_t main = program.Op(SC_AddFP, {0});
    if (withDivision) {
        // The left operand is pushed last, so this computes 1 / 0. The Pop drops the result, which
        // leaves the stack as main had it.
        program.Op(SC_LoadV, {0});
        program.Op(SC_LoadV, {1});
        program.Op(SC_Div);
        program.Op(SC_Pop);
    }
    // SC_LoadG pushes the address of counter for SC_Inc to change, while SC_LoadGM below pushes
    // its value. From 100 with limit 103, the frames see 101, 102 and 103, and the third returns
    // 1030.
    const uint32_t loop = program.Op(SC_LoadG, {counter});
    program.Op(SC_Inc);
    program.Op(SC_Pop);
    program.Op(SC_LoadV, {limit});
    program.Op(SC_LoadGM, {counter});
    program.Op(SC_CmpE);
    // Taken while counter differs from limit. The Patch below sends it past the return to
    // SC_SUSPEND, after which the next frame jumps back to loop.
    const uint32_t jz = program.Op(SC_JZ, {0});
    program.Op(SC_LoadV, {10});
    program.Op(SC_LoadGM, {counter});
    program.Op(SC_Mul);
    program.Op(SC_SUBFP, {0});
    program.Op(SC_RETNUM);
    program.Patch(jz + 4, program.Here());
    program.Op(SC_SUSPEND);
    program.Op(SC_JMP, {loop});
    program.Patch(4, main);
    ProgramImage image;
    program.Build(image);
    ProgramSymbols symbols;
    symbols.dlls = {"testplugin.dll"};
    symbols.functions = {{"Initialize", init}, {"Uninitialize", uninit}, {"main", main}};
    symbols.namespaces = {NamespaceRefOf("Test", {FunctionRef("Echo", echo)})};
    ASSERT_EQ(WritePrecompiledFile(path, image, symbols), 0);
}

TEST(Orvc, RunPrintsTheResultOrSuspended) {
    WriteCounterProgram("counter.ac", 103, false);
    // The log may hold lines of an earlier run, and an old "echo bye" would satisfy the search
    // below.
    remove("plugin_log.txt");
    ToolResult r = Orvc("run counter.ac");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1030\n");
    EXPECT_EQ(r.err, "");
    EXPECT_NE(testfiles::ReadFile("plugin_log.txt").find("echo bye\n"), std::string::npos) << "Uninitialize ran";

    // Each run is a new process that starts again from Initialize, so two frames bring counter
    // only to 102.
    r = Orvc("run --frames 2 counter.ac");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "suspended\n");
    r = Orvc("run --frames 3 counter.ac");
    EXPECT_EQ(r.out, "1030\n") << "the third frame returns";
}

TEST(Orvc, RunPrintsWarningsInUtf8AndFailsToLoadWithTwo) {
    // With limit 101 the first frame already returns 101 * 10, so the division runs once and gives
    // exactly one warning.
    WriteCounterProgram("divide.ac", 101, true);
    ToolResult r = Orvc("run divide.ac");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "1010\n");
    EXPECT_EQ(r.err, "WARNING: 0除算が起きました\n");

    r = Orvc("run missing.ac");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("load failed with 1"), std::string::npos) << r.err;

    // divide.ac exists and ran above, so the status 2 comes from the frame count that is no
    // number.
    r = Orvc("run --frames x divide.ac");
    EXPECT_EQ(r.status, 2);
    r = Orvc("frobnicate");
    EXPECT_EQ(r.status, 2);
}

// With the side file that orvc compile writes beside the program, a warning
// is followed by its place; the source run directly names it too.
TEST(Orvc, RunNamesThePlaceOfAWarningWhenTheSideFileIsThere) {
    testfiles::WriteFile("place.orv",
                         "function Half(int d) {\n  int x;\n  x = 10 / d;\n  return x;\n}\n"
                         "function main() {\n  return Half(0) + 4;\n}\n");
    // Leaves place.ac and its side file place.acd for the cases below.
    ASSERT_EQ(0, Orvc("compile place.orv").status);
    const struct {
        const char* what;
        const char* args;
        bool removeSideFile;
        const char* err;
    } cases[] = {
        {"program with its side file", "run place.ac", false, "WARNING: 0除算が起きました\nplace.orv(3) : Half\n"},
        {"source", "run place.orv", false, "WARNING: 0除算が起きました\nplace.orv(3) : Half\n"},
        {"program alone", "run place.ac", true, "WARNING: 0除算が起きました\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The removal holds for the rest of the loop, so this case comes last; placed first, it
        // would take the side file from the case that needs it.
        if (c.removeSideFile) testfiles::RemoveFile("place.acd");
        const ToolResult r = Orvc(c.args);
        EXPECT_EQ(0, r.status);
        // The run goes on after the warning with 0 as the quotient: Half(0) + 4 is 4.
        EXPECT_EQ("4\n", r.out);
        EXPECT_EQ(c.err, r.err);
    }
}

// A program that cannot be loaded: the second line names what failed.
TEST(Orvc, RunNamesTheDllOrFunctionThatFailedToLoad) {
    TestProgram program(28, 4);
    const uint32_t cell = program.Data(4);
    // main starts right after this 8-byte jump, so its address can be written directly. The code
    // is 8 + 8 + 8 + 4 = 28 bytes, the size given above.
    program.Op(SC_JMP, {8});
    const uint32_t main = program.Op(SC_AddFP, {0});
    program.Op(SC_SUBFP, {0});
    program.Op(SC_RET);
    ProgramImage image;
    program.Build(image);
    const struct {
        const char* what;
        std::vector<std::string> dlls;
        const char* function;
        const char* says;
    } cases[] = {
        {"missing DLL", {"absent.dll"}, "Echo", "orvc run: the plug-in DLL absent.dll could not be loaded"},
        {"missing function", {"testplugin.dll"}, "Nope", "orvc run: the native function Test::Nope is missing\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The image stays the same for both cases; only the names written beside it change, so the
        // failure can come only from them.
        ProgramSymbols symbols;
        symbols.dlls = c.dlls;
        symbols.functions = {{"main", main}};
        symbols.namespaces = {NamespaceRefOf("Test", {FunctionRef(c.function, cell)})};
        ASSERT_EQ(0, WritePrecompiledFile("broken.ac", image, symbols));
        const ToolResult r = Orvc("run broken.ac");
        EXPECT_EQ(2, r.status);
        EXPECT_NE(std::string::npos, r.err.find(c.says)) << r.err;
    }
}

// The compile errors on the console: the error file's line, its
// explanation beside it, and a hint naming what the source tried.
TEST(Orvc, CompileErrorsAreExplainedWithTheirLine) {
    const struct {
        const char* what;
        const char* source;
        std::vector<std::string> says;  // in this order
    } cases[] = {
        {"continue", "function main() {\n  int i;\n  loop {\n    continue;\n  }\n}\n",
         {"bad.orv(4) : }を忘れている -- the block is not closed with '}'",
          "\n  hint: the language has no 'continue': put a label at the end of the loop's body",
          "\nbad.orv(4) : 関数が\"}\"で終わっていない -- ", "\norvc compile: bad.orv: 3 error(s)\n"}},
        {"declaration in a for", "function main() {\n  int n;\n  for (int i = 0; i < 3; i++) n++;\n}\n",
         {"bad.orv(3) : 無効な変数名です -- a variable name is missing",
          "\n  hint: a 'for' cannot declare its variable: declare it before the loop ('int i;')"}},
        {"record by value", "class P { int x; };\nP s;\nfunction f(P *p) { return p.x; }\n"
                            "function main() { return f(s); }\n",
         {"bad.orv(4) : 引数に構造体は渡せません(&sのようにアドレスを渡してください) -- a class value cannot be "
          "passed"}},
        {"UTF-8 source", "function main() {\n  return \"あ\";\n}\n",
         {"bad.orv(2) : ソースファイルがUTF-8で書かれています(Shift-JISで保存してください) -- the source file is "
          "UTF-8", "\n  hint: let orvc convert it with --utf8", "iconv -f UTF-8 -t CP932 FILE > NEWFILE"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testfiles::WriteFile("bad.orv", c.source);
        const ToolResult r = Orvc("compile bad.orv");
        EXPECT_EQ(1, r.status);
        // Moves past each text that is found, which enforces the order of the list. Several texts
        // begin with the line break the one before left unmatched, which ties them to neighbouring
        // lines. After a miss it stays put, so the remaining texts are still looked for.
        size_t at = 0;
        for (const std::string& text : c.says) {
            const size_t found = r.err.find(text, at);
            EXPECT_NE(std::string::npos, found) << text << "\n--- in:\n" << r.err;
            if (found != std::string::npos) at = found + text.size();
        }
        // The error file keeps the compiler's own line, without the English.
        const std::string file = testfiles::ReadFile("script_error.txt");
        EXPECT_EQ(std::string::npos, file.find(" -- ")) << file;
        EXPECT_EQ(std::string::npos, file.find("hint")) << file;
    }
}

// --utf8 converts a UTF-8 source for compile and run; the compiled program
// holds the Shift-JIS text.
TEST(Orvc, Utf8OptionConvertsTheSource) {
    testfiles::WriteFile("u8.orv", "// 日本語のコメント\nfunction main() {\n  int s;\n  s = \"表示\";\n  return 7;\n}\n");
    // A file left by an earlier run must not pass for the output of the compile below.
    remove("u8.ac");
    ToolResult r = Orvc("run u8.orv");
    EXPECT_EQ(1, r.status);
    r = Orvc("run --utf8 u8.orv");
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("7\n", r.out);
    r = Orvc("compile --utf8 u8.orv");
    // The second byte of the first character is 0x5C, the code of a backslash. Finding all four
    // bytes followed by the zero shows that the compiler did not take it for the start of an
    // escape.
    EXPECT_EQ(0, r.status) << r.err;
    // "表示" in Shift-JIS, with its zero byte, in the program file.
    EXPECT_NE(std::string::npos, testfiles::ReadFile("u8.ac").find(std::string("\x95\x5C\x8E\xA6", 4) + '\0'));
    // Options are also accepted after the file name and together with others.
    r = Orvc("compile u8.orv --utf8 --listing");
    EXPECT_EQ(0, r.status) << r.err;
    r = Orvc("disasm --utf8 u8.ac");
    EXPECT_EQ(2, r.status) << "only the commands that compile take it";
}

TEST(Orvc, DisasmNamesFunctionsNativesStringsAndTheTree) {
    WriteCounterProgram("counter.ac", 103, false);
    const ToolResult r = Orvc("disasm counter.ac");
    EXPECT_EQ(r.status, 0) << r.err;
    // Each text is searched from the start, so their order does not matter. 00000064 is
    // hexadecimal for 100, where main begins after the 8-byte jump, 44 bytes of Initialize and 48
    // of Uninitialize. The instructions end at byte 196 of 256.
    for (const char* expected : {"code 256 bytes, data 32 bytes\n", "00000000  SC_JMP 00000064 ", "; -> main",
                                 "\nfunction Initialize:\n", "SC_CallUF 276, 1, 4", "; Test::Echo",
                                 "; \"bye\"", "SC_LoadV 100", "\ndlls (1):\n  testplugin.dll\n",
                                 "namespace Test\n    Echo  (cell 276)\n", "unused bytes"}) {
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
    }
}

}  // namespace
