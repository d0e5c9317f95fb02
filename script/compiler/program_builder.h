// CProgramBuilder: the tables of the compile pass and the program being
// written, in one pass. Code grows upward from offset 0 in a buffer of its
// own; data is carved downward from the end of the image, whose size is
// known only when the pass is over. So every data item is known by its
// distance from the image end, and every code word that names one is
// recorded and patched when the image is built (Finish).
#pragma once

#include <stdint.h>
#include <string.h>

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "script/compiler/native_name_check.h"
#include "script/compiler/debug_lines.h"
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

// What the pass produces besides the image.
struct CompileOutput {
    // Script functions in order of definition, native references, DLL names.
    // The cell offsets of the native references are final after Finish.
    ProgramSymbols symbols;
    // Where the source names each native function and DLL first.
    NativeReferences references;
};

class CProgramBuilder {
public:
    static constexpr int kMaxLoopDepth = 32;

    CProgramBuilder() = default;
    CProgramBuilder(const CProgramBuilder&) = delete;
    CProgramBuilder& operator=(const CProgramBuilder&) = delete;

    // ---- Code ----
    void EmitWord(uint32_t word) {
        if (m_code.size() < kMaxCodeWords) {
            m_code.push_back(word);
        } else {
            m_overflow = true;
        }
    }
    // Two words, as two EmitWord calls would.
    void EmitWords(uint32_t first, uint32_t second) {
        if (m_code.size() + 2 <= kMaxCodeWords) {
            m_code.push_back(first);
            m_code.push_back(second);
        } else {
            EmitWord(first);
            EmitWord(second);
        }
    }
    uint32_t CodeOffset() const { return static_cast<uint32_t>(m_code.size() * 4); }
    // Overwrites a code word written earlier.
    void PatchWord(uint32_t offset, uint32_t value) {
        if (offset / 4 < m_code.size()) m_code[offset / 4] = value;
    }
    // Emits the operand word of a reference to label.
    void EmitLabelReference(LabelEntry& label);
    // Defines label at the current code offset and patches its chain.
    void DefineLabel(LabelEntry& label);

    // ---- Data ----
    // Data items are named by their distance from the image end to their
    // first byte; DataOffset turns one into the offset from the image start
    // once the image size is known.
    // Reserves size bytes below the data allocated so far.
    uint32_t AllocateData(uint32_t size);
    // The pooled copy of a string literal (text and a zero byte).
    uint32_t PoolString(const std::string& text);
    // The cell of the native function named by path (namespaces, then the
    // function), or -1 when that name is used by a namespace, -2 when a
    // namespace on the path is used by a function.
    int ResolveNative(const std::vector<std::string>& path);
    // Emits an operand word naming a data item.
    void EmitDataOperand(uint32_t fromEnd);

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
    // Every word of the compile, shared by the lexers of all its files; the
    // symbol tables keep their entries in it.
    CNameTable names;
    SymbolTable classes{names, SLOT_CLASSES};
    SymbolTable globals{names, SLOT_GLOBALS};
    SymbolTable locals{names, SLOT_LOCALS};
    SymbolTable params{names, SLOT_PARAMS};
    TypePool types;
    TypeInfo* intType = nullptr;
    CompileOutput output;
    // Source line and file of the code, for the side file of debug information.
    CDebugLines debugLines;

    // True once the code or the data grew beyond what an image may hold: the
    // pass fails.
    bool Overflowed() const { return m_overflow; }

    // ---- The image ----
    uint32_t CodeBytes() const { return CodeOffset(); }
    // The data area's size. Every call site of a native function counts a
    // cell, although calls of one function share one: the area keeps that
    // room, unused, between the code and the data.
    uint32_t DataBytes() const { return static_cast<uint32_t>(m_dataBytes); }
    // Offset from the image start of the data item fromEnd, in an image of
    // CodeBytes() + DataBytes().
    uint32_t DataOffset(uint32_t fromEnd) const { return CodeBytes() + DataBytes() - fromEnd; }
    // Fills image (allocated with CodeBytes() and DataBytes()): the code with
    // every data operand patched, the string literals, and the final cell
    // offsets in output.
    void Finish(ProgramImage& image);

private:
    static constexpr size_t kMaxCodeWords = 0x10000000u / 4;

    std::vector<uint32_t> m_code;
    uint64_t m_dataBytes = 0;   // counted as described at DataBytes
    uint32_t m_dataUsed = 0;    // allocated, from the end down
    bool m_overflow = false;
    std::vector<uint32_t> m_dataOperands;  // code word indexes
    std::vector<std::pair<uint32_t, const std::string*>> m_stringData;  // distance from the end, text
    std::vector<LabelEntry> m_innerLabels;
    std::vector<FunctionEntry> m_functions;
    std::unordered_map<std::string, size_t> m_functionIndex;
    std::unordered_map<std::string, uint32_t> m_strings;
};
