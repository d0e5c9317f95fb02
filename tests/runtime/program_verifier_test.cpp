// Damaged programs: the loader refuses an image whose code could go outside
// itself or name a global outside the data, the machine stops with a warning
// when a return or a computed call leaves the code at run time, and no
// damage to a compiled program makes loading and running it crash. Every
// program the compiler makes passes the loader's check.
#include <stdint.h>
#include <string.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script/compiler/compile_driver.h"
#include "script/runtime/program_verifier.h"
#include "script/runtime/script_engine.h"
#include "test_program.h"

namespace {

// "プログラムファイルが壊れています"
#define SJIS_PROGRAM_DAMAGED                                                                  \
    "\x83\x76\x83\x8d\x83\x4f\x83\x89\x83\x80\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x89\xf3" \
    "\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb7"
// "不正な命令です"
#define SJIS_INVALID_INSTRUCTION "\x95\x73\x90\xb3\x82\xc8\x96\xbd\x97\xdf\x82\xc5\x82\xb7"

int ReturnsSeven(int, CScriptMachine*) { return 7; }

// A small valid program: main calls f(3), which reads a global, calls
// Host::Seven and returns the sum; main adds 1 and returns. Each damage
// replaces one of the words it names.
constexpr uint32_t kCode = 112;

struct Fixture {
    Fixture() : program(kCode, 12) {
        global = program.Data(4);
        cell = program.Data(4);
        text = program.String("");
        jump = program.Op(SC_JMP, {0});
        f = program.Op(SC_AddFP, {0});
        program.Op(SC_LoadGM, {global});
        program.Op(SC_CallUF, {cell, 0, 0});
        program.Op(SC_Add);
        program.Op(SC_SUBFP, {0});
        program.Op(SC_RETNUM);
        main = program.Op(SC_AddFP, {0});
        program.Op(SC_LoadV, {3});
        call = program.Op(SC_Call, {12, f});
        program.Op(SC_LoadV, {1});
        program.Op(SC_Add);
        program.Op(SC_SUBFP, {0});
        last = program.Op(SC_RETNUM);
        program.Patch(jump + 4, main);
        program.DataWord(global, 30);
        symbols.functions = {{"f", f}, {"main", main}};
        symbols.namespaces = {NamespaceRefOf("Host", {FunctionRef("Seven", cell)})};
    }
    TestProgram program;
    ProgramSymbols symbols;
    uint32_t global, cell, text, jump, f, main, call, last;
};

struct Damage {
    const char* what;
    std::function<void(Fixture&)> apply;
};

const Damage kDamages[] = {
    {"jump target outside the code", [](Fixture& x) { x.program.Patch(x.jump + 4, kCode); }},
    {"jump target far outside", [](Fixture& x) { x.program.Patch(x.jump + 4, 0x40000000); }},
    {"unaligned jump target", [](Fixture& x) { x.program.Patch(x.jump + 4, x.main + 2); }},
    {"call target outside the code", [](Fixture& x) { x.program.Patch(x.call + 8, 0xFFFFFFF0u); }},
    {"call passing part of a word", [](Fixture& x) { x.program.Patch(x.call + 4, 10); }},
    {"code that runs off its end", [](Fixture& x) { x.program.Patch(x.last, SC_Pop); }},
    {"last instruction cut by the end of the code", [](Fixture& x) { x.program.Patch(x.last, SC_LoadV); }},
    {"global read outside the data", [](Fixture& x) { x.program.Patch(x.f + 12, 4); }},
    {"global read across the end of the image", [](Fixture& x) { x.program.Patch(x.f + 12, kCode + 12 - 2); }},
    {"word that is no instruction", [](Fixture& x) { x.program.Patch(x.f + 16, 43); }},
    {"native call through a data word that is no cell", [](Fixture& x) { x.program.Patch(x.f + 20, x.global); }},
    {"native call popping other than its arguments", [](Fixture& x) { x.program.Patch(x.f + 28, 4096); }},
    {"function starting outside the code", [](Fixture& x) { x.symbols.functions[0].codeOffset = 200; }},
};

CScriptEngineImpl* NewEngine(WarningCapture& warnings) {
    CScriptEngineImpl* engine = new CScriptEngineImpl(nullptr, warnings.Sink());
    CScriptNamespace* host = nullptr;
    engine->GetNamespace("Host", &host);
    host->AddFunction("Seven", ReturnsSeven);
    return engine;
}

TEST(DamagedProgram, EveryStatedTargetAndAddressIsCheckedAtLoad) {
    {
        Fixture intact;
        WarningCapture warnings;
        std::unique_ptr<CScriptEngineImpl> engine(NewEngine(warnings));
        ASSERT_EQ(LoadTestProgram(*engine, intact.program, intact.symbols), 0);
        EXPECT_EQ(engine->Machine().Run(), 0);
        EXPECT_EQ(engine->Machine().GetResult(), 30 + 7 + 1);
    }
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.what);
        Fixture damaged;
        damage.apply(damaged);
        ProgramImage image;
        damaged.program.Build(image);
        std::string error;
        EXPECT_FALSE(VerifyProgram(image, damaged.symbols, error));
        EXPECT_NE(error.find("damaged"), std::string::npos) << error;

