#include "script/runtime/script_machine.h"

#include <stdlib.h>
#include <string.h>

#include "plugin/CUserFunction.h"
#include "script/runtime/debug_info.h"
#include "script/runtime/instruction_set.h"
#include "script/runtime/runtime_log.h"
#include "script/runtime/runtime_messages.h"

static_assert(sizeof(void*) == 4, "script words hold machine addresses");

namespace {

// Script addresses may be unaligned (string literals and the globals next to
// them are packed), so every word goes through memcpy.
inline uint32_t LoadWord(uint32_t address) {
    uint32_t value;
    memcpy(&value, reinterpret_cast<const void*>(address), 4);
    return value;
}

inline void StoreWord(uint32_t address, uint32_t value) {
    memcpy(reinterpret_cast<void*>(address), &value, 4);
}

inline uint32_t ToAddress(const void* pointer) { return reinterpret_cast<uint32_t>(pointer); }

inline int32_t AsInt(uint32_t value) { return static_cast<int32_t>(value); }

// Signed division and remainder that never fault: x / 0 is handled by the
// caller, INT_MIN / -1 wraps to INT_MIN with remainder 0.
inline uint32_t DivideWrapping(uint32_t t, uint32_t s) {
    if (AsInt(s) == -1) return 0u - t;
    return static_cast<uint32_t>(AsInt(t) / AsInt(s));
}

inline uint32_t RemainderWrapping(uint32_t t, uint32_t s) {
    if (AsInt(s) == -1) return 0;
    return static_cast<uint32_t>(AsInt(t) % AsInt(s));
}

}  // namespace

CScriptMachineImpl::~CScriptMachineImpl() { free(m_allocation); }

bool CScriptMachineImpl::AllocateStack(uint32_t bytes) {
    free(m_allocation);
    m_allocation = nullptr;
    m_stackSize = m_stackBottom = m_sp = m_fp = m_p = 0;
    bytes &= ~3u;
    m_allocation = static_cast<uint8_t*>(calloc(1, bytes + 2 * kGuardBytes));
    if (m_allocation == nullptr) return false;
    m_stackSize = bytes;
    m_stackBottom = ToAddress(m_allocation + kGuardBytes);
    m_fp = m_stackBottom;
    m_sp = m_p = m_stackBottom + m_stackSize;
    return true;
}

bool CScriptMachineImpl::InStackArea(uint32_t address) const {
    if (m_allocation == nullptr) return false;
    uint32_t low = ToAddress(m_allocation);
    uint32_t high = low + m_stackSize + 2 * kGuardBytes;
    return address >= low && address <= high - 4;
}

void CScriptMachineImpl::StoreStackWord(uint32_t address, uint32_t value) {
    if (InStackArea(address)) StoreWord(address, value);
}

uint32_t CScriptMachineImpl::LoadStackWord(uint32_t address) const {
    return InStackArea(address) ? LoadWord(address) : 0;
}

void CScriptMachineImpl::SetIP(void* address) { m_ip = ToAddress(address); }

void* CScriptMachineImpl::GetIP() { return reinterpret_cast<void*>(m_ip); }

void CScriptMachineImpl::PushFrame() {
    m_sp -= 8;
    StoreStackWord(m_sp, m_p);
    StoreStackWord(m_sp + 4, m_ip);
}

void CScriptMachineImpl::PopFrame() {
    m_p = LoadStackWord(m_sp);
    m_ip = LoadStackWord(m_sp + 4);
    m_sp += 8;
}

void CScriptMachineImpl::PushBaseFrame() {
    m_sp -= 4;
    StoreStackWord(m_sp, 0);
    m_p = m_sp;
}

void* CScriptMachineImpl::GetSP() { return reinterpret_cast<void*>(m_sp); }

int CScriptMachineImpl::GetArgInt(int index) {
    return AsInt(LoadStackWord(m_sp + 4u * static_cast<uint32_t>(index)));
}

void* CScriptMachineImpl::GetArgPointer(int index) {
    return reinterpret_cast<void*>(LoadStackWord(m_sp + 4u * static_cast<uint32_t>(index)));
}

const char* CScriptMachineImpl::GetArgString(int index) {
    return reinterpret_cast<const char*>(LoadStackWord(m_sp + 4u * static_cast<uint32_t>(index)));
}

void CScriptMachineImpl::Push(int value) {
    m_sp -= 4;
    StoreStackWord(m_sp, static_cast<uint32_t>(value));
}

void CScriptMachineImpl::PushArray(const int* words, int count) {
    if (count <= 0) return;
    m_sp -= 4u * static_cast<uint32_t>(count);
    for (int i = 0; i < count; ++i) {
        StoreStackWord(m_sp + 4u * static_cast<uint32_t>(i), static_cast<uint32_t>(words[i]));
    }
}

void CScriptMachineImpl::Pop() { m_sp += 4; }

