// The virtual machine on hand-assembled programs.
#include <limits.h>

#include <gtest/gtest.h>

#include "plugin/CUserFunction.h"
#include "script/runtime/script_machine.h"
#include "test_program.h"

namespace {

class MachineTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(vm.AllocateStack(4096)); }

    // Gives the program to the machine as the engine does.
    void Start(const TestProgram& program) {
        program.Build(image);
        vm.SetProgram(image.Block());
        vm.PushBaseFrame();
    }

    WarningCapture warnings;
    ProgramImage image;
    CScriptMachineImpl vm;
};

// A machine of its own for one case of a table, started on the program as
// the engine starts one.
struct FreshMachine {
    explicit FreshMachine(const TestProgram& program) {
        EXPECT_TRUE(machine.AllocateStack(4096));
        program.Build(image);
        machine.SetProgram(image.Block());
        machine.PushBaseFrame();
    }
    ProgramImage image;
    CScriptMachineImpl machine;
};

struct BinaryCase {
    uint32_t op;
    int32_t t;  // left operand (top of stack)
    int32_t s;  // right operand
    int32_t expected;
};

TEST_F(MachineTest, BinaryInstructionsCombineTopAndSecond) {
    const BinaryCase cases[] = {
        {SC_Add, 5, 3, 8},          {SC_Add, INT_MAX, 1, INT_MIN},
        {SC_Sub, 5, 3, 2},          {SC_Sub, INT_MIN, 1, INT_MAX},
        {SC_Mul, -6, 7, -42},       {SC_Mul, 0x10000, 0x10000, 0},
        {SC_Div, -7, 2, -3},        {SC_Div, 7, -2, -3},
        {SC_Div, INT_MIN, -1, INT_MIN},
        {SC_Mod, -7, 2, -1},        {SC_Mod, 7, -2, 1},
        {SC_Mod, INT_MIN, -1, 0},
        {SC_And, 0xC, 0xA, 0x8},    {SC_Or, 0xC, 0xA, 0xE},     {SC_Xor, 0xC, 0xA, 0x6},
        {SC_LShift, 1, 33, 2},      {SC_LShift, -1, 31, INT_MIN},
        {SC_RShift, -8, 1, -4},     {SC_RShift, INT_MIN, 63, -1},
        {SC_CmpE, 4, 4, 1},         {SC_CmpE, 4, 5, 0},
        {SC_CmpNE, 4, 5, 1},        {SC_CmpNE, 4, 4, 0},
        {SC_CmpGT, -1, 1, 0},       {SC_CmpGT, 2, 1, 1},
        {SC_CmpGE, 1, 1, 1},        {SC_CmpGE, -2, 1, 0},
        {SC_CmpLT, -1, 1, 1},       {SC_CmpLT, 1, 1, 0},
        {SC_CmpLE, 1, 1, 1},        {SC_CmpLE, 2, -1, 0},
        {SC_LogAnd, 2, -5, 1},      {SC_LogAnd, 0, 5, 0},       {SC_LogAnd, 5, 0, 0},
        {SC_LogOr, 0, 0, 0},        {SC_LogOr, 0, -3, 1},
    };
    for (const BinaryCase& c : cases) {
        SCOPED_TRACE(std::string(GetInstructionName(c.op)) + " T=" + std::to_string(c.t) + " S=" +
                     std::to_string(c.s));
        TestProgram program(64, 0);
        program.Op(SC_LoadV, {static_cast<uint32_t>(c.s)});  // right operand first
        program.Op(SC_LoadV, {static_cast<uint32_t>(c.t)});
        program.Op(c.op);
        program.Op(SC_RETNUM);
        FreshMachine fresh(program);
        CScriptMachineImpl& machine = fresh.machine;
        EXPECT_EQ(machine.Run(), 0);
        EXPECT_EQ(machine.GetResult(), c.expected);
        EXPECT_EQ(machine.SP(), machine.StackTop());
    }
    EXPECT_TRUE(WarningCapture::Shown().empty());
}

TEST_F(MachineTest, UnaryInstructions) {
    const struct { uint32_t op; int32_t t; int32_t expected; } cases[] = {
        {SC_Not, 0, 1}, {SC_Not, -9, 0}, {SC_Minus, 5, -5}, {SC_Minus, INT_MIN, INT_MIN},
    };
    for (const auto& c : cases) {
        TestProgram program(32, 0);
        program.Op(SC_LoadV, {static_cast<uint32_t>(c.t)});
        program.Op(c.op);
        program.Op(SC_RETNUM);
        FreshMachine fresh(program);
        CScriptMachineImpl& machine = fresh.machine;
        EXPECT_EQ(machine.Run(), 0);
        EXPECT_EQ(machine.GetResult(), c.expected) << GetInstructionName(c.op) << " " << c.t;
    }
}

