// The virtual machine that executes the instruction set (instruction_set.h).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "plugin/CScriptMachine.h"
#include "script/runtime/decoded_code.h"
#include "script/runtime/warning.h"

class CodeLocator;

// A watch over long runs (CScriptMachineImpl::SetRunWatch): while one is set,
// Run calls check after every sliceOps ops with the address of the
// instruction about to run; check returns true to stop the run. A stopped
// machine runs nothing more (every later Run returns 0 at once) until it is
// given a new program.
struct ScriptRunWatch {
    bool (*check)(void* context, uint32_t codeAddress);
    void* context;
    uint32_t sliceOps;
};

// Limits of a bounded run (CScriptMachineImpl::RunBounded).
struct ScriptRunLimits {
    // Ops to run at most (each op is one instruction or one of the combined
    // shapes of decoded_code.h, up to ten instructions).
    uint32_t steps;
    // The program's memory, [low, high): the only code the run decodes, and
    // besides the machine's stack the only words it reads or writes.
    uint32_t low;
    uint32_t high;
};

class CScriptMachineImpl final : public CScriptMachine {
public:
    static constexpr uint32_t kDefaultStackBytes = 4096;

    // Results of RunBounded besides those of Run (0 ended or faulted,
    // 1 suspended). IP is left at the op that was not run.
    enum {
        kRunStepLimit = 2,   // the steps were used up; RunBounded again goes on
        kRunMemoryFault = 3,  // a word outside the program and the stack
        kRunNativeCall = 4,   // a native function call (a bounded run calls none)
        kRunRefused = 5,      // limits unusable, no stack, or called during a run
    };

    // warnings: where the machine's warnings go (warning.h).
    explicit CScriptMachineImpl(WarningSink warnings = DefaultWarningSink()) : m_warnings(warnings) {}
    // A machine whose decoded code takes at most decodedBytes bytes, and
    // which with combine false runs every instruction as an op of its own
    // (decoded_code.h); for tests.
    CScriptMachineImpl(size_t decodedBytes, bool combine, WarningSink warnings = DefaultWarningSink())
        : m_code(decodedBytes, combine), m_warnings(warnings) {}
    ~CScriptMachineImpl() override;
    CScriptMachineImpl(const CScriptMachineImpl&) = delete;
    CScriptMachineImpl& operator=(const CScriptMachineImpl&) = delete;

    // Frees any stack block, allocates one of bytes bytes (a multiple of 4) and
    // sets stack bottom = FP = block start, SP = P = block end. False when out
    // of memory.
    bool AllocateStack(uint32_t bytes);

    void SetIP(void* address) override;
    void* GetIP() override;
    void PushFrame() override;
    void PopFrame() override;
    void PushBaseFrame() override;
    int Run() override;
    // Runs like Run, for programs that cannot be trusted (the precompiled
    // file fuzzer): at most limits.steps ops, code decoded only inside the
    // program's code (SetProgramCode) or else its memory, every word the program reads or writes checked to
    // lie in that memory or the stack, and no native function called. Faults
    // show the same warnings as in Run. A machine alternating between Run
    // and RunBounded decodes the code again at each change.
    int RunBounded(const ScriptRunLimits& limits);
    // Whether the last RunBounded let the program see a stack word below SP
    // that its own evaluation stack had used since it started: what
    // instructions pushed and popped again left there, which a combined op
    // (decoded_code.h) need not have left. A program sees such a word by
    // reading a parameter its call did not pass or a local of a frame raised
    // over it, or by returning to a frame whose P lies below SP; its value is
    // no more defined than that of any word below SP. Exact when every
    // instruction runs as an op of its own.
    bool ReadStackScratch() const { return m_readScratch; }
    void* GetSP() override;
    int GetArgInt(int index) override;
    void* GetArgPointer(int index) override;
    const char* GetArgString(int index) override;
    void Push(int value) override;
    void PushArray(const int* words, int count) override;
    void Pop() override;
    int PopN(int count) override;
    // Sets no limit on where code may run (the machine runs whatever IP
    // points at); SetProgramCode sets one.
    void SetProgram(void* image) override;
    int GetResult() override;

    // SetProgram, and from then on the machine runs only the program's code,
    // [image, image + codeBytes), and the host code (SetHostCode): a jump,
    // call or return elsewhere, or code that runs off its end, is reported
    // as an invalid instruction and ends the run.
    void SetProgramCode(void* image, uint32_t codeBytes);
    // Code of the host's own that runs on the machine besides the program's
    // (the engine's host call stub).
    void SetHostCode(const void* code, uint32_t bytes);

