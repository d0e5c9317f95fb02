/*
 * Maps a script opcode to its name and operand layout through one constant table, which the
 * header's inline name, count and size helpers also reach by way of GetInstructionInfo.
 */
#include "script/runtime/instruction_set.h"

namespace {

using K = OperandKind;

// Rows must stay in ScriptOpcode order, since the position alone ties a row to its opcode. Operand
// kinds left out of a row are zero-initialised, which is OperandKind::None.
const InstructionInfo kInstructions[kScriptOpcodeCount] = {
    {"SC_Call", 2, {K::Count, K::CodeOffset, K::None}},
    {"SC_CallUF", 3, {K::CellOffset, K::Count, K::Count}},
    {"SC_SUSPEND", 0, {}},
    {"SC_RET", 0, {}},
    {"SC_RETNUM", 0, {}},
    {"SC_LoadG", 1, {K::DataOffset}},
    {"SC_LoadGM", 1, {K::DataOffset}},
    {"SC_LoadF", 1, {K::FrameOffset}},
    {"SC_LoadFM", 1, {K::FrameOffset}},
    {"SC_LoadP", 1, {K::FrameOffset}},
    {"SC_LoadPM", 1, {K::FrameOffset}},
    {"SC_LoadV", 1, {K::Immediate}},
    {"SC_Store", 0, {}},
    {"SC_Ref", 0, {}},
    {"SC_Add", 0, {}},
    {"SC_Sub", 0, {}},
    {"SC_Mul", 0, {}},
    {"SC_Div", 0, {}},
    {"SC_Mod", 0, {}},
    {"SC_And", 0, {}},
    {"SC_Or", 0, {}},
    {"SC_Xor", 0, {}},
    {"SC_Not", 0, {}},
    {"SC_Minus", 0, {}},
    {"SC_Inc", 0, {}},
    {"SC_Dec", 0, {}},
    {"SC_RShift", 0, {}},
    {"SC_LShift", 0, {}},
    {"SC_CmpE", 0, {}},
    {"SC_CmpNE", 0, {}},
    {"SC_CmpGT", 0, {}},
    {"SC_CmpGE", 0, {}},
    {"SC_CmpLT", 0, {}},
    {"SC_CmpLE", 0, {}},
    {"SC_LogAnd", 0, {}},
    {"SC_LogOr", 0, {}},
    {"SC_SUBFP", 1, {K::Count}},
    {"SC_AddFP", 1, {K::Count}},
    {"SC_Pop", 0, {}},
    {"SC_JMP", 1, {K::CodeOffset}},
    {"SC_JNZ", 1, {K::CodeOffset}},
    {"SC_JZ", 1, {K::CodeOffset}},
};

}  // namespace

const InstructionInfo* GetInstructionInfo(uint32_t opcode) {
    // Code words can hold any value, so both ends are checked: 0 would wrap around in the
    // subtraction below, and 43 would index past the last row.
    if (opcode < kScriptOpcodeFirst || opcode > kScriptOpcodeLast) return nullptr;
    // SC_LoadV, opcode 12, is found at index 11.
    return &kInstructions[opcode - kScriptOpcodeFirst];
}
