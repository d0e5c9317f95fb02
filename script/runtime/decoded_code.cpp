#include "script/runtime/decoded_code.h"

#include <string.h>

#include <new>

#include "script/runtime/instruction_set.h"

namespace {

inline uint32_t Word(uint32_t address) {
    uint32_t value;
    memcpy(&value, reinterpret_cast<const void*>(address), 4);
    return value;
}

// Position of a two-operand instruction in ORV_DECODED_BINARY, -1 when it
// takes no decoded value operand.
int BinaryIndex(uint32_t opcode) {
    switch (opcode) {
    case SC_Add: return 0;
    case SC_Sub: return 1;
    case SC_Mul: return 2;
    case SC_And: return 3;
    case SC_Or: return 4;
    case SC_Xor: return 5;
    case SC_RShift: return 6;
    case SC_LShift: return 7;
    default: return opcode >= SC_CmpE && opcode <= SC_CmpLE ? 8 + static_cast<int>(opcode - SC_CmpE) : -1;
    }
}

constexpr int kBinaryCount = 14;
constexpr int kCompareCount = 6;
static_assert(DK_FM_Add - DK_V_Add == kBinaryCount, "binary kinds are grouped by value operand");
static_assert(DK_V_CmpE - DK_V_Add == 8, "comparisons follow the other binary kinds");
static_assert(DK_FM_JZ_CmpE - DK_V_JZ_CmpE == kCompareCount, "compare-and-jump kinds are grouped");
static_assert(DK_JZ_CmpLE - DK_JZ_CmpE == kCompareCount - 1, "one compare-and-jump kind per comparison");
static_assert(DK_JZ == SC_JZ - 1 && DK_Call == SC_Call - 1, "plain kinds are opcode - 1");
static_assert(DK_Set_G_Add - DK_Set_SS_Add == kBinaryCount && DK_Set_LL_Add - DK_Set_G_Add == kBinaryCount &&
                  DK_Set_VL_Add - DK_Set_LL_Add == kBinaryCount,
              "assigned binary kinds are grouped by family");
static_assert(DK_VL_Add - DK_LL_Add == kBinaryCount && DK_VL_JZ_CmpE - DK_LL_JZ_CmpE == kCompareCount,
              "an immediate first operand follows two generic ones");

bool IsCompare(uint32_t opcode) { return opcode >= SC_CmpE && opcode <= SC_CmpLE; }

// Ops after which decoding stops: what follows them is not necessarily the
// next instruction to run.
bool EndsRun(uint16_t kind) {
    switch (kind) {
    case DK_Call:
    case DK_CallUF:
    case DK_SUSPEND:
    case DK_RET:
    case DK_RETNUM:
    case DK_JMP:
    case DK_JNZ:
    case DK_JZ:
    case DK_Invalid:
    case DK_Continue:
    case DK_SUBFP_RET:
    case DK_SUBFP_RETNUM:
    case DK_Return:
    case DK_CallFrame:
        return true;
    default:
        return (kind >= DK_V_JZ_CmpE && kind <= DK_JZ_CmpLE);
    }
}

// The code being decoded: the program base B, and where the code readable
// from the instruction being decoded ends. A word that does not lie wholly
// before the end reads as 0, which is no instruction: no shape matches it.
struct CodeView {
    uint32_t base;
    uint32_t end;  // 0xFFFFFFFF: the code is not bounded

