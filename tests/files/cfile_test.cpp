/*
 * Exercises CFile on files in a scratch directory and pins its exact return codes. Two read modes
 * run through the tests: OpenRead with false copies the file into memory and gives up the handle,
 * while true keeps the handle and leaves GetData null. The mode then decides how Read, Write and
 * GetTime answer. Output made through OpenWrite is checked by closing the writer and loading the
 * file with a second object. The name helpers at the end are tested on the stored string alone,
 * without opening a file.
 */
#include <gtest/gtest.h>
#include <time.h>

#include <string>
#include <vector>

#include "plugin/CFile.h"
#include "scratch_dir.h"
#include "test_files.h"

using testfiles::WriteFile;

namespace {

class CFileTest : public ScratchDirTest {};

// Takes the length from GetSize, so zero bytes inside the data survive. It suits files opened into
// memory; with the handle kept, GetData is null.
std::string Contents(CFile& f) {
    return std::string(reinterpret_cast<const char*>(f.GetData()), f.GetSize());
}

}  // namespace

TEST_F(CFileTest, NewFileIsClosed) {
    CFile f;
    EXPECT_EQ(f.GetHandle(), ORV_INVALID_HANDLE);
    EXPECT_EQ(f.GetData(), nullptr);
    EXPECT_FALSE(f.IsOnDisk());
    EXPECT_EQ(f.GetSize(), 0u);
    EXPECT_EQ(f.GetPosition(), 0u);
    EXPECT_STREQ(f.GetName(), "");
    EXPECT_EQ(f.IsEOF(), 1);
    char b;
    EXPECT_EQ(f.Read(&b, 1), 0);
    // With size and position both 0, an absolute seek to 0 succeeds, although the same seek to the
    // size of a loaded 100-byte file fails.
    EXPECT_EQ(f.Seek(0, 0), 0);
    OrvSystemTime t;
    EXPECT_EQ(f.GetTime(&t), 1);
}

TEST_F(CFileTest, OpenReadLoadsTheWholeFileAndDropsTheHandle) {
    WriteFile("a.bin", "hello world");
    CFile f;
    ASSERT_EQ(f.OpenRead("a.bin", false), 0);
    EXPECT_EQ(f.GetHandle(), ORV_INVALID_HANDLE);
    EXPECT_FALSE(f.IsOnDisk());
    EXPECT_EQ(f.GetSize(), 11u);
    EXPECT_EQ(Contents(f), "hello world");
    OrvSystemTime t;
    EXPECT_EQ(f.GetTime(&t), 1);
    EXPECT_STREQ(f.GetName(), "a.bin");
}

TEST_F(CFileTest, EmptyFileLoads) {
    WriteFile("empty.bin", "");
    CFile f;
    ASSERT_EQ(f.OpenRead("empty.bin", false), 0);
    EXPECT_EQ(f.GetSize(), 0u);
    EXPECT_EQ(f.IsEOF(), 1);
    char b;
    EXPECT_EQ(f.Read(&b, 1), 0);
}

