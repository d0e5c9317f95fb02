/*
 * Checks how CFile finds a file inside a .pak archive when there is no loose file of that name.
 * The table from Cases drives the Lookup test: Materialise writes a case's directories and
 * archives, then the request is opened and its result and bytes are compared. The PakFileTest
 * tests write their own files for loose files, writing, damaged archives and long indexes.
 * OpenRead is expected to give 0 on success, 1 when the entry cannot be had and 2 when the
 * archive's index cannot be read. Paths are relative, so the tests rely on the current directory
 * that ScratchDirTest sets.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin/CFile.h"
#include "scratch_dir.h"
#include "test_files.h"

using pak::Layout;
using testfiles::ArchiveEntry;
using testfiles::BuildArchive;
using testfiles::MakeDir;
using testfiles::WriteFile;

namespace {

struct Archive {
    std::string path;  // backslash-separated; made native when written
    Layout layout;
    std::vector<ArchiveEntry> entries;
    std::string rawBytes;  // used instead when not empty
};

// One row of the table: what must exist beforehand, the path to open and the outcome. The bytes
// are compared only when result is 0.
struct LookupCase {
    const char* what;
    std::vector<std::string> dirs;
    std::vector<Archive> archives;
    std::string request;
    int result;
    std::string bytes;
};

std::string PNG = "\x89PNG fake";
// 251 + 4 = 255 bytes, the longest name that the one-byte length of a variable record can
// describe.
std::string Long255 = std::string(251, 'n') + ".png";

// ScratchDirTest is already a ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PakLookupTest : public ScratchDirTest, public ::testing::WithParamInterface<LookupCase> {};

std::vector<LookupCase> Cases() {
    // The wanted a.png comes second, so a lookup has to step over b.png and use the stored offset:
    // 12 + 2 * 40 + 3 = 95 here, 10 + 2 * 14 + 3 = 41 in the variable layout.
    Archive imgFixed{"data\\img.pak", Layout::kFixed, {{"b.png", "bee"}, {"a.png", PNG}}, ""};
    Archive imgVar{"data\\img.pak", Layout::kVariable, {{"b.png", "bee"}, {"a.png", PNG}}, ""};
    // Rows that vary the case of letters spell the directory and archive as on disk and change
    // only the entry's name, so they also hold on case-sensitive file systems. Slashes in a
    // request match a stored backslash in the variable layout but not in the fixed one.
    return {
        {"fixed layout, inner archive", {"data"}, {imgFixed}, "data\\img\\a.png", 0, PNG},
        {"variable layout, inner archive", {"data"}, {imgVar}, "data\\img\\a.png", 0, PNG},
        {"request case does not matter",
         {"Data"},
         {{"Data\\IMG.pak", Layout::kVariable, {{"a.png", PNG}}, ""}},
         "Data\\IMG\\A.PNG", 0, PNG},
        {"entry case does not matter", {"data"},
         {{"data\\img.pak", Layout::kFixed, {{"A.Png", PNG}}, ""}}, "data\\img\\a.PNG", 0, PNG},
        {"slash request, inner archive", {"data"}, {imgFixed}, "data/img/a.png", 0, PNG},
        {"outer variable archive maps slashes", {},
         {{"data.pak", Layout::kVariable, {{"img\\a.png", PNG}}, ""}}, "data/img/a.png", 0, PNG},
        {"outer fixed archive keeps slashes", {},
         {{"data.pak", Layout::kFixed, {{"img\\a.png", PNG}}, ""}}, "data/img/a.png", 1, ""},
        {"outer fixed archive with backslashes", {},
         {{"data.pak", Layout::kFixed, {{"img\\a.png", PNG}}, ""}}, "data\\img\\a.png", 0, PNG},
        {"only the innermost existing archive is searched", {"data"},
         {{"data\\img.pak", Layout::kVariable, {{"other.png", "x"}}, ""},
          {"data.pak", Layout::kVariable, {{"img\\a.png", PNG}}, ""}},
         "data\\img\\a.png", 1, ""},
        {"first equal entry wins", {"data"},
         {{"data\\img.pak", Layout::kVariable, {{"a.png", "first"}, {"A.PNG", "second"}}, ""}},
         "data\\img\\a.png", 0, "first"},
        {"missing entry", {"data"}, {imgVar}, "data\\img\\c.png", 1, ""},
        {"no directory part never looks in an archive", {},
         {{"a.pak", Layout::kVariable, {{"a.png", PNG}}, ""}}, "a.png", 1, ""},
        {"no archive at all", {}, {}, "data\\img\\a.png", 1, ""},
        {"255-byte variable name", {"data"},
         {{"data\\img.pak", Layout::kVariable, {{Long255, PNG}}, ""}}, "data\\img\\" + Long255, 0, PNG},
        {"31-byte fixed name", {"data"},
         {{"data\\img.pak", Layout::kFixed, {{std::string(27, 'f') + ".png", PNG}}, ""}},
         "data\\img\\" + std::string(27, 'f') + ".png", 0, PNG},
        {"empty entry", {"data"}, {{"data\\img.pak", Layout::kFixed, {{"a.png", ""}}, ""}},
         "data\\img\\a.png", 0, ""},
        {"zero-length archive", {"data"}, {{"data\\img.pak", Layout::kVariable, {}, std::string()}},
         "data\\img\\a.png", 2, ""},
        {"unknown header", {"data"}, {{"data\\img.pak", Layout::kVariable, {}, "PK\x03\x04 zip or so"}},
         "data\\img\\a.png", 2, ""},
        {"fixed signature without a count", {"data"}, {{"data\\img.pak", Layout::kVariable, {}, "eliFkcaP\x01"}},
         "data\\img\\a.png", 2, ""},
        {"variable tag without a count", {"data"}, {{"data\\img.pak", Layout::kVariable, {}, "\x05PACK2\x01"}},
         "data\\img\\a.png", 2, ""},
    };
}

// Directories come first because WriteFile does not create them.
void Materialise(const LookupCase& c) {
    for (const std::string& d : c.dirs) MakeDir(d);
    for (const Archive& a : c.archives) {
        // An archive without entries is also written raw; that is how the zero-length case gets a
        // file of 0 bytes instead of a header with count 0.
        bool raw = !a.rawBytes.empty() || a.entries.empty();
        WriteFile(a.path, raw ? a.rawBytes : BuildArchive(a.layout, a.entries));
    }
}

}  // namespace

TEST_P(PakLookupTest, Lookup) {
    const LookupCase& c = GetParam();
    Materialise(c);
    CFile f;
    ASSERT_EQ(f.OpenRead(c.request.c_str(), false), c.result);
    // A failed open must leave no data behind, and the checks further down apply only to an open
    // file.
    if (c.result != 0) {
        EXPECT_EQ(f.GetData(), nullptr);
        return;
    }
    EXPECT_FALSE(f.IsOnDisk());
    EXPECT_EQ(f.GetHandle(), ORV_INVALID_HANDLE);
    EXPECT_EQ(f.GetPosition(), 0u);
    // The name is the request as it was passed in, with its own case and slashes, not the spelling
    // stored in the archive.
    EXPECT_EQ(f.GetName(), c.request);
    // This holds for the empty entry too: size 0 still comes with a non-null pointer, so null
    // means that nothing is open.
    ASSERT_NE(f.GetData(), nullptr);
    EXPECT_EQ(std::string((const char*)f.GetData(), f.GetSize()), c.bytes);
    OrvSystemTime t;
    EXPECT_EQ(f.GetTime(&t), 1);
}

INSTANTIATE_TEST_SUITE_P(Archives, PakLookupTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<LookupCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // needs unique names, so the what texts must still differ after the
                             // replacement: "31-byte fixed name" becomes 31_byte_fixed_name.
                             std::string name = info.param.what;
                             for (char& ch : name) {
                                 if (!isalnum((unsigned char)ch)) ch = '_';
                             }
                             return name;
                         });

class PakFileTest : public ScratchDirTest {};

TEST_F(PakFileTest, LooseFileWinsOverTheArchive) {
    MakeDir("data");
    MakeDir("data\\img");
    WriteFile("data\\img\\a.png", "loose");
    WriteFile("data\\img.pak", BuildArchive(Layout::kVariable, {{"a.png", "packed"}}));
    CFile f;
    ASSERT_EQ(f.OpenRead("data\\img\\a.png", false), 0);
    EXPECT_EQ(std::string((const char*)f.GetData(), f.GetSize()), "loose");
    // The same object is opened again without a close in between.
    ASSERT_EQ(f.OpenRead("data\\img\\a.png", true), 0);
    EXPECT_TRUE(f.IsOnDisk());
}

TEST_F(PakFileTest, OpeningForWritingNeverFallsBackToTheArchive) {
    MakeDir("data");
    // The archive does hold the requested name, so a fallback to it would show up as a result
    // other than 1 or as data.
    WriteFile("data\\img.pak", BuildArchive(Layout::kVariable, {{"a.png", "packed"}}));
    CFile f;
    // The directory data\img does not exist, so the file cannot be created.
    EXPECT_EQ(f.OpenWrite("data\\img\\a.png"), 1);
    EXPECT_EQ(f.GetData(), nullptr);
}

// Archives whose index or data do not fit in the file.
TEST_F(PakFileTest, IndexAndEntriesAreCheckedAgainstTheLength) {
    MakeDir("d");
    struct Case {
        const char* what;
        std::string archive;
        int result;
    };
    // Template for the bad ranges: overrideRange is on, and the copies below fill in offset and
    // size.
    ArchiveEntry pastEnd{"a.png", "abcd", true, 0, 0};
    std::string fixedGood = BuildArchive(Layout::kFixed, {{"a.png", "abcd"}});
    std::string varGood = BuildArchive(Layout::kVariable, {{"a.png", "abcd"}});
    ArchiveEntry fixedPast = pastEnd;
    fixedPast.offset = 12 + 40;  // right after the index
    fixedPast.size = 5;          // one byte more than the file has
    ArchiveEntry varPast = pastEnd;
    // Header 10, then a record of 9 bytes plus the 5 of the name: data starts at 24 and the file
    // ends at 28, while 24 + 5 = 29.
    varPast.offset = 10 + 9 + 5;
    varPast.size = 5;
    ArchiveEntry hugeOffset = pastEnd;
    // In 32 bits the sum would be 0x10, which lies inside the 28-byte archive, so a wrapped check
    // would accept it.
    hugeOffset.offset = 0xFFFFFFF0u;
    hugeOffset.size = 0x20;  // offset + size wraps in 32 bits
    // A broken index gives 2, an intact index whose entry does not fit gives 1. Cutting the fixed
    // archive to 30 bytes leaves 18 of the record's 40; dropping only its last byte leaves the
    // index whole and the data one byte short.
    Case cases[] = {
        {"fixed, sound", fixedGood, 0},
        {"variable, sound", varGood, 0},
        {"fixed, absurd count", BuildArchive(Layout::kFixed, {{"a.png", "abcd"}}, 0x10000000u), 2},
        {"variable, absurd count", BuildArchive(Layout::kVariable, {{"a.png", "abcd"}}, 0x7FFFFFFFu), 2},
        {"fixed, index cut short", fixedGood.substr(0, 30), 2},
        {"variable, one entry missing", BuildArchive(Layout::kVariable, {{"z", ""}, {"y", "abcd"}}, 3), 2},
        {"variable, entry cut inside its numbers", varGood.substr(0, 10 + 1 + 5 + 3), 2},
        {"fixed, data past the end", BuildArchive(Layout::kFixed, {fixedPast}), 1},
        {"variable, data past the end", BuildArchive(Layout::kVariable, {varPast}), 1},
        {"variable, offset wraps", BuildArchive(Layout::kVariable, {hugeOffset}), 1},
        {"fixed, data cut short", fixedGood.substr(0, fixedGood.size() - 1), 1},
    };
    for (const Case& c : cases) {
        // Each round overwrites the same d.pak, and the directory d stays empty so that the
        // request has to go to the archive.
        WriteFile("d.pak", c.archive);
        CFile f;
        EXPECT_EQ(f.OpenRead("d\\a.png", false), c.result) << c.what;
        if (c.result == 0) {
            EXPECT_EQ(std::string((const char*)f.GetData(), f.GetSize()), "abcd") << c.what;
        } else {
            EXPECT_EQ(f.GetData(), nullptr) << c.what;
        }
    }
}

// A variable-layout index is read in pieces of a few kilobytes: names and
// numbers that straddle the end of a piece read the same as the others, and
// an index cut short anywhere is still refused.
TEST_F(PakFileTest, AnIndexLongerThanOneReadFindsEveryEntry) {
    MakeDir("d");
    std::vector<ArchiveEntry> entries;
    for (int i = 0; i < 300; ++i) {
        // Names of varying length so that field ends fall everywhere.
        entries.push_back({"entry" + std::string(static_cast<size_t>(i % 37), 'x') + std::to_string(i) + ".bin",
                           "data of " + std::to_string(i)});
    }
    const std::string archive = BuildArchive(Layout::kVariable, entries);
    // Guards the premise of the test. Header and index alone take 10 + 300 * 9 + 8824 name bytes =
    // 11534, well over two stretches of 4096.
    ASSERT_GT(archive.size(), 3u * 4096u);
    WriteFile("d.pak", archive);
    for (int i = 0; i < 300; ++i) {
        CFile f;
        const std::string request = "d\\" + entries[static_cast<size_t>(i)].name;
        ASSERT_EQ(f.OpenRead(request.c_str(), false), 0) << request;
        EXPECT_EQ(std::string((const char*)f.GetData(), f.GetSize()), "data of " + std::to_string(i)) << request;
    }
    // The index ends where the first entry's data begins; cut inside it.
    WriteFile("d.pak", archive.substr(0, 4096 + 7));
    CFile cut;
    // The last entry's record lies beyond the cut, so no match can end the search early. The
    // expected result is 2 for a broken index, not 1 for a missing name.
    EXPECT_EQ(cut.OpenRead(("d\\" + entries.back().name).c_str(), false), 2);
}