        WarningCapture warnings;
        std::unique_ptr<CScriptEngineImpl> engine(NewEngine(warnings));
        remove("debug.txt");
        EXPECT_EQ(LoadTestProgram(*engine, damaged.program, damaged.symbols), 1);
        EXPECT_EQ(testfiles::ReadFile("debug.txt"), "CScriptEngine : prog.ac : " SJIS_PROGRAM_DAMAGED LOG_LINE_END);
    }
}

// What a program may legitimately say at the edges of its image.
TEST(DamagedProgram, EdgesOfTheImageThatCompiledProgramsUseAreAccepted) {
    Fixture x;
    // The address of an empty string literal, and of a global of no size at
    // the very end.
    x.program.Patch(x.f + 8, SC_LoadG);
    x.program.Patch(x.f + 12, x.text);
    ProgramImage image;
    x.program.Build(image);
    std::string error;
    EXPECT_TRUE(VerifyProgram(image, x.symbols, error)) << error;
    image.WriteWord(x.f + 12, image.TotalBytes());
    EXPECT_TRUE(VerifyProgram(image, x.symbols, error)) << error;
    image.WriteWord(x.f + 12, image.TotalBytes() + 1);
    EXPECT_FALSE(VerifyProgram(image, x.symbols, error));
    // Words nothing reaches (after the last return) are not looked at.
    TestProgram padded(64, 0);
    padded.Op(SC_LoadV, {5});
    padded.Op(SC_RETNUM);
    padded.Word(0xDEADBEEF);
    ProgramImage paddedImage;
    padded.Build(paddedImage);
    EXPECT_TRUE(VerifyProgram(paddedImage, ProgramSymbols(), error)) << error;
}