    uint32_t Word(uint32_t at) const { return at <= end - 4 ? ::Word(at) : 0; }
};

// A value operand instruction at address at (opcode w): the leaf index of
// its kind family (V, FM, PM, GM) and its generic form, the word at
// base + offset. An immediate is its own operand word.
int ValueOperand(uint32_t at, uint32_t w, const CodeView& code, uint8_t* sel, uint32_t* offset) {
    switch (w) {
    case SC_LoadV:
        *sel = kBaseAbsolute;
        *offset = at + 4;
        return 0;
    case SC_LoadFM:
        *sel = kBaseFP;
        *offset = code.Word(at + 4);
        return 1;
    case SC_LoadPM:
        *sel = kBaseP;
        *offset = code.Word(at + 4);
        return 2;
    case SC_LoadGM:
        *sel = kBaseAbsolute;
        *offset = code.base + code.Word(at + 4);
        return 3;
    default:
        return -1;
    }
}

// Offsets of the locals a function keeps below FP (-4 and down, up to a
// frame of 64 KiB). The stack check keeps SP - 4 at or above FP, so such a
// local never lies in the word below SP: FP - offset cannot wrap past zero
// onto a stack, none lying in the last 64 KiB of the address space.
bool LocalBelowFP(uint32_t offset) {
    return static_cast<int32_t>(offset) <= -4 && static_cast<int32_t>(offset) >= -65536;
}

// An address operand instruction (SC_LoadG, SC_LoadF, SC_LoadP): the address
// base + offset.
bool AddressOperand(uint32_t at, uint32_t w, const CodeView& code, uint8_t* sel, uint32_t* offset) {
    switch (w) {
    case SC_LoadG:
        *sel = kBaseAbsolute;
        *offset = code.base + code.Word(at + 4);
        return true;
    case SC_LoadF:
        *sel = kBaseFP;
        *offset = code.Word(at + 4);
        return true;
    case SC_LoadP:
        *sel = kBaseP;
        *offset = code.Word(at + 4);
        return true;
    default:
        return false;
    }
}

// The two-operand families in ORV_DECODED_LEAVES.
constexpr int kLeafLL = 4;
constexpr int kLeafVL = 5;
enum SetFamily { kSetSS = 0, kSetG = 1, kSetLL = 2, kSetVL = 3 };

// An assignment statement to a variable at address at (SC_LoadF, SC_LoadP or
// SC_LoadG, SC_Store, SC_Pop): its address is base + offset.
bool AssignmentTarget(uint32_t at, const CodeView& code, uint8_t* sel, uint32_t* offset) {
    const uint32_t w = code.Word(at);
    if (w != SC_LoadF && w != SC_LoadP && w != SC_LoadG) return false;
    if (code.Word(at + 8) != SC_Store || code.Word(at + 12) != SC_Pop) return false;
    *sel = w == SC_LoadF ? kBaseFP : w == SC_LoadP ? kBaseP : kBaseAbsolute;
    *offset = w == SC_LoadG ? code.base + code.Word(at + 4) : code.Word(at + 4);
    return true;
}

// A two-operand instruction at address at whose result the statement after it
// assigns to a variable.
bool CombineSet(uint32_t at, int family, const CodeView& code, DecodedOp* op) {
    const int binary = BinaryIndex(code.Word(at));
    if (binary < 0 || !AssignmentTarget(at + 4, code, &op->sc, &op->c)) return false;
    op->kind = static_cast<uint16_t>(DK_Set_SS_Add + family * kBinaryCount + binary);
    op->rawEnd = at + 20;
    return true;
}

// A two-operand instruction (or a comparison and SC_JZ) at address at after
// value operands of family leaf: the kind, with rawEnd and target.
bool CombineBinary(uint32_t at, int leaf, const CodeView& code, DecodedOp* op) {
    const uint32_t w = code.Word(at);
    const int binary = BinaryIndex(w);
    if (binary < 0) return false;
    if (IsCompare(w) && code.Word(at + 4) == SC_JZ) {
        op->kind = static_cast<uint16_t>(DK_V_JZ_CmpE + leaf * kCompareCount + (binary - 8));
        op->target = code.base + code.Word(at + 8);
        op->rawEnd = at + 12;
        return true;
    }
    op->kind = static_cast<uint16_t>(DK_V_Add + leaf * kBinaryCount + binary);
    op->rawEnd = at + 4;
    return true;
}

// An element address at address at: base operand (already read), index value
// operand, SC_LoadV size, SC_Mul, SC_Add, and what uses the address.
bool CombineIndex(uint32_t at, bool pointer, const CodeView& code, DecodedOp* op) {
    const uint32_t w2 = code.Word(at + 8);
    if (ValueOperand(at + 8, w2, code, &op->sb, &op->b) < 0) return false;
    if (code.Word(at + 16) != SC_LoadV || code.Word(at + 24) != SC_Mul || code.Word(at + 28) != SC_Add) return false;
    op->c = code.Word(at + 20);
    const uint32_t w6 = code.Word(at + 32);
    const int variant = w6 == SC_Ref ? 1 : (w6 == SC_Store && code.Word(at + 36) == SC_Pop) ? 2 : 0;
    op->kind = static_cast<uint16_t>((pointer ? DK_IndexV : DK_IndexA) + variant);
    op->rawEnd = at + (variant == 0 ? 32 : variant == 1 ? 36 : 40);
    return true;
}

// One of the combined shapes at address (opcode w), or false.
bool Combine(uint32_t at, uint32_t w, const CodeView& code, DecodedOp* op) {
    uint8_t sel;
    uint32_t offset;
    const int leaf = ValueOperand(at, w, code, &sel, &offset);
    if (leaf >= 0) {
        op->sa = sel;
        op->a = offset;
        if (CombineIndex(at, true, code, op)) return true;  // through a pointer
        // Two value operands and what combines them, or just the two. An
        // immediate first operand is taken from the op itself.
        const uint32_t w2 = code.Word(at + 8);
        if (ValueOperand(at + 8, w2, code, &op->sb, &op->b) >= 0) {
            if (w == SC_LoadV) {
                op->a = code.Word(at + 4);
                if (CombineSet(at + 16, kSetVL, code, op) || CombineBinary(at + 16, kLeafVL, code, op)) return true;
                op->a = offset;
            } else if (CombineSet(at + 16, kSetLL, code, op) || CombineBinary(at + 16, kLeafLL, code, op)) {
                return true;
            }
            op->kind = DK_PushLL;
            op->rawEnd = at + 16;
            return true;
        }
        if (CombineSet(at + 8, kSetG, code, op)) return true;
        // return value;
        if (w2 == SC_SUBFP && code.Word(at + 16) == SC_RETNUM) {
            op->kind = DK_Return;
            op->c = code.Word(at + 12);
            op->rawEnd = at + 20;
            return true;
        }
        // One value operand with the instruction that uses it.
        op->a = w == SC_LoadGM ? offset : code.Word(at + 4);
        return CombineBinary(at + 8, leaf, code, op);
    }
    if (AddressOperand(at, w, code, &sel, &offset)) {
        op->sa = sel;
        op->a = offset;
        if (CombineIndex(at, false, code, op)) return true;
        // An assignment or increment statement.
        const int x = w == SC_LoadF ? 0 : w == SC_LoadP ? 1 : 2;
        const uint32_t w2 = code.Word(at + 8);
        if (w2 == SC_Store) {
            const bool pop = code.Word(at + 12) == SC_Pop;
            op->kind = static_cast<uint16_t>((pop ? DK_StoreF_Pop : DK_StoreF) + x);
            op->rawEnd = at + (pop ? 16 : 12);
            return true;
        }
        if ((w2 == SC_Inc || w2 == SC_Dec) && code.Word(at + 12) == SC_Pop) {
            // The variable is read after its address was pushed, so it may be
            // the word the address went to. IncP and IncG write the address
            // first; IncF, the loop counter, is kept to the locals below FP,
            // which never are (the instructions stay apart otherwise).
            if (x == 0 && !LocalBelowFP(offset)) return false;
            op->kind = static_cast<uint16_t>(DK_IncF + x);
            op->b = w2 == SC_Inc ? 1u : 0xFFFFFFFFu;
            op->rawEnd = at + 16;
            return true;
        }
        return false;
    }
    switch (w) {
    case SC_Store:  // an assignment statement through an address
        if (code.Word(at + 4) != SC_Pop) return false;
        op->kind = DK_Store_Pop;
        op->rawEnd = at + 8;
        return true;
    case SC_SUBFP: {  // a return
        const uint32_t w2 = code.Word(at + 8);
        if (w2 != SC_RET && w2 != SC_RETNUM) return false;
        op->kind = w2 == SC_RET ? DK_SUBFP_RET : DK_SUBFP_RETNUM;
        op->a = code.Word(at + 4);
        op->rawEnd = at + 12;
        return true;
    }
    default:
        if (CombineSet(at, kSetSS, code, op)) return true;
        if (IsCompare(w) && code.Word(at + 4) == SC_JZ) {  // the condition of an if or a loop
            op->kind = static_cast<uint16_t>(DK_JZ_CmpE + (w - SC_CmpE));
            op->target = code.base + code.Word(at + 8);
            op->rawEnd = at + 12;
            return true;
        }
        return false;
    }
}

// The instruction at address as one op of its own.
void DecodePlain(uint32_t at, uint32_t w, const CodeView& code, DecodedOp* op) {
    if (w < kScriptOpcodeFirst || w > kScriptOpcodeLast) {
        op->kind = DK_Invalid;
        op->rawEnd = at + 4;
        return;
    }
    op->kind = static_cast<uint16_t>(w - 1);
    op->rawEnd = at + GetInstructionBytes(w);
    switch (w) {
    case SC_Call:  // the operands are read from the words on every call
        op->a = code.Word(at + 8);
        op->target = code.base + op->a;
        break;
    case SC_CallUF:
        op->a = code.base + code.Word(at + 4);  // the NativeCell
        op->b = code.Word(at + 8);         // argument count
        op->c = code.Word(at + 12);        // bytes of the arguments
        break;
    case SC_LoadG:
    case SC_LoadGM:
        op->a = code.base + code.Word(at + 4);
        break;
    case SC_LoadF:
    case SC_LoadFM:
    case SC_LoadP:
    case SC_LoadPM:
    case SC_LoadV:
    case SC_SUBFP:
    case SC_AddFP:
        op->a = code.Word(at + 4);
        break;
    case SC_JMP:
    case SC_JNZ:
    case SC_JZ:
        op->target = code.base + code.Word(at + 4);
        break;
    default:
        break;
    }
}

}  // namespace

