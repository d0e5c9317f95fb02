// CProgramBuilder: the tables of one compile pass and the program image being
// written. In the first pass nothing is written: every code word adds 4 to
// the code byte count and every data allocation adds to the data byte count.
// In the second pass code is written upward from the image start and data is
// carved downward from its end, inside a block of exactly the counted size.
#pragma once

#include <stdint.h>
#include <string.h>

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "script/compiler/script_symbols.h"
#include "script/runtime/program_image.h"

// A jump target: while undefined, value is the head of the chain of operand
// words that refer to it (their image offsets, 0 ends the chain); once
// defined, value is the target's code offset.
struct LabelEntry {
    bool defined = false;
    uint32_t value = 0;
};

struct CallSite {
    int line;
    int argumentCount;
};

struct FunctionEntry {
    std::string name;
    LabelEntry target;
    int parameterCount = 0;
    std::vector<CallSite> callSites;
};

// What a pass produces besides the image.
struct CompileOutput {
    bool listing = false;
    std::string listingPath;
    // Script functions in order of definition, native references, DLL names.
    ProgramSymbols symbols;
};

class CProgramBuilder {
public:
    static constexpr int kMaxLoopDepth = 32;

    // block == nullptr: first pass (counting only).
    CProgramBuilder(uint8_t* block, uint32_t codeBytes, uint32_t dataBytes);

    bool Counting() const { return m_block == nullptr; }

    // ---- Code ----
    void EmitWord(uint32_t word) {
        if (!Counting() && m_codeBytes + 4 <= m_codeLimit) {
            memcpy(m_block + m_codeBytes, &word, 4);
            m_codeBytes += 4;
            return;
        }
        EmitWordSlow(word);
    }
    uint32_t CodeOffset() const { return m_codeBytes; }
    // Overwrites a code word written earlier (second pass only).
    void PatchWord(uint32_t offset, uint32_t value);
    // Emits the operand word of a reference to label.
    void EmitLabelReference(LabelEntry& label);
    // Defines label at the current code offset and patches its chain.
    void DefineLabel(LabelEntry& label);

    // ---- Data ----
    // Reserves size bytes at the data top: the offset from the image start
    // (second pass), or -1 (first pass).
    int AllocateData(uint32_t size);
    // Offset of the pooled copy of a string literal (0 in the first pass).
    int PoolString(const std::string& text);
    // Cell offset of the native function named by path (namespaces, then the
    // function), or -1 when that name is used by a namespace, -2 when a
    // namespace on the path is used by a function.
    int ResolveNative(const std::vector<std::string>& path);

    // ---- Inner labels ----
    int NewInnerLabel();
    LabelEntry& InnerLabel(int number) { return m_innerLabels[number]; }

    // ---- Functions ----
    FunctionEntry* FindFunction(const std::string& name);
    // 0, or 1 when name is already defined.
    int DefineFunction(const std::string& name, int parameterCount);
    void EmitFunctionReference(const std::string& name, int line, int argumentCount);
    const std::vector<FunctionEntry>& Functions() const { return m_functions; }

    // ---- Tables ----
    SymbolTable classes;
    SymbolTable globals;
    SymbolTable locals;
    SymbolTable params;
    TypePool types;
    TypeInfo* intType = nullptr;
    CompileOutput output;

    // True once the image ran out of room (code and data met): the pass fails.
    bool Overflowed() const { return m_overflow; }
    uint64_t CountedCodeBytes() const { return m_codeBytes; }
    uint64_t CountedDataBytes() const { return m_dataBytes; }

private:
    // EmitWord in the first pass and when the code area is full.
    void EmitWordSlow(uint32_t word);

    uint8_t* m_block;
    uint32_t m_codeLimit;   // second pass: code area size
    uint32_t m_dataTop;     // second pass: offset of the lowest used data byte
    uint32_t m_codeBytes = 0;
    uint64_t m_dataBytes = 0;
    bool m_overflow = false;
    std::vector<LabelEntry> m_innerLabels;
    std::vector<FunctionEntry> m_functions;
    std::unordered_map<std::string, size_t> m_functionIndex;
    std::unordered_map<std::string, int> m_strings;
};