// Run-time targets: a return address and a host call's target come from
// the stack and the engine, not from the image. Leaving the code stops the
// run with the invalid-instruction warning instead of running whatever lies
// there.
TEST(DamagedProgram, ReturnsAndComputedCallsOutsideTheCodeStopTheRun) {
    struct Case {
        const char* what;
        std::function<void(TestProgram&, uint32_t data)> build;
    };
    const Case cases[] = {
        {"return to a data address",
         [](TestProgram& p, uint32_t data) {
             p.Op(SC_AddFP, {0});
             p.Op(SC_LoadG, {data});  // where the return address is expected
             p.Op(SC_LoadV, {0x1234});  // saved P: not 0, so not the outermost return
             p.Op(SC_SUBFP, {0});
             p.Op(SC_RET);
         }},
        {"return to an address far outside the image",
         [](TestProgram& p, uint32_t) {
             p.Op(SC_AddFP, {0});
             p.Op(SC_LoadV, {0x10});
             p.Op(SC_LoadV, {0x1234});
             p.Op(SC_SUBFP, {0});
             p.Op(SC_RET);
         }},
        {"return with a value into the middle of the data",
         [](TestProgram& p, uint32_t data) {
             p.Op(SC_LoadG, {data + 4});
             p.Op(SC_LoadV, {0x1234});
             p.Op(SC_LoadV, {9});
             p.Op(SC_RETNUM);
         }},
        {"return to the last word of the code, an instruction cut short",
         [](TestProgram& p, uint32_t) {
             p.Op(SC_LoadG, {60});
             p.Op(SC_LoadV, {0x1234});
             p.Op(SC_RET);
             p.Patch(60, SC_LoadV);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestProgram program(64, 8);
        const uint32_t data = program.Data(8);
        c.build(program, data);
        program.DataWord(data, SC_Pop);  // would run as an instruction if reached
        program.DataWord(data + 4, SC_RET);
        WarningCapture warnings;
        CScriptEngineImpl engine(nullptr, warnings.Sink());
        ProgramImage image;
        program.Build(image);
        engine.Image() = std::move(image);
        engine.StartProgram();
        EXPECT_EQ(engine.Machine().Run(), 0);
        ASSERT_EQ(warnings.Shown().size(), 1u);
        EXPECT_EQ(warnings.Shown()[0].first, "WARNING");
        EXPECT_EQ(warnings.Shown()[0].second, SJIS_INVALID_INSTRUCTION);
        const uint32_t ip = engine.Machine().IP() - reinterpret_cast<uint32_t>(engine.Image().Block());
        EXPECT_TRUE(ip >= 60) << "stopped at " << ip;
    }

    // A host call whose function offset lies outside the code (a function
    // table entry of another program): the stub's call goes nowhere.
    TestProgram program(32, 4);
    program.Op(SC_LoadV, {1});
    program.Op(SC_RETNUM);
    WarningCapture warnings;
    CScriptEngineImpl engine(nullptr, warnings.Sink());
    ProgramImage image;
    program.Build(image);
    engine.Image() = std::move(image);
    engine.StartProgram();
    engine.AddScriptFunction("far", 0x01000000);
    engine.AddScriptFunction("data", 32);
    for (const char* name : {"far", "data"}) {
        warnings.Clear();
        EXPECT_EQ(engine.Call(name, nullptr, 0, nullptr), 0) << name;
        ASSERT_FALSE(warnings.Shown().empty()) << name;
        EXPECT_EQ(warnings.Shown()[0].second, SJIS_INVALID_INSTRUCTION) << name;
    }
    // The machine still runs the program's own code afterwards.
    EXPECT_EQ(engine.Machine().Run(), 0);
    EXPECT_EQ(engine.Machine().GetResult(), 1);
}

// The decoder reads no word past the code: a program whose image ends with
// the start of a shape the decoder combines (AddressSanitizer sees a read
// past the block).
TEST(DamagedProgram, DecodingReadsNothingPastTheCode) {
    const std::vector<std::vector<uint32_t>> tails = {
        {SC_LoadV, 1, SC_LoadV, 2},
        {SC_LoadFM, static_cast<uint32_t>(-4), SC_LoadV, 4},
        {SC_LoadV, 1, SC_CmpE},
        {SC_LoadG, 0, SC_LoadFM},
    };
    for (const auto& tail : tails) {
        TestProgram program(4 * static_cast<uint32_t>(tail.size() + 2), 0);
        program.Op(SC_AddFP, {4});
        for (uint32_t w : tail) program.Word(w);
        WarningCapture warnings;
        CScriptEngineImpl engine(nullptr, warnings.Sink());
        ProgramImage image;
        program.Build(image);
        engine.Image() = std::move(image);
        engine.StartProgram();
        EXPECT_EQ(engine.Machine().Run(), 0);
        ASSERT_EQ(warnings.Shown().size(), 1u);
        EXPECT_EQ(warnings.Shown()[0].second, SJIS_INVALID_INSTRUCTION);
    }
}

// Every .orv the project holds: examples, benchmarks, plug-ins, the end-to-end
// scenarios and the compiler fuzzer's regression inputs.
std::vector<std::filesystem::path> ScriptSources() {
    namespace fs = std::filesystem;
    std::vector<fs::path> sources;
    const fs::path root = ORV_SOURCE_DIR;
    for (const char* dir : {"examples", "bench", "plugins", "tests/e2e/scenarios", "fuzz/regressions/compiler_fuzz"}) {
        for (const auto& entry : fs::recursive_directory_iterator(root / dir)) {
            if (!entry.is_regular_file()) continue;
            const std::string ext = entry.path().extension().string();
            if (ext == ".orv" || std::string(dir) == "fuzz/regressions/compiler_fuzz") sources.push_back(entry.path());
        }
    }
    return sources;
}

// Compiles a copy of source (with the files beside it, which it may import)
// in the scratch folder; the path of the precompiled file, or "" when the
// source does not compile.
std::string CompileCopy(const std::filesystem::path& source) {
    namespace fs = std::filesystem;
    fs::remove_all("src");
    fs::create_directory("src");
    for (const auto& entry : fs::directory_iterator(source.parent_path())) {
        if (entry.is_regular_file()) fs::copy_file(entry.path(), fs::path("src") / entry.path().filename());
    }
    const std::string copy = (fs::path("src") / source.filename()).string();
    CScriptEngineImpl engine;
    if (CompileScript(engine, copy.c_str(), CF_SAVE) != 0) return "";
    return PrecompiledPathOf(copy);
}

TEST(DamagedProgram, EveryCompiledProgramPassesTheCheck) {
    int compiled = 0;
    for (const auto& source : ScriptSources()) {
        const std::string precompiled = CompileCopy(source);
        if (precompiled.empty()) continue;
        ++compiled;
        ProgramImage image;
        ProgramSymbols symbols;
        std::string error;
        ASSERT_EQ(ReadPrecompiledFile(precompiled.c_str(), image, symbols, error), 0) << source << ": " << error;
        EXPECT_TRUE(VerifyProgram(image, symbols, error)) << source << ": " << error;
    }
    EXPECT_GE(compiled, 10) << "the sources were not found or did not compile";
}

// Random damage to a compiled program (flipped bits anywhere in the file):
// loading either refuses it or gives a program that runs within its code.
// The run is bounded (steps, and words only in the program and the stack,
// as a script's own pointer arithmetic may go anywhere); AddressSanitizer
// checks that neither the loader nor the decoder touches anything else.
TEST(DamagedProgram, RandomBitFlipsNeverCrashTheLoaderOrTheMachine) {
    const char* source =
        "int total;\n"
        "function add(int a, int b) { return a + b; }\n"
        "function main() {\n"
        "  int i;\n"
        "  for (i = 0; i < 50; i++) {\n"
        "    if (i % 3 == 0) total = add(total, i); else total = total - 1;\n"
        "  }\n"
        "  while (total > 100) total = total / 2;\n"
        "  suspend;\n"
        "  return total;\n"
        "}\n";
    testfiles::WriteFile("flip.orv", source);
    {
        CScriptEngineImpl engine;
        ASSERT_EQ(CompileScript(engine, "flip.orv", CF_SAVE), 0);
    }
    const std::string intact = testfiles::ReadFile("flip.ac");
    ASSERT_GT(intact.size(), 13u);
    std::mt19937 random(20240611);
    int loaded = 0, refused = 0;
    for (int round = 0; round < 600; ++round) {
        std::string damaged = intact;
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < flips; ++i) {
            // Mostly the image (header and code), sometimes anywhere.
            const size_t span = round % 4 == 0 ? damaged.size() : 13 + (damaged.size() - 13) / 2;
            const size_t at = random() % span;
            damaged[at] = static_cast<char>(damaged[at] ^ (1 << (random() % 8)));
        }
        testfiles::WriteFile("damaged.ac", damaged);
        WarningCapture warnings;
        CScriptEngineImpl engine(nullptr, warnings.Sink());
        if (engine.Load("damaged.ac") == 1) {
            ++refused;
            continue;
        }
        ++loaded;
        const uint32_t low = reinterpret_cast<uint32_t>(engine.Image().Block());
        const ScriptRunLimits limits = {20000, low, low + engine.Image().TotalBytes()};
        int result = 1;
        for (int frame = 0; frame < 3 && (result == 1 || result == CScriptMachineImpl::kRunStepLimit); ++frame) {
            result = engine.Machine().RunBounded(limits);
        }
    }
    EXPECT_GT(refused, 50);
    EXPECT_GT(loaded, 50);
}

}  // namespace
