// Code generation for expression trees: value mode and address mode.
#include "script/compiler/compiler_messages.h"
#include "script/compiler/script_compiler.h"
#include "script/runtime/instruction_set.h"

namespace msg = orv_compiler_msg;

namespace {

struct BinaryCode {
    int nodeType;
    int opcode;
    bool rightFirst;    // the right operand is pushed first
    const char* listing;
};

// Where the operand order matters the right operand is pushed first, so the left one ends on top:
// a - b pushes b, then a. The others push left, then right. An entry without a listing text still
// emits its opcode.
const BinaryCode kBinaryCodes[] = {
    {EN_MUL, SC_Mul, false, "%d : SC_Mul"},       {EN_DIV, SC_Div, true, "%d : SC_Div"},
    {EN_MOD, SC_Mod, true, "%d : SC_Mod"},        {EN_ADD, SC_Add, false, "%d : SC_Add"},
    {EN_SUB, SC_Sub, true, "%d : SC_Sub"},        {EN_SHR, SC_RShift, true, "%d : SC_RShift"},
    {EN_SHL, SC_LShift, true, "%d : SC_LShift"},  {EN_LT, SC_CmpLT, true, "%d : SC_CmpLT"},
    {EN_GT, SC_CmpGT, true, "%d : SC_CmpGT"},     {EN_LE, SC_CmpLE, true, "%d : SC_CmpLE"},
    {EN_GE, SC_CmpGE, true, nullptr},             {EN_EQ, SC_CmpE, false, "%d : SC_CmpE"},
    {EN_NE, SC_CmpNE, false, "%d : SC_CmpNE"},    {EN_AND, SC_And, false, "%d : SC_And"},
    {EN_XOR, SC_Xor, false, "%d : SC_Xor"},       {EN_OR, SC_Or, false, "%d : SC_Or"},
    {EN_LOGAND, SC_LogAnd, false, "%d : SC_LogAnd"}, {EN_LOGOR, SC_LogOr, false, "%d : SC_LogOr"},
};

// Node types are small numbers: one table indexed by type finds the code.
struct BinaryCodeIndex {
    // Types that are not binary operators stay null. The size relies on EN_MEMBER being the
    // highest node type.
    const BinaryCode* byType[EN_MEMBER + 1] = {};
    BinaryCodeIndex() {
        for (const BinaryCode& code : kBinaryCodes) byType[code.nodeType] = &code;
    }
};

const BinaryCodeIndex kBinaryCodeIndex;

const BinaryCode* FindBinaryCode(int nodeType) {
    if (nodeType < 0 || nodeType > EN_MEMBER) return nullptr;
    return kBinaryCodeIndex.byType[nodeType];
}

int CountArguments(const ExprNode* list) {
    int count = 0;
    for (; list && list->nodeType == EN_ARGUMENT; list = list->right) ++count;
    return count;
}

}  // namespace

void CScriptCompiler::Emit(int opcode) { m_builder.EmitWord(static_cast<uint32_t>(opcode)); }

void CScriptCompiler::Emit(int opcode, uint32_t operand) { m_builder.EmitWords(static_cast<uint32_t>(opcode), operand); }

// Pushes the arguments last first, so that the first argument ends on top.
void CScriptCompiler::EmitArguments(const ExprNode* list) {
    // The head cell holds the last argument and right leads towards the first, so the list of f(1,
    // 2, 3) is walked as 3, 2, 1.
    for (; list; list = list->right) {
        // A node that is no list cell is a value itself and ends the walk.
        if (list->nodeType != EN_ARGUMENT) {
            EmitValue(list);
            return;
        }
        EmitValue(list->left);
    }
}

