// Shared helpers of the compiler tests: write sources into the test's scratch
// directory, compile them into a fresh engine, look at the image and run it.
#pragma once

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script/compiler/compile_driver.h"
#include "script/runtime/instruction_set.h"
#include "script/runtime/script_engine.h"
#include "tests/files/test_files.h"

inline bool FileExistsHere(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return static_cast<bool>(in);
}

class CompilerTest : public ::testing::Test {
protected:
    void SetUp() override {
        remove("script_error.txt");
        engine_.reset(new CScriptEngineImpl());
    }

    // Compiles text saved as name; returns Compile's result.
    int Compile(const std::string& text, int flags = 0, const std::string& name = "prog.txt") {
        testfiles::WriteFile(name, text);
        return CompileScript(*engine_, name.c_str(), flags);
    }

    std::vector<uint32_t> CodeWords() const {
        const ProgramImage& image = engine_->Image();
        std::vector<uint32_t> words(image.CodeBytes() / 4);
        if (!words.empty()) memcpy(words.data(), image.Block(), words.size() * 4);
        return words;
    }

    // The code words of the function that starts at the operand of the
    // initial jump (main), up to the end of the code.
    std::vector<uint32_t> MainWords() const {
        std::vector<uint32_t> words = CodeWords();
        if (words.size() < 2) return {};
        return std::vector<uint32_t>(words.begin() + words[1] / 4, words.end());
    }

    // Runs main to its end: the value main returned.
    int RunMain() {
        const int state = engine_->Machine().Run();
        EXPECT_EQ(0, state);
        return engine_->Machine().GetResult();
    }

    uint32_t GlobalWord(uint32_t offset) const { return engine_->Image().ReadWord(offset); }

    std::string Errors() const { return testfiles::ReadFile("script_error.txt"); }

    std::unique_ptr<CScriptEngineImpl> engine_;
};
