#include "script/compiler/program_builder.h"

#include <string.h>

namespace {

// Code beyond this is refused rather than counted into an overflow.
constexpr uint32_t kMaxCodeBytes = 0x10000000u;
constexpr uint64_t kMaxDataBytes = 0x10000000u;

}  // namespace

CProgramBuilder::CProgramBuilder(uint8_t* block, uint32_t codeBytes, uint32_t dataBytes)
    : m_block(block), m_codeLimit(codeBytes), m_dataTop(codeBytes + dataBytes) {}

void CProgramBuilder::EmitWordSlow(uint32_t word) {
    if (Counting()) {
        if (m_codeBytes >= kMaxCodeBytes) {
            m_overflow = true;
            return;
        }
        m_codeBytes += 4;
        return;
    }
    if (m_codeBytes + 4 > m_codeLimit) {
        m_overflow = true;
        return;
    }
    memcpy(m_block + m_codeBytes, &word, 4);
    m_codeBytes += 4;
}

void CProgramBuilder::PatchWord(uint32_t offset, uint32_t value) {
    if (Counting() || offset + 4 > m_codeLimit) return;
    memcpy(m_block + offset, &value, 4);
}

void CProgramBuilder::EmitLabelReference(LabelEntry& label) {
    if (label.defined) {
        EmitWord(label.value);
        return;
    }
    const uint32_t here = m_codeBytes;
    EmitWord(label.value);  // link to the previous head (0 ends the chain)
    if (!Counting()) label.value = here;
}

void CProgramBuilder::DefineLabel(LabelEntry& label) {
    const uint32_t target = m_codeBytes;
    if (!label.defined && !Counting()) {
        uint32_t link = label.value;
        // Every link lies inside the code written so far, each one earlier
        // than the one before, so the walk ends.
        while (link != 0 && link + 4 <= m_codeBytes) {
            uint32_t next;
            memcpy(&next, m_block + link, 4);
            memcpy(m_block + link, &target, 4);
            if (next >= link) break;
            link = next;
        }
    }
    label.defined = true;
    label.value = target;
}

int CProgramBuilder::AllocateData(uint32_t size) {
    if (Counting()) {
        m_dataBytes += size;
        if (m_dataBytes > kMaxDataBytes) m_overflow = true;
        return -1;
    }
    if (size > m_dataTop - m_codeLimit) {
        m_overflow = true;
        return static_cast<int>(m_dataTop);
    }
    m_dataTop -= size;
    return static_cast<int>(m_dataTop);
}

int CProgramBuilder::PoolString(const std::string& text) {
    auto it = m_strings.find(text);
    if (it != m_strings.end()) return it->second;
    const uint32_t size = static_cast<uint32_t>(text.size()) + 1;
    int offset = AllocateData(size);
    if (Counting()) {
        offset = 0;
    } else if (!m_overflow) {
        memcpy(m_block + offset, text.c_str(), size);
    }
    m_strings[text] = offset;
    return offset;
}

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
        if (Counting()) AllocateData(4);  // the first pass counts every call site
        return static_cast<int>(ref.cellOffset);
    }
    NamespaceRef ref;
    ref.name = path.back();
    ref.kind = REF_FUNCTION;
    const int offset = AllocateData(4);
    ref.cellOffset = Counting() ? 0u : static_cast<uint32_t>(offset);
    members->push_back(ref);
    return static_cast<int>(ref.cellOffset);
}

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
    if (entry) {
        DefineLabel(entry->target);
        entry->parameterCount = parameterCount;
    } else {
        FunctionEntry added;
        added.name = name;
        added.target.defined = true;
        added.target.value = m_codeBytes;
        added.parameterCount = parameterCount;
        m_functionIndex[name] = m_functions.size();
        m_functions.push_back(added);
    }
    output.symbols.functions.push_back(ScriptFunctionEntry{name, m_codeBytes});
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