TEST_F(MachineTest, DivisionByZeroWarnsLeavesZeroAndGoesOn) {
    for (uint32_t op : {SC_Div, SC_Mod}) {
        WarningCapture::Shown().clear();
        TestProgram program(64, 0);
        program.Op(SC_LoadV, {0});   // S
        program.Op(SC_LoadV, {42});  // T
        program.Op(op);
        program.Op(SC_LoadV, {7});
        program.Op(SC_Add);  // proves execution went on with 0 in place of the quotient
        program.Op(SC_RETNUM);
        FreshMachine fresh(program);
        CScriptMachineImpl& machine = fresh.machine;
        EXPECT_EQ(machine.Run(), 0);
        EXPECT_EQ(machine.GetResult(), 7);
        ASSERT_EQ(WarningCapture::Shown().size(), 1u);
        EXPECT_EQ(WarningCapture::Shown()[0].first, "WARNING");
        EXPECT_EQ(WarningCapture::Shown()[0].second, SJIS_DIVISION_BY_ZERO);
    }
}

TEST_F(MachineTest, StoreLeavesValueIncDecLeaveAddressGlobalsMayBeUnaligned) {
    TestProgram program(128, 16);
    program.String("ab");  // packs the next data item to an odd offset
    const uint32_t g = program.Data(4);
    ASSERT_NE(g % 4, 0u);
    // a = (g = 3) ; then ++g twice, --g once: value must be 4, and the stack
    // must hold the address after SC_Inc.
    program.Op(SC_LoadV, {3});
    program.Op(SC_LoadG, {g});
    program.Op(SC_Store);       // leaves 3
    program.Op(SC_LoadG, {g});
    program.Op(SC_Inc);         // leaves the address
    program.Op(SC_Inc);
    program.Op(SC_Dec);
    program.Op(SC_Ref);         // value at the address: 4
    program.Op(SC_Add);         // 3 + 4
    program.Op(SC_LoadGM, {g});
    program.Op(SC_LoadV, {100});
    program.Op(SC_Mul);
    program.Op(SC_Add);         // 7 + 400
    program.Op(SC_RETNUM);
    Start(program);
    EXPECT_EQ(vm.Run(), 0);
    EXPECT_EQ(vm.GetResult(), 407);
    EXPECT_EQ(image.ReadWord(g), 4u);
}

TEST_F(MachineTest, ConditionalJumpsAlwaysPopTheirCondition) {
    // Each jump is taken or not; the depth afterwards is checked by returning
    // the marker pushed first.
    const struct { uint32_t op; uint32_t condition; int expected; } cases[] = {
        {SC_JZ, 0, 2}, {SC_JZ, 5, 1}, {SC_JNZ, 5, 2}, {SC_JNZ, 0, 1},
    };
    for (const auto& c : cases) {
        TestProgram program(64, 0);
        program.Op(SC_LoadV, {c.condition});
        const uint32_t jump = program.Op(c.op, {0});
        program.Op(SC_LoadV, {1});
        program.Op(SC_RETNUM);
        program.Patch(jump + 4, program.Here());
        program.Op(SC_LoadV, {2});
        program.Op(SC_RETNUM);
        FreshMachine fresh(program);
        CScriptMachineImpl& machine = fresh.machine;
        EXPECT_EQ(machine.Run(), 0);
        EXPECT_EQ(machine.GetResult(), c.expected);
        EXPECT_EQ(machine.SP(), machine.StackTop()) << "the condition was not popped";
    }
}

