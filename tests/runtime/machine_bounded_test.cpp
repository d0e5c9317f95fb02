// Bounded runs of programs that cannot be trusted: a step limit that stops
// endless code and lets the run go on later, code decoded only inside the
// program, words read and written only in the program and the stack, and no
// native function called.
#include <stdint.h>

#include <vector>

#include <gtest/gtest.h>

#include "plugin/CUserFunction.h"
#include "script/runtime/script_machine.h"
#include "test_program.h"

namespace {

// The program given to a machine of its own as the engine does it; the
// machine's warnings are collected.
struct Bounded {
    explicit Bounded(const TestProgram& program, bool combine = true)
        : machine(DecodedCode::kDefaultByteLimit, combine, warnings.Sink()) {
        EXPECT_TRUE(machine.AllocateStack(4096));
        program.Build(image);
        machine.SetProgram(image.Block());
        machine.PushBaseFrame();
    }
    uint32_t Base() const { return reinterpret_cast<uint32_t>(image.Block()); }
    ScriptRunLimits Limits(uint32_t steps) const { return {steps, Base(), Base() + image.TotalBytes()}; }
    int Run(uint32_t steps) { return machine.RunBounded(Limits(steps)); }
    uint32_t Global(uint32_t offset) const {
        uint32_t v;
        memcpy(&v, image.Block() + offset, 4);
        return v;
    }

