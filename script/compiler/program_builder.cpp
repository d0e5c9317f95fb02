/*
 * Builds a program in one pass from code words appended upward and data items reserved downward
 * from the image end. References to a label not yet defined are chained through their own operand
 * words, while words naming data are listed for later patching. Native names resolve to shared
 * cells, and script functions may be called before they are defined. Finish comes last and copies
 * code and strings into the image.
 */
#include "script/compiler/program_builder.h"

#include <string.h>

namespace {

// Data beyond this is refused rather than counted into an overflow.
constexpr uint64_t kMaxDataBytes = 0x10000000u;

}  // namespace

// The unpatched words form the chain themselves. References at 8 and 20 leave 0 in the word at 8,
// 8 in the word at 20 and 20 in label.value; a definition at 40 then walks 20, 8 and writes 40
// into both.
void CProgramBuilder::EmitLabelReference(LabelEntry& label) {
    if (label.defined) {
        EmitWord(label.value);
        return;
    }
    const uint32_t here = CodeOffset();
    EmitWord(label.value);  // link to the previous head (0 ends the chain)
    label.value = here;
}

void CProgramBuilder::DefineLabel(LabelEntry& label) {
    const uint32_t target = CodeOffset();
    if (!label.defined) {
        uint32_t link = label.value;
        // Every link lies inside the code written so far, each one earlier
        // than the one before, so the walk ends.
        while (link != 0 && link / 4 < m_code.size()) {
            // Read before the word is overwritten, since it holds the way to the earlier
            // references.
            const uint32_t next = m_code[link / 4];
            m_code[link / 4] = target;
            if (next >= link) break;
            link = next;
        }
    }
    label.defined = true;
    label.value = target;
}

// Items of 6 and 4 bytes get the distances 6 and 10, so in an image of 100 bytes they begin at 94
// and 90. Past the limit nothing is reserved and the returned distance names no new item;
// m_overflow makes the pass fail.
uint32_t CProgramBuilder::AllocateData(uint32_t size) {
    m_dataBytes += size;
    if (m_dataBytes > kMaxDataBytes) {
        m_overflow = true;
        return m_dataUsed;
    }
    m_dataUsed += size;
    return m_dataUsed;
}

uint32_t CProgramBuilder::PoolString(const std::string& text) {
    auto it = m_strings.find(text);
    if (it != m_strings.end()) return it->second;
    const uint32_t fromEnd = AllocateData(static_cast<uint32_t>(text.size()) + 1);
    it = m_strings.emplace(text, fromEnd).first;
    // The map's keys stay where they are when it grows, so the pointer holds until Finish copies
    // the text.
    m_stringData.emplace_back(fromEnd, &it->first);
    return fromEnd;
}

// The path must not be empty. Missing namespaces and the function are added on the way; a distance
// is at most 0x10000000, so it fits an int and cannot be mistaken for a negative code.
int CProgramBuilder::ResolveNative(const std::vector<std::string>& path) {
    std::vector<NamespaceRef>* members = &output.symbols.namespaces;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        NamespaceRef* found = nullptr;
        for (NamespaceRef& ref : *members) {
            if (ref.name == path[i]) {
                found = &ref;
                break;
            }
        }
        if (!found) {
            NamespaceRef ref;
            ref.name = path[i];
            ref.kind = REF_NAMESPACE;
            members->push_back(ref);
            found = &members->back();
        }
        if (found->kind != REF_NAMESPACE) return -2;
        members = &found->members;
    }
    for (NamespaceRef& ref : *members) {
        if (ref.name != path.back()) continue;
        if (ref.kind != REF_FUNCTION) return -1;
        // Every call site counts a cell in the data area's size, but calls
        // of one function share its cell.
        m_dataBytes += 4;
        if (m_dataBytes > kMaxDataBytes) m_overflow = true;
        return static_cast<int>(ref.cellOffset);
    }
    NamespaceRef ref;
    ref.name = path.back();
    ref.kind = REF_FUNCTION;
    ref.cellOffset = AllocateData(4);  // its distance from the end until Finish
    members->push_back(ref);
    return static_cast<int>(ref.cellOffset);
}

void CProgramBuilder::EmitDataOperand(uint32_t fromEnd) {
    m_dataOperands.push_back(static_cast<uint32_t>(m_code.size()));
    EmitWord(fromEnd);
}

namespace {

void FinishCells(std::vector<NamespaceRef>& members, const CProgramBuilder& builder) {
    for (NamespaceRef& ref : members) {
        if (ref.kind == REF_FUNCTION) {
            ref.cellOffset = builder.DataOffset(ref.cellOffset);
        } else {
            FinishCells(ref.members, builder);
        }
    }
}

}  // namespace

// To be called once, after the last word and data item: DataOffset depends on the final sizes, and
// distances are replaced by offsets in place.
void CProgramBuilder::Finish(ProgramImage& image) {
    for (uint32_t index : m_dataOperands) {
        if (index < m_code.size()) m_code[index] = DataOffset(m_code[index]);
    }
    if (!m_code.empty()) memcpy(image.Block(), m_code.data(), m_code.size() * 4);
    for (const auto& item : m_stringData) {
        memcpy(image.Block() + DataOffset(item.first), item.second->c_str(), item.second->size() + 1);
    }
    FinishCells(output.symbols.namespaces, *this);
}

// Callers keep the number, not a LabelEntry reference, which a later emplace_back could leave
// dangling.
int CProgramBuilder::NewInnerLabel() {
    m_innerLabels.emplace_back();
    return static_cast<int>(m_innerLabels.size()) - 1;
}

FunctionEntry* CProgramBuilder::FindFunction(const std::string& name) {
    auto it = m_functionIndex.find(name);
    return it == m_functionIndex.end() ? nullptr : &m_functions[it->second];
}

int CProgramBuilder::DefineFunction(const std::string& name, int parameterCount) {
    FunctionEntry* entry = FindFunction(name);
    if (entry && entry->target.defined) return 1;
    // An earlier call made the entry, so its target has a chain of call operands to patch.
    if (entry) {
        DefineLabel(entry->target);
        entry->parameterCount = parameterCount;
    } else {
        FunctionEntry added;
        added.name = name;
        added.target.defined = true;
        added.target.value = CodeOffset();
        added.parameterCount = parameterCount;
        m_functionIndex[name] = m_functions.size();
        m_functions.push_back(added);
    }
    output.symbols.functions.push_back(ScriptFunctionEntry{name, CodeOffset()});
    return 0;
}

void CProgramBuilder::EmitFunctionReference(const std::string& name, int line, int argumentCount) {
    FunctionEntry* entry = FindFunction(name);
    if (!entry) {
        FunctionEntry added;
        added.name = name;
        m_functionIndex[name] = m_functions.size();
        m_functions.push_back(added);
        entry = &m_functions.back();
    }
    EmitLabelReference(entry->target);
    entry->callSites.push_back(CallSite{line, argumentCount});
}