TEST_F(MachineTest, ScriptCallPassesParametersAndReturnsOneWord) {
    TestProgram program(256, 0);
    program.Op(SC_JMP, {0});  // to main
    // f(a, b) = a * 100 + b ; records P and SP through locals-free checks.
    const uint32_t f = program.Op(SC_AddFP, {0});
    program.Op(SC_LoadPM, {static_cast<uint32_t>(-8)});  // a
    program.Op(SC_LoadV, {100});
    program.Op(SC_Mul);
    program.Op(SC_LoadPM, {static_cast<uint32_t>(-4)});  // b
    program.Op(SC_Add);
    program.Op(SC_SUBFP, {0});
    program.Op(SC_RETNUM);
    // g() returns with SC_RET: yields 0.
    const uint32_t g = program.Op(SC_AddFP, {0});
    program.Op(SC_SUBFP, {0});
    program.Op(SC_RET);
    const uint32_t main = program.Op(SC_AddFP, {8});
    program.Op(SC_LoadV, {20});
    program.Op(SC_LoadV, {10});
    program.Op(SC_Call, {16, f});
    program.Op(SC_LoadV, {99});
    program.Op(SC_Call, {12, g});  // one argument, ignored
    program.Op(SC_Add);            // 1020 + 0
    program.Op(SC_SUBFP, {8});
    program.Op(SC_RETNUM);
    program.Patch(4, main);
    Start(program);
    const uint32_t s = vm.SP();
    EXPECT_EQ(vm.Run(), 0);
    EXPECT_EQ(vm.GetResult(), 1020);
    EXPECT_EQ(vm.SP(), s + 4);  // the base frame word is gone
    EXPECT_EQ(vm.FP(), vm.StackBottom());
}

TEST_F(MachineTest, SuspendKeepsStackFrameAndParameterRegistersForTheNextRun) {
    TestProgram program(128, 4);
    const uint32_t global = program.Data(4);
    program.Op(SC_AddFP, {12});
    program.Op(SC_LoadV, {40});  // the local at FP - 4 = 40
    program.Op(SC_LoadF, {static_cast<uint32_t>(-4)});
    program.Op(SC_Store);
    program.Op(SC_Pop);
    program.Op(SC_LoadV, {5});  // left on the evaluation stack across the suspend
    program.Op(SC_SUSPEND);
    const uint32_t resume = program.Here();
    program.Op(SC_LoadFM, {static_cast<uint32_t>(-4)});  // through FP
    program.Op(SC_Add);                                   // with what SP left
    program.Op(SC_LoadG, {global});
    program.Op(SC_Store);
    program.Op(SC_Pop);
    program.Op(SC_LoadP, {0});  // the value of P itself
    program.Op(SC_SUBFP, {12});
    program.Op(SC_RETNUM);
    Start(program);
    EXPECT_EQ(vm.Run(), 1);
    const uint32_t sp = vm.SP(), fp = vm.FP(), p = vm.P();
    EXPECT_EQ(vm.IP(), reinterpret_cast<uintptr_t>(image.Block()) + resume);
    EXPECT_EQ(fp, vm.StackBottom() + 12);
    EXPECT_EQ(*reinterpret_cast<int32_t*>(sp), 5);
    EXPECT_EQ(p, sp + 4) << "P is the base frame's word, just above the 5";
    EXPECT_EQ(vm.Run(), 0);
    EXPECT_EQ(image.ReadWord(global), 45u) << "the 5 on the stack plus the local 40";
    EXPECT_EQ(static_cast<uint32_t>(vm.GetResult()), p) << "P at the end is P at the suspend";
    EXPECT_EQ(vm.SP(), sp + 8);  // the 5 and the base frame word are gone
    EXPECT_EQ(vm.FP(), fp - 12);
}

int g_args[3];

class FakeFunction : public CUserFunction {
public:
    explicit FakeFunction(UserFunctionProc f) : f_(f) {}
    std::string* GetName(std::string* name) override { return name; }
    int GetType() override { return 1; }
    UserFunctionProc GetFunction() override { return f_; }

private:
    UserFunctionProc f_;
};

int ReadThree(int argc, CScriptMachine* vm) {
    const uint32_t sp = reinterpret_cast<uint32_t>(vm->GetSP());
    for (int i = 0; i < 3; ++i) {
        g_args[i] = vm->GetArgInt(i);
        EXPECT_EQ(*reinterpret_cast<int*>(sp + 4 * i), g_args[i]);
    }
    return argc * 1000;
}

TEST_F(MachineTest, UserFunctionReadsArgumentsFromSPAndItsValueReplacesThem) {
    FakeFunction function(ReadThree);
    TestProgram program(64, 8);
    const uint32_t cell = program.Data(4);
    program.DataWord(cell, reinterpret_cast<uint32_t>(static_cast<CUserFunction*>(&function)));
    program.Op(SC_LoadV, {77});  // marker below the arguments
    program.Op(SC_LoadV, {3});
    program.Op(SC_LoadV, {2});
    program.Op(SC_LoadV, {1});
    program.Op(SC_CallUF, {cell, 3, 12});
    program.Op(SC_Add);  // 3000 + 77
    program.Op(SC_RETNUM);
    Start(program);
    EXPECT_EQ(vm.Run(), 0);
    EXPECT_EQ(vm.GetResult(), 3077);
    EXPECT_EQ(g_args[0], 1);
    EXPECT_EQ(g_args[1], 2);
    EXPECT_EQ(g_args[2], 3);
}

