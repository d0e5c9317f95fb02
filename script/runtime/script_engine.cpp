/*
 * Loads a program, ties its native references to registered functions and lets the host call
 * script functions by name. Load reads and verifies into locals, moves the image into m_image,
 * starts the machine on it, loads the plug-ins, fills the function table and binds last. Binding
 * writes CUserFunction addresses into cells of the image, so it needs both the image and the
 * registered namespaces. Call borrows the machine: it saves the registers, runs a small host stub
 * that calls the script function, and puts the saved values back when the run does not end evenly.
 */
#include "script/runtime/script_engine.h"

#include "script/runtime/instruction_set.h"
#include "script/runtime/program_verifier.h"
#include "script/runtime/runtime_log.h"
#include "script/runtime/runtime_messages.h"

// m_stub is the host code that Call() runs. Its words 1 and 2, here 8 and 0, are the operands of
// SC_Call; Call() overwrites them with the byte count and the code offset of the function.
CScriptEngineImpl::CScriptEngineImpl(ScriptCompileFn compiler, WarningSink warnings)
    : m_compiler(compiler), m_machine(warnings), m_stub{SC_Call, 8, 0, SC_Pop, SC_LoadV, 0, SC_RET} {
    m_machine.AllocateStack(CScriptMachineImpl::kDefaultStackBytes);
    m_machine.SetHostCode(m_stub, sizeof m_stub);
}

CScriptEngineImpl::~CScriptEngineImpl() { Unload(); }

// ---- Script function table -------------------------------------------------

void CScriptEngineImpl::ClearScriptFunctions() { m_functions.clear(); }

bool CScriptEngineImpl::AddScriptFunction(const std::string& name, uint32_t codeOffset) {
    // A name already in the table keeps its first offset; the new one is refused.
    if (FindScriptFunction(name, nullptr)) return false;
    m_functions.emplace(ScriptNameHash(name), ScriptFunctionEntry{name, codeOffset});
    return true;
}

bool CScriptEngineImpl::FindScriptFunction(const std::string& name, uint32_t* codeOffset) const {
    // The hash only narrows the search. Names with the same byte sum share a key, so the full name
    // decides.
    auto range = m_functions.equal_range(ScriptNameHash(name));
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
    for (const auto& item : m_functions) entries.push_back(item.second);
    return entries;
}

// ---- Program ------------------------------------------------------------------

void CScriptEngineImpl::StartProgram() {
    // The machine is given the address of the block, so m_image must already hold the program, and
    // this has to be done again whenever the block is replaced.
    m_machine.SetProgramCode(m_image.Block(), m_image.CodeBytes());
    m_machine.PushBaseFrame();
}

int CScriptEngineImpl::Unload() {
    // The image is freed last, after the plug-ins and debug information. The script function table
    // is not touched here; Load clears it separately.
    ReleasePlugIns();
    ForgetDebugInfo();
    m_loadProblem.clear();
    m_image.Free();
    return 0;
}

// ---- Debug information ----------------------------------------------------

void CScriptEngineImpl::ForgetDebugInfo() {
    // The machine was given the address of m_locator, so it is detached before the object is
    // replaced.
    m_machine.SetCodeLocator(nullptr);
    m_locator = CodeLocator();
    m_hasDebugInfo = false;
}

// Only stores the information; the machine does not use it until UseDebugInfo() attaches the
// locator.
void CScriptEngineImpl::SetDebugInfo(DebugInfo info) {
    ForgetDebugInfo();
    m_locator = CodeLocator(static_cast<DebugInfo&&>(info));
    m_hasDebugInfo = true;
}

bool CScriptEngineImpl::UseDebugInfo() {
    if (!m_hasDebugInfo) return false;
    m_machine.SetCodeLocator(&m_locator);
    return true;
}