TEST_F(CFileTest, KeepOnDiskReadsThroughTheHandleWithLocalTime) {
    WriteFile("a.bin", "0123456789");
    time_t before = time(nullptr);
    CFile f;
    ASSERT_EQ(f.OpenRead("a.bin", true), 0);
    EXPECT_NE(f.GetHandle(), ORV_INVALID_HANDLE);
    EXPECT_TRUE(f.IsOnDisk());
    EXPECT_EQ(f.GetData(), nullptr);

    OrvSystemTime t{};
    ASSERT_EQ(f.GetTime(&t), 0);
    struct tm local = {};
    local.tm_year = t.wYear - 1900;
    local.tm_mon = t.wMonth - 1;
    local.tm_mday = t.wDay;
    local.tm_hour = t.wHour;
    local.tm_min = t.wMinute;
    local.tm_sec = t.wSecond;
    // -1 makes mktime work out whether daylight saving applies. A fixed 0 could shift the result
    // by an hour in summer.
    local.tm_isdst = -1;
    double skew = difftime(mktime(&local), before);  // mktime reads local time
    // Two minutes absorb a slow run and coarse file times, but a UTC time passed off as local
    // would miss by far more in most time zones.
    EXPECT_LT(skew < 0 ? -skew : skew, 120.0);

    char buf[4];
    EXPECT_EQ(f.Read(buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "0123");
    EXPECT_EQ(f.GetPosition(), 4u);
    // Origin 2 counts from the end: 10 - 2 = 8, so the next read of 4 gets just the 2 bytes left.
    EXPECT_EQ(f.Seek(-2, 2), 0);
    EXPECT_EQ(f.GetPosition(), 8u);
    EXPECT_EQ(f.Read(buf, 4), 2);
    EXPECT_EQ(std::string(buf, 2), "89");
    EXPECT_EQ(f.Read(buf, 4), 0);
    EXPECT_EQ(f.Seek(-100, 1), 1);  // before the start
    EXPECT_EQ(f.Write("x", 1), -2);  // opened for reading only

    f.Close();
    EXPECT_TRUE(f.IsOnDisk());  // Close keeps the mode: no handle now
    // A closed file still in on-disk mode reports -1, whereas a new CFile, which is not on disk,
    // reads 0 bytes.
    EXPECT_EQ(f.Read(buf, 1), -1);
    EXPECT_EQ(f.Write(buf, 1), -1);
}

TEST_F(CFileTest, ReadingPastTheEndGivesTheRestThenZero) {
    WriteFile("a.bin", "abcdefg");
    CFile f;
    ASSERT_EQ(f.OpenRead("a.bin", false), 0);
    char buf[16];
    EXPECT_EQ(f.Read(buf, 5), 5);
    EXPECT_EQ(f.IsEOF(), 0);
    EXPECT_EQ(f.Read(buf, 5), 2);
    EXPECT_EQ(std::string(buf, 2), "fg");
    EXPECT_EQ(f.IsEOF(), 1);
    EXPECT_EQ(f.Read(buf, 5), 0);
}

TEST_F(CFileTest, InMemorySeekRules) {
    WriteFile("a.bin", std::string(100, 'z'));
    struct Case {
        OrvDword start;
        int32_t offset;
        int origin;
        int result;
        OrvDword position;
    } cases[] = {
        {50, 0, 2, 0, 100},  {50, -10, 2, 0, 90},    {50, -100, 2, 0, 0},  {50, -101, 2, 1, 50},
        {50, 1, 2, 1, 50},   {50, 100, 0, 1, 50},    {50, 99, 0, 0, 99},   {50, 0, 0, 0, 0},
        {50, -1, 0, 1, 50},  {50, 49, 1, 0, 99},     {50, 50, 1, 1, 50},   {50, -50, 1, 0, 0},
        {50, -51, 1, 1, 50}, {50, 0, 3, 1, 50},      {50, INT32_MIN, 2, 1, 50},
    };
    // Each row gets a fresh file, so one seek cannot disturb the next. In a refused row the
    // position must still be 50. The end, 100, can be reached from origin 2 but not from origin 0
    // or 1: 50 + 49 = 99 passes, 50 + 50 fails.
    for (const Case& c : cases) {
        CFile f;
        ASSERT_EQ(f.OpenRead("a.bin", false), 0);
        ASSERT_EQ(f.Seek((int32_t)c.start, 0), 0);
        EXPECT_EQ(f.Seek(c.offset, c.origin), c.result) << c.offset << " from " << c.origin;
        EXPECT_EQ(f.GetPosition(), c.position) << c.offset << " from " << c.origin;
    }
}

TEST_F(CFileTest, WriteRules) {
    CFile w;
    ASSERT_EQ(w.OpenWrite("out.bin"), 0);
    EXPECT_TRUE(w.IsOnDisk());
    EXPECT_EQ(w.Write("abc", 3), 3);
    EXPECT_EQ(w.GetPosition(), 0u);  // Write does not move the read position
    // The low bytes go out first: 0x11223344 cut to 2 bytes is written as 44 33.
    EXPECT_EQ(w.WriteValue(0x11223344u, 2), 2);
    EXPECT_EQ(w.WriteValue(0x55667788u, 4), 4);
    EXPECT_EQ(w.WriteValue(0xAABBCCDDu, 9), 4);  // never more than the value holds
    w.Close();

    CFile r;
    ASSERT_EQ(r.OpenRead("out.bin", false), 0);
    // 3 + 2 + 4 + 4 = 13 bytes: the request for 9 bytes added just the 4 of its value.
    EXPECT_EQ(Contents(r), std::string("abc\x44\x33\x88\x77\x66\x55\xDD\xCC\xBB\xAA", 13));
    EXPECT_EQ(r.Write("x", 1), -3);  // an in-memory copy cannot be written

    // OpenWrite truncates.
    ASSERT_EQ(w.OpenWrite("out.bin"), 0);
    w.Close();
    ASSERT_EQ(r.OpenRead("out.bin", false), 0);
    EXPECT_EQ(r.GetSize(), 0u);
}

TEST_F(CFileTest, FailedOpensReportFailure) {
    CFile f;
    EXPECT_EQ(f.OpenRead("missing.bin", false), 1);  // no directory: no archive either
    EXPECT_EQ(f.OpenRead("nodir\\missing.bin", false), 1);
    EXPECT_EQ(f.GetData(), nullptr);
    // A file that cannot be created is a failure, not an open file without a handle.
    EXPECT_EQ(f.OpenWrite("nodir\\out.bin"), 1);
    EXPECT_EQ(f.GetHandle(), ORV_INVALID_HANDLE);
    // A directory is not a file.
    testfiles::MakeDir("sub");
    EXPECT_EQ(f.OpenRead("sub", false), 1);
}

TEST_F(CFileTest, ReopeningClosesFirst) {
    WriteFile("a.bin", "first");
    WriteFile("b.bin", "second!");
    CFile f;
    ASSERT_EQ(f.OpenRead("a.bin", false), 0);
    ASSERT_EQ(f.OpenRead("b.bin", false), 0);
    EXPECT_EQ(Contents(f), "second!");
    EXPECT_STREQ(f.GetName(), "b.bin");
}

TEST_F(CFileTest, BackslashPathsOpenOnEveryBuild) {
    testfiles::MakeDir("data");
    WriteFile("data\\x.txt", "xyz");
    CFile f;
    ASSERT_EQ(f.OpenRead("data\\x.txt", false), 0);
    EXPECT_EQ(Contents(f), "xyz");
    EXPECT_STREQ(f.GetName(), "data\\x.txt");  // stored unchanged
}

TEST(CFileNames, Helpers) {
    // The file name keeps its leading separator, and a name without one is returned whole as both
    // file name and directory. The extension search is not confined to the last component, so the
    // dot in the folder v1.2 yields "2\readme".
    struct Case {
        const char* name;
        const char* fileName;
        const char* directory;
        const char* extension;
    } cases[] = {
        {"data\\a.png", "\\a.png", "data", "png"},
        {"data/img/a.png", "/a.png", "data/img", "png"},
        {"a.png", "a.png", "a.png", "png"},
        {"data\\sub/a", "\\sub/a", "data", ""},  // a backslash wins over a later slash
        {"v1.2\\readme", "\\readme", "v1.2", "2\\readme"},
        {"noext", "noext", "noext", ""},
        {"dir\\", "\\", "dir", ""},
    };
    for (const Case& c : cases) {
        // The helpers work on the stored name, which archive lookups also set.
        CFile f;
        // The result is ignored because the lookup need not succeed: the call is here to store the
        // name.
        f.OpenFromArchive(c.name);
        EXPECT_STREQ(f.GetFileName(), c.fileName) << c.name;
        EXPECT_STREQ(f.GetDirectory(), c.directory) << c.name;
        EXPECT_STREQ(f.GetExtension(), c.extension) << c.name;
    }
}
