#include "script/runtime/script_engine.h"

#include "script/runtime/instruction_set.h"
#include "script/runtime/runtime_log.h"
#include "script/runtime/runtime_messages.h"
#include "script/runtime/warning.h"

CScriptEngineImpl::CScriptEngineImpl(ScriptCompileFn compiler)
    : compiler_(compiler), stub_{SC_Call, 8, 0, SC_Pop, SC_LoadV, 0, SC_RET} {
    machine_.AllocateStack(CScriptMachineImpl::kDefaultStackBytes);
}

CScriptEngineImpl::~CScriptEngineImpl() { Unload(); }

// ---- Script function table -------------------------------------------------

void CScriptEngineImpl::ClearScriptFunctions() { functions_.clear(); }

bool CScriptEngineImpl::AddScriptFunction(const std::string& name, uint32_t codeOffset) {
    if (FindScriptFunction(name, nullptr)) return false;
    functions_.emplace(ScriptNameHash(name), ScriptFunctionEntry{name, codeOffset});
    return true;
}

bool CScriptEngineImpl::FindScriptFunction(const std::string& name, uint32_t* codeOffset) const {
    auto range = functions_.equal_range(ScriptNameHash(name));
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second.name == name) {
            if (codeOffset != nullptr) *codeOffset = it->second.codeOffset;
            return true;
        }
    }
    return false;
}

std::vector<ScriptFunctionEntry> CScriptEngineImpl::ScriptFunctions() const {
    std::vector<ScriptFunctionEntry> entries;
    for (const auto& item : functions_) entries.push_back(item.second);
    return entries;
}

// ---- Program ------------------------------------------------------------------

void CScriptEngineImpl::StartProgram() {
    machine_.SetProgram(image_.Block());
    machine_.PushBaseFrame();
}

int CScriptEngineImpl::Unload() {
    ReleasePlugIns();
    image_.Free();
    return 0;
}

int CScriptEngineImpl::Load(const char* file) {
    Unload();
    ClearScriptFunctions();

    ProgramImage image;
    ProgramSymbols symbols;
    std::string error;  // English details, for the tools that print them
    const int read = ReadPrecompiledFile(file, image, symbols, error);
    if (read != 0) {
        // A file that is not there is the caller's to report; one that is
        // there but unusable is named in the log.
        if (read == kProgramFileDamaged) RuntimeLog(kFmtProgramDamaged, file ? file : "");
        return 1;
    }
    image_ = std::move(image);
    StartProgram();

    if (LoadPlugIns(symbols.dlls) != 0) return 2;
    for (const ScriptFunctionEntry& function : symbols.functions) {
        AddScriptFunction(function.name, function.codeOffset);
    }
    return Bind(symbols.namespaces, BindMode::Load);
}

int CScriptEngineImpl::Compile(const char* file, int flags) {
    if (compiler_ == nullptr) {
        RuntimeLog("%s", kMsgNoCompiler);
        return kCompileNoCompiler;
    }
    return compiler_(*this, file, flags);
}

// ---- Binding ------------------------------------------------------------------

int CScriptEngineImpl::Bind(const std::vector<NamespaceRef>& references, BindMode mode) {
    for (const NamespaceRef& top : references) {
        if (top.kind != REF_NAMESPACE) return -1;
        CScriptNamespace* ns = nullptr;
        for (const auto& candidate : namespaces_) {
            if (candidate->Name() == top.name) {
                ns = candidate.Get();
                break;
            }
        }
        if (ns == nullptr) {
            if (mode == BindMode::Load) RuntimeLog(kFmtNamespaceMissing, top.name.c_str());
            return -2;
        }
        const int result = BindBody(*ns, top.name, top.members, mode);
        if (result != 0) return result;
    }
    return 0;
}

int CScriptEngineImpl::BindBody(CScriptNamespace& ns, const std::string& nsName,
                                const std::vector<NamespaceRef>& members, BindMode mode) {
    for (const NamespaceRef& member : members) {
        if (member.kind == REF_FUNCTION) {
            CUserFunction* function = ns.FindFunction(member.name);
            if (function == nullptr) {
                if (mode == BindMode::Load) RuntimeLog(kFmtFunctionMissing, nsName.c_str(), member.name.c_str());
                return mode == BindMode::Load ? -1 : -3;
            }
            if (image_.Empty() || image_.TotalBytes() < 4 || member.cellOffset > image_.TotalBytes() - 4) {
                return mode == BindMode::Load ? -1 : -3;
            }
            image_.WriteWord(member.cellOffset, reinterpret_cast<uint32_t>(function));
        } else {
            CScriptNamespace* nested = ns.FindNamespace(member.name);
            if (nested == nullptr) {
                if (mode == BindMode::Load) RuntimeLog(kFmtNestedMissing, member.name.c_str());
                return -2;
            }
            const int result = BindBody(*nested, member.name, member.members, mode);
            if (result != 0) return result;
        }
    }
    return 0;
}

// ---- Namespaces ------------------------------------------------------------------

int CScriptEngineImpl::GetNamespace(const std::string& name, CScriptNamespace** out) {
    for (const auto& ns : namespaces_) {
        if (ns->Name() == name) {
            if (out != nullptr) *out = ns.Get();
            return 1;
        }
    }
    namespaces_.push_back(SharedPtr<CScriptNamespaceImpl>(new CScriptNamespaceImpl(name)));
    if (out != nullptr) *out = namespaces_.back().Get();
    return 0;
}

// ---- Host calls ------------------------------------------------------------------

int CScriptEngineImpl::Call(const std::string& name, const int* args, int count, int* result) {
    uint32_t offset = 0;
    if (!FindScriptFunction(name, &offset)) return -1;
    if (count < 0 || (count > 0 && args == nullptr)) count = 0;

    const uint32_t savedSP = machine_.SP();
    const uint32_t savedFP = machine_.FP();
    const uint32_t savedP = machine_.P();
    void* const savedIP = machine_.GetIP();

    machine_.PushFrame();
    if (count > 0) machine_.PushArray(args, count);
    stub_[1] = 4u * static_cast<uint32_t>(count) + 8u;
    stub_[2] = offset;
    machine_.SetIP(stub_);
    const int run = machine_.Run();
    if (result != nullptr) *result = machine_.GetResult();

    if (run != 0) {
        // The function suspended: its frame is still on the stack. Put the
        // interrupted code back as it was.
        ShowWarning(kMsgStackMismatch);
        machine_.SetRegisters(savedSP, savedFP, savedP);
        machine_.SetIP(savedIP);
        return run;
    }
    machine_.PopFrame();
    if (machine_.SP() != savedSP) {
        ShowWarning(kMsgStackMismatch);
        machine_.SetRegisters(savedSP, savedFP, savedP);
        machine_.SetIP(savedIP);
    }
    return run;
}

void CScriptEngineImpl::Push(int value) { machine_.Push(value); }

void CScriptEngineImpl::Pop() { machine_.Pop(); }