void CScriptEngineImpl::ReadDebugInfoOf(const char* programFile) {
    const std::string path = DebugInfoPathOf(programFile ? programFile : "");
    DebugInfo info;
    std::string error;
    // The reader is given m_image, so the program must already be in place. Debug information is
    // optional: a rejected file is logged, other failures pass silently, and the program loads
    // either way.
    const int read = ReadDebugInfoFile(path.c_str(), m_image, &info, &error);
    if (read == kDebugInfoRejected) RuntimeLog("CScriptEngine : %s : ignored (%s)", path.c_str(), error.c_str());
    if (read != kDebugInfoRead) return;
    SetDebugInfo(static_cast<DebugInfo&&>(info));
    UseDebugInfo();
}

// Returns 1 when the file cannot be read or fails verification, 2 when a plug-in fails to load,
// and otherwise the result of Bind, which is 0 on success.
int CScriptEngineImpl::Load(const char* file) {
    Unload();
    ClearScriptFunctions();

    // Decoded into locals so that m_image stays empty until the program has passed the verifier.
    ProgramImage image;
    ProgramSymbols symbols;
    std::string error;  // English details, for the tools that print them
    int read = ReadPrecompiledFile(file, image, symbols, error);
    if (read == 0 && !VerifyProgram(image, symbols, error)) read = kProgramFileDamaged;
    if (read != 0) {
        // A file that is not there is the caller's to report; one that is
        // there but unusable is named in the log.
        if (read == kProgramFileDamaged) RuntimeLog(kFmtProgramDamaged, file ? file : "");
        m_loadProblem = error;
        return 1;
    }
    m_image = std::move(image);
    StartProgram();
    ReadDebugInfoOf(file);

    // Must come before Bind, which looks up the namespaces that plug-ins register.
    if (LoadPlugIns(symbols.dlls) != 0) return 2;
    for (const ScriptFunctionEntry& function : symbols.functions) {
        AddScriptFunction(function.name, function.codeOffset);
    }
    return Bind(symbols.namespaces, BindMode::Load);
}

int CScriptEngineImpl::Compile(const char* file, int flags) {
    if (m_compiler == nullptr) {
        RuntimeLog("%s", kMsgNoCompiler);
        return kCompileNoCompiler;
    }
    return m_compiler(*this, file, flags);
}

// ---- Binding ------------------------------------------------------------------

int CScriptEngineImpl::Bind(const std::vector<NamespaceRef>& references, BindMode mode) {
    // Stops at the first reference that cannot be resolved; cells written before that keep their
    // addresses. A top-level entry that is not a namespace gives -1, a missing namespace -2.
    for (const NamespaceRef& top : references) {
        if (top.kind != REF_NAMESPACE) return -1;
        CScriptNamespace* ns = nullptr;
        for (const auto& candidate : m_namespaces) {
            if (candidate->Name() == top.name) {
                ns = candidate.Get();
                break;
            }
        }
        if (ns == nullptr) {
            if (mode == BindMode::Load) RuntimeLog(kFmtNamespaceMissing, top.name.c_str());
            m_loadProblem = "no plug-in or engine library registered the namespace " + top.name;
            return -2;
        }
        const int result = BindBody(*ns, top.name, top.members, mode);
        if (result != 0) return result;
    }
    return 0;
}

