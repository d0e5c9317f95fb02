// Windows device names: the rule, and that the file stream never opens one,
// neither as a file nor as the archive of a folder.
#include <gtest/gtest.h>

#include <string>

#include "files/device_names.h"
#include "plugin/CFile.h"
#include "scratch_dir.h"
#include "test_files.h"

using pak::Layout;
using testfiles::BuildArchive;
using testfiles::MakeDir;
using testfiles::WriteFile;

TEST(DeviceNames, TheRule) {
    const struct {
        const char* name;
        bool device;
    } cases[] = {
        // Every device, in any case, with or without an extension.
        {"CON", true}, {"prn", true}, {"Aux", true}, {"nul", true}, {"COM0", true}, {"com1", true},
        {"COM9", true}, {"lpt0", true}, {"LPT9", true}, {"CONIN$", true}, {"conout$", true},
        {"aux.txt", true}, {"com1.pak", true}, {"Nul.tar.gz", true}, {"LPT1.dll", true},
        // Trailing dots and spaces, spaces before the extension, a stream.
        {"con.", true}, {"con. .", true}, {"nul  ", true}, {"aux .txt", true}, {"com1:", true},
        // Superscript digits: one western ANSI byte, or UTF-8.
        {"COM\xB9", true}, {"com\xB2.txt", true}, {"LPT\xB3", true}, {"com\xC2\xB9", true},
        {"lpt\xC2\xB2.dat", true},
        // Not devices.
        {"", false}, {"co", false}, {"com", false}, {"lpt", false}, {"com10", false}, {"lpt1x", false},
        {"auxiliary.txt", false}, {"xcon", false}, {" con", false}, {"con_", false}, {"nul_.txt", false},
        {"com\xB4", false}, {"com\xC2\xB4", false}, {"conin", false}, {"conin$x", false}, {".nul", false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.device, devname::IsDeviceName(c.name)) << c.name;

    EXPECT_TRUE(devname::EndsInDeviceName("data\\img/com1.pak"));
    EXPECT_FALSE(devname::EndsInDeviceName("com1\\a.png"));
    EXPECT_EQ("AUX.txt", devname::FirstDeviceComponent("data/AUX.txt\\x"));
    EXPECT_EQ("", devname::FirstDeviceComponent("data/img/a.png"));
}

class DeviceFileTest : public ScratchDirTest {};

// "nul" is safe to name on every build: on Windows it is the null device,
// which opens at once, for reading and for writing.
TEST_F(DeviceFileTest, TheFileStreamNeverOpensADevice) {
    CFile f;
    EXPECT_EQ(CFile::kNotFound, f.OpenRead("nul", false));
    EXPECT_EQ(CFile::kNotFound, f.OpenRead("NUL.txt", true));
    EXPECT_EQ(CFile::kNotFound, f.OpenWrite("nul"));
    EXPECT_EQ(CFile::kNotFound, f.OpenWrite("Nul.log"));
    EXPECT_EQ(f.GetHandle(), ORV_INVALID_HANDLE);
}

#if !defined(_WIN32)
// On the host a file named like a device is an ordinary file, so these show
// that the name alone keeps it closed (on Windows it would be the device).
TEST_F(DeviceFileTest, ALooseFileWithADeviceNameIsNotRead) {
    WriteFile("aux.txt", "loose");
    MakeDir("data");
    WriteFile("data\\com1", "loose");
    WriteFile("data.pak", BuildArchive(Layout::kVariable, {{"com1", "packed"}}));
    CFile f;
    EXPECT_EQ(CFile::kNotFound, f.OpenRead("aux.txt", false));
    EXPECT_EQ(CFile::kNotFound, f.OpenWrite("aux.txt"));
    EXPECT_EQ("loose", testfiles::ReadFile("aux.txt")) << "not truncated";
    // The archive still serves the name: no device is involved there.
    ASSERT_EQ(CFile::kOk, f.OpenRead("data\\com1", false));
    EXPECT_EQ("packed", std::string((const char*)f.GetData(), f.GetSize()));
}

TEST_F(DeviceFileTest, AFolderNamedLikeADeviceHasNoArchive) {
    MakeDir("data");
    WriteFile("com1.pak", BuildArchive(Layout::kVariable, {{"a.txt", "from com1.pak"}}));
    WriteFile("data\\Com1.pak", BuildArchive(Layout::kVariable, {{"a.txt", "from data\\com1.pak"}}));
    WriteFile("data.pak", BuildArchive(Layout::kVariable, {{"com1\\a.txt", "from data.pak"}}));
    CFile f;
    EXPECT_EQ(CFile::kNotFound, f.OpenRead("com1\\a.txt", false));
    // The next folder up is searched instead.
    ASSERT_EQ(CFile::kOk, f.OpenRead("data\\com1\\a.txt", false));
    EXPECT_EQ("from data.pak", std::string((const char*)f.GetData(), f.GetSize()));
}
#endif