DecodedCode::DecodedCode(size_t byteLimit, bool combine) : m_byteLimit(byteLimit), m_combine(combine) {}

DecodedCode::~DecodedCode() {
    FreeChunks(m_chunks);
    FreeChunks(m_retired);
    delete[] m_table;
}

void DecodedCode::FreeChunks(Chunk* chunk) {
    while (chunk != nullptr) {
        Chunk* older = chunk->older;
        delete chunk;
        chunk = older;
    }
}

bool DecodedCode::Grow() {
    const uint32_t size = m_size == 0 ? 1024 : 2 * m_size;
    Entry* table = new (std::nothrow) Entry[size];
    if (table == nullptr) return false;
    for (uint32_t i = 0; i < size; ++i) table[i] = Entry{0, nullptr};
    Entry* old = m_table;
    const uint32_t oldSize = m_size;
    m_table = table;
    m_size = size;
    m_mask = size - 1;
    m_shift = 32;
    for (uint32_t s = size; s > 1; s >>= 1) --m_shift;
    for (uint32_t j = 0; j < oldSize; ++j) {
        if (old[j].address == 0) continue;
        uint32_t i = Slot(old[j].address);
        while (m_table[i].address != 0) i = (i + 1) & m_mask;
        m_table[i] = old[j];
    }
    delete[] old;
    return true;
}

