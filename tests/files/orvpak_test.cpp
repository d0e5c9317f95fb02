// The orvpak commands, run as the tool runs them, over a scratch directory.
#include <gtest/gtest.h>

#include <stdio.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "entry_path.h"
#include "scratch_dir.h"
#include "test_files.h"

using testfiles::ArchiveEntry;
using testfiles::BuildArchive;
using testfiles::MakeDir;
using testfiles::WriteFile;

namespace {

struct Output {
    int status;
    std::string out;
    std::string err;
};

std::string Drain(FILE* f) {
    std::string text;
    rewind(f);
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    fclose(f);
    return text;
}

Output Orvpak(std::vector<std::string> args) {
    FILE* out = tmpfile();
    FILE* err = tmpfile();
    Output result;
    result.status = orvpak::Run(args, out, err);
    result.out = Drain(out);
    result.err = Drain(err);
    return result;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(testfiles::Native(path), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class OrvpakTest : public ScratchDirTest, public ::testing::WithParamInterface<const char*> {
protected:
    // src holds a small game data tree.
    void MakeTree() {
        MakeDir("src");
        MakeDir("src\\img");
        MakeDir("src\\img\\ui");
        WriteFile("src\\readme.txt", "read me\r\n");
        WriteFile("src\\img\\A.png", std::string("\x89PNG\0\1\2", 7));
        WriteFile("src\\img\\ui\\button.bmp", std::string(3000, 'b'));
        WriteFile("src\\img\\empty.dat", "");
    }
};

}  // namespace

TEST_P(OrvpakTest, RoundTrip) {
    const std::string layout = GetParam();
    MakeTree();
    Output created = Orvpak({"create", "--layout", layout, "data.pak", "src"});
    ASSERT_EQ(created.status, 0) << created.err;

    Output listed = Orvpak({"list", "data.pak"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out, "img\\A.png\nimg\\empty.dat\nimg\\ui\\button.bmp\nreadme.txt\n");
    Output sized = Orvpak({"list", "--sizes", "data.pak"});
    EXPECT_EQ(sized.out, "img\\A.png\t7\nimg\\empty.dat\t0\nimg\\ui\\button.bmp\t3000\nreadme.txt\t9\n");

    // cat opens like the engine: data.pak stands for the directory data.
    Output cat = Orvpak({"cat", "data\\img\\ui\\BUTTON.BMP"});
    EXPECT_EQ(cat.status, 0) << cat.err;
    EXPECT_EQ(cat.out, std::string(3000, 'b'));
    EXPECT_EQ(Orvpak({"cat", "data\\img\\a.png"}).out, std::string("\x89PNG\0\1\2", 7));
    EXPECT_EQ(Orvpak({"cat", "data\\img\\empty.dat"}).status, 0);
    Output missing = Orvpak({"cat", "data\\img\\nothere.png"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_NE(missing.err.find("not found"), std::string::npos);

    Output extracted = Orvpak({"extract", "data.pak", "out"});
    ASSERT_EQ(extracted.status, 0) << extracted.err;
    EXPECT_EQ(ReadFile("out\\readme.txt"), "read me\r\n");
    EXPECT_EQ(ReadFile("out\\img\\A.png"), std::string("\x89PNG\0\1\2", 7));
    EXPECT_EQ(ReadFile("out\\img\\ui\\button.bmp"), std::string(3000, 'b'));
    EXPECT_TRUE(std::ifstream(testfiles::Native("out\\img\\empty.dat")).good());
}

INSTANTIATE_TEST_SUITE_P(Layouts, OrvpakTest, ::testing::Values("fixed", "variable"));

class OrvpakFixtureTest : public ScratchDirTest {};

TEST_F(OrvpakFixtureTest, DefaultLayoutIsVariableAndReadsLikeTheEngine) {
    MakeDir("src");
    WriteFile("src\\a.txt", "A");
    ASSERT_EQ(Orvpak({"create", "d.pak", "src"}).status, 0);
    EXPECT_EQ(ReadFile("d.pak").substr(0, 6), std::string("\x05PACK2", 6));
    ASSERT_EQ(Orvpak({"create", "--layout", "fixed", "f.pak", "src"}).status, 0);
    EXPECT_EQ(ReadFile("f.pak").substr(0, 8), "eliFkcaP");
    // The engine's own reader finds slash requests in the variable layout.
    EXPECT_EQ(Orvpak({"cat", "d/a.txt"}).out, "A");
}

TEST_F(OrvpakFixtureTest, FixedLayoutRefusesLongNames) {
    MakeDir("src");
    std::string longName(32, 'x');
    WriteFile("src\\" + longName, "data");
    Output fixed = Orvpak({"create", "--layout", "fixed", "long.pak", "src"});
    EXPECT_EQ(fixed.status, 1);
    EXPECT_NE(fixed.err.find("at most 31"), std::string::npos) << fixed.err;
    EXPECT_FALSE(std::ifstream("long.pak").good());  // nothing left behind
    EXPECT_EQ(Orvpak({"create", "--layout", "variable", "long.pak", "src"}).status, 0);
}

TEST_F(OrvpakFixtureTest, UnrecognisedArchives) {
    WriteFile("bad.pak", "not an archive");
    Output listed = Orvpak({"list", "bad.pak"});
    EXPECT_EQ(listed.status, 2);
    EXPECT_NE(listed.err.find("not a .pak archive"), std::string::npos);
    EXPECT_EQ(Orvpak({"extract", "bad.pak", "out"}).status, 2);
    MakeDir("bad");
    EXPECT_EQ(Orvpak({"cat", "bad\\x.png"}).status, 2);
    EXPECT_EQ(Orvpak({"list", "nothere.pak"}).status, 1);
}

TEST_F(OrvpakFixtureTest, ExtractRefusesEscapingNames) {
    const char* names[] = {"..\\evil.txt", "a\\..\\..\\evil.txt", "\\evil.txt", "/evil.txt",
                           "C:\\evil.txt", "c:evil.txt", "..", "sub/../../evil.txt"};
    for (const char* name : names) {
        WriteFile("evil.pak", BuildArchive(pak::Layout::kVariable, {{"good.txt", "ok"}, {name, "bad"}}));
        Output result = Orvpak({"extract", "evil.pak", "out"});
        EXPECT_EQ(result.status, 1) << name;
        EXPECT_NE(result.err.find("refusing"), std::string::npos) << name;
        EXPECT_FALSE(std::ifstream(testfiles::Native("out\\good.txt")).good()) << name;
    }
    EXPECT_FALSE(std::ifstream("evil.txt").good());
}

TEST_F(OrvpakFixtureTest, ExtractReportsDataOutsideTheArchive) {
    ArchiveEntry broken{"a.txt", "abc", true, 1000, 5};
    WriteFile("broken.pak", BuildArchive(pak::Layout::kFixed, {broken}));
    Output result = Orvpak({"extract", "broken.pak", "out"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("outside the archive"), std::string::npos);
}

TEST_F(OrvpakFixtureTest, Usage) {
    EXPECT_EQ(Orvpak({}).status, 64);
    EXPECT_EQ(Orvpak({"frobnicate"}).status, 64);
    EXPECT_EQ(Orvpak({"create", "--layout", "round", "a.pak", "src"}).status, 64);
    EXPECT_EQ(Orvpak({"list"}).status, 64);
    EXPECT_EQ(Orvpak({"--help"}).status, 0);
}

TEST(SafeRelativePath, Cases) {
    struct Case {
        const char* name;
        bool ok;
        const char* relative;
    } cases[] = {
        {"a.png", true, "a.png"},       {"img\\a.png", true, "img\\a.png"}, {"img/a.png", true, "img\\a.png"},
        {".\\a\\.\\b", true, "a\\b"},   {"a\\\\b", true, "a\\b"},           {"a..b\\c", true, "a..b\\c"},
        {"..", false, ""},              {"a\\..", false, ""},               {"\\a", false, ""},
        {"/a", false, ""},              {"C:\\a", false, ""},               {"a:b", false, ""},
        {"", false, ""},                {".\\.", false, ""},
    };
    for (const Case& c : cases) {
        std::string relative, reason;
        EXPECT_EQ(orvpak::SafeRelativePath(c.name, &relative, &reason), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(relative, c.relative) << c.name;
        } else {
            EXPECT_FALSE(reason.empty()) << c.name;
        }
    }
}
