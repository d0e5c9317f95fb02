// The virtual machine on hand-assembled programs.
#include <limits.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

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
    CScriptMachineImpl vm{warnings.Sink()};
};

// A machine of its own for one case of a table, started on the program as
// the engine starts one, with a warning capture of its own.
// combine false runs every instruction as an op of its own, the reference
// that the combined ops (decoded_code.h) must match.
struct FreshMachine {
    explicit FreshMachine(const TestProgram& program, bool combine = true,
                          size_t decodedBytes = DecodedCode::kDefaultByteLimit)
        : machine(decodedBytes, combine, warnings.Sink()) {
        EXPECT_TRUE(machine.AllocateStack(4096));
        program.Build(image);
        machine.SetProgram(image.Block());
        machine.PushBaseFrame();
    }
    WarningCapture warnings;
    ProgramImage image;
    CScriptMachineImpl machine;
};

// What a run leaves that a program or the host can see.
struct RunOutcome {
    int run = 0;
    int result = 0;
    uint32_t sp = 0, fp = 0, p = 0, ip = 0;  // relative to the stack top and image
    std::vector<std::string> warnings;
    // From SP (at most 16 words) to the stack top; a word that is an address
    // in the stack block or the image as its offset there, tagged.
    std::vector<int64_t> stackWords;
    std::vector<uint8_t> data;         // the image after the code

    bool operator==(const RunOutcome& o) const {
        return run == o.run && result == o.result && sp == o.sp && fp == o.fp && p == o.p && ip == o.ip &&
               warnings == o.warnings && stackWords == o.stackWords && data == o.data;
    }
};

std::ostream& operator<<(std::ostream& out, const RunOutcome& o) {
    out << "run " << o.run << " result " << o.result << " top-SP " << o.sp << " top-FP " << o.fp << " top-P "
        << o.p << " IP " << o.ip << " warnings " << o.warnings.size() << " stack";
    for (int64_t w : o.stackWords) out << ' ' << w;
    return out;
}

// Runs the program once on a machine of its own.
RunOutcome RunOnce(const TestProgram& program, bool combine, size_t decodedBytes = DecodedCode::kDefaultByteLimit) {
    FreshMachine fresh(program, combine, decodedBytes);
    CScriptMachineImpl& m = fresh.machine;
    RunOutcome o;
    o.run = m.Run();
    o.result = m.GetResult();
    const uint32_t top = m.StackTop();
    const uint32_t base = reinterpret_cast<uint32_t>(fresh.image.Block());
    o.sp = top - m.SP();
    o.fp = top - m.FP();
    o.p = top - m.P();
    o.ip = m.IP() - base;
    for (const auto& w : fresh.warnings.Shown()) o.warnings.push_back(w.second);
    const uint32_t bottom = m.StackBottom();
    for (uint32_t a = m.SP() < top - 64 ? top - 64 : m.SP(); a < top; a += 4) {
        const uint32_t w = *reinterpret_cast<uint32_t*>(a);
        if (w >= bottom && w <= top) {
            o.stackWords.push_back((int64_t{1} << 40) + (w - bottom));
        } else if (w >= base && w < base + fresh.image.TotalBytes()) {
            o.stackWords.push_back((int64_t{2} << 40) + (w - base));
        } else {
            o.stackWords.push_back(w);
        }
    }
    o.data.assign(fresh.image.Block() + fresh.image.CodeBytes(), fresh.image.Block() + fresh.image.TotalBytes());
    return o;
}

struct BinaryCase {
    uint32_t op;
    int32_t t;  // left operand (top of stack)
    int32_t s;  // right operand
    int32_t expected;
};

// The shapes of code in which a two-operand instruction meets its operands:
// each is decoded into a different op (decoded_code.h), and all must give the
// instruction's result.
enum class Shape {
    Stack,         // both operands computed on the stack
    ValueT,        // T an immediate
    LocalT,        // T a local variable
    ParamT,        // T a parameter
    GlobalT,       // T a global variable
    TwoValues,     // both operands variables or immediates
    ValueFirst,    // both operands values, S (pushed first) an immediate
    SetStack,      // the result assigned to a variable, operands from the stack
    SetValueT,     // the same with T an immediate
    SetTwoValues,  // the same with both operands variables or immediates
    SetValueFirst, // the same with S an immediate
    JumpApart,     // a comparison, then SC_JZ as an instruction of its own
    JumpStack,     // a comparison with its SC_JZ, operands from the stack
    JumpValueT,    // the same with T an immediate
    JumpLocalT,    // T a local variable
    JumpParamT,    // T a parameter
    JumpGlobalT,   // T a global variable
    JumpTwoValues, // both operands variables or immediates
    JumpValueFirst // S an immediate, T a variable
};
const std::vector<Shape> kValueShapes = {Shape::Stack,     Shape::ValueT,   Shape::LocalT,    Shape::ParamT,
                                  Shape::GlobalT,   Shape::TwoValues, Shape::ValueFirst, Shape::SetStack,
                                  Shape::SetValueT, Shape::SetTwoValues, Shape::SetValueFirst};
const std::vector<Shape> kJumpShapes = {Shape::JumpApart,  Shape::JumpStack,   Shape::JumpValueT,   Shape::JumpLocalT,
                                 Shape::JumpParamT, Shape::JumpGlobalT, Shape::JumpTwoValues,
                                 Shape::JumpValueFirst};

