// The whole plug-in chain with the separately built test plug-ins: a
// precompiled file names the DLLs, the engine loads and registers them, binds
// the program's native calls, runs it, and unloads in the documented order.
// The plug-ins log their events to plugin_log.txt in the working directory.
#include <gtest/gtest.h>

#include "platform/os.h"
#include "script/runtime/script_engine.h"
#include "test_program.h"
#include "tests/files/debug_log.h"
#include "tests/files/scratch_dir.h"
#include "tests/files/test_files.h"
#include "tests/text_file_lines.h"

namespace {

// Loads separately built plug-in DLLs into a CScriptEngineImpl and checks the results of native
// calls, the contents of the namespaces and the order of the plug-in events. Tests build a small
// program whose symbols name the DLLs, load it and call Unload before they compare plugin_log.txt,
// because the last events are written only during unloading. The path tests at the end work in a
// scratch folder and read the engine's debug log instead, since a refused name and a missing DLL
// give the same return code.
std::vector<std::string> LogLines() {
    return SplitTextLines(testfiles::ReadFile("plugin_log.txt"));
}

// A program that only imports DLLs (plus an empty main).
int LoadImports(CScriptEngineImpl& engine, std::vector<std::string> dlls) {
    // The code makes no native call and has no data, so a failing load points to the DLL list. The
    // result is that of the load: 0, or 2 when a DLL fails.
    TestProgram program(16, 0);
    program.Op(SC_LoadV, {0});
    program.Op(SC_RETNUM);
    ProgramSymbols symbols;
    symbols.dlls = std::move(dlls);
    return LoadTestProgram(engine, program, symbols);
}

class PlugInTest : public ::testing::Test {
protected:
    // The tests compare the whole log, so lines left by an earlier test would break them.
    void SetUp() override { remove("plugin_log.txt"); }
    // A fixture member outlives the engines that the test bodies create, and those engines hold
    // its sink.
    WarningCapture warnings;
};

TEST_F(PlugInTest, ProgramCallsPlugInFunctionsWithIntPointerAndStringArguments) {
    CScriptEngineImpl engine(nullptr, warnings.Sink());
    TestProgram program(512, 64);
    const uint32_t text = program.String("hello");  // unaligned, as the compiler stores it
    const uint32_t peeked = program.Data(4);
    program.DataWord(peeked, 1234);
    const uint32_t inner = program.String("inner");
    // Seven words: 0 to 5 take the results of the calls in main, and word 6 is written by inner.
    const uint32_t results = program.Data(28);
    const uint32_t cAdd = program.Data(4), cLen = program.Data(4), cPeek = program.Data(4),
                   cMul = program.Data(4), cNeg = program.Data(4), cCall = program.Data(4),
                   cCount = program.Data(4);
    program.Op(SC_JMP, {0});
    // inner(x): results[6] = x; return x
    const uint32_t innerFn = program.Op(SC_AddFP, {0});
    // The first argument lies 4 bytes below the frame pointer.
    program.Op(SC_LoadPM, {static_cast<uint32_t>(-4)});
    program.Op(SC_LoadG, {results + 24});
    // SC_Store leaves the stored value on the stack. Without a Pop after it, that value is what
    // SC_RETNUM returns.
    program.Op(SC_Store);
    program.Op(SC_SUBFP, {0});
    program.Op(SC_RETNUM);
    const uint32_t main = program.Op(SC_AddFP, {0});
    int slot = 0;
    // Emits one native call and stores its result in the next free word of results. The order of
    // the calls below therefore fixes which index the checks read: cAdd is 0 and cCount is 5.
    const auto call = [&](uint32_t cell, std::initializer_list<std::pair<uint32_t, uint32_t>> argsLastFirst) {
        // each pair: (opcode, operand) pushing one argument, last first
        for (const auto& a : argsLastFirst) program.Op(a.first, {a.second});
        const uint32_t argc = static_cast<uint32_t>(argsLastFirst.size());
        program.Op(SC_CallUF, {cell, argc, 4 * argc});
        program.Op(SC_LoadG, {results + 4 * static_cast<uint32_t>(slot++)});
        program.Op(SC_Store);
        program.Op(SC_Pop);
    };
    call(cAdd, {{SC_LoadV, 40}, {SC_LoadV, 2}});
    call(cLen, {{SC_LoadG, text}});
    call(cPeek, {{SC_LoadG, peeked}});
    // Pushed last first, so this is Mul(-6, 7). The negative operand and result show that signs
    // survive the way to the plug-in and back.
    call(cMul, {{SC_LoadV, 7}, {SC_LoadV, static_cast<uint32_t>(-6)}});
    call(cNeg, {{SC_LoadV, 5}});
    call(cCount, {{SC_LoadV, 0}, {SC_LoadV, 0}, {SC_LoadV, 0}});
    // Written out rather than made with call, because the result is not stored but returned from
    // main. The plug-in gets the name "inner" and 21, and calls back into the running program.
    program.Op(SC_LoadV, {21});
    program.Op(SC_LoadG, {inner});
    program.Op(SC_CallUF, {cCall, 2, 8});
    program.Op(SC_SUBFP, {0});
    program.Op(SC_RETNUM);
    program.Patch(4, main);

    ProgramSymbols symbols;
    symbols.dlls = {"testplugin.dll"};
    symbols.functions = {{"inner", innerFn}, {"main", main}};
    symbols.namespaces = {NamespaceRefOf(
        "Test", {FunctionRef("Add", cAdd), FunctionRef("StrLen", cLen), FunctionRef("Peek", cPeek),
                 FunctionRef("ArgCount", cCount), FunctionRef("CallScript", cCall),
                 NamespaceRefOf("Math", {FunctionRef("Mul", cMul),
                                         NamespaceRefOf("Deep", {FunctionRef("Neg", cNeg)})})})};
    ASSERT_EQ(LoadTestProgram(engine, program, symbols), 0);
    ASSERT_EQ(engine.PlugInCount(), 1u);

    EXPECT_EQ(engine.Machine().Run(), 0);
    EXPECT_EQ(engine.Machine().GetResult(), 0) << "CallScript: Call returned 0 with result 0";
    // Reads the engine's own image, where the run wrote its globals; program still holds the
    // values from before.
    const auto result = [&](int i) { return static_cast<int32_t>(engine.Image().ReadWord(results + 4 * i)); };
    EXPECT_EQ(result(0), 42);
    EXPECT_EQ(result(1), 5);
    EXPECT_EQ(result(2), 1234);
    EXPECT_EQ(result(3), -42);
    EXPECT_EQ(result(4), -5);
    EXPECT_EQ(result(5), 3);
    EXPECT_EQ(result(6), 21) << "the script function called from the plug-in ran";
    EXPECT_TRUE(warnings.Shown().empty());

    // Released with the program: its user functions leave their namespaces.
    CScriptNamespace* test = nullptr;
    ASSERT_EQ(engine.GetNamespace("Test", &test), 1);
    EXPECT_NE(test->FindFunction("Add"), nullptr);
    engine.Unload();
    EXPECT_EQ(test->FindFunction("Add"), nullptr);
    // Only the functions go; the namespaces stay in the engine, so test and math may still be used
    // after Unload. The nested one shows that the removal reaches below the top level.
    CScriptNamespace* math = test->FindNamespace("Math");
    ASSERT_NE(math, nullptr);
    EXPECT_EQ(math->FindFunction("Mul"), nullptr);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"register test", "uninitialize test", "release test"}));
}