TEST_F(MachineTest, UnboundNativeCellEndsTheRunInsteadOfCallingNull) {
    TestProgram program(32, 4);
    const uint32_t cell = program.Data(4);
    program.Op(SC_CallUF, {cell, 0, 0});
    program.Op(SC_RETNUM);
    Start(program);
    EXPECT_EQ(vm.Run(), 0);
    EXPECT_EQ(WarningCapture::Shown().size(), 1u);
}

TEST_F(MachineTest, StackOverflowIsReportedBeforeAnyWriteLeavesTheBlock) {
    // Endless pushes, and endless recursion (two words per call). ASan checks
    // that nothing is written outside the allocation.
    for (int variant = 0; variant < 2; ++variant) {
        WarningCapture::Shown().clear();
        TestProgram program(32, 0);
        if (variant == 0) {
            program.Op(SC_LoadV, {1});
            program.Op(SC_JMP, {0});
        } else {
            program.Op(SC_Call, {8, 0});
        }
        FreshMachine fresh(program);
        CScriptMachineImpl& machine = fresh.machine;
        EXPECT_EQ(machine.Run(), 0);
        ASSERT_EQ(WarningCapture::Shown().size(), 1u);
        EXPECT_EQ(WarningCapture::Shown()[0].first, "WARNING");
        EXPECT_EQ(WarningCapture::Shown()[0].second, SJIS_STACK_FAULT);
        EXPECT_LT(machine.SP(), machine.StackBottom());
        EXPECT_GE(machine.SP(), machine.StackBottom() - 8);
    }
}

TEST_F(MachineTest, FrameGrowingPastTheStackIsAStackFault) {
    TestProgram program(32, 0);
    program.Op(SC_AddFP, {4096});
    program.Op(SC_LoadV, {1});
    program.Op(SC_RETNUM);
    Start(program);
    EXPECT_EQ(vm.Run(), 0);
    ASSERT_EQ(WarningCapture::Shown().size(), 1u);
    EXPECT_EQ(WarningCapture::Shown()[0].second, SJIS_STACK_FAULT);
}

TEST_F(MachineTest, OpcodesOutsideTheSetEndTheRun) {
    for (uint32_t bad : {0u, 43u, 0xFFFFFFFFu}) {
        WarningCapture::Shown().clear();
        TestProgram program(16, 0);
        program.Word(bad);
        FreshMachine fresh(program);
        CScriptMachineImpl& machine = fresh.machine;
        EXPECT_EQ(machine.Run(), 0);
        EXPECT_EQ(WarningCapture::Shown().size(), 1u);
        EXPECT_EQ(machine.IP(), reinterpret_cast<uint32_t>(fresh.image.Block()));
    }
}

TEST_F(MachineTest, HostStackOperations) {
    const uint32_t top = vm.StackTop();
    EXPECT_EQ(vm.SP(), top);
    EXPECT_EQ(vm.P(), top);
    EXPECT_EQ(vm.FP(), vm.StackBottom());
    const int words[3] = {1, 2, 3};
    vm.PushArray(words, 3);
    EXPECT_EQ(vm.GetArgInt(0), 1);
    EXPECT_EQ(vm.GetArgInt(2), 3);
    vm.Push(9);
    EXPECT_EQ(vm.GetArgInt(0), 9);
    vm.Pop();
    EXPECT_EQ(vm.PopN(3), 3);
    EXPECT_EQ(vm.SP(), top);
    int dummy;
    vm.SetIP(&dummy);
    vm.PushFrame();
    EXPECT_EQ(vm.SP(), top - 8);
    EXPECT_EQ(static_cast<uint32_t>(vm.GetArgInt(0)), top);  // P
    vm.SetIP(nullptr);
    vm.PopFrame();
    EXPECT_EQ(vm.GetIP(), &dummy);
    EXPECT_EQ(vm.SP(), top);
    // Host pushes far below the block are dropped rather than written.
    std::vector<int> many(2000, 5);
    vm.PushArray(many.data(), 2000);
    EXPECT_LT(vm.SP(), vm.StackBottom());
}

}  // namespace
