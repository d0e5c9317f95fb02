// Texts and the save store of orvstd.dll: Shift-JIS texts cut only between
// characters and never written past their capacity, numbers to text and
// back, save names that cannot leave the save folder, the save file format,
// and saves that survive a write stopped half way.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>

#if !defined(_WIN32)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "save_store.h"
#include "sjis_text.h"

namespace {

using namespace orvstd;

// "あい" and "漢" in Shift-JIS; 0x5C ('\') as a second byte in "ソ".
#define SJIS_A "\x82\xa0"
#define SJIS_I "\x82\xa2"
#define SJIS_SO "\x83\x5c"

// A buffer with guard bytes after its capacity.
struct Guarded {
    // The whole 64-byte array starts as '#', so bytes past the capacity still hold that value
    // unless a write ran over. The capacity has to stay below 64 for any guard to remain; 8 leaves
    // 56 guard bytes. No test text may contain '#', or a stray copy of it would go unnoticed.
    explicit Guarded(int capacity) : capacity(capacity) { memset(bytes, '#', sizeof bytes); }
    bool GuardIntact() const {
        for (size_t i = capacity; i < sizeof bytes; ++i) {
            if (bytes[i] != '#') return false;
        }
        return true;
    }
    int capacity;
    char bytes[64];
};

TEST(StdText, CopyCutsBetweenCharactersWithinTheCapacity) {
    // The capacity includes the terminator, so "abc" needs 4 and is cut to "ab" at 3. With two
    // double-byte characters and a capacity of 4, three bytes would fit before the terminator, but
    // the third is only a lead byte, so the expected text stops after two.
    struct Case {
        const char* src;
        int capacity;
        const char* result;
    } cases[] = {
        {"abc", 8, "abc"},
        {"abc", 4, "abc"},
        {"abc", 3, "ab"},
        {"abc", 1, ""},
        {SJIS_A SJIS_I, 5, SJIS_A SJIS_I},
        {SJIS_A SJIS_I, 4, SJIS_A},       // not the lead byte of the second
        {"x" SJIS_A, 3, "x"},
        {SJIS_SO "a", 3, SJIS_SO},         // 0x5C is half of a character
        {"a\x82", 8, "a\x82"},             // a lead byte at the very end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.src << " in " << c.capacity);
        Guarded buf(c.capacity);
        // The returned length leaves out the terminator and counts bytes, not characters.
        EXPECT_EQ(static_cast<int>(strlen(c.result)), PutText(buf.bytes, c.capacity, 0, c.src));
        EXPECT_STREQ(c.result, buf.bytes);
        EXPECT_TRUE(buf.GuardIntact());
    }
}

TEST(StdText, AppendAndLength) {
    Guarded buf(8);
    strcpy(buf.bytes, "ab");
    EXPECT_EQ(2, LengthWithin(buf.bytes, 8));
    // The third argument is the offset where the new text starts, and the result is the length of
    // the whole text: 2 + 3 = 5.
    EXPECT_EQ(5, PutText(buf.bytes, 8, 2, "cde"));
    // The "f" takes index 5. The character would need indexes 6 and 7, but 7 is the last byte and
    // belongs to the terminator, so the text ends at length 6.
    EXPECT_EQ(6, PutText(buf.bytes, 8, 5, "f" SJIS_A));  // no room for the second byte
    EXPECT_STREQ("abcdef", buf.bytes);
    EXPECT_TRUE(buf.GuardIntact());
    // All 8 bytes are now filled with no terminator among them. The answer must be -1, not a
    // length found by reading on into the guard bytes.
    memset(buf.bytes, 'x', 8);
    EXPECT_EQ(-1, LengthWithin(buf.bytes, 8));
}

TEST(StdText, NumbersToText) {
    // The width is a minimum that counts the sign: -42 in width 5 gives two spaces or two zeros,
    // while 12 in width 1 is still printed whole. Left alignment overrides zero padding. Hex shows
    // the 32-bit pattern, so -1 becomes eight F's, and it ignores the plus flag.
    struct Case {
        int value, width, flags;
        const char* text;
    } cases[] = {
        {0, 0, 0, "0"},
        {42, 0, 0, "42"},
        {-42, 5, 0, "  -42"},
        {-42, 5, kZeroPad, "-0042"},
        {42, 5, kPlusSign | kZeroPad, "+0042"},
        {0, 0, kPlusSign, "+0"},
        {7, 3, kLeftAlign, "7  "},
        {-7, 4, kLeftAlign | kZeroPad, "-7  "},
        {255, 4, kHex | kZeroPad, "00FF"},
        {255, 0, kHex | kPlusSign, "FF"},
        {-1, 0, kHex, "FFFFFFFF"},
        {INT_MIN, 0, 0, "-2147483648"},
        {INT_MAX, 0, kPlusSign, "+2147483647"},
        {12, 1, 0, "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Guarded buf(20);
        EXPECT_EQ(static_cast<int>(strlen(c.text)), FormatNumber(buf.bytes, 20, c.value, c.width, c.flags));
        EXPECT_STREQ(c.text, buf.bytes);
        EXPECT_TRUE(buf.GuardIntact());
    }
}

TEST(StdText, NumbersThatDoNotFitAreNotCut) {
    Guarded exact(6);
    // Five characters and the terminator fill the 6 bytes exactly. One byte less must give -1 and
    // an empty text, since a shortened number would read as a different one.
    EXPECT_EQ(5, FormatNumber(exact.bytes, 6, -1234, 0, 0));
    EXPECT_STREQ("-1234", exact.bytes);
    Guarded small(5);
    EXPECT_EQ(-1, FormatNumber(small.bytes, 5, -1234, 0, 0));
    EXPECT_STREQ("", small.bytes);
    EXPECT_TRUE(small.GuardIntact());
    Guarded padded(8);
    // One digit padded to width 8 needs 9 bytes with its terminator.
    EXPECT_EQ(-1, FormatNumber(padded.bytes, 8, 1, 8, 0));  // the width counts too
    EXPECT_TRUE(padded.GuardIntact());
}

TEST(StdText, TextToNumbers) {
    // The used count covers leading blanks, sign and prefix, so "  -45x" uses 2 + 3 = 5 bytes and
    // stops at the x. Hex digits may fill all 32 bits, which makes eight F's -1, while a ninth
    // digit is out of range. A count of 0 means that no number was read.
    struct Case {
        const char* text;
        int used, value;
    } cases[] = {
        {"123", 3, 123},
        {"  -45x", 5, -45},
        {"\t+7", 3, 7},
        {"0x1F", 4, 31},
        {"0XffFFffFF", 10, -1},
        {"-0x10", 5, -16},
        {"2147483647", 10, INT_MAX},
        {"-2147483648", 11, INT_MIN},
        {"007", 3, 7},
        {"12 34", 2, 12},
        {"0x", 1, 0},           // the 0 alone
        {"2147483648", 0, 0},   // out of range: nothing
        {"-2147483649", 0, 0},
        {"0x100000000", 0, 0},
        {"99999999999999999999", 0, 0},
        {"abc", 0, 0},
        {"", 0, 0},
        {"-", 0, 0},
        {" ", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // No case expects 777, so finding it afterwards shows that a refused text leaves the
        // caller's value untouched.
        int value = 777;
        EXPECT_EQ(c.used, ParseNumber(c.text, &value));
        EXPECT_EQ(c.used > 0 ? c.value : 777, value);
    }
}

TEST(StdText, CompareByUnsignedBytes) {
    // The order is compared for equality, so the function must return exactly -1, 0 or 1. The lead
    // byte 0x82 sorts after 'z' (0x7A); compared as signed chars it would be negative and come
    // first.
    struct Case {
        const char *a, *b;
        int order;
    } cases[] = {
        {"a", "b", -1}, {"b", "a", 1}, {"", "", 0}, {"abc", "abc", 0},
        {"ab", "abc", -1}, {SJIS_A, "z", 1}, {"Z", "a", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.order, CompareText(c.a, c.b)) << c.a << " / " << c.b;
}

TEST(StdSave, NamesThatCannotLeaveTheFolder) {
    // "con1" and "COM10" only resemble Windows device names and stay allowed. The last name has
    // exactly 32 bytes, the longest length accepted.
    const char* saves[] = {"best", "slot_1", "A-b", "con1", "COM10", "abcdefghijklmnopqrstuvwxyz012345"};
    for (const char* name : saves) EXPECT_TRUE(IsSafeSaveName(name)) << name;
    // Device names are refused in any letter case. The Shift-JIS character is here because its
    // second byte is a backslash.
    const char* refused[] = {
        "", ".", "..", "../best", "..\\best", "a/b", "a\\b", "C:best", "/etc", "a.b", "a b",
        "con", "CON", "Prn", "aux", "nul", "COM1", "lpt9", "best\n", SJIS_SO,
        "abcdefghijklmnopqrstuvwxyz0123456",  // 33 bytes
    };
    for (const char* name : refused) EXPECT_FALSE(IsSafeSaveName(name)) << name;

    // Game names are looser than save names: single dots and spaces are allowed inside them.
    const char* games[] = {"Star Catcher", "my.game", "v1.2", "a-b_c", "console"};
    for (const char* name : games) EXPECT_TRUE(IsSafeGameName(name)) << name;
    // Windows drops trailing dots and spaces and reserves device names even with an extension, so
    // such names would not open the folder they spell.
    const char* refusedGames[] = {
        "", ".", "..", ".hidden", "a..b", "ends.", "ends ", " starts", "a/b", "a\\b", "..\\x",
        "C:", "NUL", "nul.txt", "aux .x", "COM3.save", "tab\tname", SJIS_A,
    };
    for (const char* name : refusedGames) EXPECT_FALSE(IsSafeGameName(name)) << name;
}

TEST(StdSave, FileFormatRoundTripsAndRefusesDamage) {
    const int32_t values[] = {1200, -1, INT_MIN, 0};
    const std::string payload = NumbersPayload(values, 4);
    const std::string file = EncodeSave(kSaveNumbers, payload);
    int kind = 0;
    std::string back;
    ASSERT_EQ(0, DecodeSave(file, &kind, &back));
    EXPECT_EQ(kSaveNumbers, kind);
    // This has to stop the test on a mismatch, because the loop below reads four numbers out of
    // the decoded payload.
    ASSERT_EQ(payload, back);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(values[i], PayloadNumber(back, i));

    // Every shorter piece of it, and every byte changed, is refused.
    for (size_t n = 0; n < file.size(); ++n) EXPECT_EQ(1, DecodeSave(file.substr(0, n), &kind, &back)) << n;
    for (size_t i = 0; i < file.size(); ++i) {
        std::string damaged = file;
        // The XOR flips one bit, so the byte is certain to differ from the original whatever its
        // value.
        damaged[i] = static_cast<char>(damaged[i] ^ 0x20);
        EXPECT_EQ(1, DecodeSave(damaged, &kind, &back)) << i;
    }
    // Extra bytes at the end count as damage too, so a file must have exactly the expected length.
    EXPECT_EQ(1, DecodeSave(file + "x", &kind, &back));
}

// Reads the file without going through the store's own reader, so a fault there cannot hide one in
// the writer. Binary mode keeps line ends as they are, and a missing file gives an empty string.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Exists(const std::string& path) { return std::ifstream(path).good(); }

class StdSaveFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the path, so the tests of this fixture do not touch each
        // other's files.
        path = "save-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".sav";
        remove(path.c_str());
        // A killed or aborted run can leave a temporary behind, which would upset the checks that
        // none exists.
        remove((path + ".tmp").c_str());
        previous = EncodeSave(kSaveText, "the previous save");
        next = EncodeSave(kSaveText, std::string(3000, 'n'));
        // A fatal failure here makes gtest skip the test body, so each body can rely on the
        // previous save being on disk.
        ASSERT_EQ(kFileOk, WriteFileAtomically(path, previous));
    }
    std::string path, previous, next;
};

TEST_F(StdSaveFile, WriteReadRemove) {
    std::string bytes;
    ASSERT_EQ(kFileOk, ReadWholeFile(path, 1 << 20, &bytes));
    EXPECT_EQ(previous, bytes);
    ASSERT_EQ(kFileOk, WriteFileAtomically(path, next));
    ASSERT_EQ(kFileOk, ReadWholeFile(path, 1 << 20, &bytes));
    EXPECT_EQ(next, bytes);
    EXPECT_FALSE(Exists(path + ".tmp"));
    // The file holds a 3000-byte payload, so a limit of 100 must fail, not return the first 100
    // bytes.
    EXPECT_EQ(kFileFailed, ReadWholeFile(path, 100, &bytes)) << "larger than the limit";
    EXPECT_EQ(kFileOk, RemoveFile(path));
    EXPECT_EQ(kFileMissing, RemoveFile(path));
    EXPECT_EQ(kFileMissing, ReadWholeFile(path, 1 << 20, &bytes));
}

TEST_F(StdSaveFile, AWriteThatFailsHalfWayLeavesThePreviousSave) {
    SaveFault fault;
    // Half of the new file is over 1500 bytes, so the fault strikes after real data has been
    // written.
    fault.failAfterBytes = static_cast<long>(next.size() / 2);
    EXPECT_EQ(kFileFailed, WriteFileAtomically(path, next, &fault));
    EXPECT_EQ(previous, Slurp(path));
    EXPECT_FALSE(Exists(path + ".tmp")) << "the half-written temporary is removed";
}

#if !defined(_WIN32)
// SIGKILL cannot be caught, so no cleanup code runs and the temporary stays on disk.
void KillMyself() { raise(SIGKILL); }

TEST_F(StdSaveFile, AProcessKilledDuringASaveLeavesThePreviousSave) {
    // A child process saves and dies as the new file is complete on disk
    // but has not replaced the old one yet: the moment a crash could cost
    // the previous save if the file were written in place.
    const pid_t child = fork();
    ASSERT_NE(-1, child);
    if (child == 0) {
        SaveFault fault;
        fault.beforeReplace = KillMyself;
        WriteFileAtomically(path, next, &fault);
        // If the hook did not fire, _exit ends the child without running the parent's gtest
        // teardown a second time, and the signal check below then fails.
        _exit(0);  // not reached
    }
    int status = 0;
    // The files may be examined only after the child has ended.
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_EQ(previous, Slurp(path));
    EXPECT_EQ(next, Slurp(path + ".tmp")) << "the child got as far as the temporary";

    // The next save writes over the leftover and replaces the old one.
    ASSERT_EQ(kFileOk, WriteFileAtomically(path, EncodeSave(kSaveText, "later")));
    EXPECT_EQ(EncodeSave(kSaveText, "later"), Slurp(path));
    EXPECT_FALSE(Exists(path + ".tmp"));
}
#endif

}  // namespace
