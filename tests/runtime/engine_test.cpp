// The script engine: namespaces, the script function table, host calls and
// binding.
#include <gtest/gtest.h>

#include "script/runtime/script_engine.h"
#include "test_program.h"

namespace {

// Drives the script engine from the host's side: native functions are registered in namespaces,
// hand-assembled programs are loaded against them, and return codes, globals, machine registers
// and log lines are checked. Registration has to come before loading or binding, because binding
// looks each name up and writes the address of the found symbol into a cell of the image, and
// SC_CallUF reaches the native function through that cell. CallFixture gives the host call tests
// one shared program layout with a fresh engine per test. Tests that check debug.txt remove it
// first, since it lies in the working directory and outlives a test.
int ReturnsOne(int, CScriptMachine*) { return 1; }
int ReturnsTwo(int, CScriptMachine*) { return 2; }

TEST(Namespaces, LookupCreationAndDuplicates) {
    CScriptEngineImpl engine;
    CScriptNamespace* first = nullptr;
    CScriptNamespace* second = nullptr;
    EXPECT_EQ(engine.GetNamespace("Mouse", &first), 0);
    // 1 means the name was already there; the existing object is still handed out, so callers can
    // treat 0 and 1 alike here.
    EXPECT_EQ(engine.GetNamespace("Mouse", &second), 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(engine.GetNamespace("mouse", nullptr), 0) << "names are case sensitive";

    EXPECT_EQ(first->AddFunction("Get", ReturnsOne), 0);
    // A duplicate is refused rather than replaced: the lookup below still yields ReturnsOne.
    EXPECT_EQ(first->AddFunction("Get", ReturnsTwo), 1);
    ASSERT_NE(first->FindFunction("Get"), nullptr);
    EXPECT_EQ(first->FindFunction("Get")->GetFunction(), &ReturnsOne);

    // A marker value that is compared but never dereferenced. It shows that a name held by a
    // function leaves the out parameter alone, so a caller that ignores the result could go on
    // with a stale pointer.
    CScriptNamespace* untouched = reinterpret_cast<CScriptNamespace*>(0x1234);
    EXPECT_EQ(first->AddNamespace("Get", &untouched), 1);
    EXPECT_EQ(untouched, reinterpret_cast<CScriptNamespace*>(0x1234));

    CScriptNamespace* inner = nullptr;
    CScriptNamespace* again = nullptr;
    EXPECT_EQ(first->AddNamespace("Inner", &inner), 0);
    // The same result 1 as for the clash with a function above, but this time the pointer is
    // filled in. The result alone does not tell the two cases apart.
    EXPECT_EQ(first->AddNamespace("Inner", &again), 1);
    EXPECT_EQ(inner, again);
    EXPECT_EQ(first->AddNamespace("Other", nullptr), 0);
    EXPECT_EQ(first->AddFunction("Inner", ReturnsOne), 1);

    // Functions and namespaces share one set of names, yet the typed lookups give null when the
    // symbol is of the other kind. Only Find returns either kind, as the common base.
    EXPECT_EQ(first->FindNamespace("Get"), nullptr);
    EXPECT_EQ(first->FindFunction("Inner"), nullptr);
    EXPECT_EQ(first->Find("Inner"), static_cast<CScriptSymbol*>(inner));
    EXPECT_EQ(first->Find("Missing"), nullptr);
    EXPECT_EQ(first->Find("get"), nullptr);

    std::string name = "overwritten";
    EXPECT_EQ(inner->GetName(&name), &name);
    EXPECT_EQ(name, "Inner");
    EXPECT_EQ(inner->GetType(), 2);
    EXPECT_EQ(first->FindFunction("Get")->GetType(), 1);
}

TEST(ScriptFunctionTable, EqualSumsAndShiftJisNamesAreFound) {
    CScriptEngineImpl engine;
    const std::string sjis = "\x8f\x89\x8a\xfa\x89\xbb";  // 初期化
    // Read as signed chars the bytes add up to -544, so the table has to cope with negative sums.
    EXPECT_LT(ScriptNameHash(sjis), 0);
    // Both names add up to 97 + 98 = 195, so a lookup that compared sums alone could return the
    // wrong offset; the names must be compared as well.
    EXPECT_EQ(ScriptNameHash("ab"), ScriptNameHash("ba"));
    EXPECT_TRUE(engine.AddScriptFunction("ab", 8));
    EXPECT_TRUE(engine.AddScriptFunction("ba", 16));
    EXPECT_TRUE(engine.AddScriptFunction(sjis, 24));
    EXPECT_FALSE(engine.AddScriptFunction("ab", 99)) << "the first entry of a name wins";
    uint32_t offset = 0;
    EXPECT_TRUE(engine.FindScriptFunction("ab", &offset));
    EXPECT_EQ(offset, 8u);
    EXPECT_TRUE(engine.FindScriptFunction("ba", &offset));
    EXPECT_EQ(offset, 16u);
    EXPECT_TRUE(engine.FindScriptFunction(sjis, &offset));
    EXPECT_EQ(offset, 24u);
    // The sum 194 belongs to no entry, and a null offset is allowed when just the existence
    // matters.
    EXPECT_FALSE(engine.FindScriptFunction("aa", nullptr));
    // Table order: ascending signed sum.
    const auto entries = engine.ScriptFunctions();
    ASSERT_EQ(entries.size(), 3u);
    // Added last but listed first, because -544 sorts before 195.
    EXPECT_EQ(entries[0].name, sjis);
}

// A program with:
//   main:    suspends once, then returns 5 + global[0]
//   store(a, b, c):  global[1] = a; global[2] = c; returns 42
//   sleepy():        suspends (not allowed for host calls)
//   nested(x):       returns Host::Twice(x) stored in global[3]
struct CallFixture : ::testing::Test {
    // Execution starts at offset 0, so the program opens with a jump whose target is filled in
    // once main has been placed. Op returns the offset of the instruction it adds, and those
    // offsets become the entry points in the symbols.
    CallFixture() : program(512, 16) {
        g = program.Data(16);
        cell = program.Data(4);
        program.Op(SC_JMP, {0});
        store = program.Op(SC_AddFP, {0});
        // Arguments lie below the frame pointer in the order passed, four bytes each: of three, a
        // is at -12, b at -8 and c at -4.
        program.Op(SC_LoadPM, {static_cast<uint32_t>(-12)});
        program.Op(SC_LoadG, {g + 4});
        // The store leaves the value on the stack, so the Pop after it is needed to keep the stack
        // level before the function returns.
        program.Op(SC_Store);
        program.Op(SC_Pop);
        program.Op(SC_LoadPM, {static_cast<uint32_t>(-4)});
        program.Op(SC_LoadG, {g + 8});
        program.Op(SC_Store);
        program.Op(SC_Pop);
        program.Op(SC_LoadV, {42});
        program.Op(SC_SUBFP, {0});
        program.Op(SC_RETNUM);
        sleepy = program.Op(SC_AddFP, {4});
        // Suspends with the four bytes of locals still reserved, so a host call stops in the
        // middle of the frame and the stack is not back where it began.
        program.Op(SC_SUSPEND);
        program.Op(SC_SUBFP, {4});
        program.Op(SC_RET);
        nested = program.Op(SC_AddFP, {0});
        program.Op(SC_LoadPM, {static_cast<uint32_t>(-4)});
        // Calls through the cell that binding filled; 1 and 4 describe one argument of four bytes.
        program.Op(SC_CallUF, {cell, 1, 4});
        program.Op(SC_LoadG, {g + 12});
        // No Pop follows: the stored value stays on the stack and is what SC_RETNUM returns.
        program.Op(SC_Store);
        program.Op(SC_SUBFP, {0});
        program.Op(SC_RETNUM);
        const uint32_t main = program.Op(SC_AddFP, {8});
        program.Op(SC_SUSPEND);
        program.Op(SC_LoadV, {5});
        program.Op(SC_LoadGM, {g});
        program.Op(SC_Add);
        program.Op(SC_SUBFP, {8});
        program.Op(SC_RETNUM);
        // The opcode of the first jump takes bytes 0 to 3, so its target is the word at 4.
        program.Patch(4, main);
        symbols.functions = {{"store", store}, {"sleepy", sleepy}, {"nested", nested}};
        symbols.namespaces = {NamespaceRefOf("Host", {FunctionRef("Twice", cell)})};
    }

    static int Twice(int argc, CScriptMachine* vm) {
        // Re-enters the engine from inside a user function.
        const int args[3] = {vm->GetArgInt(0) * 2, 0, 0};
        EXPECT_EQ(s_engine->Call("store", args, 3, nullptr), 0);
        // The argument is read again after the inner call, which fails the test if that call
        // disturbs the outer call's arguments.
        return vm->GetArgInt(0) * 2;
    }

    void SetUp() override {
        // Twice is a plain function pointer and receives just the machine, so it finds the engine
        // through this static. It must be set for each test, as each has its own engine.
        s_engine = &engine;
        CScriptNamespace* host = nullptr;
        engine.GetNamespace("Host", &host);
        host->AddFunction("Twice", Twice);
        // Host::Twice has to be registered by now: loading binds the cell, and a missing function
        // would make the load fail.
        ASSERT_EQ(LoadTestProgram(engine, program, symbols), 0);
    }

    int Global(int i) { return static_cast<int>(engine.Image().ReadWord(g + 4 * i)); }

    static CScriptEngineImpl* s_engine;
    WarningCapture warnings;
    TestProgram program;
    ProgramSymbols symbols;
    // Must stay declared after warnings: members are built in order of declaration, and this one
    // takes its sink from warnings. It is also destroyed first.
    CScriptEngineImpl engine{nullptr, warnings.Sink()};
    uint32_t g, cell, store, sleepy, nested;
};
CScriptEngineImpl* CallFixture::s_engine = nullptr;

TEST_F(CallFixture, CallPassesArgumentsInOrderAndYieldsZero) {
    const int args[3] = {1, 2, 3};
    // Starts at a value that is neither 0 nor 42, so the check shows that Call really writes the
    // result.
    int result = 77;
    EXPECT_EQ(engine.Call("store", args, 3, &result), 0);
    EXPECT_EQ(result, 0) << "the function's 42 does not reach the host";
    EXPECT_EQ(Global(1), 1);
    EXPECT_EQ(Global(2), 3);
    // An unknown function gives -1 without a warning, so a host can call optional script functions
    // blindly.
    EXPECT_EQ(engine.Call("Initialize", nullptr, 0, &result), -1);
    EXPECT_TRUE(warnings.Shown().empty());
}

TEST_F(CallFixture, MainResumesAfterHostCallsAndCallsWorkAfterItFinished) {
    auto& vm = engine.Machine();
    ASSERT_EQ(vm.Run(), 1);
    // Main is now suspended inside its own frame. A host call runs on the same machine and must
    // put these registers back, or main would resume in the wrong frame.
    const uint32_t sp = vm.SP(), fp = vm.FP(), p = vm.P();
    const int args[3] = {10, 0, 30};
    EXPECT_EQ(engine.Call("store", args, 3, nullptr), 0);
    EXPECT_EQ(vm.SP(), sp);
    EXPECT_EQ(vm.FP(), fp);
    EXPECT_EQ(vm.P(), p);
    // Main reads global[0] only after its suspend, so a change made by the host now still counts:
    // 5 + 100 = 105.
    engine.Image().WriteWord(g, 100);
    EXPECT_EQ(vm.Run(), 0);
    EXPECT_EQ(vm.GetResult(), 105);
    EXPECT_EQ(engine.Call("store", args, 3, nullptr), 0);
    EXPECT_TRUE(warnings.Shown().empty());
}

TEST_F(CallFixture, SuspendingHostCallWarnsAndRestoresTheMachine) {
    auto& vm = engine.Machine();
    ASSERT_EQ(vm.Run(), 1);
    // The instruction pointer matters here too, as sleepy stops halfway and would otherwise leave
    // the machine pointing into its body.
    const uint32_t sp = vm.SP(), fp = vm.FP(), p = vm.P(), ip = vm.IP();
    EXPECT_EQ(engine.Call("sleepy", nullptr, 0, nullptr), 1);
    ASSERT_EQ(warnings.Shown().size(), 1u);
    EXPECT_EQ(warnings.Shown()[0].first, "WARNING");
    EXPECT_EQ(warnings.Shown()[0].second, SJIS_STACK_MISMATCH);
    EXPECT_EQ(vm.SP(), sp);
    EXPECT_EQ(vm.FP(), fp);
    EXPECT_EQ(vm.P(), p);
    EXPECT_EQ(vm.IP(), ip);
    // Main finishes from its own suspend point rather than carrying on with sleepy; global[0] is
    // still 0, hence 5.
    EXPECT_EQ(vm.Run(), 0);
    EXPECT_EQ(vm.GetResult(), 5);
}

TEST_F(CallFixture, UserFunctionsCanCallScriptFunctionsNested) {
    const int x = 21;
    // With x = 21, Twice passes 42 to store, which puts it in global[1], and then returns 42,
    // which nested puts in global[3].
    EXPECT_EQ(engine.Call("nested", &x, 1, nullptr), 0);
    EXPECT_EQ(Global(1), 42) << "the inner call ran";
    EXPECT_EQ(Global(3), 42) << "the user function's value came back";
    EXPECT_TRUE(warnings.Shown().empty());
    // The suspended main program is unaffected.
    EXPECT_EQ(engine.Machine().Run(), 1);
    EXPECT_EQ(engine.Machine().Run(), 0);
    EXPECT_EQ(engine.Machine().GetResult(), 5);
}

struct BindCase {
    const char* what;
    std::vector<NamespaceRef> refs;
    // The two modes can report the same failure differently: a missing function is -1 when loading
    // but -3 when compiling, while a missing namespace is -2 in both.
    int loadResult;
    int compileResult;
    const char* logged;  // expected debug-log line (Shift-JIS), or nullptr
};

TEST(Binding, FailuresByModeAndTheirLogLines) {
    const uint32_t cell = 8;
    const std::vector<BindCase> cases = {
        {"bound", {NamespaceRefOf("Test", {FunctionRef("F", cell), NamespaceRefOf("In", {FunctionRef("G", cell)})})},
         0, 0, nullptr},
        {"top-level function", {FunctionRef("F", cell)}, -1, -1, nullptr},
        {"missing namespace", {NamespaceRefOf("Nope", {})}, -2, -2, "Nope" SJIS_NOT_FOUND},
        {"missing function", {NamespaceRefOf("Test", {FunctionRef("Nope", cell)})}, -1, -3,
         "Test::Nope" SJIS_NOT_FOUND},
        {"missing nested", {NamespaceRefOf("Test", {NamespaceRefOf("Gone", {})})}, -2, -2,
         "namespace Gone" SJIS_NOT_FOUND},
        {"missing inside nested", {NamespaceRefOf("Test", {NamespaceRefOf("In", {FunctionRef("X", cell)})})}, -1,
         -3, "In::X" SJIS_NOT_FOUND},
    };
    for (const BindCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (BindMode mode : {BindMode::Load, BindMode::Compile}) {
            // Every case and mode starts without a log, so the text read below comes from this
            // Bind alone. A file that does not exist reads as an empty string.
            remove("debug.txt");
            CScriptEngineImpl engine;
            CScriptNamespace* test = nullptr;
            engine.GetNamespace("Test", &test);
            test->AddFunction("F", ReturnsOne);
            CScriptNamespace* in = nullptr;
            test->AddNamespace("In", &in);
            in->AddFunction("G", ReturnsTwo);
            // Gives 16 bytes of code and 4 of data, so the cell at offset 8 lies inside the image
            // that Bind writes to.
            ASSERT_TRUE(engine.Image().Allocate(16, 4));
            const int result = engine.Bind(c.refs, mode);
            EXPECT_EQ(result, mode == BindMode::Load ? c.loadResult : c.compileResult);
            const std::string log = testfiles::ReadFile("debug.txt");
            // Log lines are expected when loading only; when compiling, the result code is the
            // sole report. A function at the top level fails without a line in either mode.
            if (mode == BindMode::Load && c.logged != nullptr) {
                EXPECT_NE(log.find(c.logged), std::string::npos) << log;
            } else {
                EXPECT_EQ(log, "");
            }
            if (result == 0) {
                // F and G share the cell in the bound case, and G is bound last, so its symbol is
                // the one that remains. The cast relies on pointers of 32 bits.
                EXPECT_EQ(engine.Image().ReadWord(cell),
                          reinterpret_cast<uint32_t>(in->FindFunction("G")));
            }
        }
    }
}

TEST(Load, MissingFileFailsWithOneAndLogsNothing) {
    CScriptEngineImpl engine;
    remove("debug.txt");
    // A damaged file also gives 1 but writes a log line; a missing one stays silent.
    EXPECT_EQ(engine.Load("no_such_program.ac"), 1);
    EXPECT_EQ(testfiles::ReadFile("debug.txt"), "");
}

TEST(Load, BindsCellsAndRunsMainCallingTheHost) {
    WarningCapture warnings;
    CScriptEngineImpl engine(nullptr, warnings.Sink());
    CScriptNamespace* ns = nullptr;
    engine.GetNamespace("Host", &ns);
    CScriptNamespace* inner = nullptr;
    ns->AddNamespace("Inner", &inner);
    inner->AddFunction("Two", ReturnsTwo);
    TestProgram program(64, 4);
    const uint32_t cell = program.Data(4);
    // The jump is two words long, so its target 8 is simply the next instruction, where main
    // begins.
    program.Op(SC_JMP, {8});
    program.Op(SC_AddFP, {0});
    program.Op(SC_CallUF, {cell, 0, 0});
    program.Op(SC_SUBFP, {0});
    program.Op(SC_RETNUM);
    ProgramSymbols symbols;
    symbols.functions = {{"main", 8}};
    symbols.namespaces = {NamespaceRefOf("Host", {NamespaceRefOf("Inner", {FunctionRef("Two", cell)})})};
    ASSERT_EQ(LoadTestProgram(engine, program, symbols), 0);
    EXPECT_EQ(engine.Machine().Run(), 0);
    // The 2 is the native function's value, passed through the cell and returned by main.
    EXPECT_EQ(engine.Machine().GetResult(), 2);
    uint32_t offset = 0;
    EXPECT_TRUE(engine.FindScriptFunction("main", &offset));
    EXPECT_EQ(offset, 8u);
    // A second load replaces the table.
    symbols.functions = {{"other", 8}};
    ASSERT_EQ(LoadTestProgram(engine, program, symbols), 0);
    EXPECT_FALSE(engine.FindScriptFunction("main", nullptr));
    EXPECT_TRUE(engine.FindScriptFunction("other", nullptr));
    EXPECT_EQ(engine.Unload(), 0);
    EXPECT_TRUE(engine.Image().Empty());
}

int g_compiles = 0;
int CountingCompiler(CScriptEngineImpl&, const char* path, int flags) {
    ++g_compiles;
    // Gives 0 only for the expected path and flags, so a 0 from Compile proves that both arrived
    // unchanged; 99 proves that a failure code is handed back as it is.
    return std::string(path) == "main.txt" && flags == CF_SAVE ? 0 : 99;
}

TEST(Compile, RunsTheCompilerTheEngineWasGiven) {
    // The counter is global, so it is reset here to keep the total right when the test is repeated
    // in one process.
    g_compiles = 0;
    CScriptEngineImpl given(&CountingCompiler);
    EXPECT_EQ(given.Compile("main.txt", CF_SAVE), 0);
    EXPECT_EQ(given.Compile("other.txt", CF_SAVE), 99);
    CScriptEngineImpl later;
    later.SetCompiler(&CountingCompiler);
    EXPECT_EQ(later.Compile("main.txt", CF_SAVE), 0);
    EXPECT_EQ(g_compiles, 3);
}

TEST(Compile, WithoutACompilerFailsWithItsOwnResultAndLogLine) {
    CScriptEngineImpl engine;
    remove("debug.txt");
    EXPECT_EQ(engine.Compile("main.txt", CF_SAVE), kCompileNoCompiler);
    // "CScriptEngine : コンパイラが組み込まれていないためコンパイルできません"
    EXPECT_EQ(testfiles::ReadFile("debug.txt"),
              "CScriptEngine : "
              "\x83\x52\x83\x93\x83\x70\x83\x43\x83\x89\x82\xaa\x91\x67\x82\xdd\x8d\x9e\x82\xdc"
              "\x82\xea\x82\xc4\x82\xa2\x82\xc8\x82\xa2\x82\xbd\x82\xdf\x83\x52\x83\x93\x83\x70"
              "\x83\x43\x83\x8b\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1" LOG_LINE_END);
}

}  // namespace