// A program that applies op to T = t and S = s in the given shape and returns
// the result (jump shapes: 1 when SC_JZ does not jump, else 0).
TestProgram BinaryProgram(uint32_t op, int32_t t, int32_t s, Shape shape) {
    TestProgram program(256, 16);
    const uint32_t gs = program.Data(4), gt = program.Data(4), gr = program.Data(4);
    program.DataWord(gs, static_cast<uint32_t>(s));
    program.DataWord(gt, static_cast<uint32_t>(t));
    const uint32_t tv = static_cast<uint32_t>(t);
    const auto stackS = [&] {  // S through an address: not a value operand
        program.Op(SC_LoadG, {gs});
        program.Op(SC_Ref);
    };
    const auto finish = [&](bool jump) {
        if (!jump) {
            program.Op(SC_RETNUM);
            return;
        }
        const uint32_t jz = program.Op(SC_JZ, {0});
        program.Op(SC_LoadV, {1});
        program.Op(SC_RETNUM);
        program.Patch(jz + 4, program.Here());
        program.Op(SC_LoadV, {0});
        program.Op(SC_RETNUM);
    };
    const auto assign = [&] {
        program.Op(SC_LoadG, {gr});
        program.Op(SC_Store);
        program.Op(SC_Pop);
        program.Op(SC_LoadGM, {gr});
        program.Op(SC_RETNUM);
    };
    switch (shape) {
    case Shape::Stack:
    case Shape::JumpStack:
        stackS();
        program.Op(SC_LoadG, {gt});
        program.Op(SC_Ref);
        program.Op(op);
        finish(shape == Shape::JumpStack);
        break;
    case Shape::JumpApart: {
        stackS();
        program.Op(SC_LoadG, {gt});
        program.Op(SC_Ref);
        program.Op(op);
        const uint32_t jump = program.Op(SC_JMP, {0});
        program.Patch(jump + 4, program.Here());
        finish(true);
        break;
    }
    case Shape::ValueT:
    case Shape::JumpValueT:
        stackS();
        program.Op(SC_LoadV, {tv});
        program.Op(op);
        finish(shape == Shape::JumpValueT);
        break;
    case Shape::LocalT:
    case Shape::JumpLocalT: {
        program.Op(SC_AddFP, {4});
        program.Op(SC_LoadV, {tv});
        program.Op(SC_LoadF, {static_cast<uint32_t>(-4)});
        program.Op(SC_Store);
        program.Op(SC_Pop);
        stackS();
        program.Op(SC_LoadFM, {static_cast<uint32_t>(-4)});
        program.Op(op);
        if (shape == Shape::LocalT) {
            program.Op(SC_SUBFP, {4});
            program.Op(SC_RETNUM);
        } else {
            finish(true);  // the run ends with FP still raised: nothing checks it
        }
        break;
    }
    case Shape::ParamT:
    case Shape::JumpParamT: {
        const uint32_t toMain = program.Op(SC_JMP, {0});
        const uint32_t f = program.Op(SC_AddFP, {0});
        stackS();
        program.Op(SC_LoadPM, {static_cast<uint32_t>(-4)});
        program.Op(op);
        if (shape == Shape::ParamT) {
            program.Op(SC_SUBFP, {0});
            program.Op(SC_RETNUM);
        } else {
            const uint32_t jz = program.Op(SC_JZ, {0});
            program.Op(SC_LoadV, {1});
            program.Op(SC_SUBFP, {0});
            program.Op(SC_RETNUM);
            program.Patch(jz + 4, program.Here());
            program.Op(SC_LoadV, {0});
            program.Op(SC_SUBFP, {0});
            program.Op(SC_RETNUM);
        }
        program.Patch(toMain + 4, program.Here());
        program.Op(SC_LoadV, {tv});
        program.Op(SC_Call, {12, f});
        program.Op(SC_RETNUM);
        break;
    }
    case Shape::GlobalT:
    case Shape::JumpGlobalT:
        stackS();
        program.Op(SC_LoadGM, {gt});
        program.Op(op);
        finish(shape == Shape::JumpGlobalT);
        break;
    case Shape::TwoValues:
    case Shape::JumpTwoValues:
        program.Op(SC_LoadGM, {gs});
        program.Op(SC_LoadV, {tv});
        program.Op(op);
        finish(shape == Shape::JumpTwoValues);
        break;
    case Shape::ValueFirst:
    case Shape::JumpValueFirst:
        program.Op(SC_LoadV, {static_cast<uint32_t>(s)});
        program.Op(SC_LoadGM, {gt});
        program.Op(op);
        finish(shape == Shape::JumpValueFirst);
        break;
    case Shape::SetStack:
        stackS();
        program.Op(SC_LoadG, {gt});
        program.Op(SC_Ref);
        program.Op(op);
        assign();
        break;
    case Shape::SetValueT:
        stackS();
        program.Op(SC_LoadV, {tv});
        program.Op(op);
        assign();
        break;
    case Shape::SetTwoValues:
        program.Op(SC_LoadGM, {gs});
        program.Op(SC_LoadGM, {gt});
        program.Op(op);
        assign();
        break;
    case Shape::SetValueFirst:
        program.Op(SC_LoadV, {static_cast<uint32_t>(s)});
        program.Op(SC_LoadGM, {gt});
        program.Op(op);
        assign();
        break;
    }
    return program;
}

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
        const bool compare = c.op >= SC_CmpE && c.op <= SC_CmpLE;
        for (const Shape shape : compare ? kJumpShapes : kValueShapes) {
            for (const bool combine : {true, false}) {
                SCOPED_TRACE(std::string(GetInstructionName(c.op)) + " T=" + std::to_string(c.t) + " S=" +
                             std::to_string(c.s) + " shape " + std::to_string(static_cast<int>(shape)) +
                             (combine ? " combined" : " one op per instruction"));
                FreshMachine fresh(BinaryProgram(c.op, c.t, c.s, shape), combine);
                CScriptMachineImpl& machine = fresh.machine;
                EXPECT_EQ(machine.Run(), 0);
                EXPECT_EQ(machine.GetResult(), c.expected);
                EXPECT_EQ(machine.SP(), machine.StackTop());
                EXPECT_TRUE(fresh.warnings.Shown().empty());
            }
        }
        if (compare) {  // the comparisons' values too, outside a jump
            for (const Shape shape : kValueShapes) {
                FreshMachine fresh(BinaryProgram(c.op, c.t, c.s, shape));
                EXPECT_EQ(fresh.machine.Run(), 0);
                EXPECT_EQ(fresh.machine.GetResult(), c.expected)
                    << GetInstructionName(c.op) << " shape " << static_cast<int>(shape);
                EXPECT_TRUE(fresh.warnings.Shown().empty());
            }
        }
    }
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
        ASSERT_EQ(fresh.warnings.Shown().size(), 1u);
        EXPECT_EQ(fresh.warnings.Shown()[0].first, "WARNING");
        EXPECT_EQ(fresh.warnings.Shown()[0].second, SJIS_DIVISION_BY_ZERO);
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
    EXPECT_EQ(warnings.Shown().size(), 1u);
}