int CScriptMachineImpl::PopN(int count) {
    m_sp += 4u * static_cast<uint32_t>(count);
    return count;
}

// A new program: the code decoded so far may have been another program's.
void CScriptMachineImpl::SetProgram(void* image) {
    m_base = m_ip = ToAddress(image);
    m_codeLow = m_codeHigh = 0;
    m_stopped = false;
    m_code.Clear();
}

void CScriptMachineImpl::SetProgramCode(void* image, uint32_t codeBytes) {
    SetProgram(image);
    m_codeLow = m_base;
    m_codeHigh = m_base + codeBytes;
}

void CScriptMachineImpl::SetHostCode(const void* code, uint32_t bytes) {
    m_hostLow = ToAddress(code);
    m_hostHigh = m_hostLow + bytes;
}

int CScriptMachineImpl::GetResult() { return AsInt(m_r); }

void CScriptMachineImpl::SetRegisters(uint32_t sp, uint32_t fp, uint32_t p) {
    m_sp = sp;
    m_fp = fp;
    m_p = p;
}

WarningSink WarningSinkOf(CScriptMachine* machine) {
    if (machine == nullptr) return DefaultWarningSink();
    return static_cast<CScriptMachineImpl*>(machine)->Warnings();
}

void ShowNativeCallWarning(CScriptMachine* machine, const char* text) {
    if (machine == nullptr) {
        ShowWarning(DefaultWarningSink(), text);
        return;
    }
    // During a native call IP is at the first operand of its SC_CallUF.
    CScriptMachineImpl* impl = static_cast<CScriptMachineImpl*>(machine);
    impl->Warn(text, impl->IP() - 4);
}

bool CScriptMachineImpl::DescribeAddress(uint32_t codeAddress, std::string* place) const {
    if (m_locator == nullptr || codeAddress < m_base) return false;
    return m_locator->Describe(codeAddress - m_base, place);
}

// The text alone, as ever, unless the program has a locator: then the place
// follows on a line of its own, and the debug log gets both lines.
void CScriptMachineImpl::Warn(const char* text, uint32_t codeAddress) {
    if (m_locator == nullptr) {
        ShowWarning(m_warnings, text);
        return;
    }
    RuntimeLog("%s", text);
    std::string place;
    if (!DescribeAddress(codeAddress, &place)) {
        ShowWarning(m_warnings, text);
        return;
    }
    RuntimeLog("%s", place.c_str());
    const std::string shown = std::string(text) + "\n" + place;
    ShowWarning(m_warnings, shown.c_str());
}

void CScriptMachineImpl::SetRunWatch(const ScriptRunWatch* watch) {
    // The ops of a run in progress carry its interpreter's handlers.
    if (m_code.Running()) return;
    if (watch == nullptr || watch->check == nullptr) {
        m_watch = ScriptRunWatch{nullptr, nullptr, 0};
        return;
    }
    m_watch = *watch;
    if (m_watch.sliceOps == 0) m_watch.sliceOps = 1;
}

// The interpreter runs the decoded form of the code (decoded_code.h): each op
// kind has a handler below, which ends by jumping to the handler of the op
// that runs next (op->next, or the op at a jump's target). SP, FP and P live
// in locals while ops run; IP is the address an op carries. All four are
// written back to the state record wherever code outside can see them (user
// function calls, warnings) and when the run ends.
//
// Before every instruction the stack is checked: SP below the stack bottom or
// below FP is a fault. Both bounds are kept in one local, limit =
// max(bottom, FP), recomputed only where FP changes. Only ops that lower SP
// or raise FP can make the check fail, so only they make it, after their
// work: it is the check before the instruction that follows them. A combined
// op pushes before the instructions it covers pop again; it checks first
// whether the deepest of its inner checks would pass, and when not, its
// instructions run one op each (DecodedCode::Split) so that the fault comes
// at exactly the instruction where it belongs.
#if !defined(__GNUC__)
#error "the script machine reaches its handlers through label addresses (GCC and Clang)"
#endif

namespace {

inline uint32_t StackLimit(uint32_t bottom, uint32_t fp) { return fp > bottom ? fp : bottom; }

}  // namespace

