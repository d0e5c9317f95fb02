// Native functions called with the wrong number of arguments, checked the
// same way for every library: each case is a call with one argument too many
// or too few, and the call must show exactly one box captioned "WARNING"
// whose text is the function's name followed by "の引数の数がおかしい".
#pragma once

#include <gtest/gtest.h>

#include <stddef.h>

#include <string>

#include "tests/runtime/test_program.h"

namespace argcount {

// "の引数の数がおかしい" in Shift-JIS.
const char kBadArgCount[] = "\x82\xcc\x88\xf8\x90\x94\x82\xcc\x90\x94\x82\xaa\x82\xa8\x82\xa9\x82\xb5\x82\xa2";

struct Case {
    const char* call;  // the call as script text, "Sound::Play(h, 1)"
    const char* name;  // the name the warning starts with, "Sound::Play"
};

// For each case, compile(call) builds the test's program around the call,
// then the warnings are cleared and run() runs it, making the test's own
// checks of what the call must leave as it was; then the warning is checked.
template <size_t N, typename Compile, typename Run>
void CheckWrongArgCounts(const Case (&cases)[N], WarningCapture& warnings, Compile compile, Run run) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        compile(c.call);
        if (::testing::Test::HasFatalFailure()) return;
        warnings.Clear();
        run();
        const auto& shown = warnings.Shown();
        ASSERT_EQ(1u, shown.size()) << "one warning per wrong call";
        EXPECT_EQ("WARNING", shown[0].first);
        EXPECT_EQ(std::string(c.name) + kBadArgCount, shown[0].second);
    }
}

}  // namespace argcount
