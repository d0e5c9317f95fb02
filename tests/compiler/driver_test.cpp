// The compile driver: precompiled file, refusal to overwrite a source,
// listing file and format, imports.
#include <filesystem>

#include "tests/compiler/compiler_test_support.h"

namespace {

// Runs whole compilations through files and checks what the driver leaves behind: the precompiled
// program, the listing under asm, or neither after an error. Flags passed to Compile choose the
// outputs, whose names derive from the source's name. Saved programs are read back and run, and
// import tests mostly judge by main's result of 42, which needs the functions of the imported
// files. Outputs from an earlier run could satisfy or spoil a check, so some tests remove them
// first.
class DriverTest : public CompilerTest {};

// Copies with memcpy because the fields follow a single leading byte and are not aligned. Past the
// end it gives 0, which looks like a real zero, so the caller checks the file's size first.
uint32_t WordAt(const std::string& bytes, size_t offset) {
    uint32_t value = 0;
    if (offset + 4 <= bytes.size()) memcpy(&value, bytes.data() + offset, 4);
    return value;
}

TEST_F(DriverTest, SaveWritesThePrecompiledFile) {
    remove("prog.ac");
    ASSERT_EQ(0, Compile("function main() { }", CF_SAVE));
    const std::string file = testfiles::ReadFile("prog.ac");
    // One leading byte, three header words, 28 bytes of code, then the DLL count, the function
    // count, the length of the name, its four letters, the function's address and the namespace
    // count: 65 bytes.
    ASSERT_EQ(1u + 4 * 3 + 28 + 4 + 4 + 4 + 4 + 4 + 4, file.size());
    EXPECT_EQ('\xFF', file[0]);
    EXPECT_EQ(9u, WordAt(file, 1));
    EXPECT_EQ(28u, WordAt(file, 5));
    EXPECT_EQ(0u, WordAt(file, 9));
    const uint32_t image[] = {SC_JMP, 8, SC_AddFP, 0, SC_SUBFP, 0, SC_RET};
    // The image starts at 13, after the leading byte and three words, and is stored just as it was
    // compiled.
    EXPECT_EQ(0, memcmp(image, file.data() + 13, sizeof image));
    EXPECT_EQ(0u, WordAt(file, 41));  // DLL count
    EXPECT_EQ(1u, WordAt(file, 45));  // function count
    EXPECT_EQ(4u, WordAt(file, 49));
    EXPECT_EQ("main", file.substr(53, 4));
    // The function's address in the image, equal to the operand of the opening jump.
    EXPECT_EQ(8u, WordAt(file, 57));
    EXPECT_EQ(0u, WordAt(file, 61));  // namespace count
    // The saved program loads and runs like the compiled one.
    CScriptEngineImpl loaded;
    ASSERT_EQ(0, loaded.Load("prog.ac"));
    EXPECT_EQ(0, loaded.Machine().Run());
}

TEST_F(DriverTest, SavedFileCarriesDllsFunctionsAndNamespaces) {
    ASSERT_EQ(0, Compile("importDll \"Draw.DLL\"\nimportDll \"draw.dll\"\nimportDll \"Snd.dll\"\n"
                         "function ba() { }\nfunction ab() { }\nfunction main() { Sound::Play(); Sound::Play(); }",
                         CF_SAVE));
    ProgramImage image;
    ProgramSymbols symbols;
    std::string error;
    ASSERT_EQ(0, ReadPrecompiledFile("prog.ac", image, symbols, error)) << error;
    // DLL names are stored in lower case, and names that then agree are listed once, in order of
    // first appearance.
    EXPECT_EQ((std::vector<std::string>{"draw.dll", "snd.dll"}), symbols.dlls);
    // Table order: ascending byte sum, equal sums in definition order.
    ASSERT_EQ(3u, symbols.functions.size());
    // The letters of ba and ab both add up to 195, so ba stays first because it is defined first;
    // main adds up to 421. Sorting by name would put ab first.
    EXPECT_EQ("ba", symbols.functions[0].name);
    EXPECT_EQ("ab", symbols.functions[1].name);
    EXPECT_EQ("main", symbols.functions[2].name);
    ASSERT_EQ(1u, symbols.namespaces.size());
    EXPECT_EQ("Sound", symbols.namespaces[0].name);
    ASSERT_EQ(1u, symbols.namespaces[0].members.size());
    EXPECT_EQ("Play", symbols.namespaces[0].members[0].name);
    // Two calls of Sound::Play give one member with one cell.
    EXPECT_EQ(image.TotalBytes() - 4, symbols.namespaces[0].members[0].cellOffset);
}

TEST_F(DriverTest, NeverOverwritesASourceNamedAc) {
    const std::string source = "function main() { }";
    // The output name of game.ac would be game.ac itself, so saving is refused with -1 and the
    // source keeps its text. The second case shows that the extension is matched without regard to
    // letter case.
    EXPECT_EQ(-1, Compile(source, CF_SAVE, "game.ac"));
    EXPECT_EQ(source, testfiles::ReadFile("game.ac"));
    EXPECT_EQ(-1, Compile(source, CF_SAVE, "GAME2.AC"));
    EXPECT_EQ(source, testfiles::ReadFile("GAME2.AC"));
    EXPECT_EQ("noext.ac", PrecompiledPathOf("noext"));
    // A dot in a folder name doesn't begin an extension, and of several dots in the file name only
    // the last one counts.
    EXPECT_EQ("dir.x/noext.ac", PrecompiledPathOf("dir.x/noext"));
    EXPECT_EQ("a.b.ac", PrecompiledPathOf("a.b.txt"));
}

TEST_F(DriverTest, ErrorsWriteNeitherProgramNorListing) {
    // Without these removals, files left by an earlier run would look like output of the failed
    // compilation.
    remove("broken.ac");
    remove("asm/broken.ac_");
    // Errors in the script give a positive result, unlike the -1 of a refused save.
    EXPECT_GT(Compile("function main() { x }", CF_SAVE | CF_LISTING, "broken.txt"), 0);
    EXPECT_FALSE(FileExistsHere("broken.ac"));
    EXPECT_FALSE(FileExistsHere("asm/broken.ac_"));
    EXPECT_FALSE(Errors().empty());
}

TEST_F(DriverTest, ListingFormat) {
    const char* source =
        "int g;\n"
        "function add(int a, int b) { return a + b; }\n"
        "function main() {\n"
        "  int i;\n"
        "  g = add(1, 2);\n"
        "  while (g >= 3) { g--; }\n"
        "  if (g) goto out; else Sound::Play(\"s\");\n"
        "out:\n"
        "}\n";
    ASSERT_EQ(0, Compile(source, CF_LISTING, "main.txt")) << Errors();
    const uint32_t total = engine_->Image().TotalBytes();
    const std::string g = std::to_string(total - 4);
    // The cell is reserved while parsing, the string when its code is emitted.
    const std::string cell = std::to_string(total - 8);
    // The string takes two bytes, its letter and the terminating zero, directly below the cell: 4
    // + 4 + 2 = 10. Its size is not rounded up to a word.
    const std::string s = std::to_string(total - 10);
    const std::string expected =
        "2 : function add\r\n"
        "2 : SC_AddFP\r\n"
        "2 : SC_LoadPM -8(a)\r\n"
        "2 : SC_LoadPM -4(b)\r\n"
        "2 : SC_Add\r\n"
        "2 : SC_SUBFP\r\n"
        "2 : SC_RETNUM\r\n"
        "3 : SC_SUBFP\r\n"
        "3 : SC_RET\r\n"
        "3 : end function(fp size 0)\r\n"
        "\r\n"
        "3 : function main\r\n"
        "4 : SC_AddFP\r\n"
        "5 : SC_LoadV 2\r\n"
        "5 : SC_LoadV 1\r\n"
        "6 : SC_Call add\r\n"
        "5 : SC_LoadG " + g + "(g)\r\n"
        "6 : SC_Store\r\n"
        "6 : SC_Pop\r\n"
        "InnerLabel(1):\r\n"
        "6 : SC_LoadV 3\r\n"
        "6 : SC_LoadGM " + g + "(g)\r\n"
        "6 : SC_JZ 0\r\n"
        "6 : SC_LoadG " + g + "(g)\r\n"
        "6 : SC_Dec\r\n"
        "6 : SC_Pop\r\n"
        "7 : SC_JMP 1\r\n"
        "InnerLabel(0):\r\n"
        "7 : SC_LoadGM " + g + "(g)\r\n"
        "7 : SC_JZ 2\r\n"
        "7 : SC_JMP out\r\n"
        "7 : SC_JMP 3\r\n"
        "InnerLabel(2):\r\n"
        "7 : SC_LoadG s(offset " + s + ")\r\n"
        "8 : SC_CallUF " + cell + ",1,4\r\n"
        "8 : SC_Pop\r\n"
        "InnerLabel(3):\r\n"
        "9 : LocalLabel(out):\r\n"
        "10 : SC_SUBFP\r\n"
        "10 : SC_RET\r\n"
        "10 : end function(fp size 4)\r\n"
        "\r\n";
    EXPECT_EQ(expected, testfiles::ReadFile("asm/main.ac_"));
}

TEST_F(DriverTest, LongListingLinesAreCut) {
    const std::string text(3000, 'x');
    ASSERT_EQ(0, Compile("function main() { int s; s = \"" + text + "\"; }", CF_LISTING, "long.txt"));
    const std::string listing = testfiles::ReadFile("asm/long.ac_");
    // The letter x after the opcode singles out the load of the long string, since a global's load
    // shows an offset there.
    const size_t start = listing.find("SC_LoadG x");
    ASSERT_NE(std::string::npos, start);
    const size_t lineStart = listing.rfind("\r\n", start) + 2;
    const size_t lineEnd = listing.find("\r\n", start);
    // The limit of 1023 characters includes the line number and opcode but not the line break,
    // which must survive the cut.
    EXPECT_EQ(1023u, lineEnd - lineStart);
}

TEST_F(DriverTest, ImportsAreRelativeAndReadOnce) {
    std::filesystem::create_directories("sub");
    testfiles::WriteFile("sub/a.txt", "import \"b.txt\"\nfunction fa() { return fb() + 1; }\n");
    testfiles::WriteFile("sub/b.txt", "int shared;\nfunction fb() { return 41; }\n");
    // A decoy: sub/a.txt imports b.txt, which must mean the one beside it. If this text were read,
    // the compilation would fail.
    testfiles::WriteFile("b.txt", "this file must not be read");
    // sub/b.txt is reached twice, through sub/a.txt and directly. Reading it again would define
    // shared and fb a second time.
    ASSERT_EQ(0, Compile("import \"sub/a.txt\"\nimport \"sub/b.txt\"\nfunction main() { return fa(); }"))
        << Errors();
    EXPECT_EQ(42, RunMain());
}

// One file, whatever the spelling of its path, is read once: a second
// spelling (or the main file itself) gave duplicate definitions before.
TEST_F(DriverTest, ImportsUnderAnotherSpellingAreReadOnce) {
    std::filesystem::create_directories("sub");
    testfiles::WriteFile("u.orv", "int counter;\nfunction f() { counter++; return 40; }\n");
    testfiles::WriteFile("sub/v.orv", "function g() { return 2; }\n");
    testfiles::WriteFile("sub/w.orv", "import \"../u.orv\"\nimport \"v.orv\"\n");
    const std::string single = "import \"u.orv\"\nimport \"sub/v.orv\"\nfunction main() { return f() + g(); }";
    ASSERT_EQ(0, Compile(single, 0, "m.orv")) << Errors();
    // The code size with each file imported once is the yardstick for the spellings below.
    const size_t codeBytes = engine_->Image().CodeBytes();
    const std::string absolute = std::filesystem::absolute("u.orv").generic_string();
    const struct {
        const char* what;
        std::string imports;
    } cases[] = {
        {"with ./", "import \"./u.orv\"\n"},
        {"from a folder, with ..", "import \"sub/w.orv\"\n"},
        {"through a folder and ..", "import \"sub/../u.orv\"\n"},
        {"with doubled separators", "import \".//u.orv\"\n"},
        {"with a backslash", "import \"sub\\..\\u.orv\"\n"},
        {"as an absolute path", "import \"" + absolute + "\"\n"},
        {"the main file itself", "import \"m.orv\"\nimport \"./m.orv\"\n"},
#if defined(_WIN32)
        {"in other letter case", "import \"U.ORV\"\nimport \"Sub/V.Orv\"\n"},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // The extra imports come after main, when u.orv, sub/v.orv and m.orv have already been
        // taken in, so each one is a repeat.
        const int errors = Compile(single + "\n" + c.imports, 0, "m.orv");
        EXPECT_EQ(0, errors) << Errors();
        // A failed case has no program to run, but the remaining spellings are still tried.
        if (errors != 0) continue;
        EXPECT_EQ(codeBytes, engine_->Image().CodeBytes()) << "each function compiled once";
        EXPECT_EQ(42, RunMain());
    }
}

// Files of one name in two folders are two files.
TEST_F(DriverTest, SameNameInAnotherFolderIsAnotherFile) {
    std::filesystem::create_directories("a");
    std::filesystem::create_directories("b");
    testfiles::WriteFile("a/w.orv", "function fa() { return 30; }\n");
    testfiles::WriteFile("b/w.orv", "function fb() { return 12; }\n");
    // Taking the second w.orv for the first would leave fb undefined; 30 + 12 needs both.
    ASSERT_EQ(0, Compile("import \"a/w.orv\"\nimport \"b/w.orv\"\nfunction main() { return fa() + fb(); }"))
        << Errors();
    EXPECT_EQ(42, RunMain());
}

TEST_F(DriverTest, ListingCoversImportedFiles) {
    testfiles::WriteFile("lib2.txt", "function one() { return 1; }\n");
    ASSERT_EQ(0, Compile("import \"lib2.txt\"\nfunction main() { one(); }", CF_LISTING, "imp.txt"));
    const std::string listing = testfiles::ReadFile("asm/imp.ac_");
    EXPECT_EQ(0u, listing.find("1 : function one\r\n"));
    EXPECT_NE(std::string::npos, listing.find("2 : function main\r\n"));
}

}  // namespace