template <bool kBounded, bool kWatched>
int CScriptMachineImpl::RunOps(const ScriptRunLimits* limits) {
    static const void* const kHandlers[kDecodedKindCount] = {
#define ORV_LABEL(name) &&L_##name,
        ORV_DECODED_PLAIN_KINDS(ORV_LABEL) ORV_DECODED_OTHER_KINDS(ORV_LABEL)
#undef ORV_LABEL
#define ORV_LABEL(L, Op) &&L_##L##_##Op,
        ORV_DECODED_LEAVES(ORV_DECODED_BINARY, ORV_LABEL)
#undef ORV_LABEL
#define ORV_LABEL(L, Cmp) &&L_##L##_JZ_##Cmp,
        ORV_DECODED_LEAVES(ORV_DECODED_COMPARES, ORV_LABEL)
#undef ORV_LABEL
#define ORV_LABEL(L, Cmp) &&L_JZ_##Cmp,
        ORV_DECODED_COMPARES(_, ORV_LABEL)
#undef ORV_LABEL
#define ORV_LABEL(F, Op) &&L_##F##_##Op,
        ORV_DECODED_SETS(ORV_DECODED_BINARY, ORV_LABEL)
#undef ORV_LABEL
    };

    m_r = 0;
    m_code.BeginRun();
    uint32_t bottom = m_stackBottom;
    uint32_t sp = m_sp;
    // The bases of generic operands (DecodedBase): absolute, FP and P.
    uint32_t bases[3] = {0, m_fp, m_p};
    uint32_t& fp = bases[kBaseFP];
    uint32_t& p = bases[kBaseP];
    uint32_t limit = StackLimit(bottom, fp);
    uint32_t faultIp = m_ip;  // IP of a fault: the instruction that was not run
    int result = 0;
    DecodedOp* op = nullptr;

    // Bounded runs: the ops left, and the words the program may touch, its
    // memory and the stack allocation (guards included) as first address
    // and span: address a is inside when a - first <= span.
    uint32_t steps = 0;
    // Watched runs: the ops left before the watch is asked.
    uint32_t watchLeft = kWatched ? m_watch.sliceOps : 0;
    uint32_t memoryFirst = 0, memorySpan = 0, stackFirst = 0, stackSpan = 0;
    // Bounded runs: the lowest SP so far. The words from there up to SP are
    // what the run's evaluation stack left (ReadStackScratch).
    uint32_t lowest = sp;
    if (kBounded) {
        steps = limits->steps;
        memoryFirst = limits->low;
        memorySpan = limits->high - limits->low - 4;
        stackFirst = ToAddress(m_allocation);
        stackSpan = m_stackSize + 2 * kGuardBytes - 4;
    }
#define REACHABLE(a) ((a) - memoryFirst <= memorySpan || (a) - stackFirst <= stackSpan)
#define LOAD(address)                                                           \
    ({                                                                          \
        const uint32_t load_ = (address);                                       \
        if (kBounded && __builtin_expect(!REACHABLE(load_), 0)) goto memory_fault; \
        if (kBounded && load_ + 3 >= lowest && load_ < sp) m_readScratch = true;  \
        LoadWord(load_);                                                        \
    })
#define STORE(address, value)                                                    \
    ({                                                                           \
        const uint32_t store_ = (address);                                       \
        const uint32_t stored_ = (value);                                        \
        if (kBounded && __builtin_expect(!REACHABLE(store_), 0)) goto memory_fault; \
        StoreWord(store_, stored_);                                              \
    })

#define DISPATCH()                                                       \
    do {                                                                 \
        if (kBounded && __builtin_expect(steps-- == 0, 0)) goto step_limit; \
        if (kWatched && __builtin_expect(--watchLeft == 0, 0)) goto watch; \
        goto* op->handler;                                               \
    } while (0)
#define NEXT()          \
    do {                \
        op = op->next;  \
        DISPATCH();     \
    } while (0)
#define T LOAD(sp)
#define S LOAD(sp + 4)
    // Bounded runs: SP set down to newSp (a return to a frame below) shows
    // the words from there up to the old SP again.
#define SCRATCH_SHOWN(newSp)                                                     \
    do {                                                                         \
        if (kBounded && (newSp) + 4 < sp && sp > lowest) m_readScratch = true; \
    } while (0)
#define PUSH(v)                         \
    ({                                  \
        const uint32_t pushed_ = (v);   \
        sp -= 4;                        \
        STORE(sp, pushed_);             \
    })
    // The check before the instruction at address at, after an op that
    // lowered SP or raised FP.
#define CHECK(at)                                 \
    do {                                          \
        if (kBounded && sp < lowest) lowest = sp; \
        if (__builtin_expect(sp < limit, 0)) {    \
            faultIp = (at);                       \
            goto stack_fault;                     \
        }                                         \
    } while (0)
    // A combined op's inner checks, the deepest depth bytes below SP.
#define CHECK_INNER(depth)                                         \
    do {                                                           \
        if (__builtin_expect(sp - (depth) < limit, 0)) goto split; \
    } while (0)
    // Continues at the op at address (a return, a resumed call).
#define ENTER(address)                                                 \
    do {                                                               \
        const uint32_t at_ = (address);                                \
        op = m_code.Find(at_);                                         \
        if (__builtin_expect(op == nullptr, 0)) {                      \
            op = m_code.Resolve(at_, m_base, kHandlers);               \
            if (op == nullptr) {                                       \
                faultIp = at_;                                         \
                goto out_of_memory;                                    \
            }                                                          \
        }                                                              \
        DISPATCH();                                                    \
    } while (0)
    // Continues at a jump's or call's target.
#define FOLLOW_LINK()                                                  \
    do {                                                               \
        DecodedOp* to_ = op->link;                                     \
        if (__builtin_expect(to_ == nullptr, 0)) {                     \
            to_ = m_code.ResolveLink(op, m_base, kHandlers);           \
            if (to_ == nullptr) {                                      \
                faultIp = op->target;                                  \
                goto out_of_memory;                                    \
            }                                                          \
        }                                                              \
        op = to_;                                                      \
        DISPATCH();                                                    \
    } while (0)
    // Continues after an op that ended its run (a conditional jump not
    // taken, a native call).
#define FOLLOW_NEXT()                                                  \
    do {                                                               \
        DecodedOp* to_ = op->next;                                     \
        if (__builtin_expect(to_ == nullptr, 0)) {                     \
            to_ = m_code.Resolve(op->rawEnd, m_base, kHandlers);       \
            if (to_ == nullptr) {                                      \
                faultIp = op->rawEnd;                                  \
                goto out_of_memory;                                    \
            }                                                          \
            op->next = to_;                                            \
        }                                                              \
        op = to_;                                                      \
        DISPATCH();                                                    \
    } while (0)
    // Returns: a saved P of 0 ends the run (end: IP afterwards).
#define RETURN_NO_VALUE(end)                        \
    {                                               \
        const uint32_t savedP = T;                  \
        if (savedP == 0) {                          \
            sp += 4;                                \
            m_r = 0;                                \
            m_ip = (end);                           \
            goto finish;                            \
        }                                           \
        const uint32_t returnTo = S;                \
        SCRATCH_SHOWN(p - 4);                       \
        sp = p - 4;                                 \
        p = savedP;                                 \
        STORE(sp, 0);                           \
        CHECK(returnTo);                            \
        ENTER(returnTo);                            \
    }
#define RETURN_VALUE(end)                           \
    {                                               \
        const uint32_t value = T;                   \
        const uint32_t savedP = S;                  \
        if (savedP == 0) {                          \
            sp += 8;                                \
            m_r = value;                            \
            m_ip = (end);                           \
            goto finish;                            \
        }                                           \
        const uint32_t returnTo = LOAD(sp + 8); \
        SCRATCH_SHOWN(p - 4);                       \
        sp = p - 4;                                 \
        p = savedP;                                 \
        STORE(sp, value);                       \
        CHECK(returnTo);                            \
        ENTER(returnTo);                            \
    }
    // Two-operand instructions: T is the left operand, S the right one.
#define EXPR_Add (s + t)
#define EXPR_Sub (t - s)
#define EXPR_Mul (s * t)
#define EXPR_And (s & t)
#define EXPR_Or (s | t)
#define EXPR_Xor (s ^ t)
#define EXPR_RShift static_cast<uint32_t>(AsInt(t) >> (s & 31u))
#define EXPR_LShift (t << (s & 31u))
#define EXPR_CmpE (t == s)
#define EXPR_CmpNE (t != s)
#define EXPR_CmpGT (AsInt(t) > AsInt(s))
#define EXPR_CmpGE (AsInt(t) >= AsInt(s))
#define EXPR_CmpLT (AsInt(t) < AsInt(s))
#define EXPR_CmpLE (AsInt(t) <= AsInt(s))
#define EXPR_LogAnd (t != 0 && s != 0)
#define EXPR_LogOr (t != 0 || s != 0)
    // Decoded value operands.
#define LEAF_V (op->a)
#define LEAF_FM LOAD(fp + op->a)
#define LEAF_PM LOAD(p + op->a)
#define LEAF_GM LOAD(op->a)
#define GENERIC_A LOAD(bases[op->sa] + op->a)
#define GENERIC_B LOAD(bases[op->sb] + op->b)
    // The operands of a combined two-operand op: one value operand as T with
    // S from the stack (the result replaces S, a jump pops it), or two value
    // operands (the result is pushed). The first of two is pushed before the
    // second is read, which may be the word it went to (a parameter that was
    // not passed).
#define OPERANDS_V CHECK_INNER(4); const uint32_t t = LEAF_V; const uint32_t s = T
#define OPERANDS_FM CHECK_INNER(4); const uint32_t t = LEAF_FM; const uint32_t s = T
#define OPERANDS_PM CHECK_INNER(4); const uint32_t t = LEAF_PM; const uint32_t s = T
#define OPERANDS_GM CHECK_INNER(4); const uint32_t t = LEAF_GM; const uint32_t s = T
#define OPERANDS_LL CHECK_INNER(8); const uint32_t s = GENERIC_A; STORE(sp - 4, s); const uint32_t t = GENERIC_B
#define OPERANDS_VL CHECK_INNER(8); const uint32_t s = LEAF_V; STORE(sp - 4, s); const uint32_t t = GENERIC_B
#define RESULT_SP_V sp
#define RESULT_SP_FM sp
#define RESULT_SP_PM sp
#define RESULT_SP_GM sp
#define RESULT_SP_LL (sp -= 4)
#define RESULT_SP_VL (sp -= 4)
#define JUMP_SP_V (sp += 4)
#define JUMP_SP_FM (sp += 4)
#define JUMP_SP_PM (sp += 4)
#define JUMP_SP_GM (sp += 4)
#define JUMP_SP_LL (void)0
#define JUMP_SP_VL (void)0
#define OPERANDS_Set_SS const uint32_t t = T; const uint32_t s = S; sp += 8
#define OPERANDS_Set_G CHECK_INNER(4); const uint32_t t = GENERIC_A; const uint32_t s = T; sp += 4
#define OPERANDS_Set_LL OPERANDS_LL
#define OPERANDS_Set_VL OPERANDS_VL
#define BINARY(Op)                                          \
    {                                                       \
        const uint32_t t = T;                               \
        const uint32_t s = S;                               \
        sp += 4;                                            \
        STORE(sp, static_cast<uint32_t>(EXPR_##Op));    \
        NEXT();                                             \
    }
    // Division and remainder: S = 0 is reported, leaves 0 and goes on.
#define DIVISION(wrapping)                                  \
    {                                                       \
        const uint32_t t = T;                               \
        const uint32_t s = S;                               \
        uint32_t value = 0;                                 \
        if (s == 0) {                                       \
            m_ip = op->rawEnd;                              \
            m_sp = sp;                                      \
            m_fp = fp;                                      \
            m_p = p;                                        \
            Warn(kMsgDivisionByZero, op->raw);              \
        } else {                                            \
            value = wrapping(t, s);                         \
        }                                                   \
        sp += 4;                                            \
        STORE(sp, value);                               \
        NEXT();                                             \
    }

    if (sp < limit) goto stack_fault;
    ENTER(m_ip);

    // One instruction each.
L_Call: {
    // The operands are read from the words: the engine's host call stub
    // rewrites them before each call.
    const uint32_t n = LOAD(op->raw + 4);
    const uint32_t target = LOAD(op->raw + 8);
    if (__builtin_expect(target != op->a, 0)) {
        op->a = target;
        op->target = m_base + target;
        op->link = nullptr;
    }
    sp -= 8;
    STORE(sp, p);
    STORE(sp + 4, op->rawEnd);
    p = sp + n;
    CHECK(op->target);
    FOLLOW_LINK();
}
L_CallUF: {
    if (kBounded) goto native_call;
    const uint32_t cell = LOAD(op->a);
    if (cell == 0) {
        // A native call whose cell was never bound (a program run without
        // binding): nothing to call. The instruction stays the next one.
        faultIp = op->raw;
        goto invalid_instruction;
    }
    CUserFunction* function = reinterpret_cast<CUserFunction*>(cell);
    const uint32_t during = op->raw + 4;  // IP during the call: the first operand
    const uint32_t generation = m_code.Generation();
    m_ip = during;
    m_sp = sp;
    m_fp = fp;
    m_p = p;
    const int value = function->GetFunction()(AsInt(op->b), this);
    // A host call inside the function was stopped by the watch.
    if (kWatched && __builtin_expect(m_stopped, 0)) goto stopped;
    bottom = m_stackBottom;
    sp = m_sp + op->c - 4;
    fp = m_fp;
    p = m_p;
    limit = StackLimit(bottom, fp);
    STORE(sp, static_cast<uint32_t>(value));
    const uint32_t resume = m_ip + 12;
    CHECK(resume);
    // The function moved IP, or set a new program: go on from the words.
    if (__builtin_expect(m_ip != during || generation != m_code.Generation(), 0)) ENTER(resume);
    FOLLOW_NEXT();
}
L_SUSPEND: {
    m_ip = op->rawEnd;
    result = 1;
    goto finish;
}
L_RET: RETURN_NO_VALUE(op->rawEnd)
L_RETNUM: RETURN_VALUE(op->rawEnd)
L_LoadG: {
    PUSH(op->a);
    CHECK(op->rawEnd);
    NEXT();
}
L_LoadGM: {
    PUSH(LOAD(op->a));
    CHECK(op->rawEnd);
    NEXT();
}
L_LoadF: {
    PUSH(fp + op->a);
    CHECK(op->rawEnd);
    NEXT();
}
L_LoadFM: {
    PUSH(LEAF_FM);
    CHECK(op->rawEnd);
    NEXT();
}
L_LoadP: {
    PUSH(p + op->a);
    CHECK(op->rawEnd);
    NEXT();
}
L_LoadPM: {
    PUSH(LEAF_PM);
    CHECK(op->rawEnd);
    NEXT();
}
L_LoadV: {
    PUSH(op->a);
    CHECK(op->rawEnd);
    NEXT();
}
L_Store: {
    const uint32_t address = T;
    STORE(address, S);
    sp += 4;
    NEXT();
}
L_Ref: {
    STORE(sp, LOAD(T));
    NEXT();
}
L_Add: BINARY(Add)
L_Sub: BINARY(Sub)
L_Mul: BINARY(Mul)
L_Div: DIVISION(DivideWrapping)
L_Mod: DIVISION(RemainderWrapping)
L_And: BINARY(And)
L_Or: BINARY(Or)
L_Xor: BINARY(Xor)
L_Not: {
    STORE(sp, T == 0 ? 1u : 0u);
    NEXT();
}
L_Minus: {
    STORE(sp, 0u - T);
    NEXT();
}
L_Inc: {
    const uint32_t address = T;
    STORE(address, LOAD(address) + 1u);
    NEXT();
}
L_Dec: {
    const uint32_t address = T;
    STORE(address, LOAD(address) - 1u);
    NEXT();
}
L_RShift: BINARY(RShift)
L_LShift: BINARY(LShift)
L_CmpE: BINARY(CmpE)
L_CmpNE: BINARY(CmpNE)
L_CmpGT: BINARY(CmpGT)
L_CmpGE: BINARY(CmpGE)
L_CmpLT: BINARY(CmpLT)
L_CmpLE: BINARY(CmpLE)
L_LogAnd: BINARY(LogAnd)
L_LogOr: BINARY(LogOr)
L_SUBFP: {
    fp -= op->a;
    limit = StackLimit(bottom, fp);
    CHECK(op->rawEnd);
    NEXT();
}
L_AddFP: {
    fp += op->a;
    limit = StackLimit(bottom, fp);
    CHECK(op->rawEnd);
    NEXT();
}
L_Pop: {
    sp += 4;
    NEXT();
}
L_JMP:
L_Continue:
    FOLLOW_LINK();
L_JNZ: {
    const uint32_t v = T;
    sp += 4;
    if (v != 0) FOLLOW_LINK();
    FOLLOW_NEXT();
}
L_JZ: {
    const uint32_t v = T;
    sp += 4;
    if (v == 0) FOLLOW_LINK();
    FOLLOW_NEXT();
}
L_Invalid: {
    faultIp = op->raw;
    goto invalid_instruction;
}

    // Combined ops (decoded_code.h).
#define ORV_HANDLER(L, Op)                                            \
    L_##L##_##Op: {                                                   \
        OPERANDS_##L;                                                 \
        STORE(RESULT_SP_##L, static_cast<uint32_t>(EXPR_##Op));   \
        NEXT();                                                       \
    }
    ORV_DECODED_LEAVES(ORV_DECODED_BINARY, ORV_HANDLER)
#undef ORV_HANDLER
#define ORV_HANDLER(L, Cmp)               \
    L_##L##_JZ_##Cmp: {                   \
        OPERANDS_##L;                     \
        JUMP_SP_##L;                      \
        if (!(EXPR_##Cmp)) FOLLOW_LINK(); \
        FOLLOW_NEXT();                    \
    }
    ORV_DECODED_LEAVES(ORV_DECODED_COMPARES, ORV_HANDLER)
#undef ORV_HANDLER
#define ORV_HANDLER(L, Cmp)              \
    L_JZ_##Cmp: {                        \
        const uint32_t t = T;            \
        const uint32_t s = S;            \
        sp += 8;                         \
        if (!(EXPR_##Cmp)) FOLLOW_LINK(); \
        FOLLOW_NEXT();                   \
    }
    ORV_DECODED_COMPARES(_, ORV_HANDLER)
#undef ORV_HANDLER
#define ORV_HANDLER(F, Op)                                                         \
    L_##F##_##Op: {                                                                \
        OPERANDS_##F;                                                              \
        STORE(bases[op->sc] + op->c, static_cast<uint32_t>(EXPR_##Op));       \
        NEXT();                                                                    \
    }
    ORV_DECODED_SETS(ORV_DECODED_BINARY, ORV_HANDLER)
#undef ORV_HANDLER
L_PushLL: {
    CHECK_INNER(8);
    const uint32_t first = GENERIC_A;
    STORE(sp - 4, first);
    const uint32_t second = GENERIC_B;
    sp -= 8;
    STORE(sp, second);
    NEXT();
}
L_StoreF_Pop: {
    CHECK_INNER(4);
    STORE(fp + op->a, T);
    sp += 4;
    NEXT();
}
L_StoreP_Pop: {
    CHECK_INNER(4);
    STORE(p + op->a, T);
    sp += 4;
    NEXT();
}
L_StoreG_Pop: {
    CHECK_INNER(4);
    STORE(op->a, T);
    sp += 4;
    NEXT();
}
L_StoreF: {
    CHECK_INNER(4);
    STORE(fp + op->a, T);
    NEXT();
}
L_StoreP: {
    CHECK_INNER(4);
    STORE(p + op->a, T);
    NEXT();
}
L_StoreG: {
    CHECK_INNER(4);
    STORE(op->a, T);
    NEXT();
}
L_Store_Pop: {
    const uint32_t address = T;
    STORE(address, S);
    sp += 8;
    NEXT();
}
L_IncF: {
    // A local below FP: never the word below SP (decoded_code.cpp).
    CHECK_INNER(4);
    const uint32_t address = fp + op->a;
    STORE(address, LOAD(address) + op->b);
    NEXT();
}
    // The address is pushed before the variable is read: it may be the
    // variable (a parameter that was not passed).
L_IncP: {
    CHECK_INNER(4);
    const uint32_t address = p + op->a;
    STORE(sp - 4, address);
    STORE(address, LOAD(address) + op->b);
    NEXT();
}
L_IncG: {
    CHECK_INNER(4);
    STORE(sp - 4, op->a);
    STORE(op->a, LOAD(op->a) + op->b);
    NEXT();
}
L_SUBFP_RET: {
    fp -= op->a;
    limit = StackLimit(bottom, fp);
    CHECK(op->raw + 8);
    RETURN_NO_VALUE(op->rawEnd)
}
L_SUBFP_RETNUM: {
    fp -= op->a;
    limit = StackLimit(bottom, fp);
    CHECK(op->raw + 8);
    RETURN_VALUE(op->rawEnd)
}

L_CallFrame: {
    // A call linked past the SC_AddFP at its target, which it performs.
    const uint32_t n = LOAD(op->raw + 4);
    if (__builtin_expect(LOAD(op->raw + 8) != op->a, 0)) {
        // The host call stub, rewritten for another function: a plain call
        // again until its new target is known.
        op->kind = DK_Call;
        op->handler = kHandlers[DK_Call];
        goto L_Call;
    }
    sp -= 8;
    STORE(sp, p);
    STORE(sp + 4, op->rawEnd);
    p = sp + n;
    CHECK(op->target);
    fp += op->c;
    limit = StackLimit(bottom, fp);
    CHECK(op->target + 8);
    op = op->link;
    DISPATCH();
}
L_Return: {
    // Both checks (before SC_SUBFP and before SC_RETNUM) before any effect.
    const uint32_t frame = fp - op->c;
    if (__builtin_expect(sp - 4 < limit || sp - 4 < StackLimit(bottom, frame), 0)) goto split;
    PUSH(GENERIC_A);
    fp = frame;
    limit = StackLimit(bottom, fp);
    RETURN_VALUE(op->rawEnd)
}
    // Element addresses: base + index * size. The base is pushed before the
    // index is read, and the element address before the element is: either
    // may be the word read.
#define ELEMENT_A                                            \
    ({                                                       \
        const uint32_t array_ = bases[op->sa] + op->a;       \
        STORE(sp - 4, array_);                               \
        array_ + GENERIC_B * op->c;                          \
    })
#define ELEMENT_V                                            \
    ({                                                       \
        const uint32_t pointer_ = GENERIC_A;                 \
        STORE(sp - 4, pointer_);                             \
        pointer_ + GENERIC_B * op->c;                        \
    })
#define ORV_HANDLER(X)                       \
    L_Index##X: {                            \
        CHECK_INNER(12);                     \
        const uint32_t address = ELEMENT_##X; \
        PUSH(address);                       \
        NEXT();                              \
    }                                        \
    L_Index##X##_Ref: {                      \
        CHECK_INNER(12);                     \
        const uint32_t address = ELEMENT_##X; \
        PUSH(address);                       \
        STORE(sp, LOAD(address));            \
        NEXT();                              \
    }                                        \
    L_Index##X##_Store_Pop: {                \
        CHECK_INNER(12);                     \
        const uint32_t address = ELEMENT_##X; \
        STORE(address, T);               \
        sp += 4;                             \
        NEXT();                              \
    }
    ORV_HANDLER(A)
    ORV_HANDLER(V)
#undef ORV_HANDLER
#undef ELEMENT_A
#undef ELEMENT_V

split: {
    DecodedOp* plain = m_code.Split(*op, m_base, kHandlers);
    if (plain == nullptr) {
        faultIp = op->raw;
        goto out_of_memory;
    }
    op = plain;
    DISPATCH();
}

stack_fault:
    m_ip = faultIp;
    m_sp = sp;
    m_fp = fp;
    m_p = p;
    Warn(kMsgStackFault, faultIp);
    m_code.EndRun();
    return 0;

invalid_instruction:
    m_ip = faultIp;
    m_sp = sp;
    m_fp = fp;
    m_p = p;
    Warn(kMsgInvalidInstruction, faultIp);
    m_code.EndRun();
    return 0;

out_of_memory:
    m_ip = faultIp;
    m_sp = sp;
    m_fp = fp;
    m_p = p;
    Warn(kMsgOutOfMemory, faultIp);
    m_code.EndRun();
    return 0;

watch: {
    watchLeft = m_watch.sliceOps;
    const uint32_t at = op->raw;
    const uint32_t generation = m_code.Generation();
    m_ip = at;
    m_sp = sp;
    m_fp = fp;
    m_p = p;
    if (m_watch.check(m_watch.context, at)) {
        m_stopped = true;
        goto stopped;
    }
    // The check may have shown a box, and window messages may have called
    // the scripts meanwhile: go on from the registers.
    bottom = m_stackBottom;
    sp = m_sp;
    fp = m_fp;
    p = m_p;
    limit = StackLimit(bottom, fp);
    if (__builtin_expect(generation != m_code.Generation(), 0)) ENTER(at);
    goto* op->handler;
}

stopped:
    m_r = 0;
    m_code.EndRun();
    return 0;

step_limit:
    m_ip = op->raw;
    m_sp = sp;
    m_fp = fp;
    m_p = p;
    m_code.EndRun();
    return kRunStepLimit;

memory_fault:
    m_ip = op->raw;
    m_sp = sp;
    m_fp = fp;
    m_p = p;
    m_code.EndRun();
    return kRunMemoryFault;

native_call:
    m_ip = op->raw;
    m_sp = sp;
    m_fp = fp;
    m_p = p;
    m_code.EndRun();
    return kRunNativeCall;

finish:
    m_sp = sp;
    m_fp = fp;
    m_p = p;
    m_code.EndRun();
    return result;

#undef DISPATCH
#undef SCRATCH_SHOWN
#undef REACHABLE
#undef LOAD
#undef STORE
#undef NEXT
#undef T
#undef S
#undef PUSH
#undef CHECK
#undef CHECK_INNER
#undef ENTER
#undef FOLLOW_LINK
#undef FOLLOW_NEXT
#undef RETURN_NO_VALUE
#undef RETURN_VALUE
#undef EXPR_Add
#undef EXPR_Sub
#undef EXPR_Mul
#undef EXPR_And
#undef EXPR_Or
#undef EXPR_Xor
#undef EXPR_RShift
#undef EXPR_LShift
#undef EXPR_CmpE
#undef EXPR_CmpNE
#undef EXPR_CmpGT
#undef EXPR_CmpGE
#undef EXPR_CmpLT
#undef EXPR_CmpLE
#undef EXPR_LogAnd
#undef EXPR_LogOr
#undef LEAF_V
#undef LEAF_FM
#undef LEAF_PM
#undef LEAF_GM
#undef GENERIC_A
#undef GENERIC_B
#undef OPERANDS_V
#undef OPERANDS_FM
#undef OPERANDS_PM
#undef OPERANDS_GM
#undef OPERANDS_LL
#undef RESULT_SP_V
#undef RESULT_SP_FM
#undef RESULT_SP_PM
#undef RESULT_SP_GM
#undef RESULT_SP_LL
#undef JUMP_SP_V
#undef JUMP_SP_FM
#undef JUMP_SP_PM
#undef JUMP_SP_GM
#undef JUMP_SP_LL
#undef OPERANDS_Set_SS
#undef OPERANDS_Set_G
#undef OPERANDS_Set_LL
#undef BINARY
#undef DIVISION
}

int CScriptMachineImpl::Run() {
    if (__builtin_expect(m_stopped, 0)) {
        m_r = 0;
        return 0;
    }
    // Ops decoded by another interpreter carry that one's handlers.
    const CodeMode mode = m_watch.check != nullptr ? kCodeWatched : kCodePlain;
    if (__builtin_expect(m_codeMode != mode, 0)) {
        m_code.Clear();
        m_codeMode = mode;
    }
    m_code.SetWindow(m_codeLow, m_codeHigh, m_hostLow, m_hostHigh);
    if (mode == kCodeWatched) return RunOps<false, true>(nullptr);
    return RunOps<false, false>(nullptr);
}

int CScriptMachineImpl::RunBounded(const ScriptRunLimits& limits) {
    m_readScratch = false;
    // A bounded run nested in another would replace the ops the outer run
    // is on by ops of other handlers.
    if (m_allocation == nullptr || limits.high < limits.low || limits.high - limits.low < 4 || m_code.Running()) {
        return kRunRefused;
    }
    if (m_codeMode != kCodeBounded) {
        m_code.Clear();
        m_codeMode = kCodeBounded;
    }
    // Code only where the program's code is, when that is known.
    if (m_codeHigh != 0) {
        m_code.SetWindow(m_codeLow, m_codeHigh, m_hostLow, m_hostHigh);
    } else {
        m_code.SetWindow(limits.low, limits.high);
    }
    return RunOps<true, false>(&limits);
}
