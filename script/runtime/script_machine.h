// The virtual machine that executes the instruction set (instruction_set.h).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "plugin/CScriptMachine.h"
#include "script/runtime/decoded_code.h"

class CScriptMachineImpl final : public CScriptMachine {
public:
    static constexpr uint32_t kDefaultStackBytes = 4096;

    CScriptMachineImpl() = default;
    // A machine whose decoded code takes at most decodedBytes bytes, and
    // which with combine false runs every instruction as an op of its own
    // (decoded_code.h); for tests.
    CScriptMachineImpl(size_t decodedBytes, bool combine) : m_code(decodedBytes, combine) {}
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
    void* GetSP() override;
    int GetArgInt(int index) override;
    void* GetArgPointer(int index) override;
    const char* GetArgString(int index) override;
    void Push(int value) override;
    void PushArray(const int* words, int count) override;
    void Pop() override;
    int PopN(int count) override;
    void SetProgram(void* image) override;
    int GetResult() override;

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

private:
    // Bytes kept readable and writable on both sides of the stack block, so
    // that the pushes of the instruction that overflows the block (at most
    // two words) and stray reads just past the top stay inside the allocation.
    static constexpr uint32_t kGuardBytes = 64;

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
};