TEST_F(PlugInTest, ThreeDllsRegisterInOrderAndAreReleasedInReverse) {
    CScriptEngineImpl engine(nullptr, warnings.Sink());
    ASSERT_EQ(LoadImports(engine, {"first.dll", "second.dll", "third.dll"}), 0);
    // Only the address matters. It is no real manager, so nothing that receives it may read
    // through it.
    int managerObject = 0;
    engine.HandOutPlugInManager(reinterpret_cast<CPlugInManager*>(&managerObject));
    CScriptNamespace* second = nullptr;
    ASSERT_EQ(engine.GetNamespace("Second", &second), 1);
    ASSERT_NE(second->FindFunction("Id"), nullptr);
    // Calls the native function directly, with no arguments and without running any script.
    EXPECT_EQ(second->FindFunction("Id")->GetFunction()(0, &engine.Machine()), 6);
    engine.Unload();
    // Unloading makes two full passes in reverse: every DLL is uninitialized before the first is
    // released, so none is gone while another is still shutting down.
    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              "register first", "register second", "register third",
                              "manager first", "manager second", "manager third",
                              "uninitialize third", "uninitialize second", "uninitialize first",
                              "release third", "release second", "release first"}));
    EXPECT_EQ(engine.PlugInCount(), 0u);
}

TEST_F(PlugInTest, FailingRegistrationStopsTheListButLoadedDllsAreReleased) {
    CScriptEngineImpl engine(nullptr, warnings.Sink());
    EXPECT_EQ(LoadImports(engine, {"first.dll", "failing.dll", "third.dll"}), 2);
    // failing.dll counts as loaded although its registration failed, so Unload also uninitializes
    // and releases it. third.dll is never reached and leaves no line in the log.
    EXPECT_EQ(engine.PlugInCount(), 2u);
    engine.Unload();
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"register first", "register failing",
                                                    "uninitialize failing", "uninitialize first",
                                                    "release failing", "release first"}));
}