// Resolves one namespace body and recurses into nested ones. A missing function gives -1 in Load
// mode and -3 otherwise, while a missing nested namespace gives -2 in either mode. Only Load mode
// writes to the log, but m_loadProblem is set in both.
int CScriptEngineImpl::BindBody(CScriptNamespace& ns, const std::string& nsName,
                                const std::vector<NamespaceRef>& members, BindMode mode) {
    for (const NamespaceRef& member : members) {
        if (member.kind == REF_FUNCTION) {
            CUserFunction* function = ns.FindFunction(member.name);
            if (function == nullptr) {
                if (mode == BindMode::Load) RuntimeLog(kFmtFunctionMissing, nsName.c_str(), member.name.c_str());
                m_loadProblem = "the native function " + nsName + "::" + member.name + " is missing";
                return mode == BindMode::Load ? -1 : -3;
            }
            // WriteWord does not check its offset, so the whole cell must be shown to fit first:
            // with 100 bytes in total, 96 is the last offset accepted.
            if (m_image.Empty() || m_image.TotalBytes() < 4 || member.cellOffset > m_image.TotalBytes() - 4) {
                return mode == BindMode::Load ? -1 : -3;
            }
            // The cell now holds a machine address, which is how SC_CallUF finds the function, so
            // the CUserFunction must stay where it is while the program can run.
            m_image.WriteWord(member.cellOffset, reinterpret_cast<uint32_t>(function));
        } else {
            CScriptNamespace* nested = ns.FindNamespace(member.name);
            if (nested == nullptr) {
                if (mode == BindMode::Load) RuntimeLog(kFmtNestedMissing, member.name.c_str());
                m_loadProblem = "the namespace " + nsName + "::" + member.name + " is missing";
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
    for (const auto& ns : m_namespaces) {
        if (ns->Name() == name) {
            if (out != nullptr) *out = ns.Get();
            return 1;
        }
    }
    // An unknown name creates the namespace and returns 0; an existing one returns 1. m_namespaces
    // keeps ownership, and the caller gets a plain pointer.
    m_namespaces.push_back(SharedPtr<CScriptNamespaceImpl>(new CScriptNamespaceImpl(name)));
    if (out != nullptr) *out = m_namespaces.back().Get();
    return 0;
}

// ---- Host calls ------------------------------------------------------------------

int CScriptEngineImpl::Call(const std::string& name, const int* args, int count, int* result) {
    uint32_t offset = 0;
    if (!FindScriptFunction(name, &offset)) return -1;
    // A negative count, or a count without an array, is treated as a call without arguments.
    if (count < 0 || (count > 0 && args == nullptr)) count = 0;

    // The host may call in while a script is already running, so the state of that script is kept
    // to be put back.
    const uint32_t savedSP = m_machine.SP();
    const uint32_t savedFP = m_machine.FP();
    const uint32_t savedP = m_machine.P();
    void* const savedIP = m_machine.GetIP();

    m_machine.PushFrame();
    if (count > 0) m_machine.PushArray(args, count);
    // The arguments plus the 8 bytes of the saved pair: 3 arguments give 4 * 3 + 8 = 20. The
    // verifier holds SC_Call in scripts to the same minimum of 8.
    m_stub[1] = 4u * static_cast<uint32_t>(count) + 8u;
    m_stub[2] = offset;
    m_machine.SetIP(m_stub);
    const int run = m_machine.Run();
    // Fetched before any of the exits below, so the caller gets a value even after a stop or a
    // suspend.
    if (result != nullptr) *result = m_machine.GetResult();

    if (m_machine.Stopped()) {
        // The run watch ended the game: nothing of the scripts runs again.
        m_machine.SetRegisters(savedSP, savedFP, savedP);
        m_machine.SetIP(savedIP);
        return 0;
    }

    if (run != 0) {
        // The function suspended: its frame is still on the stack. Put the
        // interrupted code back as it was. The place is the suspend's.
        m_machine.Warn(kMsgStackMismatch, m_machine.IP() - 4);
        m_machine.SetRegisters(savedSP, savedFP, savedP);
        m_machine.SetIP(savedIP);
        return run;
    }
    // On a normal return PopFrame undoes the PushFrame above, so SP must be back at its saved
    // value. If it is not, the warning names the start of the called function and the saved
    // registers are forced back.
    m_machine.PopFrame();
    if (m_machine.SP() != savedSP) {
        m_machine.Warn(kMsgStackMismatch, m_machine.Base() + offset);
        m_machine.SetRegisters(savedSP, savedFP, savedP);
        m_machine.SetIP(savedIP);
    }
    return run;
}

void CScriptEngineImpl::Push(int value) { m_machine.Push(value); }

void CScriptEngineImpl::Pop() { m_machine.Pop(); }
