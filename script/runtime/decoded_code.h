// The script machine's decoded form of the code it runs.
//
// The machine does not interpret the instruction words one by one: the first
// time code at an address runs, it is decoded into a run of DecodedOps, each
// holding the address of the handler that executes it, its operands ready to
// use (globals and jump targets as absolute addresses) and the op that runs
// after it. The code shapes the compiler emits most are decoded into one op
// each: a value operand (an immediate or a variable) with the instruction
// that uses it, two of them with the instruction that combines them, a
// comparison with the jump that tests it, the element address of an array
// access, an assignment or increment statement, a result assigned to a
// variable, a call with the frame its function reserves, a return. One
// dispatch then does the work of two to seven instructions, and the values
// between them stay out of the stack. An unconditional jump costs nothing
// once resolved: the op before it is linked to the jump's target.
//
// The instruction words themselves stay as they are, and so does everything
// the machine shows outside (IP, SP, FP, P, the stack words at and above SP):
// ops carry the addresses of the instructions they cover. Where an op reads
// memory after one of its instructions has pushed, the word read may be the
// one just pushed (a parameter the call did not pass lies where the
// function's first push goes): the op writes that word first, or is formed
// only where the read cannot be it. The words further below SP are scratch,
// which combined ops leave as they were. Decoding is lazy: a
// run ends after any instruction that may not fall through (jumps, calls,
// returns, suspends), and what follows it is decoded when it first runs.
// Where the code lies is given as a window (SetWindow): the decoder reads
// nothing outside it, and code reached outside it (a jump, call or return to
// a wrong address, code that runs off its end) decodes as an invalid
// instruction, which the machine reports instead of running.
//
// The decoded form stays valid while the code does not change: it is
// forgotten when a program is set. The one piece of code that does change,
// the engine's host call stub, changes only the operands of its SC_Call,
// which the machine reads from the words on every call.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Value operands that are decoded into the instruction that uses them: the
// immediate of SC_LoadV and the variables of SC_LoadFM, SC_LoadPM, SC_LoadGM.
// LL stands for two generic value operands (any of these four), VL for an
// immediate followed by a generic value operand.
#define ORV_DECODED_LEAVES(X, ...) \
    X(V, __VA_ARGS__) X(FM, __VA_ARGS__) X(PM, __VA_ARGS__) X(GM, __VA_ARGS__) X(LL, __VA_ARGS__) X(VL, __VA_ARGS__)

// Two-operand instructions that take a decoded value operand as T.
#define ORV_DECODED_BINARY(L, X) \
    X(L, Add) X(L, Sub) X(L, Mul) X(L, And) X(L, Or) X(L, Xor) X(L, RShift) X(L, LShift) ORV_DECODED_COMPARES(L, X)

#define ORV_DECODED_COMPARES(L, X) X(L, CmpE) X(L, CmpNE) X(L, CmpGT) X(L, CmpGE) X(L, CmpLT) X(L, CmpLE)

// Two-operand instructions whose result is stored into a variable by the
// assignment statement after them: with both operands from the stack (SS), a
// generic value operand as T (G), or two value operands (LL, VL).
#define ORV_DECODED_SETS(X, ...) \
    X(Set_SS, __VA_ARGS__) X(Set_G, __VA_ARGS__) X(Set_LL, __VA_ARGS__) X(Set_VL, __VA_ARGS__)