    WarningCapture warnings;
    ProgramImage image;
    CScriptMachineImpl machine;
};

uint32_t At(const TestProgram& p) { return p.Here(); }

// Loops that never end, in the shapes the decoder treats differently: a jump
// to itself, a body whose backward jump is folded into the op before it, a
// conditional jump back, and a call whose function jumps back to the caller's
// loop head through a return.
struct EndlessLoop {
    const char* name;
    void (*build)(TestProgram& p, uint32_t counter);
};

const EndlessLoop kEndlessLoops[] = {
    {"jump to itself",
     [](TestProgram& p, uint32_t) {
         const uint32_t head = At(p);
         p.Op(SC_JMP, {head});
     }},
    {"counter and backward jump",
     [](TestProgram& p, uint32_t counter) {
         const uint32_t head = p.Op(SC_LoadG, {counter});
         p.Op(SC_Inc);
         p.Op(SC_Pop);
         p.Op(SC_JMP, {head});
     }},
    {"conditional jump back",
     [](TestProgram& p, uint32_t counter) {
         const uint32_t head = p.Op(SC_LoadG, {counter});
         p.Op(SC_Inc);
         p.Op(SC_Pop);
         p.Op(SC_LoadV, {1});
         p.Op(SC_JNZ, {head});
     }},
    {"call in a loop",
     [](TestProgram& p, uint32_t counter) {
         const uint32_t jump = p.Op(SC_JMP, {0});
         const uint32_t f = p.Op(SC_AddFP, {0});
         p.Op(SC_LoadG, {counter});
         p.Op(SC_Inc);
         p.Op(SC_Pop);
         p.Op(SC_SUBFP, {0});
         p.Op(SC_RET);
         const uint32_t head = At(p);
         p.Patch(jump + 4, head);
         p.Op(SC_Call, {8, f});
         p.Op(SC_Pop);
         p.Op(SC_JMP, {head});
     }},
};

TEST(MachineBounded, EndlessLoopsStopAtTheStepLimitAndGoOnWhenRunAgain) {
    for (const EndlessLoop& loop : kEndlessLoops) {
        SCOPED_TRACE(loop.name);
        TestProgram program(128, 4);
        const uint32_t counter = program.Data(4);
        loop.build(program, counter);
        Bounded b(program);
        const uint32_t codeEnd = b.Base() + 128;
        ASSERT_EQ(CScriptMachineImpl::kRunStepLimit, b.Run(1000));
        EXPECT_GE(b.machine.IP(), b.Base());
        EXPECT_LT(b.machine.IP(), codeEnd);
        const uint32_t first = b.Global(counter);
        ASSERT_EQ(CScriptMachineImpl::kRunStepLimit, b.Run(1000));
        // The second run went on counting where the first stopped.
        if (loop.build != kEndlessLoops[0].build) {
            EXPECT_GT(first, 100u);
            EXPECT_GT(b.Global(counter), first + 100u);
        }
        EXPECT_TRUE(b.warnings.Shown().empty());
    }
}

// Sum of 1..n by a loop: SC_LoadV n, counts down into a global.
TestProgram SumProgram(uint32_t n, uint32_t* sumOffset) {
    TestProgram p(128, 8);
    const uint32_t sum = p.Data(4);
    const uint32_t i = p.Data(4);
    *sumOffset = sum;
    p.Op(SC_LoadV, {n});
    p.Op(SC_LoadG, {i});
    p.Op(SC_Store);
    p.Op(SC_Pop);
    const uint32_t head = p.Op(SC_LoadGM, {i});
    const uint32_t exit = p.Op(SC_JZ, {0});
    p.Op(SC_LoadGM, {sum});
    p.Op(SC_LoadGM, {i});
    p.Op(SC_Add);
    p.Op(SC_LoadG, {sum});
    p.Op(SC_Store);
    p.Op(SC_Pop);
    p.Op(SC_LoadG, {i});
    p.Op(SC_Dec);
    p.Op(SC_Pop);
    p.Op(SC_JMP, {head});
    p.Patch(exit + 4, At(p));
    p.Op(SC_LoadGM, {sum});
    p.Op(SC_RETNUM);
    return p;
}

TEST(MachineBounded, ProgramsUnderTheLimitRunAsInRun) {
    for (const bool combine : {true, false}) {
        SCOPED_TRACE(combine ? "combined ops" : "one op per instruction");
        uint32_t sum = 0;
        const TestProgram program = SumProgram(100, &sum);
        Bounded b(program, combine);
        EXPECT_EQ(0, b.Run(100000));
        EXPECT_EQ(5050, b.machine.GetResult());
        EXPECT_EQ(5050u, b.Global(sum));
        EXPECT_EQ(b.machine.StackTop(), b.machine.SP());

        // The same in slices of 7 ops: every stop is at an op boundary from
        // which the run goes on unchanged.
        Bounded sliced(program, combine);
        int result = CScriptMachineImpl::kRunStepLimit;
        int slices = 0;
        while (result == CScriptMachineImpl::kRunStepLimit && slices < 10000) {
            result = sliced.Run(7);
            ++slices;
        }
        EXPECT_EQ(0, result);
        EXPECT_EQ(5050, sliced.machine.GetResult());
        EXPECT_GT(slices, 20);
    }
}

TEST(MachineBounded, StepsCountOpsExactly) {
    // One op per instruction: five instructions are five steps.
    TestProgram program(64, 0);
    program.Op(SC_LoadV, {4});
    program.Op(SC_LoadV, {3});
    program.Op(SC_Add);
    program.Op(SC_LoadV, {2});
    const uint32_t last = program.Op(SC_Mul);
    program.Op(SC_RETNUM);
    const struct {
        uint32_t steps;
        int expected;
        uint32_t ip;  // offset of IP afterwards when stopped
    } cases[] = {{6, 0, 0}, {5, CScriptMachineImpl::kRunStepLimit, last + 4},
                 {4, CScriptMachineImpl::kRunStepLimit, last}, {0, CScriptMachineImpl::kRunStepLimit, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        Bounded b(program, false);
        ASSERT_EQ(c.expected, b.Run(c.steps));
        if (c.expected == 0) {
            EXPECT_EQ(14, b.machine.GetResult());
        } else {
            EXPECT_EQ(b.Base() + c.ip, b.machine.IP());
        }
    }
}

// A word of the test itself, outside every program image.
uint32_t g_outside = 0x5A5A5A5A;

TEST(MachineBounded, WordsOutsideTheProgramAndStackAreNeverTouched) {
    const uint32_t outside = reinterpret_cast<uint32_t>(&g_outside);
    const struct {
        const char* name;
        bool store;  // write 7 through the address, else read it
        bool inside;  // the address is a global of the program
        int expected;
    } cases[] = {
        {"read inside", false, true, 0},
        {"write inside", true, true, 0},
        {"read outside", false, false, CScriptMachineImpl::kRunMemoryFault},
        {"write outside", true, false, CScriptMachineImpl::kRunMemoryFault},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_outside = 0x5A5A5A5A;
        TestProgram program(64, 4);
        const uint32_t global = program.Data(4);
        program.DataWord(global, 0x5A5A5A5A);
        // The address as an immediate, as a program computing a pointer has
        // it (SC_Store takes the address on top, the value below it).
        if (c.store) program.Op(SC_LoadV, {7});
        const uint32_t addressWord = program.Op(SC_LoadV, {0});
        program.Op(c.store ? SC_Store : SC_Ref);
        const uint32_t end = program.Op(SC_RETNUM);
        Bounded b(program);
        const uint32_t address = c.inside ? b.Base() + global : outside;
        memcpy(b.image.Block() + addressWord + 4, &address, 4);
        ASSERT_EQ(c.expected, b.Run(100));
        EXPECT_EQ(0x5A5A5A5Au, g_outside) << "a word outside was written";
        if (c.expected == 0) {
            EXPECT_EQ(c.store ? 7 : 0x5A5A5A5A, b.machine.GetResult());
            EXPECT_EQ(c.store ? 7u : 0x5A5A5A5Au, b.Global(global));
        } else {
            EXPECT_LT(b.machine.IP(), b.Base() + end);
        }
    }
}

TEST(MachineBounded, CodeOutsideTheProgramIsNotDecoded) {
    // Jumps and calls to just past the program, far away, and an instruction
    // cut by the program's end: each is an invalid instruction (a warning
    // and the end of the run), never a read outside.
    const uint32_t kFar = 0x40000000;
    const struct {
        const char* name;
        uint32_t opcode;
        bool farAway;
    } cases[] = {
        {"jump past the end", SC_JMP, false},
        {"jump far away", SC_JMP, true},
        {"call past the end", SC_Call, false},
        {"call far away", SC_Call, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestProgram program(16, 0);
        const uint32_t target = c.farAway ? kFar : 16;
        if (c.opcode == SC_Call) {
            program.Op(SC_Call, {8, target});
        } else {
            program.Op(SC_JMP, {target});
        }
        Bounded b(program);
        EXPECT_EQ(0, b.Run(100));
        EXPECT_EQ(1u, b.warnings.Shown().size());
        EXPECT_EQ(b.Base() + target, b.machine.IP());
    }

    // The last instruction's operand lies past the program's end.
    TestProgram cut(8, 0);
    cut.Op(SC_Pop);
    cut.Word(SC_LoadV);
    Bounded b(cut);
    EXPECT_EQ(0, b.Run(100));
    EXPECT_EQ(1u, b.warnings.Shown().size());
    EXPECT_EQ(b.Base() + 4, b.machine.IP());
}

TEST(MachineBounded, CodeEndingAtTheProgramsEndRunsAsItsInstructions) {
    // Shapes that combine when more code follows, here in the last bytes of
    // the program, where the decoder may not look ahead.
    TestProgram program(40, 0);
    program.Op(SC_LoadV, {30});
    program.Op(SC_LoadV, {12});
    program.Op(SC_Sub);  // 12 - 30
    program.Op(SC_LoadV, {2});
    program.Op(SC_Mul);
    program.Op(SC_Minus);
    program.Op(SC_RETNUM);
    ASSERT_EQ(40u, program.Here());
    Bounded b(program);
    EXPECT_EQ(0, b.Run(100));
    EXPECT_EQ(36, b.machine.GetResult());
}

int g_calls = 0;
int CountCall(int, CScriptMachine*) { return ++g_calls; }

class Function : public CUserFunction {
public:
    std::string* GetName(std::string* name) override { return name; }
    int GetType() override { return 1; }
    UserFunctionProc GetFunction() override { return CountCall; }
};

TEST(MachineBounded, NativeCallsEndTheRunUncalled) {
    Function function;
    TestProgram program(64, 4);
    const uint32_t cell = program.Data(4);
    program.DataWord(cell, reinterpret_cast<uint32_t>(static_cast<CUserFunction*>(&function)));
    program.Op(SC_LoadV, {1});
    const uint32_t call = program.Op(SC_CallUF, {cell, 1, 4});
    program.Op(SC_RETNUM);
    g_calls = 0;
    Bounded b(program);
    EXPECT_EQ(CScriptMachineImpl::kRunNativeCall, b.Run(100));
    EXPECT_EQ(0, g_calls);
    EXPECT_EQ(b.Base() + call, b.machine.IP());

    // The same machine in Run calls it: the ops decoded for the bounded run
    // are not reused.
    Bounded again(program);
    EXPECT_EQ(CScriptMachineImpl::kRunStepLimit, again.Run(0));
    EXPECT_EQ(0, again.machine.Run());
    EXPECT_EQ(1, g_calls);
    EXPECT_EQ(1, again.machine.GetResult());
}

// A bounded run reports when the program saw a word below SP that the run's
// own evaluation stack had used (what the fuzz harness leaves uncompared,
// since combined ops need not leave those words as the instructions do), and
// only then: not for the word just pushed, which every op must read right.
// P is SP at the start, so P - 4 is where the first push goes.
TEST(MachineBounded, WordsBelowSPLeftByTheRunAreReportedWhenSeen) {
    const uint32_t m4 = static_cast<uint32_t>(-4);
    struct SeenCase {
        const char* name;
        void (*emit)(TestProgram& p, uint32_t m4);
        bool seen;
    };
    const SeenCase cases[] = {
        {"the word just pushed", [](TestProgram& p, uint32_t m4) {
             p.Op(SC_LoadV, {3000});
             p.Op(SC_LoadPM, {m4});
             p.Op(SC_CmpLT);
             p.Op(SC_RETNUM);
         }, false},
        {"a word below SP the run never wrote", [](TestProgram& p, uint32_t m4) {
             p.Op(SC_LoadPM, {m4});
             p.Op(SC_RETNUM);
         }, false},
        {"a call with its argument, a local and a return", [](TestProgram& p, uint32_t m4) {
             const uint32_t toMain = p.Op(SC_JMP, {0});
             const uint32_t f = p.Op(SC_AddFP, {4});
             p.Op(SC_LoadPM, {m4});
             p.Op(SC_LoadF, {m4});
             p.Op(SC_Store);
             p.Op(SC_Pop);
             p.Op(SC_LoadFM, {m4});
             p.Op(SC_SUBFP, {4});
             p.Op(SC_RETNUM);
             p.Patch(toMain + 4, p.Here());
             p.Op(SC_LoadV, {9});
             p.Op(SC_Call, {12, f});
             p.Op(SC_RETNUM);
         }, false},
        {"a word below SP an expression left", [](TestProgram& p, uint32_t m4) {
             p.Op(SC_LoadV, {1});
             p.Op(SC_Pop);
             p.Op(SC_LoadPM, {m4});
             p.Op(SC_RETNUM);
         }, true},
        {"an element below SP an expression left", [](TestProgram& p, uint32_t) {
             p.Op(SC_LoadV, {1});
             p.Op(SC_LoadV, {2});
             p.Op(SC_Pop);
             p.Op(SC_Pop);
             p.Op(SC_LoadP, {static_cast<uint32_t>(-8)});
             p.Op(SC_Ref);
             p.Op(SC_RETNUM);
         }, true},
        // A call whose P lies two words below its frame: the return sets SP
        // below the frame, over words an expression left.
        {"a return to a frame below SP", [](TestProgram& p, uint32_t) {
             const uint32_t toMain = p.Op(SC_JMP, {0});
             const uint32_t f = p.Op(SC_RET);
             p.Patch(toMain + 4, p.Here());
             for (uint32_t v : {1u, 2u, 3u}) p.Op(SC_LoadV, {v});
             for (int i = 0; i < 3; ++i) p.Op(SC_Pop);
             p.Op(SC_Call, {static_cast<uint32_t>(-8), f});
             p.Op(SC_SUSPEND);
         }, true},
        {"a return to a frame below SP over words the run never wrote", [](TestProgram& p, uint32_t) {
             const uint32_t toMain = p.Op(SC_JMP, {0});
             const uint32_t f = p.Op(SC_RET);
             p.Patch(toMain + 4, p.Here());
             p.Op(SC_Call, {static_cast<uint32_t>(-8), f});
             p.Op(SC_SUSPEND);
         }, false},
    };
    for (const SeenCase& c : cases) {
        TestProgram program(128, 0);
        c.emit(program, m4);
        Bounded b(program, false);
        const int result = b.Run(1000);
        EXPECT_TRUE(result == 0 || result == 1) << c.name << ": " << result;
        EXPECT_EQ(c.seen, b.machine.ReadStackScratch()) << c.name;
    }
}

TEST(MachineBounded, UnusableLimitsAreRefused) {
    TestProgram program(16, 0);
    program.Op(SC_LoadV, {1});
    program.Op(SC_RETNUM);
    Bounded b(program);
    const uint32_t base = b.Base();
    const ScriptRunLimits cases[] = {{100, base, base}, {100, base, base + 3}, {100, base + 16, base}};
    for (const ScriptRunLimits& limits : cases) {
        EXPECT_EQ(CScriptMachineImpl::kRunRefused, b.machine.RunBounded(limits));
    }
    CScriptMachineImpl noStack;
    noStack.SetProgram(b.image.Block());
    EXPECT_EQ(CScriptMachineImpl::kRunRefused, noStack.RunBounded(b.Limits(100)));
    // The refusals changed nothing.
    EXPECT_EQ(0, b.Run(100));
    EXPECT_EQ(1, b.machine.GetResult());
}

}  // namespace