TEST_F(PlugInTest, EachDllFailureCode) {
    const struct {
        const char* dll;
        int code;
    } cases[] = {{"absent.dll", 1}, {"noexport.dll", 2}, {"failing.dll", 7}};
    for (const auto& c : cases) {
        CScriptEngineImpl engine(nullptr, warnings.Sink());
        std::string failed;
        // first.dll loads without error, so failed has to name the entry that stopped the list and
        // not simply the first one.
        EXPECT_EQ(engine.LoadPlugIns({"first.dll", c.dll}, &failed), c.code) << c.dll;
        EXPECT_EQ(failed, c.dll);
        // Loading a program turns each of the codes 1, 2 and 7 into the same 2.
        EXPECT_EQ(LoadImports(engine, {c.dll}), 2) << c.dll;
    }
}

// Lives in the test executable, so its code remains valid when the DLLs are unloaded.
int ORV_CDECL HostFunction(int, CScriptMachine*) { return 1; }

TEST_F(PlugInTest, FunctionsAddedAfterRegistrationLeaveWithTheirDll) {
    CScriptEngineImpl engine(nullptr, warnings.Sink());
    // A function of the host, registered while the plug-in is loaded, stays.
    CScriptNamespace* late = nullptr;
    // No DLL has registered Late yet, so this call has to create the namespace. late.dll then adds
    // its functions to one that already holds Host.
    engine.GetNamespace("Late", &late);
    ASSERT_NE(late, nullptr);
    ASSERT_EQ(late->AddFunction("Host", HostFunction), 0);
    ASSERT_EQ(LoadImports(engine, {"late.dll"}), 0);
    engine.HandOutPlugInManager(nullptr);  // adds Late::Hello
    CUserFunction* reg = late->FindFunction("Register");
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg->GetFunction()(0, &engine.Machine()), 0);  // a native call adds Late::Later
    for (const char* name : {"Register", "Hello", "Later"}) {
        CUserFunction* function = late->FindFunction(name);
        ASSERT_NE(function, nullptr) << name;
        // Register returns 0 rather than 7, and another call would run its registration a second
        // time.
        if (std::string(name) != "Register") {
            EXPECT_EQ(function->GetFunction()(0, &engine.Machine()), 7) << name;
        }
    }
    // The three functions were added at registration, at the handing out of the manager and during
    // a native call. Each must be removed, as its code goes away with the DLL, so after this they
    // are only looked up and not called.
    engine.Unload();
    for (const char* name : {"Register", "Hello", "Later"}) {
        EXPECT_EQ(late->FindFunction(name), nullptr) << name << " outlived its DLL";
    }
    EXPECT_NE(late->FindFunction("Host"), nullptr);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"register late", "manager late", "uninitialize late",
                                                    "release late"}));
}

TEST_F(PlugInTest, OptionalExportsMayBeMissingAndNoImportsLoadNothing) {
    CScriptEngineImpl engine(nullptr, warnings.Sink());
    ASSERT_EQ(LoadImports(engine, {"minimal.dll"}), 0);
    // minimal.dll has no export to receive this, so the call must pass over it; the log below
    // shows neither a manager nor an uninitialize line.
    engine.HandOutPlugInManager(nullptr);
    engine.Unload();
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"register minimal", "release minimal"}));

    // The second half needs an empty log. With no plug-in loaded nothing writes the file again,
    // and LogLines gives no lines for it.
    remove("plugin_log.txt");
    ASSERT_EQ(LoadImports(engine, {}), 0);
    EXPECT_EQ(engine.PlugInCount(), 0u);
    engine.Unload();
    EXPECT_TRUE(LogLines().empty());
}

// A program may only name DLLs inside the game's folder. Each refused name
// would reach a real library if it got through (a copy of a test plug-in
// above the working folder, the plug-in's own absolute path), so only the
// check stands between them and a load.
class PlugInPathTest : public ScratchDirTest {
protected:
    // The base class goes first, because the relative paths below must land in its scratch folder.
    // The plug-in is read by its absolute path, which does not depend on the working folder.
    void SetUp() override {
        ScratchDirTest::SetUp();
        const std::string plugin = testfiles::ReadFile(os::ModuleDirectory() + "/minimal.dll");
        // Empty copies would fail to load for a reason of their own, and the refusal tests would
        // then prove nothing.
        ASSERT_FALSE(plugin.empty());
        testfiles::WriteFile("../outside.dll", plugin);
        testfiles::MakeDir("sub");
        testfiles::WriteFile("sub/ok.dll", plugin);
        testfiles::ClearDebugLog();
    }
    // outside.dll lies above the scratch folder, so it is removed separately, and before the base
    // class runs, while the relative path still leads to it.
    void TearDown() override {
        testfiles::RemoveFile("../outside.dll");
        ScratchDirTest::TearDown();
    }
    // The log lines that refuse name.
    static size_t RefusalsOf(const std::string& name) {
        size_t found = 0;
        for (const std::string& line : testfiles::DebugLogLines()) {
            // rfind with position 0 tests only the start of the line. The " : " after name makes
            // it match as a whole, so a line about "nul.dll" does not count for "nul".
            if (line.rfind("CScriptEngine : " + name + " : ", 0) == 0 && line.find("refused") != std::string::npos) {
                ++found;
            }
        }
        return found;
    }
    WarningCapture warnings;
};

