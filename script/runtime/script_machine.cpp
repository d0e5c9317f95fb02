#include "script/runtime/script_machine.h"

#include <stdlib.h>
#include <string.h>

#include "plugin/CUserFunction.h"
#include "script/runtime/instruction_set.h"
#include "script/runtime/runtime_messages.h"
#include "script/runtime/warning.h"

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

void CScriptMachineImpl::SetProgram(void* image) { m_base = m_ip = ToAddress(image); }

int CScriptMachineImpl::GetResult() { return AsInt(m_r); }

void CScriptMachineImpl::SetRegisters(uint32_t sp, uint32_t fp, uint32_t p) {
    m_sp = sp;
    m_fp = fp;
    m_p = p;
}

// The interpreter. IP, SP, FP and P live in locals while instructions run and
// are written back to the state record whenever code outside the loop can see
// them (user function calls) and when the run ends.
//
// Before every instruction the stack is checked: SP below the stack bottom or
// below FP is a fault. Both bounds are folded into one local, limit =
// max(bottom, FP), recomputed only where FP changes.
//
// With GCC the dispatch is threaded: each handler ends with its own copy of
// the check, fetch and jump. Most handlers first compare the next opcode with
// the one or few opcodes the code generator usually puts after theirs and
// branch straight to that handler; only the others go through the table's
// indirect jump, the costliest step of an instruction (on real processors it
// is the branch most often mispredicted, under an emulator it is a lookup).
// Run is aligned on a page: emulators chain direct branches only within one
// page, and the whole loop fits in one.
#if defined(__GNUC__) && !defined(ORV_VM_PORTABLE_DISPATCH)
#define ORV_VM_COMPUTED_GOTO 1
#else
#define ORV_VM_COMPUTED_GOTO 0
#endif

namespace {

inline uint32_t StackLimit(uint32_t bottom, uint32_t fp) { return fp > bottom ? fp : bottom; }

}  // namespace