// Emits the operands before their operator, following the tree recursively. Whatever can be
// assigned to is handed to EmitAddress, which either reads it or leaves its address. A null node
// emits nothing.
void CScriptCompiler::EmitValue(const ExprNode* node) {
    if (!node) return;
    const int line = node->line;
    switch (node->nodeType) {
    case EN_VARIABLE:
    case EN_MEMBER:
        EmitAddress(node, false);
        return;
    case EN_CONSTANT:
        Emit(SC_LoadV, static_cast<uint32_t>(node->value));
        List("%d : SC_LoadV %d", line, node->value);
        return;
    case EN_STRING: {
        const uint32_t literal = m_builder.PoolString(*node->name);
        Emit(SC_LoadG);
        // Offsets into the data go through EmitDataOperand instead of EmitWord, here as for
        // globals and native-call cells; plain numbers use EmitWord.
        m_builder.EmitDataOperand(literal);
        if (m_listing) m_listing->DataLine("%d : SC_LoadG %s(offset %d)", line, literal, *node->name, true);
        return;
    }
    case EN_CALL: {
        const int count = CountArguments(node->right);
        EmitArguments(node->right);
        Emit(SC_Call);
        // Four bytes for each argument plus a fixed 8: two arguments give 16. This word comes
        // before the function reference.
        m_builder.EmitWord(static_cast<uint32_t>(count * 4 + 8));
        m_builder.EmitFunctionReference(*node->name, line, count);
        List("%d : SC_Call %s", line, node->name->c_str());
        return;
    }
    case EN_NATIVE_CALL: {
        const int count = CountArguments(node->right);
        EmitArguments(node->right);
        Emit(SC_CallUF);
        // Three operands follow the opcode in this order: the cell offset, the argument count and
        // the arguments' size in bytes, so three arguments give 3 and 12.
        m_builder.EmitDataOperand(static_cast<uint32_t>(node->value));
        m_builder.EmitWord(static_cast<uint32_t>(count));
        m_builder.EmitWord(static_cast<uint32_t>(count * 4));
        if (m_listing) m_listing->CellLine("%d : SC_CallUF %d,%d,%d", line, static_cast<uint32_t>(node->value), count, count * 4);
        return;
    }
    case EN_ARGUMENT:
        EmitArguments(node);
        return;
    case EN_INDEX:
        EmitAddress(node, false);
        return;
    case EN_NOT:
        EmitValue(node->left);
        Emit(SC_Not);
        List("%d : SC_Not", line);
        return;
    case EN_DEREF:
        // The operand's value is the address to read, and SC_Ref replaces it with what is stored
        // there.
        EmitValue(node->left);
        Emit(SC_Ref);
        List("%d : SC_Ref", line);
        return;
    case EN_ADDRESS:
        // The operand's address is the result itself, so no SC_Ref follows.
        EmitAddress(node->left, true);
        return;
    case EN_PLUS:
        EmitValue(node->left);
        return;
    case EN_NEGATE:
        EmitValue(node->left);
        Emit(SC_Minus);
        List("%d : SC_Minus", line);
        return;
    case EN_POST_INC:
    case EN_POST_DEC:
        // The instruction changes the variable in place and therefore needs its address, not its
        // value. An operand without an address is reported by EmitAddress.
        EmitAddress(node->left, true);
        if (node->nodeType == EN_POST_INC) {
            Emit(SC_Inc);
            List("%d : SC_Inc", line);
        } else {
            Emit(SC_Dec);
            List("%d : SC_Dec", line);
        }
        return;
    case EN_ASSIGN:
        // The right side is evaluated first, so its side effects come before those of an index on
        // the left, and the target's address is on top for SC_Store.
        EmitValue(node->right);
        EmitAddress(node->left, true);
        Emit(SC_Store);
        List("%d : SC_Store", line);
        return;
    default:
        break;
    }
    const BinaryCode* code = FindBinaryCode(node->nodeType);
    if (!code) return;
    // The order also decides which side effects come first: f() - g() calls g before f. EN_LOGAND
    // and EN_LOGOR take this path too, with no jump between the operands, so both sides are always
    // evaluated.
    if (code->rightFirst) {
        EmitValue(node->right);
        EmitValue(node->left);
    } else {
        EmitValue(node->left);
        EmitValue(node->right);
    }
    Emit(code->opcode);
    if (code->listing) List(code->listing, line);
}

