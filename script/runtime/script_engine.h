// The script engine: the machine, the program image, the script function
// table, the namespaces and the plug-in modules of the running program.
#pragma once

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "plugin/CScriptEngine.h"
#include "script/runtime/debug_info.h"
#include "script/runtime/program_image.h"
#include "script/runtime/script_machine.h"
#include "script/runtime/script_namespace.h"

class CPlugInManager;
class CScriptEngineImpl;

// The compiler behind Compile: compiles the source at path into engine, with
// the flags and results of CScriptEngine::Compile.
typedef int (*ScriptCompileFn)(CScriptEngineImpl& engine, const char* path, int flags);

// Result of Compile on an engine that was given no compiler; distinct from
// every result a compiler gives (error counts are positive, failures after a
// successful compile -1 to -3).
constexpr int kCompileNoCompiler = -4;

// How binding reports failures: after a load (debug log, missing function -1)
// or after a compile (silent, missing function -3).
enum class BindMode { Load, Compile };

class CScriptEngineImpl final : public CScriptEngine {
public:
    // compiler: what Compile runs (null: Compile fails with
    // kCompileNoCompiler); the runtime alone cannot compile.
    // warnings: where the warnings of the engine's machine, its host calls
    // and the native functions they run go.
    explicit CScriptEngineImpl(ScriptCompileFn compiler = nullptr, WarningSink warnings = DefaultWarningSink());
    ~CScriptEngineImpl() override;
    CScriptEngineImpl(const CScriptEngineImpl&) = delete;
    CScriptEngineImpl& operator=(const CScriptEngineImpl&) = delete;

    int Load(const char* file) override;
    int Compile(const char* file, int flags) override;
    int Unload() override;
    int Call(const std::string& name, const int* args, int count, int* result) override;
    int GetNamespace(const std::string& name, CScriptNamespace** out) override;
    void Push(int value) override;
    void Pop() override;

    // ---- For the application -------------------------------------------
    // Calls "SetPlugInManager" of every loaded plug-in module, in load order;
    // modules without the export are skipped.
    void HandOutPlugInManager(CPlugInManager* manager);

    // ---- For the compiler and tools --------------------------------------
    void SetCompiler(ScriptCompileFn compiler) { m_compiler = compiler; }
    void SetWarnings(WarningSink warnings) { m_machine.SetWarnings(warnings); }

    CScriptMachineImpl& Machine() { return m_machine; }
    ProgramImage& Image() { return m_image; }
    const ProgramImage& Image() const { return m_image; }

    // Empties the script function table.
    void ClearScriptFunctions();
    // Adds a script function unless one of that name exists (false then).
    bool AddScriptFunction(const std::string& name, uint32_t codeOffset);
    // Code offset of a script function; false when the table lacks it.
    bool FindScriptFunction(const std::string& name, uint32_t* codeOffset) const;
    // Table entries in table order (ascending signed byte sum).
    std::vector<ScriptFunctionEntry> ScriptFunctions() const;

    // Gives the image to the machine (SetProgram, PushBaseFrame).
    void StartProgram();

    // Loads the DLLs in order and registers their namespaces. 0, or the code
    // of the first DLL that failed (1 not loadable, 2 no
    // RegisterScriptNamespace, otherwise its non-zero result); DLLs after it
    // are not loaded. *failedName (if given) receives its name.
    int LoadPlugIns(const std::vector<std::string>& dlls, std::string* failedName = nullptr);
    // For tools: one DLL as LoadPlugIns loads it, taken from the file at
    // path (which the caller found) and listed under name. Its code as
    // LoadPlugIns gives it.
    int LoadPlugInFrom(const std::string& name, const std::string& path);
    // UninitializeScript of every module from last to first, then release
    // from last to first; the user functions whose code lies in a module
    // leave their namespaces before it goes.
    void ReleasePlugIns();
    size_t PlugInCount() const { return m_modules.size(); }

    // Binds the reference tree to the namespaces: 0, -1, -2 or -3.
    int Bind(const std::vector<NamespaceRef>& references, BindMode mode);

    // Top-level namespaces in creation order.
    const std::vector<SharedPtr<CScriptNamespaceImpl>>& Namespaces() const { return m_namespaces; }

    // Names of the DLLs of the current program, in load order.
    const std::vector<std::string>& PlugInNames() const { return m_moduleNames; }

    // ---- Debug information ------------------------------------------------
    // Load reads the program's side file (DebugInfoPathOf) when it is there
    // and belongs to the program: the machine's warnings then name their
    // place. A damaged or foreign one is ignored with one debug log line.
    // Compile keeps the information of what it compiled without using it;
    // UseDebugInfo gives it to the machine. Unload forgets it.
    void SetDebugInfo(DebugInfo info);
    // Gives the information held to the machine's warnings; false when there
    // is none.
    bool UseDebugInfo();
    bool HasDebugInfo() const { return m_hasDebugInfo; }
    const CodeLocator& Locator() const { return m_locator; }

    // Why the last Load, plug-in load or binding failed, in English, naming
    // the DLL, namespace or function ("" after a success).
    const std::string& LoadProblem() const { return m_loadProblem; }

private:
    int BindBody(CScriptNamespace& ns, const std::string& topName,
                 const std::vector<NamespaceRef>& members, BindMode mode);
    void* LoadLibraryFor(const std::string& name);
    // Lists module (null: not loaded, code 1) under name and registers it.
    int AddPlugIn(const std::string& name, void* module);
    void ReadDebugInfoOf(const char* programFile);
    void ForgetDebugInfo();

    ScriptCompileFn m_compiler;
    CScriptMachineImpl m_machine;
    ProgramImage m_image;
    std::multimap<int32_t, ScriptFunctionEntry> m_functions;
    std::vector<SharedPtr<CScriptNamespaceImpl>> m_namespaces;
    std::vector<void*> m_modules;
    std::vector<std::string> m_moduleNames;
    CodeLocator m_locator;
    bool m_hasDebugInfo = false;
    std::string m_loadProblem;

    // The host call stub (seven words) shared by every Call.
    uint32_t m_stub[7];
};
