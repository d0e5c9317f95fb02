// What a script may call: the namespaces the engine registers and those of
// the plug-in DLLs a program imports, found and loaded as the engine loads
// them. Behind the name check of orvc compile, build and run, and behind
// orvc names.
#pragma once

#include <string>
#include <vector>

#include "script/compiler/native_name_check.h"

class CScriptEngineImpl;

// Registers in engine every namespace and function the engine registers at
// start-up (their names only: nothing of it may be called), and lists them.
std::vector<RegisteredName> RegisterEngineNames(CScriptEngineImpl& engine);

// The folders a program's plug-in DLLs are taken from, in order: the
// folder of its main file, then orvc's own.
std::vector<std::string> PlugInFoldersFor(const std::string& mainFile);

// Where the plug-in name (as a program imports it) is found in folders;
// empty when it is in none. Letter case does not matter.
std::string LocatePlugIn(const std::string& name, const std::vector<std::string>& folders);

// How examining one plug-in DLL went.
enum class PlugInOutcome {
    kRegistered,  // loaded and registered: its names are in the list
    kForeign,     // a Windows DLL, which this build cannot load (host only)
    kFailed,      // not loadable or not registered: why says it
};

// Loads the plug-in DLL at path into engine (which holds what was
// registered before) under name, and appends what it registers to names,
// owned by name. The DLL stays loaded in engine.
PlugInOutcome ExaminePlugIn(CScriptEngineImpl& engine, const std::string& name, const std::string& path,
                            std::vector<RegisteredName>* names, std::string* why);

// The check that orvc's compiles make: every imported DLL is located
// (beside the main file, else beside orvc) and loaded, every native name
// looked up in what the engine and the DLLs register. On the host, which
// cannot load Windows DLLs, the namespaces only such a DLL could register
// go unchecked, and a note on stderr names them.
class OrvcNameCheck final : public NativeNameCheck {
public:
    // leaveUnshippable: a DLL that is nowhere, or whose file is no DLL the
    // engine could load, is no error here (orvc build names it afterwards,
    // with what shipping it needs); only its namespaces go unchecked.
    explicit OrvcNameCheck(bool leaveUnshippable = false) : m_leaveUnshippable(leaveUnshippable) {}

    void Check(const std::string& source, const NativeReferences& references,
               CScriptErrorReporter& reporter) override;

private:
    bool m_leaveUnshippable;
};

// The one check the commands share.
NativeNameCheck* ToolNameCheck();