    // Whether instructions are combined into ops (the constructor's
    // combine): the fuzz harness runs a program both ways on one machine.
    void SetCombine(bool combine) { m_code.SetCombine(combine); }

    // Registers as script words (addresses), for the engine, tools and tests.
    uint32_t Base() const { return m_base; }
    uint32_t StackSize() const { return m_stackSize; }
    uint32_t StackBottom() const { return m_stackBottom; }
    uint32_t StackTop() const { return m_stackBottom + m_stackSize; }
    uint32_t SP() const { return m_sp; }
    uint32_t IP() const { return m_ip; }
    uint32_t FP() const { return m_fp; }
    uint32_t P() const { return m_p; }
    void SetRegisters(uint32_t sp, uint32_t fp, uint32_t p);
    // The stack block with the guard bytes on both sides: besides the
    // program's memory, the only words a bounded run reads or writes.
    uint32_t StackAreaLow() const { return m_stackBottom - kGuardBytes; }
    uint32_t StackAreaBytes() const { return m_stackSize + 2 * kGuardBytes; }

    // The sink of this machine's warnings, and of the host calls and native
    // functions run on it.
    const WarningSink& Warnings() const { return m_warnings; }
    void SetWarnings(WarningSink warnings) { m_warnings = warnings; }

    // What names the place of a code address in warnings (null: none, the
    // warnings are the texts alone). The locator must outlive its use.
    void SetCodeLocator(const CodeLocator* locator) { m_locator = locator; }
    const CodeLocator* Locator() const { return m_locator; }
    // Shows text through the sink; with a locator that knows the program
    // address codeAddress, followed by "\n" and its place (and both written
    // to the debug log).
    void Warn(const char* text, uint32_t codeAddress);
    // The place of a program address, "file(line) : function"; false without
    // a locator or outside the code it knows.
    bool DescribeAddress(uint32_t codeAddress, std::string* place) const;

    // Sets or (null) removes the watch over long runs; the watch is copied.
    // Runs without a watch take not one instruction more than before.
    void SetRunWatch(const ScriptRunWatch* watch);
    // The watch stopped a run: nothing runs until the next SetProgram.
    bool Stopped() const { return m_stopped; }

private:
    // Bytes kept readable and writable on both sides of the stack block, so
    // that the pushes of the instruction that overflows the block (at most
    // two words) and stray reads just past the top stay inside the allocation.
    static constexpr uint32_t kGuardBytes = 64;

    // The interpreter; kBounded selects RunBounded's checks (limits given),
    // kWatched the calls of the run watch.
    template <bool kBounded, bool kWatched>
    int RunOps(const ScriptRunLimits* limits);

    // Stack word access for the host-facing operations: words outside the
    // block and its guards are neither read nor written.
    bool InStackArea(uint32_t address) const;
    void StoreStackWord(uint32_t address, uint32_t value);
    uint32_t LoadStackWord(uint32_t address) const;

    // Machine state, in this order.
    uint32_t m_base = 0;
    uint32_t m_stackSize = 0;
    uint32_t m_stackBottom = 0;
    uint32_t m_sp = 0;
    uint32_t m_ip = 0;
    uint32_t m_fp = 0;
    uint32_t m_p = 0;
    uint32_t m_r = 0;

    uint8_t* m_allocation = nullptr;  // guard + stack block + guard

    // The code run so far, decoded (decoded_code.h); forgotten by SetProgram.
    DecodedCode m_code;
    // Which interpreter's handlers the ops of m_code carry.
    enum CodeMode { kCodePlain, kCodeBounded, kCodeWatched };
    CodeMode m_codeMode = kCodePlain;
    bool m_readScratch = false;  // ReadStackScratch
    // Where code may run (SetProgramCode, SetHostCode); high 0: anywhere.
    uint32_t m_codeLow = 0;
    uint32_t m_codeHigh = 0;
    uint32_t m_hostLow = 0;
    uint32_t m_hostHigh = 0;

    WarningSink m_warnings;
    const CodeLocator* m_locator = nullptr;
    ScriptRunWatch m_watch = {nullptr, nullptr, 0};
    bool m_stopped = false;
};

// The warning sink of the machine a native function was called on. Only the
// engine (and tests) make machines, every one a CScriptMachineImpl, so the
// interface pointer a native function receives is taken as one here and
// nowhere else. A null machine gives the default sink.
WarningSink WarningSinkOf(CScriptMachine* machine);

// Shows text (Shift-JIS) as a warning of the native function call machine is
// in: through its sink, with the place of the call when the machine has a
// locator. A null machine shows the text through the default sink.
void ShowNativeCallWarning(CScriptMachine* machine, const char* text);