// Address of element i: the base address, then i times the element size.
// An array base is addressed in place; a pointer base is the pointer's value,
// so indexing through a pointer reaches element i of what it points to.
void CScriptCompiler::EmitIndexAddress(const ExprNode* node) {
    const ExprNode* base = node->left;
    const int line = node->line;
    // For an array, the address of the variable is where element 0 lies. For a pointer that
    // address only holds the pointer, so its value must be loaded instead.
    if (base && base->type && base->type->kind == TYPE_POINTER) {
        EmitValue(base);
    } else {
        EmitAddress(base, true);
    }
    EmitValue(node->right);
    // The node's type is the element's type. With 4-byte elements, a[3] pushes the base, 3 and 4;
    // SC_Mul makes 12 and SC_Add gives base + 12.
    if (node->type) {
        Emit(SC_LoadV, static_cast<uint32_t>(node->type->size));
        List("%d : SC_LoadV %d", line, node->type->size);
    }
    Emit(SC_Mul);
    List("%d : SC_Mul", line);
    Emit(SC_Add);
    List("%d : SC_Add", line);
}

// With wantAddress the code leaves the address of the node, without it the stored value. Variables
// choose between two opcodes and return; the cases that break have computed an address and share
// the SC_Ref at the end.
void CScriptCompiler::EmitAddress(const ExprNode* node, bool wantAddress) {
    if (!node) return;
    const int line = node->line;
    switch (node->nodeType) {
    case EN_VARIABLE: {
        const Symbol* symbol = node->symbol;
        const char* name = symbol->name.c_str();
        int operand;
        if (node->scope == SCOPE_PARAM) {
            // The result is relative to the whole parameter table: with a size of 12, a symbol
            // value of 4 gives -8. The table must therefore be complete before any code of the
            // body is emitted, or the same parameter would get different operands.
            operand = symbol->value - m_builder.params.Size();
            Emit(wantAddress ? SC_LoadP : SC_LoadPM, static_cast<uint32_t>(operand));
            List(wantAddress ? "%d : SC_LoadP %d(%s)" : "%d : SC_LoadPM %d(%s)", line, operand, name);
        } else if (node->scope == SCOPE_LOCAL) {
            // Locals lie at negative offsets, and the size is included so that the operand names
            // the variable's lowest address: value 8 and size 40 give -48, from which element
            // offsets count upwards. A symbol without a type counts as 4 bytes.
            operand = -(symbol->value + (symbol->type ? symbol->type->size : 4));
            Emit(wantAddress ? SC_LoadF : SC_LoadFM, static_cast<uint32_t>(operand));
            List(wantAddress ? "%d : SC_LoadF %d(%s)" : "%d : SC_LoadFM %d(%s)", line, operand, name);
        } else {
            const uint32_t global = static_cast<uint32_t>(symbol->value);
            Emit(wantAddress ? SC_LoadG : SC_LoadGM);
            m_builder.EmitDataOperand(global);
            if (m_listing) {
                m_listing->DataLine(wantAddress ? "%d : SC_LoadG %d(%s)" : "%d : SC_LoadGM %d(%s)", line, global,
                                    symbol->name, false);
            }
        }
        return;
    }
    case EN_INDEX:
        EmitIndexAddress(node);
        break;
    case EN_DEREF: {
        const ExprNode* operand = node->left;
        const int inner = operand ? operand->nodeType : EN_CONSTANT;
        // One SC_Ref serves both modes. For the address of *p, the address of p is loaded and
        // SC_Ref yields p's value; for the value of *p, p's value is loaded and SC_Ref reads its
        // target. Returning here avoids the second SC_Ref below.
        if (inner == EN_VARIABLE || inner == EN_INDEX || inner == EN_DEREF || inner == EN_MEMBER) {
            EmitAddress(operand, wantAddress);
            Emit(SC_Ref);
            List("%d : SC_Ref", line);
            return;
        }
        // The address that *e designates is the value of e.
        EmitValue(operand);
        break;
    }
    case EN_MEMBER:
        // The object's address is needed even when the member's value is wanted, because the
        // member's offset is added to it. Nested members add their offsets one after another.
        EmitAddress(node->left, true);
        Emit(SC_LoadV, static_cast<uint32_t>(node->symbol->value));
        List("%d : SC_LoadV %s(offset %d)", line, node->symbol->name.c_str(), node->symbol->value);
        Emit(SC_Add);
        List("%d : SC_Add", line);
        break;
    default:
        // Nodes such as constants and calls have no address; the error is reported and nothing is
        // emitted for them.
        m_reporter.ReportAt(line, msg::kNotAnLvalue);
        return;
    }
    if (!wantAddress) {
        Emit(SC_Ref);
        List("%d : SC_Ref", line);
    }
}