TEST_F(MachineTest, StackOverflowIsReportedBeforeAnyWriteLeavesTheBlock) {
    // Endless pushes, and endless recursion (two words per call). ASan checks
    // that nothing is written outside the allocation.
    for (int variant = 0; variant < 2; ++variant) {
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
        ASSERT_EQ(fresh.warnings.Shown().size(), 1u);
        EXPECT_EQ(fresh.warnings.Shown()[0].first, "WARNING");
        EXPECT_EQ(fresh.warnings.Shown()[0].second, SJIS_STACK_FAULT);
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
    ASSERT_EQ(warnings.Shown().size(), 1u);
    EXPECT_EQ(warnings.Shown()[0].second, SJIS_STACK_FAULT);
}

TEST_F(MachineTest, OpcodesOutsideTheSetEndTheRun) {
    for (uint32_t bad : {0u, 43u, 0xFFFFFFFFu}) {
        TestProgram program(16, 0);
        program.Word(bad);
        FreshMachine fresh(program);
        CScriptMachineImpl& machine = fresh.machine;
        EXPECT_EQ(machine.Run(), 0);
        EXPECT_EQ(fresh.warnings.Shown().size(), 1u);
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

class MachineCombined : public ::testing::Test {
protected:
    WarningCapture warnings;
};

// Combined ops push before the instructions they stand for pop again, so the
// stack check before each of those instructions must still fault exactly
// there: with the stack filled to every depth around each shape, a run gives
// what one op per instruction gives (warning, SP, FP, P, IP, stack words,
// data).
TEST_F(MachineCombined, StackFaultsComeAtTheSameInstruction) {
    struct ShapeCase {
        const char* name;
        int pushes;  // words pushed before the shape
        std::function<void(TestProgram&, uint32_t global)> emit;
    };
    const uint32_t local = static_cast<uint32_t>(-8);
    const ShapeCase shapes[] = {
        {"store local, pop", 1, [&](TestProgram& p, uint32_t) {
             p.Op(SC_LoadF, {local}); p.Op(SC_Store); p.Op(SC_Pop); }},
        {"store local", 1, [&](TestProgram& p, uint32_t) { p.Op(SC_LoadF, {local}); p.Op(SC_Store); }},
        {"store parameter, pop", 1, [&](TestProgram& p, uint32_t) {
             p.Op(SC_LoadP, {static_cast<uint32_t>(-2000)}); p.Op(SC_Store); p.Op(SC_Pop); }},
        {"store global, pop", 1, [&](TestProgram& p, uint32_t g) {
             p.Op(SC_LoadG, {g}); p.Op(SC_Store); p.Op(SC_Pop); }},
        {"increment local", 0, [&](TestProgram& p, uint32_t) {
             p.Op(SC_LoadF, {local}); p.Op(SC_Inc); p.Op(SC_Pop); }},
        {"decrement global", 0, [&](TestProgram& p, uint32_t g) {
             p.Op(SC_LoadG, {g}); p.Op(SC_Dec); p.Op(SC_Pop); }},
        {"immediate operand", 1, [&](TestProgram& p, uint32_t) { p.Op(SC_LoadV, {5}); p.Op(SC_Sub); }},
        {"local operand", 1, [&](TestProgram& p, uint32_t) { p.Op(SC_LoadFM, {local}); p.Op(SC_Add); }},
        {"global operand, jump", 1, [&](TestProgram& p, uint32_t g) {
             p.Op(SC_LoadGM, {g}); p.Op(SC_CmpLT); p.Op(SC_JZ, {p.Here() + 8}); }},
        {"two operands", 0, [&](TestProgram& p, uint32_t) {
             p.Op(SC_LoadV, {1}); p.Op(SC_LoadFM, {local}); p.Op(SC_Xor); }},
        {"two operands, jump", 0, [&](TestProgram& p, uint32_t) {
             p.Op(SC_LoadV, {1}); p.Op(SC_LoadV, {2}); p.Op(SC_CmpGE); p.Op(SC_JZ, {p.Here() + 8}); }},
        {"two operands pushed", 0, [&](TestProgram& p, uint32_t) {
             p.Op(SC_LoadV, {1}); p.Op(SC_LoadPM, {0}); p.Op(SC_Pop); p.Op(SC_Pop); }},
        {"operand assigned", 1, [&](TestProgram& p, uint32_t g) {
             p.Op(SC_LoadV, {3}); p.Op(SC_Mul); p.Op(SC_LoadG, {g}); p.Op(SC_Store); p.Op(SC_Pop); }},
        {"two operands assigned", 0, [&](TestProgram& p, uint32_t) {
             p.Op(SC_LoadV, {3}); p.Op(SC_LoadV, {4}); p.Op(SC_Add); p.Op(SC_LoadF, {local});
             p.Op(SC_Store); p.Op(SC_Pop); }},
        {"element read", 0, [&](TestProgram& p, uint32_t g) {
             p.Op(SC_LoadG, {g}); p.Op(SC_LoadV, {0}); p.Op(SC_LoadV, {4}); p.Op(SC_Mul); p.Op(SC_Add);
             p.Op(SC_Ref); }},
        {"element written", 1, [&](TestProgram& p, uint32_t) {
             p.Op(SC_LoadF, {local}); p.Op(SC_LoadV, {1}); p.Op(SC_LoadV, {4}); p.Op(SC_Mul); p.Op(SC_Add);
             p.Op(SC_Store); p.Op(SC_Pop); }},
        {"element through a pointer", 0, [&](TestProgram& p, uint32_t g) {
             p.Op(SC_LoadV, {0}); p.Op(SC_LoadGM, {g}); p.Op(SC_LoadV, {1}); p.Op(SC_Mul); p.Op(SC_Add); }},
        {"return a value", 0, [&](TestProgram& p, uint32_t) {
             p.Op(SC_LoadFM, {local}); p.Op(SC_SUBFP, {0}); p.Op(SC_RETNUM); }},
        {"return a value, frame grown", 0, [&](TestProgram& p, uint32_t) {
             p.Op(SC_LoadFM, {local}); p.Op(SC_SUBFP, {static_cast<uint32_t>(-8)}); p.Op(SC_RETNUM); }},
    };
    for (const ShapeCase& shape : shapes) {
        for (uint32_t slack = 0; slack <= 16; slack += 4) {
            // FP is raised until max(bottom, FP) lies slack bytes below the SP
            // the shape starts with.
            TestProgram program(256, 8);
            const uint32_t global = program.Data(8);
            program.DataWord(global, 12);
            program.Op(SC_AddFP, {4096 - 4 - 4 * static_cast<uint32_t>(shape.pushes) - slack});
            for (int i = 0; i < shape.pushes; ++i) program.Op(SC_LoadV, {100u + i});
            shape.emit(program, global);
            program.Op(SC_LoadV, {77});
            program.Op(SC_SUSPEND);  // whatever the shape left on the stack stays
            const RunOutcome combined = RunOnce(program, true);
            const RunOutcome plain = RunOnce(program, false);
            EXPECT_EQ(plain, combined) << shape.name << ", " << slack << " bytes above the limit";
            // The depths around each shape both fault and run through.
            if (slack == 0) {
                EXPECT_EQ(combined.warnings.size(), 1u) << shape.name;
            }
            if (slack == 16) {
                EXPECT_TRUE(combined.warnings.empty()) << shape.name;
            }
        }
    }
}

// Calls whose frames fill the stack: the call's own check (two words pushed)
// and the frame's (its SC_AddFP, performed with the call once the target is
// known) must fault where the instructions do, whichever comes first.
TEST_F(MachineCombined, RecursionFaultsAtTheSameInstruction) {
    for (uint32_t frame = 0; frame <= 24; frame += 4) {
        TestProgram program(64, 0);
        const uint32_t f = program.Op(SC_AddFP, {frame});
        program.Op(SC_LoadV, {1});
        program.Op(SC_Call, {12, f});
        const RunOutcome combined = RunOnce(program, true);
        const RunOutcome plain = RunOnce(program, false);
        EXPECT_EQ(plain, combined) << "frame " << frame;
        EXPECT_EQ(combined.warnings.size(), 1u);
        EXPECT_EQ(combined.warnings[0], SJIS_STACK_FAULT);
    }
}

// A combined op reads its values without pushing them, but the instructions
// it stands for push first, and a later read may be of the word just pushed:
// a parameter the call did not pass (a host call with fewer arguments than
// the function has parameters) lies where the function's first push goes.
// Here P is SP, as at the top level, so P - 4 is that word; the words below
// SP first hold what an earlier expression left there. Each shape must read
// what the instructions read, the word pushed.
TEST_F(MachineCombined, ReadsOfTheWordJustPushedSeeThePushedValue) {
    const uint32_t m4 = static_cast<uint32_t>(-4), m8 = static_cast<uint32_t>(-8);
    // FP is the stack bottom and P the word below the top: the local at this
    // offset above FP is P - 4.
    const uint32_t aboveFP = 4096 - 8;
    struct AliasCase {
        const char* name;
        std::function<void(TestProgram&, uint32_t g, uint32_t r, uint32_t ptr)> emit;
        int expected;
    };
    const auto jumpToResult = [](TestProgram& p) {  // 1 when SC_JZ does not jump, else 0
        const uint32_t jz = p.Op(SC_JZ, {0});
        p.Op(SC_LoadV, {1});
        p.Op(SC_RETNUM);
        p.Patch(jz + 4, p.Here());
        p.Op(SC_LoadV, {0});
    };
    const AliasCase cases[] = {
        // if (a < 3000), a not passed: a is 3000, the test fails.
        {"immediate, parameter, compare and jump", [&](TestProgram& p, uint32_t, uint32_t, uint32_t) {
             p.Op(SC_LoadV, {3000});
             p.Op(SC_LoadPM, {m4});
             p.Op(SC_CmpLT);
             jumpToResult(p);
         }, 0},
        {"immediate, parameter, add", [&](TestProgram& p, uint32_t, uint32_t, uint32_t) {
             p.Op(SC_LoadV, {5});
             p.Op(SC_LoadPM, {m4});
             p.Op(SC_Add);
         }, 10},
        {"immediate, parameter, multiply, assign", [&](TestProgram& p, uint32_t, uint32_t r, uint32_t) {
             p.Op(SC_LoadV, {6});
             p.Op(SC_LoadPM, {m4});
             p.Op(SC_Mul);
             p.Op(SC_LoadG, {r});
             p.Op(SC_Store);
             p.Op(SC_Pop);
             p.Op(SC_LoadGM, {r});
         }, 36},
        {"global, parameter, subtract", [&](TestProgram& p, uint32_t g, uint32_t, uint32_t) {
             p.Op(SC_LoadGM, {g});
             p.Op(SC_LoadPM, {m4});
             p.Op(SC_Sub);
         }, 0},
        {"global, parameter, compare and jump", [&](TestProgram& p, uint32_t g, uint32_t, uint32_t) {
             p.Op(SC_LoadGM, {g});
             p.Op(SC_LoadPM, {m4});
             p.Op(SC_CmpE);
             jumpToResult(p);
         }, 1},
        {"global, parameter, multiply, assign", [&](TestProgram& p, uint32_t g, uint32_t r, uint32_t) {
             p.Op(SC_LoadGM, {g});
             p.Op(SC_LoadPM, {m4});
             p.Op(SC_Mul);
             p.Op(SC_LoadG, {r});
             p.Op(SC_Store);
             p.Op(SC_Pop);
             p.Op(SC_LoadGM, {r});
         }, 49},
        {"global, parameter, pushed for a division", [&](TestProgram& p, uint32_t g, uint32_t, uint32_t) {
             p.Op(SC_LoadGM, {g});
             p.Op(SC_LoadPM, {m4});
             p.Op(SC_Div);
         }, 1},
        {"global, local above FP, subtract", [&](TestProgram& p, uint32_t g, uint32_t, uint32_t) {
             p.Op(SC_LoadGM, {g});
             p.Op(SC_LoadFM, {aboveFP});
             p.Op(SC_Sub);
         }, 0},
        // The index is the array's address: 5 * array - element address.
        {"array, parameter as index", [&](TestProgram& p, uint32_t g, uint32_t, uint32_t) {
             p.Op(SC_LoadG, {g});
             p.Op(SC_LoadPM, {m4});
             p.Op(SC_LoadV, {4});
             p.Op(SC_Mul);
             p.Op(SC_Add);
             p.Op(SC_LoadV, {5});
             p.Op(SC_LoadG, {g});
             p.Op(SC_Mul);
             p.Op(SC_Sub);
         }, 0},
        {"pointer, parameter as index", [&](TestProgram& p, uint32_t, uint32_t, uint32_t ptr) {
             p.Op(SC_LoadGM, {ptr});  // 12
             p.Op(SC_LoadPM, {m4});
             p.Op(SC_LoadV, {4});
             p.Op(SC_Mul);
             p.Op(SC_Add);
         }, 12 + 12 * 4},
        // The element is P - 4, where its own address was pushed: the value
        // read minus P - 4.
        {"element at the word of its address", [&](TestProgram& p, uint32_t, uint32_t, uint32_t) {
             p.Op(SC_LoadP, {m8});
             p.Op(SC_LoadV, {1});
             p.Op(SC_LoadV, {4});
             p.Op(SC_Mul);
             p.Op(SC_Add);
             p.Op(SC_Ref);
             p.Op(SC_LoadP, {m4});
             p.Op(SC_Sub);
         }, 0},
        {"element through a pointer at the word of its address",
         [&](TestProgram& p, uint32_t, uint32_t r, uint32_t) {
             p.Op(SC_LoadP, {m8});
             p.Op(SC_LoadG, {r});
             p.Op(SC_Store);
             p.Op(SC_Pop);
             p.Op(SC_LoadGM, {r});
             p.Op(SC_LoadV, {1});
             p.Op(SC_LoadV, {4});
             p.Op(SC_Mul);
             p.Op(SC_Add);
             p.Op(SC_Ref);
             p.Op(SC_LoadP, {m4});
             p.Op(SC_Sub);
             p.Op(SC_LoadV, {0});  // the pointer differs between machines
             p.Op(SC_LoadG, {r});
             p.Op(SC_Store);
             p.Op(SC_Pop);
         }, 0},
        // a++ on its own address: P - 4 - (P - 4 + 1).
        {"parameter incremented", [&](TestProgram& p, uint32_t, uint32_t, uint32_t) {
             p.Op(SC_LoadP, {m4});
             p.Op(SC_Inc);
             p.Op(SC_Pop);
             p.Op(SC_LoadPM, {m4});
             p.Op(SC_LoadP, {m4});
             p.Op(SC_Sub);
         }, -1},
        {"local above FP decremented", [&](TestProgram& p, uint32_t, uint32_t, uint32_t) {
             p.Op(SC_LoadF, {aboveFP});
             p.Op(SC_Dec);
             p.Op(SC_Pop);
             p.Op(SC_LoadFM, {aboveFP});
             p.Op(SC_LoadF, {aboveFP});
             p.Op(SC_Sub);
         }, 1},
    };
    for (const AliasCase& c : cases) {
        TestProgram program(512, 12);
        const uint32_t g = program.Data(4), r = program.Data(4), ptr = program.Data(4);
        program.DataWord(g, 7);
        program.DataWord(ptr, 12);
        // What an earlier expression left below SP (P - 4 holds 1).
        program.Op(SC_LoadV, {1});
        program.Op(SC_LoadV, {2});
        program.Op(SC_LoadV, {3});
        program.Op(SC_Pop);
        program.Op(SC_Pop);
        program.Op(SC_Pop);
        c.emit(program, g, r, ptr);
        program.Op(SC_RETNUM);
        const RunOutcome plain = RunOnce(program, false);
        EXPECT_EQ(plain.result, c.expected) << c.name;
        EXPECT_TRUE(plain.warnings.empty()) << c.name;
        EXPECT_EQ(RunOnce(program, true), plain) << c.name;
    }
}

// The engine's host call stub: one SC_Call whose operands are rewritten before
// every host call. Each call must reach the function its operands name, also
// after the machine has linked the call to the previous one.
TEST_F(MachineCombined, RewrittenCallOperandsReachTheNewTarget) {
    TestProgram program(128, 4);
    const uint32_t marker = program.Data(4);
    const auto function = [&](uint32_t value, uint32_t frame) {
        const uint32_t at = program.Op(SC_AddFP, {frame});
        program.Op(SC_LoadV, {value});
        program.Op(SC_LoadG, {marker});
        program.Op(SC_Store);
        program.Op(SC_Pop);
        program.Op(SC_SUBFP, {frame});
        program.Op(SC_RET);
        return at;
    };
    const uint32_t f = function(1, 8);
    const uint32_t g = function(2, 0);
    FreshMachine fresh(program);
    CScriptMachineImpl& vm = fresh.machine;
    uint32_t stub[7] = {SC_Call, 8, 0, SC_Pop, SC_LoadV, 0, SC_RET};
    for (const uint32_t target : {f, g, g, f, f, g}) {
        const uint32_t sp = vm.SP();
        vm.PushFrame();
        stub[1] = 8;
        stub[2] = target;
        vm.SetIP(stub);
        EXPECT_EQ(vm.Run(), 0);
        vm.PopFrame();
        EXPECT_EQ(vm.SP(), sp);
        EXPECT_EQ(fresh.image.ReadWord(marker), target == f ? 1u : 2u);
    }
}

// SetProgram forgets the decoded code: a new program at the same address runs
// as itself.
TEST_F(MachineCombined, NewProgramAtTheSameAddressRunsAsItself) {
    ProgramImage image;
    CScriptMachineImpl vm(warnings.Sink());
    ASSERT_TRUE(vm.AllocateStack(4096));
    const struct { uint32_t op; int expected; } programs[] = {{SC_Mul, 30}, {SC_Add, 13}, {SC_Sub, 7}};
    ASSERT_TRUE(image.Allocate(32, 0));
    for (const auto& program : programs) {
        // 10 op 3, in the same words
        image.WriteWord(0, SC_LoadV);
        image.WriteWord(4, 3);
        image.WriteWord(8, SC_LoadV);
        image.WriteWord(12, 10);
        image.WriteWord(16, program.op);
        image.WriteWord(20, SC_RETNUM);
        vm.SetProgram(image.Block());
        vm.PushBaseFrame();
        EXPECT_EQ(vm.Run(), 0);
        EXPECT_EQ(vm.GetResult(), program.expected) << GetInstructionName(program.op);
    }
    EXPECT_TRUE(warnings.Shown().empty());
}

uint32_t g_resumeAt;

int MoveIP(int, CScriptMachine* vm) {
    vm->SetIP(reinterpret_cast<void*>(g_resumeAt - 12));
    return 5;
}

// A user function that sets IP: the run goes on past the three operands from
// there, as it would from where IP pointed during the call.
TEST_F(MachineCombined, UserFunctionThatMovesIPIsFollowed) {
    FakeFunction function(MoveIP);
    TestProgram program(64, 4);
    const uint32_t cell = program.Data(4);
    program.DataWord(cell, reinterpret_cast<uint32_t>(static_cast<CUserFunction*>(&function)));
    program.Op(SC_CallUF, {cell, 0, 0});
    program.Op(SC_RETNUM);  // 5, when IP is not moved
    const uint32_t elsewhere = program.Op(SC_LoadV, {100});
    program.Op(SC_Add);
    program.Op(SC_RETNUM);
    for (const bool combine : {true, false}) {
        FreshMachine fresh(program, combine);
        g_resumeAt = reinterpret_cast<uint32_t>(fresh.image.Block()) + elsewhere;
        EXPECT_EQ(fresh.machine.Run(), 0);
        EXPECT_EQ(fresh.machine.GetResult(), 105);
    }
}

// Code is decoded as it is reached: a word that is never run is never judged
// (an invalid one after a jump gives no warning), and a jump into the middle
// of instructions that were combined runs from there.
TEST_F(MachineCombined, DecodingFollowsWhatRuns) {
    TestProgram program(256, 4);
    const uint32_t g = program.Data(4);
    const uint32_t i = static_cast<uint32_t>(-4);
    program.Op(SC_AddFP, {4});
    program.Op(SC_LoadV, {0});
    program.Op(SC_LoadF, {i});           // i = 0: SC_LoadF, SC_Store, SC_Pop combined
    const uint32_t store = program.Op(SC_Store);
    program.Op(SC_Pop);
    const uint32_t skip = program.Op(SC_JMP, {0});
    program.Word(0);  // not an instruction
    program.Patch(skip + 4, program.Here());
    program.Op(SC_LoadGM, {g});          // g = g + 10
    program.Op(SC_LoadV, {10});
    program.Op(SC_Add);
    program.Op(SC_LoadG, {g});
    program.Op(SC_Store);
    program.Op(SC_Pop);
    program.Op(SC_LoadFM, {i});          // the value i + 1 and the address of i,
    program.Op(SC_LoadV, {1});
    program.Op(SC_Add);
    program.Op(SC_LoadF, {i});
    program.Op(SC_LoadV, {2});           // and while i < 2, into the middle of the
    program.Op(SC_LoadFM, {i});          // combined op above: i = i + 1
    program.Op(SC_CmpLT);
    const uint32_t done = program.Op(SC_JZ, {0});
    program.Op(SC_JMP, {store});
    program.Patch(done + 4, program.Here());
    program.Op(SC_Pop);
    program.Op(SC_Pop);
    program.Op(SC_LoadGM, {g});
    program.Op(SC_SUBFP, {4});
    program.Op(SC_RETNUM);
    for (const bool combine : {true, false}) {
        FreshMachine fresh(program, combine);
        EXPECT_EQ(fresh.machine.Run(), 0);
        EXPECT_TRUE(fresh.warnings.Shown().empty());
        EXPECT_EQ(fresh.machine.GetResult(), 30) << (combine ? "combined" : "one op per instruction");
        EXPECT_EQ(fresh.machine.SP(), fresh.machine.StackTop());
    }
}

// The decoder reads no word the machine would not reach: programs that end
// with each kind of last instruction, in a block that ends right after it
// (AddressSanitizer sees any read past it).
TEST_F(MachineCombined, DecodingStopsAtTheEndOfTheCode) {
    const std::vector<std::vector<uint32_t>> endings = {
        {SC_LoadV, 4, SC_RETNUM},
        {SC_LoadV, 0, SC_RET},
        {SC_LoadV, 4, SC_SUBFP, 0, SC_RETNUM},
        {SC_LoadV, 0, SC_SUBFP, 0, SC_RET},
        {SC_LoadV, 4, SC_LoadV, 4, SC_Add, SC_SUBFP, 0, SC_RETNUM},
        {SC_JMP, 20, SC_LoadV, 4, SC_RETNUM, SC_LoadV, 1, SC_LoadV, 2, SC_CmpE, SC_JZ, 8},  // jumps back
        {SC_SUSPEND},
    };
    for (const auto& ending : endings) {
        TestProgram program(4 * static_cast<uint32_t>(ending.size()), 0);
        for (uint32_t w : ending) program.Word(w);
        for (const bool combine : {true, false}) {
            FreshMachine fresh(program, combine);
            fresh.machine.Run();
            EXPECT_TRUE(fresh.warnings.Shown().empty());
        }
    }
}

// Programs shaped like compiled ones (loops, arrays, calls, recursion), on a
// machine that combines, one that does not, and one whose decoded code is
// forgotten at every run it decodes (all of it while it runs): the same
// results and the same end state.
TEST_F(MachineCombined, CompiledShapesGiveTheSameResultsEveryWay) {
    TestProgram program(1024, 512);
    const uint32_t flags = program.Data(4 * 100);
    const uint32_t total = program.Data(4);
    const uint32_t m4 = static_cast<uint32_t>(-4), m8 = static_cast<uint32_t>(-8), m12 = static_cast<uint32_t>(-12);
    const uint32_t toMain = program.Op(SC_JMP, {0});
    // fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }
    const uint32_t fib = program.Op(SC_AddFP, {0});
    program.Op(SC_LoadV, {2});
    program.Op(SC_LoadPM, {m4});
    program.Op(SC_CmpLT);
    const uint32_t recurse = program.Op(SC_JZ, {0});
    program.Op(SC_LoadPM, {m4});
    program.Op(SC_SUBFP, {0});
    program.Op(SC_RETNUM);
    program.Patch(recurse + 4, program.Here());
    program.Op(SC_LoadV, {1});
    program.Op(SC_LoadPM, {m4});
    program.Op(SC_Sub);
    program.Op(SC_Call, {12, fib});
    program.Op(SC_LoadV, {2});
    program.Op(SC_LoadPM, {m4});
    program.Op(SC_Sub);
    program.Op(SC_Call, {12, fib});
    program.Op(SC_Add);
    program.Op(SC_SUBFP, {0});
    program.Op(SC_RETNUM);
    // mix(a, b, c) { return a + b - c; }
    const uint32_t mix = program.Op(SC_AddFP, {0});
    program.Op(SC_LoadPM, {m4});   // c
    program.Op(SC_LoadPM, {m8});   // b
    program.Op(SC_LoadPM, {m12});  // a, the first argument
    program.Op(SC_Add);
    program.Op(SC_Sub);
    program.Op(SC_SUBFP, {0});
    program.Op(SC_RETNUM);
    // main: a sieve over flags[2..99], the count of primes plus fib(12) plus
    // mix(count, i, 3) summed over the primes.
    program.Patch(toMain + 4, program.Here());
    program.Op(SC_AddFP, {12});  // i -4, k -8, count -12
    const auto forLoop = [&](uint32_t var, uint32_t from, uint32_t limit, auto body, auto step) {
        program.Op(SC_LoadV, {from});
        program.Op(SC_LoadF, {var});
        program.Op(SC_Store);
        program.Op(SC_Pop);
        const uint32_t cond = program.Op(SC_LoadV, {limit});
        program.Op(SC_LoadFM, {var});
        program.Op(SC_CmpLT);
        const uint32_t exit = program.Op(SC_JZ, {0});
        const uint32_t toBody = program.Op(SC_JMP, {0});
        const uint32_t stepAt = program.Here();
        step();
        program.Op(SC_JMP, {cond});
        program.Patch(toBody + 4, program.Here());
        body();
        program.Op(SC_JMP, {stepAt});
        program.Patch(exit + 4, program.Here());
    };
    const auto increment = [&](uint32_t var) {
        return [&program, var] {
            program.Op(SC_LoadF, {var});
            program.Op(SC_Inc);
            program.Op(SC_Pop);
        };
    };
    const auto element = [&](uint32_t indexVar) {
        program.Op(SC_LoadG, {flags});
        program.Op(SC_LoadFM, {indexVar});
        program.Op(SC_LoadV, {4});
        program.Op(SC_Mul);
        program.Op(SC_Add);
    };
    forLoop(m4, 2, 100, [&] {  // flags[i] = 1
        program.Op(SC_LoadV, {1});
        element(m4);
        program.Op(SC_Store);
        program.Op(SC_Pop);
    }, increment(m4));
    forLoop(m4, 2, 100, [&] {
        element(m4);
        program.Op(SC_Ref);
        const uint32_t notPrime = program.Op(SC_JZ, {0});
        program.Op(SC_LoadF, {m12});  // count++
        program.Op(SC_Inc);
        program.Op(SC_Pop);
        // total = total + mix(count, i, 3)
        program.Op(SC_LoadGM, {total});
        program.Op(SC_LoadV, {3});
        program.Op(SC_LoadFM, {m4});
        program.Op(SC_LoadFM, {m12});
        program.Op(SC_Call, {20, mix});
        program.Op(SC_Add);
        program.Op(SC_LoadG, {total});
        program.Op(SC_Store);
        program.Op(SC_Pop);
        // for (k = i + i; k < 100; k += i) flags[k] = 0
        program.Op(SC_LoadFM, {m4});
        program.Op(SC_LoadFM, {m4});
        program.Op(SC_Add);
        program.Op(SC_LoadF, {m8});
        program.Op(SC_Store);
        program.Op(SC_Pop);
        const uint32_t cond = program.Op(SC_LoadV, {100});
        program.Op(SC_LoadFM, {m8});
        program.Op(SC_CmpLT);
        const uint32_t exit = program.Op(SC_JZ, {0});
        program.Op(SC_LoadV, {0});
        element(m8);
        program.Op(SC_Store);
        program.Op(SC_Pop);
        program.Op(SC_LoadFM, {m8});
        program.Op(SC_LoadFM, {m4});
        program.Op(SC_Add);
        program.Op(SC_LoadF, {m8});
        program.Op(SC_Store);
        program.Op(SC_Pop);
        program.Op(SC_JMP, {cond});
        program.Patch(exit + 4, program.Here());
        program.Patch(notPrime + 4, program.Here());
    }, increment(m4));
    program.Op(SC_LoadFM, {m12});
    program.Op(SC_LoadV, {12});
    program.Op(SC_Call, {12, fib});
    program.Op(SC_Add);
    program.Op(SC_LoadGM, {total});
    program.Op(SC_Add);
    program.Op(SC_SUBFP, {12});
    program.Op(SC_RETNUM);

    // 25 primes below 100, fib(12) = 144, and the sum over the n-th prime p
    // of (n + p - 3).
    int expected = 25 + 144;
    int n = 0;
    for (int q = 2; q < 100; ++q) {
        bool prime = true;
        for (int d = 2; d * d <= q; ++d) prime = prime && q % d != 0;
        if (prime) expected += ++n + q - 3;
    }
    const RunOutcome combined = RunOnce(program, true);
    EXPECT_EQ(combined.run, 0);
    EXPECT_EQ(combined.result, expected);
    EXPECT_TRUE(combined.warnings.empty());
    EXPECT_EQ(RunOnce(program, false), combined);
    EXPECT_EQ(RunOnce(program, true, 1), combined);
}

}  // namespace