bool DecodedCode::Insert(uint32_t address, DecodedOp* op) {
    if (2 * (m_used + 1) > m_size && !Grow()) return false;
    uint32_t i = Slot(address);
    while (m_table[i].address != 0) {
        if (m_table[i].address == address) return true;  // the first op decoded there stays
        i = (i + 1) & m_mask;
    }
    m_table[i] = Entry{address, op};
    ++m_used;
    return true;
}

DecodedOp* DecodedCode::NewOp() {
    if (m_chunkUsed == kChunkOps) {
        Chunk* chunk = new (std::nothrow) Chunk;
        if (chunk == nullptr) return nullptr;
        chunk->older = m_chunks;
        m_chunks = chunk;
        m_chunkUsed = 0;
        m_bytesInUse += sizeof(Chunk);
    }
    DecodedOp* op = &m_chunks->ops[m_chunkUsed++];
    memset(op, 0, sizeof *op);
    return op;
}

DecodedOp* DecodedCode::DecodeRun(uint32_t address, uint32_t base, const void* const* handlers, uint32_t stopAt) {
    // A split (stopAt set) decodes one op per instruction, apart from the map.
    const bool split = stopAt != 0;
    const bool combine = m_combine && !split;
    // Past the limit everything is forgotten before the run starts (never in
    // the middle of one, whose first ops the caller is about to use).
    if (!split && m_bytesInUse >= m_byteLimit) Clear();
    DecodedOp* first = nullptr;
    DecodedOp* last = nullptr;
    uint32_t at = address;
    for (int n = 0;; ++n) {
        if (last != nullptr) {
            if (at == stopAt) break;
            // Code decoded before: the run joins it.
            if (!split) {
                if (DecodedOp* known = Find(at)) {
                    last->next = known;
                    break;
                }
            }
        }
        DecodedOp* op = NewOp();
        if (op == nullptr) return nullptr;
        op->raw = at;
        if (n == kMaxRun) {
            op->kind = DK_Continue;
            op->rawEnd = at;
            op->target = at;
        } else {
            DecodeOne(at, base, combine, op);
        }
        op->handler = handlers[op->kind];
        if (last != nullptr) {
            last->next = op;
            if (op->kind == DK_JMP || op->kind == DK_Continue) op->prev = last;
        } else {
            first = op;
        }
        // A Continue is not the instruction at its address: never found there.
        if (!split && op->kind != DK_Continue && !Insert(at, op)) return nullptr;
        last = op;
        at = op->rawEnd;
        if (EndsRun(op->kind)) break;
    }
    return first;
}