TEST_F(PlugInPathTest, NamesLeavingTheGameFolderAreRefusedAndLogged) {
    const std::string absolute = os::ModuleDirectory() + "/minimal.dll";
    // The first names climb out with "..", also from a subfolder or hidden by a trailing space.
    // The next ones start at a root, a drive or a network share; "c:x.dll" has no separator but is
    // relative to the current folder of drive C. "sub\ok.dll:stream" names a stream within a file
    // that does exist.
    const std::string refused[] = {
        "..\\outside.dll", "../outside.dll", "sub\\..\\..\\outside.dll", ".\\..\\outside.dll", ".. \\outside.dll",
        absolute, "C:\\x.dll", "c:x.dll", "/abs/x.dll", "\\abs\\x.dll", "\\\\server\\share\\x.dll",
        "//server/share/x.dll", "\\\\?\\C:\\x.dll", "sub\\ok.dll:stream",
        // Device names, in any case, with an extension, trailing dots or
        // spaces, and below a subfolder.
        "NUL", "nul.dll", "Con", "PRN.dll", "aux", "COM1", "com9.dll", "LPT1", "lpt3.x.dll", "NUL.", "nul ",
        "aux .dll", "CONOUT$", "sub\\con.dll",
        // Windows drops trailing dots and spaces from a name.
        "sub\\ok.dll.", "sub\\ok.dll ", "",
    };
    for (const std::string& name : refused) {
        SCOPED_TRACE(name);
        CScriptEngineImpl engine(nullptr, warnings.Sink());
        std::string failed;
        // absent.dll gives 1 as well, so only the log line checked below tells a refusal from a
        // DLL that was not found.
        EXPECT_EQ(engine.LoadPlugIns({name}, &failed), 1);
        EXPECT_EQ(failed, name);
        EXPECT_EQ(engine.PlugInCount(), 0u);
        EXPECT_EQ(RefusalsOf(name), 1u) << testfiles::ReadFile("debug.txt");
        // Keeps the count of the next name, and of the load after the loop, free of earlier
        // refusals.
        testfiles::ClearDebugLog();
    }
    // Loading the program fails as for any DLL that cannot be loaded, and the
    // DLLs after it are not loaded.
    CScriptEngineImpl engine(nullptr, warnings.Sink());
    EXPECT_EQ(LoadImports(engine, {"..\\outside.dll", "sub\\ok.dll"}), 2);
    EXPECT_EQ(engine.PlugInCount(), 0u);
    EXPECT_EQ(RefusalsOf("..\\outside.dll"), 1u);
}

TEST_F(PlugInPathTest, NamesInsideTheGameFolderStillLoad) {
    // Names that only look unusual: dots inside a name, "." and doubled
    // separators, device names as part of a longer name.
    testfiles::WriteFile("sub/a..b.dll", testfiles::ReadFile("sub/ok.dll"));
    // Starts with the device name "con", and com10 below with "com1"; a check that compared only
    // the beginning would refuse both.
    testfiles::WriteFile("sub/console.dll", testfiles::ReadFile("sub/ok.dll"));
    testfiles::WriteFile("sub/com10.dll", testfiles::ReadFile("sub/ok.dll"));
    // SetUp copies minimal.dll only under other names, so the bare name in this list has to be
    // found outside the scratch folder.
    const char* const allowed[] = {"sub\\ok.dll",      "sub/ok.dll",       ".\\sub\\ok.dll", "sub\\\\ok.dll",
                                   "sub\\a..b.dll",    "sub\\console.dll", "sub\\com10.dll", "minimal.dll"};
    for (const char* name : allowed) {
        SCOPED_TRACE(name);
        CScriptEngineImpl engine(nullptr, warnings.Sink());
        EXPECT_EQ(engine.LoadPlugIns({name}), 0);
        EXPECT_EQ(engine.PlugInCount(), 1u);
        engine.Unload();
    }
    // The loop never clears the debug log, so a line written for any of the names would show here.
    EXPECT_TRUE(testfiles::DebugLogLines().empty()) << testfiles::ReadFile("debug.txt");
}

}  // namespace
