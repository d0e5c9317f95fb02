// The instructions of the script virtual machine: codes, names and operands.
// Shared by the code generator, the compiler's listing, the machine and the
// disassembler. Every word of code (opcode or operand) is a 32-bit
// little-endian integer.
#pragma once

#include <stdint.h>

enum ScriptOpcode : uint32_t {
    SC_Call = 1,      // n, target       call a script function
    SC_CallUF = 2,    // ref, argc, bytes call the user function of a NativeCell
    SC_SUSPEND = 3,   //                 end the run with 1
    SC_RET = 4,       //                 return without value
    SC_RETNUM = 5,    //                 return T
    SC_LoadG = 6,     // off             push B + off
    SC_LoadGM = 7,    // off             push word at B + off
    SC_LoadF = 8,     // off             push FP + off
    SC_LoadFM = 9,    // off             push word at FP + off
    SC_LoadP = 10,    // off             push P + off
    SC_LoadPM = 11,   // off             push word at P + off
    SC_LoadV = 12,    // value           push value
    SC_Store = 13,
    SC_Ref = 14,
    SC_Add = 15,
    SC_Sub = 16,
    SC_Mul = 17,
    SC_Div = 18,
    SC_Mod = 19,
    SC_And = 20,
    SC_Or = 21,
    SC_Xor = 22,
    SC_Not = 23,
    SC_Minus = 24,
    SC_Inc = 25,
    SC_Dec = 26,
    SC_RShift = 27,
    SC_LShift = 28,
    SC_CmpE = 29,
    SC_CmpNE = 30,
    SC_CmpGT = 31,
    SC_CmpGE = 32,
    SC_CmpLT = 33,
    SC_CmpLE = 34,
    SC_LogAnd = 35,
    SC_LogOr = 36,
    SC_SUBFP = 37,    // n               FP -= n
    SC_AddFP = 38,    // n               FP += n
    SC_Pop = 39,
    SC_JMP = 40,      // target
    SC_JNZ = 41,      // target
    SC_JZ = 42        // target
};

constexpr uint32_t kScriptOpcodeFirst = 1;
constexpr uint32_t kScriptOpcodeLast = 42;
constexpr int kScriptOpcodeCount = 42;

// What an operand word means, so tools can print it.
enum class OperandKind : uint8_t {
    None,
    Count,       // byte or argument count (SC_Call n, SC_CallUF argc/bytes, SC_AddFP/SC_SUBFP n)
    CodeOffset,  // jump or call target, from the image start
    DataOffset,  // global or string literal, from the image start
    CellOffset,  // NativeCell of SC_CallUF, from the image start
    FrameOffset, // signed offset from FP or P
    Immediate    // SC_LoadV value
};

struct InstructionInfo {
    const char* name;  // "SC_Call", ... exactly as listed
    int operandCount;  // 0 to 3
    OperandKind operands[3];
};

// Description of opcode, or nullptr when it is not 1 to 42.
const InstructionInfo* GetInstructionInfo(uint32_t opcode);

// Name of opcode, or nullptr when it is not 1 to 42.
inline const char* GetInstructionName(uint32_t opcode) {
    const InstructionInfo* info = GetInstructionInfo(opcode);
    return info ? info->name : nullptr;
}

// Number of operand words of opcode (0 for an unknown one).
inline int GetOperandCount(uint32_t opcode) {
    const InstructionInfo* info = GetInstructionInfo(opcode);
    return info ? info->operandCount : 0;
}

// Size in bytes of the instruction, opcode word included.
inline uint32_t GetInstructionBytes(uint32_t opcode) {
    return 4u * (1u + static_cast<uint32_t>(GetOperandCount(opcode)));
}