void DecodedCode::DecodeOne(uint32_t at, uint32_t base, bool combine, DecodedOp* op) const {
    uint32_t end = 0xFFFFFFFFu;
    if (m_windowHigh != 0) {
        // Only whole instructions inside one of the window's ranges; no word
        // past the end of that range is read.
        const uint32_t left = at >= m_windowLow && at < m_windowHigh     ? m_windowHigh - at
                              : at >= m_window2Low && at < m_window2High ? m_window2High - at
                                                                         : 0;
        const uint32_t w = left >= 4 ? Word(at) : 0;
        if (left < 4 || w < kScriptOpcodeFirst || w > kScriptOpcodeLast || GetInstructionBytes(w) > left) {
            op->kind = DK_Invalid;
            op->rawEnd = at + 4;
            return;
        }
        end = at + left;
    }
    const CodeView code{base, end};
    const uint32_t w = code.Word(at);
    // A combined shape only when every instruction it covers is inside.
    if (!combine || !Combine(at, w, code, op) || op->rawEnd - at > end - at) {
        op->a = op->b = op->c = 0;
        op->sa = op->sb = op->sc = 0;
        DecodePlain(at, w, code, op);
    }
}

void DecodedCode::SetWindow(uint32_t low, uint32_t high, uint32_t low2, uint32_t high2) {
    if (high <= low) low = high = 0;
    if (high == 0 || high2 <= low2) low2 = high2 = 0;
    if (low == m_windowLow && high == m_windowHigh && low2 == m_window2Low && high2 == m_window2High) return;
    m_windowLow = low;
    m_windowHigh = high;
    m_window2Low = low2;
    m_window2High = high2;
    Clear();
}

void DecodedCode::SetCombine(bool combine) {
    if (combine == m_combine) return;
    m_combine = combine;
    Clear();
}

DecodedOp* DecodedCode::Resolve(uint32_t address, uint32_t base, const void* const* handlers) {
    DecodedOp* op = At(address, base, handlers);
    // At most a few jumps are passed over: a jump to itself stays a jump, and
    // loops as it should.
    DecodedOp* jumps[8];
    int count = 0;
    while (op != nullptr && count < 8 && (op->kind == DK_JMP || op->kind == DK_Continue)) {
        jumps[count++] = op;
        op = op->link != nullptr ? op->link : At(op->target, base, handlers);
    }
    if (op == nullptr) return nullptr;
    for (int i = 0; i < count; ++i) jumps[i]->link = op;
    return op;
}

DecodedOp* DecodedCode::ResolveLink(DecodedOp* op, uint32_t base, const void* const* handlers) {
    DecodedOp* to = Resolve(op->target, base, handlers);
    if (to == nullptr) return nullptr;
    op->link = to;
    if (op->prev != nullptr) op->prev->next = to;
    // A call into a function that starts by reserving its frame (as every
    // compiled function does) does both from now on.
    if (m_combine && op->kind == DK_Call && to->kind == DK_AddFP) {
        op->kind = DK_CallFrame;
        op->handler = handlers[DK_CallFrame];
        op->c = to->a;
        op->link = to->next;
    }
    return to;
}

DecodedOp* DecodedCode::Split(const DecodedOp& combined, uint32_t base, const void* const* handlers) {
    DecodedOp* first = DecodeRun(combined.raw, base, handlers, combined.rawEnd);
    if (first == nullptr) return nullptr;
    DecodedOp* last = first;
    while (last->next != nullptr) last = last->next;
    if (!EndsRun(last->kind)) last->next = combined.next;
    return first;
}

void DecodedCode::Clear() {
    for (uint32_t i = 0; i < m_size; ++i) m_table[i] = Entry{0, nullptr};
    m_used = 0;
    // The retired list takes the live chunks in front of it.
    if (m_chunks != nullptr) {
        Chunk* oldest = m_chunks;
        while (oldest->older != nullptr) oldest = oldest->older;
        oldest->older = m_retired;
        m_retired = m_chunks;
    }
    m_chunks = nullptr;
    m_chunkUsed = kChunkOps;
    m_bytesInUse = 0;
    ++m_generation;
    if (m_runDepth == 0) {
        FreeChunks(m_retired);
        m_retired = nullptr;
    }
}

void DecodedCode::EndRun() {
    if (--m_runDepth > 0) return;
    m_runDepth = 0;
    FreeChunks(m_retired);
    m_retired = nullptr;
}