// Every kind of op, in handler table order. One plain kind per instruction
// (kind = opcode - 1), then:
//  Invalid          an opcode word outside the instruction set
//  Continue         a run cut at its length limit: goes on at target
//  L_Op             value operand L with the two-operand instruction Op
//  L_JZ_Cmp         value operand L, comparison Cmp, SC_JZ
//  JZ_Cmp           comparison Cmp, SC_JZ
//  StoreX_Pop       SC_LoadF/SC_LoadP/SC_LoadG, SC_Store, SC_Pop
//  StoreX           SC_LoadF/SC_LoadP/SC_LoadG, SC_Store
//  Store_Pop        SC_Store, SC_Pop
//  IncX             SC_LoadF/SC_LoadP/SC_LoadG, SC_Inc or SC_Dec, SC_Pop
//                   (IncF only for the locals below FP)
//  SUBFP_RET(NUM)   SC_SUBFP, SC_RET or SC_RETNUM
//  CallFrame        SC_Call whose target is SC_AddFP (a call once its target
//                   is known), with that SC_AddFP
//  Return           a value operand, SC_SUBFP, SC_RETNUM
//  IndexA, IndexV   an element address: an array address (A: SC_LoadG,
//                   SC_LoadF, SC_LoadP) or a pointer (V: a value operand), an
//                   index value operand, SC_LoadV size, SC_Mul, SC_Add;
//                   _Ref with SC_Ref after it, _Store_Pop with SC_Store, SC_Pop
//  LL_Op, LL_JZ_Cmp two value operands (the first is S, the second T) with
//                   a two-operand instruction, or a comparison and SC_JZ;
//                   VL_Op, VL_JZ_Cmp the same with an immediate first
//  PushLL           two value operands followed by something else
//  Set_F_Op         a two-operand instruction of family F (ORV_DECODED_SETS)
//                   then SC_LoadF/SC_LoadP/SC_LoadG, SC_Store, SC_Pop
#define ORV_DECODED_PLAIN_KINDS(X)                                                                        \
    X(Call) X(CallUF) X(SUSPEND) X(RET) X(RETNUM) X(LoadG) X(LoadGM) X(LoadF) X(LoadFM) X(LoadP) X(LoadPM) \
    X(LoadV) X(Store) X(Ref) X(Add) X(Sub) X(Mul) X(Div) X(Mod) X(And) X(Or) X(Xor) X(Not) X(Minus) X(Inc) \
    X(Dec) X(RShift) X(LShift) X(CmpE) X(CmpNE) X(CmpGT) X(CmpGE) X(CmpLT) X(CmpLE) X(LogAnd) X(LogOr)    \
    X(SUBFP) X(AddFP) X(Pop) X(JMP) X(JNZ) X(JZ)

#define ORV_DECODED_OTHER_KINDS(X)                                                                  \
    X(Invalid) X(Continue) X(StoreF_Pop) X(StoreP_Pop) X(StoreG_Pop) X(StoreF) X(StoreP) X(StoreG) \
    X(Store_Pop) X(IncF) X(IncP) X(IncG) X(SUBFP_RET) X(SUBFP_RETNUM) X(CallFrame) X(Return)        \
    X(IndexA) X(IndexA_Ref) X(IndexA_Store_Pop) X(IndexV) X(IndexV_Ref) X(IndexV_Store_Pop) X(PushLL)

enum DecodedKind : uint16_t {
#define ORV_KIND(name) DK_##name,
    ORV_DECODED_PLAIN_KINDS(ORV_KIND) ORV_DECODED_OTHER_KINDS(ORV_KIND)
#undef ORV_KIND
#define ORV_KIND(L, Op) DK_##L##_##Op,
    ORV_DECODED_LEAVES(ORV_DECODED_BINARY, ORV_KIND)
#undef ORV_KIND
#define ORV_KIND(L, Cmp) DK_##L##_JZ_##Cmp,
    ORV_DECODED_LEAVES(ORV_DECODED_COMPARES, ORV_KIND)
#undef ORV_KIND
#define ORV_KIND(L, Cmp) DK_JZ_##Cmp,
    ORV_DECODED_COMPARES(_, ORV_KIND)
#undef ORV_KIND
#define ORV_KIND(F, Op) DK_##F##_##Op,
    ORV_DECODED_SETS(ORV_DECODED_BINARY, ORV_KIND)
#undef ORV_KIND
    kDecodedKindCount
};

// The bases of generic operands (DecodedOp::sa, sb): an operand is the word
// at, or the address, base + offset.
enum DecodedBase : uint8_t { kBaseAbsolute = 0, kBaseFP = 1, kBaseP = 2 };

struct DecodedOp {
    const void* handler;  // the machine's code for its kind
    // The op that runs after it. Set when decoded, except after the
    // instructions that end a run: there it is the fall-through of a
    // conditional jump or of a native call, decoded when first needed.
    DecodedOp* next;
    // Jumps and calls: the op at target once decoded (null before).
    DecodedOp* link;
    // An unconditional jump reached by falling through: the op before it,
    // whose next becomes the jump's target once that is known.
    DecodedOp* prev;
    uint32_t a, b, c;    // decoded operands (see the machine's handler of the kind)
    uint8_t sa, sb, sc;  // generic operands: the bases (DecodedBase) of offsets a, b and c
    uint32_t raw;        // address of the first instruction it covers
    uint32_t rawEnd;     // address just past the last one
    uint32_t target;     // jumps and calls: the target address
    uint16_t kind;
};

// The decoded ops of one machine: a map from instruction addresses to ops,
// and the memory they live in.
class DecodedCode {
public:
    // At most this many bytes of ops are kept; past it everything decoded so
    // far is forgotten and decoding starts over.
    static constexpr size_t kDefaultByteLimit = 32u << 20;
    // Ops of one run before it is cut with a Continue.
    static constexpr int kMaxRun = 256;