#if defined(__GNUC__)
__attribute__((hot, aligned(4096)))
#endif
int CScriptMachineImpl::Run() {
    m_r = 0;
    const uint32_t b = m_base;
    const uint32_t bottom = m_stackBottom;
    uint32_t ip = m_ip;
    uint32_t sp = m_sp;
    uint32_t fp = m_fp;
    uint32_t p = m_p;
    uint32_t limit = StackLimit(bottom, fp);
    int result = 0;

#define SYNC_OUT() (m_ip = ip, m_sp = sp, m_fp = fp, m_p = p)
#define SYNC_IN() (ip = m_ip, sp = m_sp, fp = m_fp, p = m_p, limit = StackLimit(bottom, fp))
#define OPERAND(i) LoadWord(ip + 4u * (i))
#define T LoadWord(sp)
#define S LoadWord(sp + 4)
#define PUSH(v) (sp -= 4, StoreWord(sp, (v)))

#if ORV_VM_COMPUTED_GOTO
    static const void* const kDispatch[kScriptOpcodeCount] = {
        &&L_SC_Call,   &&L_SC_CallUF, &&L_SC_SUSPEND, &&L_SC_RET,    &&L_SC_RETNUM, &&L_SC_LoadG,
        &&L_SC_LoadGM, &&L_SC_LoadF,  &&L_SC_LoadFM,  &&L_SC_LoadP,  &&L_SC_LoadPM, &&L_SC_LoadV,
        &&L_SC_Store,  &&L_SC_Ref,    &&L_SC_Add,     &&L_SC_Sub,    &&L_SC_Mul,    &&L_SC_Div,
        &&L_SC_Mod,    &&L_SC_And,    &&L_SC_Or,      &&L_SC_Xor,    &&L_SC_Not,    &&L_SC_Minus,
        &&L_SC_Inc,    &&L_SC_Dec,    &&L_SC_RShift,  &&L_SC_LShift, &&L_SC_CmpE,   &&L_SC_CmpNE,
        &&L_SC_CmpGT,  &&L_SC_CmpGE,  &&L_SC_CmpLT,   &&L_SC_CmpLE,  &&L_SC_LogAnd, &&L_SC_LogOr,
        &&L_SC_SUBFP,  &&L_SC_AddFP,  &&L_SC_Pop,     &&L_SC_JMP,    &&L_SC_JNZ,    &&L_SC_JZ,
    };
    // Check the stack, fetch the next opcode and jump to its handler.
#define FETCH_CHECKED(op)                                      \
    if (__builtin_expect(sp < limit, 0)) goto stack_fault;     \
    const uint32_t op = LoadWord(ip);                          \
    ip += 4
#define JUMP_TO_HANDLER(op)                                                          \
    if (__builtin_expect(op - 1u >= static_cast<uint32_t>(kScriptOpcodeCount), 0)) \
        goto invalid_opcode;                                                         \
    goto* kDispatch[op - 1u]
#define NEXT()                   \
    do {                         \
        FETCH_CHECKED(op_);      \
        JUMP_TO_HANDLER(op_);    \
    } while (0)
    // NEXT_LIKELY(A), NEXT_LIKELY2(A, B), NEXT_LIKELY3(A, B, C): the same as
    // NEXT, with direct branches to the handlers of the opcodes that the code
    // generator most often places next, tried in that order.
#define NEXT_LIKELY(A)                   \
    do {                                 \
        FETCH_CHECKED(op_);              \
        if (op_ == A) goto L_##A;        \
        JUMP_TO_HANDLER(op_);            \
    } while (0)
#define NEXT_LIKELY2(A, B)               \
    do {                                 \
        FETCH_CHECKED(op_);              \
        if (op_ == A) goto L_##A;        \
        if (op_ == B) goto L_##B;        \
        JUMP_TO_HANDLER(op_);            \
    } while (0)
#define NEXT_LIKELY3(A, B, C)            \
    do {                                 \
        FETCH_CHECKED(op_);              \
        if (op_ == A) goto L_##A;        \
        if (op_ == B) goto L_##B;        \
        if (op_ == C) goto L_##C;        \
        JUMP_TO_HANDLER(op_);            \
    } while (0)
#define CASE(name) L_##name:
    NEXT();
#else
#define CASE(name) case name:
#define NEXT() continue
#define NEXT_LIKELY(A) continue
#define NEXT_LIKELY2(A, B) continue
#define NEXT_LIKELY3(A, B, C) continue
    for (;;) {
        if (sp < limit) goto stack_fault;
        const uint32_t op = LoadWord(ip);
        ip += 4;
        switch (op) {
#endif
        // Two-operand instruction: combine T and S, leave the result where S was.
    // Division and remainder: S = 0 is reported, leaves 0 and goes on.
#define DIVISION(wrapping)                          \
    {                                               \
        const uint32_t t = T;                       \
        const uint32_t s = S;                       \
        uint32_t value = 0;                         \
        if (s == 0) {                               \
            SYNC_OUT();                             \
            ShowWarning(kMsgDivisionByZero);        \
        } else {                                    \
            value = wrapping(t, s);                 \
        }                                           \
        sp += 4;                                    \
        StoreWord(sp, value);                       \
        NEXT();                                     \
    }
#define BINARY(expr)                        \
    {                                       \
        const uint32_t t = T;               \
        const uint32_t s = S;               \
        sp += 4;                            \
        StoreWord(sp, (expr));              \
    }
        CASE(SC_Call) {
            const uint32_t n = OPERAND(0);
            const uint32_t target = OPERAND(1);
            sp -= 8;
            StoreWord(sp, p);
            StoreWord(sp + 4, ip + 8);
            ip = b + target;
            p = sp + n;
            NEXT_LIKELY(SC_AddFP);
        }
        CASE(SC_CallUF) {
            const uint32_t cell = LoadWord(b + OPERAND(0));
            const int argc = AsInt(OPERAND(1));
            const uint32_t bytes = OPERAND(2);
            if (cell == 0) goto unbound_cell;
            CUserFunction* function = reinterpret_cast<CUserFunction*>(cell);
            SYNC_OUT();
            const int value = function->GetFunction()(argc, this);
            SYNC_IN();
            sp = sp + bytes - 4;
            StoreWord(sp, static_cast<uint32_t>(value));
            ip += 12;
            NEXT();
        }
        CASE(SC_SUSPEND) {
            result = 1;
            goto finish;
        }
        CASE(SC_RET) {
            const uint32_t savedP = T;
            if (savedP == 0) {
                sp += 4;
                m_r = 0;
                result = 0;
                goto finish;
            }
            const uint32_t returnTo = S;
            sp = p - 4;
            p = savedP;
            ip = returnTo;
            StoreWord(sp, 0);
            NEXT_LIKELY2(SC_Pop, SC_LoadV);
        }
        CASE(SC_RETNUM) {
            const uint32_t value = T;
            const uint32_t savedP = S;
            if (savedP == 0) {
                sp += 8;
                m_r = value;
                result = 0;
                goto finish;
            }
            const uint32_t returnTo = LoadWord(sp + 8);
            sp = p - 4;
            p = savedP;
            ip = returnTo;
            StoreWord(sp, value);
            NEXT_LIKELY3(SC_LoadV, SC_Add, SC_Pop);
        }
        CASE(SC_LoadG) {
            PUSH(b + OPERAND(0));
            ip += 4;
            NEXT_LIKELY(SC_LoadFM);
        }
        CASE(SC_LoadGM) {
            PUSH(LoadWord(b + OPERAND(0)));
            ip += 4;
            NEXT_LIKELY2(SC_LoadGM, SC_LoadV);
        }
        CASE(SC_LoadF) {
            PUSH(fp + OPERAND(0));
            ip += 4;
            NEXT_LIKELY2(SC_Store, SC_Inc);
        }
        CASE(SC_LoadFM) {
            PUSH(LoadWord(fp + OPERAND(0)));
            ip += 4;
            NEXT_LIKELY3(SC_LoadFM, SC_LoadV, SC_CmpLT);
        }
        CASE(SC_LoadP) {
            PUSH(p + OPERAND(0));
            ip += 4;
            NEXT_LIKELY2(SC_Store, SC_Inc);
        }
        CASE(SC_LoadPM) {
            PUSH(LoadWord(p + OPERAND(0)));
            ip += 4;
            NEXT_LIKELY3(SC_LoadPM, SC_Sub, SC_CmpLT);
        }
        CASE(SC_LoadV) {
            PUSH(OPERAND(0));
            ip += 4;
            NEXT_LIKELY3(SC_LoadFM, SC_Mul, SC_LoadPM);
        }
        CASE(SC_Store) {
            const uint32_t address = T;
            StoreWord(address, S);
            sp += 4;
            NEXT_LIKELY(SC_Pop);
        }
        CASE(SC_Ref) {
            StoreWord(sp, LoadWord(T));
            NEXT_LIKELY2(SC_JZ, SC_Add);
        }
        CASE(SC_Add) BINARY(s + t) NEXT_LIKELY3(SC_LoadF, SC_Store, SC_Ref);
        CASE(SC_Sub) BINARY(t - s) NEXT_LIKELY3(SC_Call, SC_LoadF, SC_Add);
        CASE(SC_Mul) BINARY(s * t) NEXT_LIKELY(SC_Add);
        CASE(SC_Div) DIVISION(DivideWrapping)
        CASE(SC_Mod) DIVISION(RemainderWrapping)
        CASE(SC_And) BINARY(s & t) NEXT_LIKELY2(SC_LoadF, SC_JZ);
        CASE(SC_Or) BINARY(s | t) NEXT_LIKELY(SC_LoadF);
        CASE(SC_Xor) BINARY(s ^ t) NEXT_LIKELY2(SC_Add, SC_LoadF);
        CASE(SC_Not) {
            StoreWord(sp, T == 0 ? 1u : 0u);
            NEXT();
        }
        CASE(SC_Minus) {
            StoreWord(sp, 0u - T);
            NEXT();
        }
        CASE(SC_Inc) {
            const uint32_t address = T;
            StoreWord(address, LoadWord(address) + 1u);
            NEXT_LIKELY(SC_Pop);
        }
        CASE(SC_Dec) {
            const uint32_t address = T;
            StoreWord(address, LoadWord(address) - 1u);
            NEXT_LIKELY(SC_Pop);
        }
        CASE(SC_RShift) BINARY(static_cast<uint32_t>(AsInt(t) >> (s & 31u))) NEXT();
        CASE(SC_LShift) BINARY(t << (s & 31u)) NEXT();
        CASE(SC_CmpE) BINARY(t == s ? 1u : 0u) NEXT_LIKELY(SC_JZ);
        CASE(SC_CmpNE) BINARY(t != s ? 1u : 0u) NEXT_LIKELY(SC_JZ);
        CASE(SC_CmpGT) BINARY(AsInt(t) > AsInt(s) ? 1u : 0u) NEXT_LIKELY(SC_JZ);
        CASE(SC_CmpGE) BINARY(AsInt(t) >= AsInt(s) ? 1u : 0u) NEXT_LIKELY(SC_JZ);
        CASE(SC_CmpLT) BINARY(AsInt(t) < AsInt(s) ? 1u : 0u) NEXT_LIKELY(SC_JZ);
        CASE(SC_CmpLE) BINARY(AsInt(t) <= AsInt(s) ? 1u : 0u) NEXT_LIKELY(SC_JZ);
        CASE(SC_LogAnd) BINARY((t != 0 && s != 0) ? 1u : 0u) NEXT();
        CASE(SC_LogOr) BINARY((t != 0 || s != 0) ? 1u : 0u) NEXT();
        CASE(SC_SUBFP) {
            fp -= OPERAND(0);
            limit = StackLimit(bottom, fp);
            ip += 4;
            NEXT_LIKELY2(SC_RETNUM, SC_RET);
        }
        CASE(SC_AddFP) {
            fp += OPERAND(0);
            limit = StackLimit(bottom, fp);
            ip += 4;
            NEXT_LIKELY2(SC_LoadV, SC_LoadPM);
        }
        CASE(SC_Pop) {
            sp += 4;
            NEXT_LIKELY2(SC_JMP, SC_LoadV);
        }
        CASE(SC_JMP) {
            ip = b + OPERAND(0);
            NEXT_LIKELY3(SC_LoadV, SC_LoadF, SC_LoadFM);
        }
        CASE(SC_JNZ) {
            const uint32_t v = T;
            const uint32_t target = b + OPERAND(0);
            sp += 4;
            ip = v != 0 ? target : ip + 4;
            NEXT_LIKELY(SC_JMP);
        }
        CASE(SC_JZ) {
            const uint32_t v = T;
            const uint32_t target = b + OPERAND(0);
            sp += 4;
            ip = v == 0 ? target : ip + 4;
            NEXT_LIKELY3(SC_JMP, SC_LoadV, SC_LoadF);
        }
#if !ORV_VM_COMPUTED_GOTO
        default:
            goto invalid_opcode;
        }
    }
#endif

stack_fault:
    SYNC_OUT();
    ShowWarning(kMsgStackFault);
    return 0;

unbound_cell:
    // A native call whose cell was never bound (a program run without
    // binding): nothing to call.
invalid_opcode:
    // The instruction's own word stays the next one to execute, so a later
    // Run reports it again instead of running past it.
    ip -= 4;
    SYNC_OUT();
    ShowWarning(kMsgInvalidInstruction);
    return 0;

finish:
    SYNC_OUT();
    return result;

#undef SYNC_OUT
#undef SYNC_IN
#undef OPERAND
#undef T
#undef S
#undef PUSH
#undef BINARY
#undef DIVISION
#undef CASE
#undef NEXT
#undef NEXT_LIKELY
#undef NEXT_LIKELY2
#undef NEXT_LIKELY3
#undef FETCH_CHECKED
#undef JUMP_TO_HANDLER
}
