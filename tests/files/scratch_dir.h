// Each test works in a fresh directory of its own under the scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/os.h"

class ScratchDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = std::filesystem::current_path();
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        // Parameterised tests have slashes in both names, as in Archives/PakLookupTest and
        // Lookup/missing_entry; left in, they would nest directories.
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        dir_ = home_ / name;
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        ASSERT_TRUE(os::SetCurrentDir(dir_.string().c_str()));
    }
    // Without going back, the next SetUp would take this directory as home_ and put its own inside
    // it.
    void TearDown() override { os::SetCurrentDir(home_.string().c_str()); }

    std::filesystem::path home_, dir_;
};