    // combine false decodes every instruction into an op of its own (to
    // compare the combined ops with the instructions they stand for).
    explicit DecodedCode(size_t byteLimit = kDefaultByteLimit, bool combine = true);
    ~DecodedCode();
    DecodedCode(const DecodedCode&) = delete;
    DecodedCode& operator=(const DecodedCode&) = delete;

    // The op that starts at address, or null when none has been decoded there.
    DecodedOp* Find(uint32_t address) const {
        if (m_table == nullptr) return nullptr;
        for (uint32_t i = Slot(address);; i = (i + 1) & m_mask) {
            const Entry& e = m_table[i];
            if (e.address == address) return e.op;
            if (e.address == 0) return nullptr;
        }
    }

    // The op that starts at address, decoding a run from there when there is
    // none. base is the program base B; handlers the machine's code of each
    // kind. Null when out of memory.
    DecodedOp* At(uint32_t address, uint32_t base, const void* const* handlers) {
        if (DecodedOp* op = Find(address)) return op;
        return DecodeRun(address, base, handlers, 0);
    }

    // Like At, but passes over unconditional jumps: the first op that does
    // something (the jumps passed over are linked to it too).
    DecodedOp* Resolve(uint32_t address, uint32_t base, const void* const* handlers);
    // Resolves the target of a jump or call op into its link and returns the
    // op there. An unconditional jump also links the op that falls through to
    // it; a call whose target reserves a frame becomes a CallFrame, linked to
    // the op after the SC_AddFP.
    DecodedOp* ResolveLink(DecodedOp* op, uint32_t base, const void* const* handlers);

    // The instructions of a combined op, one op each: the machine runs them
    // instead when the combined op's stack check fails, so that the fault
    // happens at exactly the instruction where it would. Null when out of
    // memory.
    DecodedOp* Split(const DecodedOp& combined, uint32_t base, const void* const* handlers);

    // Restricts decoding to the code inside [low, high) and [low2, high2):
    // an instruction that does not lie wholly inside one of them decodes as
    // an invalid one, and no word outside is read. low = high = 0 (the
    // default) lets code be anywhere. A changed window forgets every op.
    void SetWindow(uint32_t low, uint32_t high, uint32_t low2 = 0, uint32_t high2 = 0);

    // Whether instructions are combined into ops (the constructor's combine);
    // a change forgets every op.
    void SetCombine(bool combine);
    bool Combining() const { return m_combine; }

    // True while a run of the machine is on these ops.
    bool Running() const { return m_runDepth > 0; }

    // Forgets every op (a new program was set). The memory of the forgotten
    // ops stays until no run is in progress (EndRun), as a machine that is
    // running may still be on one of them.
    void Clear();
    // Changes whenever the ops are forgotten.
    uint32_t Generation() const { return m_generation; }

    void BeginRun() { ++m_runDepth; }
    void EndRun();

private:
    struct Entry {
        uint32_t address;  // 0: free
        DecodedOp* op;
    };
    static constexpr size_t kChunkOps = 1024;
    struct Chunk {
        Chunk* older;
        DecodedOp ops[kChunkOps];
    };

    uint32_t Slot(uint32_t address) const { return ((address >> 2) * 2654435761u) >> m_shift; }
    bool Insert(uint32_t address, DecodedOp* op);
    bool Grow();
    DecodedOp* NewOp();
    DecodedOp* DecodeRun(uint32_t address, uint32_t base, const void* const* handlers, uint32_t stopAt);
    // Decodes the instruction at at into op (not linked); windowed decoding
    // reads nothing outside the window.
    void DecodeOne(uint32_t at, uint32_t base, bool combine, DecodedOp* op) const;
    static void FreeChunks(Chunk* chunk);

    Entry* m_table = nullptr;  // open addressing, a power of two in size
    uint32_t m_size = 0;
    uint32_t m_mask = 0;
    uint32_t m_shift = 32;
    uint32_t m_used = 0;

    Chunk* m_chunks = nullptr;   // live ops, newest chunk first
    Chunk* m_retired = nullptr;  // forgotten ops, freed at the end of the outermost run
    size_t m_chunkUsed = kChunkOps;
    size_t m_bytesInUse = 0;
    size_t m_byteLimit;
    bool m_combine;
    uint32_t m_windowLow = 0;
    uint32_t m_windowHigh = 0;  // 0: no window
    uint32_t m_window2Low = 0;
    uint32_t m_window2High = 0;  // 0: no second range
    uint32_t m_generation = 0;
    int m_runDepth = 0;
};
