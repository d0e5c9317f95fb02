// Loading, registering and releasing the plug-in DLLs of a program.
//
// Windows: LoadLibraryA with the name as the program wrote it (the system's
// library search: the program's directory, then the current one, ...).
// Host build: the same file name, looked up first next to the program file
// and then in the current directory, so "draw.dll" in a program loads a
// shared object literally named "draw.dll".
//
// A name that leaves the game's folder (absolute, with a drive, "..", a
// device name) is refused before anything is loaded, on both builds: the
// DLL then counts as not loadable, and the log names it.
#include "files/relative_path.h"
#include "platform/os.h"
#include "script/runtime/runtime_log.h"
#include "script/runtime/script_engine.h"

namespace {

std::string PlugInProblem(const std::string& name, int code) {
    if (code == 1) return "the plug-in DLL " + name + " could not be loaded (missing, refused or not a 32-bit DLL)";
    if (code == 2) return "the plug-in DLL " + name + " has no RegisterScriptNamespace export";
    return "the plug-in DLL " + name + " refused to register: RegisterScriptNamespace returned " +
           std::to_string(code);
}

}  // namespace

void* CScriptEngineImpl::LoadLibraryFor(const std::string& name) {
    std::string relative, reason;
    if (!relpath::SafeRelativePath(name, &relative, &reason)) {
        RuntimeLog("CScriptEngine : %s : plug-in DLL refused, it must be inside the game folder (%s)", name.c_str(),
                   reason.c_str());
        return nullptr;
    }
#if defined(_WIN32)
    return os::LibraryLoad(name.c_str());
#else
    const bool hasDirectory = name.find('/') != std::string::npos || name.find('\\') != std::string::npos;
    if (!hasDirectory) {
        const std::string besideProgram = os::ModuleDirectory() + "/" + name;
        if (os::FileExists(besideProgram.c_str())) return os::LibraryLoad(besideProgram.c_str());
    }
    return os::LibraryLoad(name.c_str());
#endif
}

int CScriptEngineImpl::LoadPlugIns(const std::vector<std::string>& dlls, std::string* failedName) {
    for (const std::string& name : dlls) {
        const int code = AddPlugIn(name, LoadLibraryFor(name));
        if (code != 0) {
            if (failedName != nullptr) *failedName = name;
            m_loadProblem = PlugInProblem(name, code);
            return code;
        }
    }
    return 0;
}

int CScriptEngineImpl::LoadPlugInFrom(const std::string& name, const std::string& path) {
    return AddPlugIn(name, os::LibraryLoad(path.c_str()));
}

int CScriptEngineImpl::AddPlugIn(const std::string& name, void* module) {
    if (module == nullptr) return 1;
    // Listed before registering, so a module whose registration fails is
    // still released.
    m_modules.push_back(module);
    m_moduleNames.push_back(name);
    auto reg = reinterpret_cast<RegisterScriptNamespaceProc>(os::LibrarySymbol(module, "RegisterScriptNamespace"));
    if (reg == nullptr) return 2;
    return reg(this);
}

void CScriptEngineImpl::HandOutPlugInManager(CPlugInManager* manager) {
    for (void* module : m_modules) {
        auto set = reinterpret_cast<SetPlugInManagerProc>(os::LibrarySymbol(module, "SetPlugInManager"));
        if (set != nullptr) set(manager);
    }
}

void CScriptEngineImpl::ReleasePlugIns() {
    for (auto it = m_modules.rbegin(); it != m_modules.rend(); ++it) {
        auto uninit = reinterpret_cast<UninitializeScriptProc>(os::LibrarySymbol(*it, "UninitializeScript"));
        if (uninit != nullptr) uninit();
    }
    for (auto it = m_modules.rbegin(); it != m_modules.rend(); ++it) {
        // The module's code goes away with it: its user functions must never
        // be called again.
        for (const auto& ns : m_namespaces) ns->RemoveFunctionsOf(*it);
        os::LibraryFree(*it);
    }
    m_modules.clear();
    m_moduleNames.clear();
}
