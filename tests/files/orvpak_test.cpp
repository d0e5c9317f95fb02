// The orvpak commands, run as the tool runs them, over a scratch directory.
#include <gtest/gtest.h>

#include <stdio.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#include <winioctl.h>
#else
#include <unistd.h>
#endif

#include "commands.h"
#include "entry_path.h"
#include "scratch_dir.h"
#include "test_files.h"

using testfiles::ArchiveEntry;
using testfiles::BuildArchive;
using testfiles::MakeDir;
using testfiles::WriteFile;

namespace {

// What one command produced. The tests expect status 0 for success, 1 for a refusal or something
// not found, 2 for an unrecognised or damaged archive and 64 for wrong usage.
struct Output {
    int status;
    std::string out;
    std::string err;
};

// Returns all that was written to f and closes it, so f must not be used afterwards. The rewind is
// needed twice over: the position stands after the last write, and a stream open for update must
// be repositioned between writing and reading.
std::string Drain(FILE* f) {
    std::string text;
    rewind(f);
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    fclose(f);
    return text;
}

// Runs one command in this process, with args starting at the command name. Both streams are
// temporary files opened in binary mode, so the bytes cat prints come back unchanged, and messages
// can be checked apart from the output.
Output Orvpak(std::vector<std::string> args) {
    FILE* out = tmpfile();
    FILE* err = tmpfile();
    Output result;
    result.status = orvpak::Run(args, out, err);
    result.out = Drain(out);
    result.err = Drain(err);
    return result;
}

// A file that cannot be opened gives an empty string, the same as an empty file. Where that
// difference matters, a test has to check for existence itself.
std::string ReadFile(const std::string& path) {
    std::ifstream in(testfiles::Native(path), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A file of size bytes that takes no room: its length is set, nothing is
// written.
bool MakeSparseFile(const std::string& path, uint64_t size) {
#if defined(_WIN32)
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD ignored = 0;
    // The result is ignored on purpose: without sparse support the file still gets its length, it
    // may just take up real space.
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);  // where supported
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    // Moving the pointer past the end does not change the file; SetEndOfFile then makes that
    // position its length.
    const bool ok = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    return ok;
#else
    // truncate64 works on an existing file, so an empty one is made first. The 64-bit offset type
    // keeps sizes above 4 GiB whole.
    WriteFile(path, "");
    return truncate64(testfiles::Native(path).c_str(), static_cast<off64_t>(size)) == 0;
#endif
}

// Runs its tests once per archive layout; the parameter is the word passed to --layout.
class OrvpakTest : public ScratchDirTest, public ::testing::WithParamInterface<const char*> {
protected:
    // src holds a small game data tree.
    void MakeTree() {
        // Parents are made before the folders inside them.
        MakeDir("src");
        MakeDir("src\\img");
        MakeDir("src\\img\\ui");
        // The CR LF pair would show up any newline translation on the way through the archive:
        // these 9 bytes must come back as 9.
        WriteFile("src\\readme.txt", "read me\r\n");
        // The explicit length 7 keeps the zero byte and what follows it; built from the bare
        // literal, the string would stop after PNG.
        WriteFile("src\\img\\A.png", std::string("\x89PNG\0\1\2", 7));
        WriteFile("src\\img\\ui\\button.bmp", std::string(3000, 'b'));
        WriteFile("src\\img\\empty.dat", "");
    }
};

}  // namespace

// Takes one tree through create, list, cat and extract, so that the writer and both ways of
// reading are held to the same names and bytes.
TEST_P(OrvpakTest, RoundTrip) {
    const std::string layout = GetParam();
    MakeTree();
    Output created = Orvpak({"create", "--layout", layout, "data.pak", "src"});
    ASSERT_EQ(created.status, 0) << created.err;

    Output listed = Orvpak({"list", "data.pak"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    // Names are relative to src, keep their case and use backslashes. Folders get no line of their
    // own, but the empty file does.
    EXPECT_EQ(listed.out, "img\\A.png\nimg\\empty.dat\nimg\\ui\\button.bmp\nreadme.txt\n");
    Output sized = Orvpak({"list", "--sizes", "data.pak"});
    EXPECT_EQ(sized.out, "img\\A.png\t7\nimg\\empty.dat\t0\nimg\\ui\\button.bmp\t3000\nreadme.txt\t9\n");

    // cat opens like the engine: data.pak stands for the directory data.
    Output cat = Orvpak({"cat", "data\\img\\ui\\BUTTON.BMP"});
    EXPECT_EQ(cat.status, 0) << cat.err;
    EXPECT_EQ(cat.out, std::string(3000, 'b'));
    EXPECT_EQ(Orvpak({"cat", "data\\img\\a.png"}).out, std::string("\x89PNG\0\1\2", 7));
    // An empty entry prints nothing, so the status is what sets it apart from a missing one, which
    // gives 1.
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
    // ReadFile could not tell an empty file from one that was not extracted, hence the open.
    EXPECT_TRUE(std::ifstream(testfiles::Native("out\\img\\empty.dat")).good());
}

INSTANTIATE_TEST_SUITE_P(Layouts, OrvpakTest, ::testing::Values("fixed", "variable"));

// The same scratch directory without the layout parameter, for tests that choose a layout
// themselves or use the default.
class OrvpakFixtureTest : public ScratchDirTest {};

TEST_F(OrvpakFixtureTest, DefaultLayoutIsVariableAndReadsLikeTheEngine) {
    MakeDir("src");
    WriteFile("src\\a.txt", "A");
    ASSERT_EQ(Orvpak({"create", "d.pak", "src"}).status, 0);
    // The leading bytes differ between the two layouts, which makes them enough to show which one
    // create chose.
    EXPECT_EQ(ReadFile("d.pak").substr(0, 6), std::string("\x05PACK2", 6));
    ASSERT_EQ(Orvpak({"create", "--layout", "fixed", "f.pak", "src"}).status, 0);
    EXPECT_EQ(ReadFile("f.pak").substr(0, 8), "eliFkcaP");
    // The engine's own reader finds slash requests in the variable layout.
    EXPECT_EQ(Orvpak({"cat", "d/a.txt"}).out, "A");
}

TEST_F(OrvpakFixtureTest, FixedLayoutRefusesLongNames) {
    MakeDir("src");
    // One character over the limit of 31, the shortest name the fixed layout has to refuse.
    std::string longName(32, 'x');
    WriteFile("src\\" + longName, "data");
    Output fixed = Orvpak({"create", "--layout", "fixed", "long.pak", "src"});
    EXPECT_EQ(fixed.status, 1);
    EXPECT_NE(fixed.err.find("at most 31"), std::string::npos) << fixed.err;
    EXPECT_FALSE(std::ifstream("long.pak").good());  // nothing left behind
    // The same tree packs in the variable layout, so the refusal came from the layout and not from
    // the file.
    EXPECT_EQ(Orvpak({"create", "--layout", "variable", "long.pak", "src"}).status, 0);
}

// A file that exists but is no archive gives 2 from list, extract and cat alike; an archive that
// does not exist gives 1.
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
    // The names cover parent steps, including one that first goes down a folder, absolute paths,
    // drive letters with and without a separator, and device names as the file or as a folder on
    // the way.
    const char* names[] = {"..\\evil.txt", "a\\..\\..\\evil.txt", "\\evil.txt", "/evil.txt",
                           "C:\\evil.txt", "c:evil.txt", "..", "sub/../../evil.txt",
                           // Windows devices: the serial port, the null device.
                           "COM1", "NUL", "aux.txt", "sub\\lpt1.png", "Con.\\x.txt", "com\xB9"};
    for (const char* name : names) {
        // good.txt stands before the bad name, so its absence afterwards shows that the names are
        // checked before the first file is written.
        WriteFile("evil.pak", BuildArchive(pak::Layout::kVariable, {{"good.txt", "ok"}, {name, "bad"}}));
        Output result = Orvpak({"extract", "evil.pak", "out"});
        EXPECT_EQ(result.status, 1) << name;
        EXPECT_NE(result.err.find("refusing"), std::string::npos) << name;
        EXPECT_FALSE(std::ifstream(testfiles::Native("out\\good.txt")).good()) << name;
    }
    // Extracting "..\evil.txt" below out would have put the file here, beside the archive.
    EXPECT_FALSE(std::ifstream("evil.txt").good());
}

TEST_F(OrvpakFixtureTest, ExtractReportsDataOutsideTheArchive) {
    // The archive itself is readable; just this entry's data lie beyond its end. Extract answers
    // with 1, while cat answers 2 for the same kind of entry.
    ArchiveEntry broken{"a.txt", "abc", true, 1000, 5};
    WriteFile("broken.pak", BuildArchive(pak::Layout::kFixed, {broken}));
    Output result = Orvpak({"extract", "broken.pak", "out"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("outside the archive"), std::string::npos);
}

// Names that Windows would write to one file: the archive is refused as a
// whole, naming both entries, instead of the last one silently winning.
TEST_F(OrvpakFixtureTest, ExtractRefusesEntriesThatWouldBeOneFile) {
    // Two names clash when they match after ignoring case, the kind of slash, and dots and spaces
    // at the end of a component: "Dir. \a.txt" becomes "dir\a.txt". The last two rows clash
    // differently, as x would have to be both a file and a folder, whichever entry comes first.
    const struct {
        const char* first;
        const char* second;
        const char* says;
    } cases[] = {
        {"a.png", "A.PNG", "same file"},
        {"img\\a.png", "IMG/A.png", "same file"},
        {"a.png", "a.png.", "same file"},
        {"a.png", "a.png ", "same file"},
        {"dir\\a.txt", "Dir. \\a.txt", "same file"},
        {"x", "x\\y.txt", "needs a folder"},
        {"X\\y.txt", "x", "needs a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " / " + c.second);
        testfiles::RemoveFile("dup.pak");
        WriteFile("dup.pak", BuildArchive(pak::Layout::kVariable, {{"good.txt", "ok"}, {c.first, "1"}, {c.second, "2"}}));
        Output result = Orvpak({"extract", "dup.pak", "out"});
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(c.first), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(c.second), std::string::npos) << result.err;
        // good.txt precedes both clashing entries, so it would exist if extraction had started
        // before the comparison was complete.
        EXPECT_FALSE(std::ifstream(testfiles::Native("out\\good.txt")).good()) << "nothing extracted";
    }
}

// list and the messages never print a name's control characters raw: an
// entry could otherwise send escape sequences to the terminal.
TEST_F(OrvpakFixtureTest, ListEscapesControlCharacters) {
    WriteFile("odd.pak", BuildArchive(pak::Layout::kVariable, {{"plain\\a.png", "1"},
                                                               {"\x1b]0;owned\x07x", "22"},
                                                               {"tab\there\r\n", "333"},
                                                               {"\"q\\b\x7f", ""}}));
    Output listed = Orvpak({"list", "--sizes", "odd.pak"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    // A plain name is printed as it is, with single backslashes. A name with control characters is
    // quoted, and inside the quotes backslashes and quotes are escaped too, so the result can be
    // read back without doubt: q\b becomes q\\b.
    EXPECT_EQ(listed.out,
              "plain\\a.png\t1\n"
              "\"\\x1B]0;owned\\x07x\"\t2\n"
              "\"tab\\there\\r\\n\"\t3\n"
              "\"\\\"q\\\\b\\x7F\"\t0\n");
    // The parent step gets this name refused, which forces the name into an error message; the
    // escaping has to hold there as well as in list.
    WriteFile("odd.pak", BuildArchive(pak::Layout::kVariable, {{"..\\\x1b[2J", "x"}}));
    Output refused = Orvpak({"extract", "odd.pak", "out"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err.find('\x1b'), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("\\x1B[2J"), std::string::npos) << refused.err;
}

// An entry that is listed but whose data lie past the archive's end is
// damage, not a missing file.
TEST_F(OrvpakFixtureTest, CatCallsAnEntryOutsideTheArchiveDamage) {
    MakeDir("d");
    ArchiveEntry broken{"a.txt", "abc", true, 1000, 5};
    WriteFile("d.pak", BuildArchive(pak::Layout::kFixed, {{"ok.txt", "fine"}, broken}));
    // The request differs in case from the stored a.txt, so the entry must first be found before
    // its data can be judged damaged.
    Output damaged = Orvpak({"cat", "d\\A.txt"});
    EXPECT_EQ(damaged.status, 2);
    EXPECT_NE(damaged.err.find("d.pak is damaged"), std::string::npos) << damaged.err;
    EXPECT_EQ(damaged.out, "");
    Output missing = Orvpak({"cat", "d\\b.txt"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("not found"), std::string::npos) << missing.err;
    // One damaged entry does not spoil the others in the same archive.
    EXPECT_EQ(Orvpak({"cat", "d\\ok.txt"}).out, "fine");
}

// A file the 32-bit sizes and offsets of an archive cannot hold is refused
// by name, not packed with its size cut to 32 bits. The file is sparse.
TEST_F(OrvpakFixtureTest, CreateRefusesFilesOf4GiBAndMore) {
    MakeDir("src");
    WriteFile("src\\small.txt", "small");
    // 5 << 30 is 5368709120. Cut to 32 bits it would be 1073741824, a believable 1 GiB, so the
    // loss would not be noticed from the size alone.
    ASSERT_TRUE(MakeSparseFile("src\\huge.bin", 5ull << 30));
    Output result = Orvpak({"create", "big.pak", "src"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("huge.bin is 5368709120 bytes"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("4 GiB"), std::string::npos) << result.err;
    EXPECT_FALSE(std::ifstream("big.pak").good()) << "nothing left behind";
    testfiles::RemoveFile("src\\huge.bin");
}

// An archive named like a device is never opened, nor written: on Windows
// "com1.pak" is the serial port.
TEST_F(OrvpakFixtureTest, ArchivePathsNamedLikeDevicesAreRefused) {
    MakeDir("src");
    WriteFile("src\\a.txt", "A");
    // Covers the archive path of create, list and extract, the destination of extract, and the
    // path given to cat. x.pak is not created here, yet the message must be about the name aux:
    // the destination is judged even when the archive is absent.
    const std::vector<std::vector<std::string>> commands = {
        {"create", "com1.pak", "src"}, {"create", "out\\NUL", "src"}, {"list", "com1.pak"},
        {"extract", "LPT1.pak", "out"}, {"extract", "x.pak", "aux"}, {"cat", "aux.txt"},
    };
    for (const std::vector<std::string>& command : commands) {
        SCOPED_TRACE(command[0] + " " + command[1]);
        Output result = Orvpak(command);
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find("Windows device name"), std::string::npos) << result.err;
    }
}

#if !defined(_WIN32)
// On the host names like "aux.txt" are ordinary files, so a folder can hold
// them; Windows would open the device instead. The walk refuses them, by
// name, wherever they are.
TEST_F(OrvpakFixtureTest, CreateRefusesDeviceNamesInTheFolder) {
    const struct {
        const char* name;  // made below src
        const char* named;  // what the message names
    } cases[] = {
        {"aux.txt", "src/aux.txt"}, {"com1", "src/com1"}, {"CON", "src/CON"}, {"sub/lpt1.dat", "src/sub/lpt1.dat"},
        {"sub/Nul.tar.gz", "src/sub/Nul.tar.gz"}, {"prn ", "src/prn "}, {"com\xc2\xb9.ogg", "src/com\xc2\xb9.ogg"},
        {"conin$", "src/conin$"}, {"AUX.", "src/AUX."}, {"lpt2/inner.txt", "src/lpt2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's device file, which would otherwise be refused again and hide
        // the result of this one.
        std::filesystem::remove_all("src");
        const std::filesystem::path device = std::string("src/") + c.name;
        std::filesystem::create_directories(device.parent_path());
        WriteFile("src/a.txt", "A");
        WriteFile(device.string(), "device?");
        Output result = Orvpak({"create", "d.pak", "src"});
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find("Windows device name"), std::string::npos) << result.err;
        // The colon and space pin the end of the reported path. For lpt2/inner.txt the message
        // must name the folder src/lpt2, and "src/lpt2: " would not match a message about the file
        // inside it.
        EXPECT_NE(result.err.find(std::string(c.named) + ": "), std::string::npos) << result.err;
        EXPECT_FALSE(std::ifstream("d.pak").good());
    }
}

// Symbolic links are followed only inside the folder being packed; one
// leading out, to nothing, or into a folder that contains it is refused.
TEST_F(OrvpakFixtureTest, CreateFollowsLinksOnlyInsideTheFolder) {
    namespace fs = std::filesystem;
    // Relative targets start at the link's own folder: from src/sub, "../.." is the parent of src
    // and so outside, ".." is src itself, which contains the link, and "../img" stays inside and
    // is packed under the link's name.
    const struct {
        const char* link;
        const char* target;  // relative to the link's folder; empty: the outside file, by absolute path
        const char* says;    // empty: packed
        const char* entry;   // what the archive then holds through the link
    } cases[] = {
        {"src/secret.txt", "../secret.txt", "outside", ""},
        {"src/sub/up", "../..", "outside", ""},
        {"src/abs", "", "outside", ""},
        {"src/sub/loop", "..", "contains it", ""},
        {"src/dangling", "nothing-here", "does not exist", ""},
        {"src/alias.txt", "a.txt", "", "alias.txt"},
        {"src/sub/again", "../img", "", "sub\\again\\i.png"},
    };
    WriteFile("secret.txt", "outside data");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        // remove_all deletes links without following them, so secret.txt outlives the cases that
        // point at it.
        fs::remove_all("src");
        fs::create_directories("src/sub");
        fs::create_directories("src/img");
        WriteFile("src/a.txt", "A");
        WriteFile("src/img/i.png", "I");
        const fs::path target = c.target[0] != '\0' ? fs::path(c.target) : fs::absolute("secret.txt");
        fs::create_symlink(target, c.link);
        // A case that packs leaves d.pak behind, and a later refusal could not be told from it.
        testfiles::RemoveFile("d.pak");
        Output result = Orvpak({"create", "d.pak", "src"});
        if (c.says[0] != '\0') {
            EXPECT_EQ(result.status, 1);
            EXPECT_NE(result.err.find(c.link), std::string::npos) << result.err;
            EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
            EXPECT_FALSE(std::ifstream("d.pak").good());
            continue;
        }
        ASSERT_EQ(result.status, 0) << result.err;
        Output listed = Orvpak({"list", "d.pak"});
        // The line end ties the match to a complete name at the end of a listed line.
        EXPECT_NE(listed.out.find(std::string(c.entry) + "\n"), std::string::npos) << listed.out;
    }
}

// A name holding a backslash would be read as a folder path on Windows
// ("..\x" as the parent's x): refused, and named without its control
// characters.
TEST_F(OrvpakFixtureTest, CreateRefusesBackslashesInNames) {
    // The two rows also show both forms of a message: the first path is printed raw with its
    // single backslash, while the escape character in the second brings quotes, \x1B and a doubled
    // backslash.
    const struct {
        const char* name;   // one file of that name on the host
        const char* named;  // as the message shows it
    } cases[] = {
        {"..\\x", "src/..\\x"},
        {"\x1b[31m\\red", "\"src/\\x1B[31m\\\\red\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        std::filesystem::remove_all("src");
        MakeDir("src");
        // Opened directly because WriteFile takes a backslash as a folder separator, which would
        // make a folder here instead of one oddly named file.
        FILE* f = fopen((std::string("src/") + c.name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fclose(f);
        Output result = Orvpak({"create", "d.pak", "src"});
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find("backslash"), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(std::string(c.named) + ": "), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find('\x1b'), std::string::npos) << result.err;
    }
}

// A link that already stands inside DEST is never written through: neither
// a folder link nor a link in place of the file.
TEST_F(OrvpakFixtureTest, ExtractDoesNotWriteThroughLinksInDest) {
    namespace fs = std::filesystem;
    fs::create_directories("outside");
    WriteFile("victim.txt", "untouched");
    // A folder link with an absolute target, a relative one a level deeper, and a link standing
    // where the file itself should go. From out/sub, "../../outside" leads to the folder beside
    // out.
    const struct {
        const char* link;
        fs::path target;
        const char* entry;
    } cases[] = {
        {"out/dir", fs::absolute("outside"), "dir\\x.txt"},
        {"out/sub/deep", "../../outside", "sub\\deep\\x.txt"},
        {"out/file.txt", fs::absolute("victim.txt"), "file.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        // Removes the link but not its target, so outside and victim.txt serve all the cases.
        fs::remove_all("out");
        fs::create_directories(fs::path(c.link).parent_path());
        fs::create_symlink(c.target, c.link);
        // good.txt needs no link and comes first, so finding it missing shows that the links were
        // noticed before anything was written.
        WriteFile("e.pak", BuildArchive(pak::Layout::kVariable, {{"good.txt", "ok"}, {c.entry, "written"}}));
        Output result = Orvpak({"extract", "e.pak", "out"});
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find("symbolic link"), std::string::npos) << result.err;
        EXPECT_FALSE(fs::exists("outside/x.txt"));
        EXPECT_EQ("untouched", testfiles::ReadFile("victim.txt"));
        EXPECT_FALSE(fs::exists("out/good.txt")) << "nothing extracted";
    }
}
#endif

// Status 64 covers no command, an unknown command, an unknown layout and a missing operand. Asking
// for help is not an error.
TEST_F(OrvpakFixtureTest, Usage) {
    EXPECT_EQ(Orvpak({}).status, 64);
    EXPECT_EQ(Orvpak({"frobnicate"}).status, 64);
    EXPECT_EQ(Orvpak({"create", "--layout", "round", "a.pak", "src"}).status, 64);
    EXPECT_EQ(Orvpak({"list"}).status, 64);
    EXPECT_EQ(Orvpak({"--help"}).status, 0);
}

// Checks the name rule by itself, without touching the disk. Slashes become backslashes, and empty
// and "." components drop out, so ".\a\.\b" gives "a\b". A ".." component is refused even where it
// would stay inside, as in "a\..", but dots within a name like "a..b" are fine. A colon anywhere
// is refused, and so is a name with nothing left, such as ".\.".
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
        // The relative path is compared on success alone; a refusal must instead give a reason,
        // which a caller can show.
        if (c.ok) {
            EXPECT_EQ(relative, c.relative) << c.name;
        } else {
            EXPECT_FALSE(reason.empty()) << c.name;
        }
    }
}
