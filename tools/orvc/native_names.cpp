/*
 * Finds out which names a script may call by registering them in an engine object and walking what
 * it then holds. RegisterEngineNames comes first and starts the list; ExaminePlugIn then loads one
 * plug-in at a time into the same engine and appends what is new, so a name keeps its first owner.
 * LocatePlugIn supplies the path, searching the folders from PlugInFoldersFor.
 * OrvcNameCheck::Check runs this chain for one compile, reports the DLLs that fail and has the
 * references compared with the list.
 */
#include "tools/orvc/native_names.h"

#include <stdio.h>

#include <algorithm>

#include "app/text_helpers.h"
#include "files/relative_path.h"
#include "natives/engine_namespaces.h"
#include "platform/os.h"
#include "script/compiler/compiler_messages.h"
#include "script/runtime/script_engine.h"
#include "tools/orvc/commands.h"
#include "tools/orvc/file_copy.h"
#include "tools/orvc/game_files.h"
#include "tools/orvpak/dir_walk.h"

namespace {

const char kEngineOwner[] = "the engine";

// Walks one namespace depth first. path is a single stack shared by the whole recursion, so each
// push needs its pop before the function returns; a missed one would put a stray name in front of
// all that follow.
void Collect(CScriptNamespaceImpl& ns, std::vector<std::string>& path, const std::string& owner,
             std::vector<RegisteredName>* names) {
    path.push_back(ns.Name());
    // The kind is compared as well as the path, so a namespace and a function of the same name are
    // both listed. A path listed before is skipped, which lets CollectNew walk the whole engine
    // again after each plug-in.
    const auto known = [&](bool isNamespace) {
        for (const RegisteredName& name : *names) {
            if (name.path == path && name.isNamespace == isNamespace) return true;
        }
        return false;
    };
    if (!known(true)) names->push_back(RegisteredName{path, true, owner});
    for (const auto& member : ns.Members()) {
        if (member->GetType() == SYMBOL_NAMESPACE) {
            Collect(*static_cast<CScriptNamespaceImpl*>(member.Get()), path, owner, names);
            continue;
        }
        // A member that is not a namespace is taken to be a function; the cast does not check it.
        path.push_back(static_cast<CUserFunctionImpl*>(member.Get())->Name());
        if (!known(false)) names->push_back(RegisteredName{path, false, owner});
        path.pop_back();
    }
    path.pop_back();
}

// Appends what engine holds and names lacks, owned by owner.
void CollectNew(CScriptEngineImpl& engine, const std::string& owner, std::vector<RegisteredName>* names) {
    std::vector<std::string> path;
    for (const auto& ns : engine.Namespaces()) Collect(*ns, path, owner, names);
}

std::string DirectoryOf(const std::string& path) {
    const size_t cut = textutil::LastPathSeparator(path);
    // "game/main.orv" gives "game", "main.orv" gives "." and "/main.orv" gives "/", where cutting
    // at 0 would leave an empty name.
    return cut == std::string::npos ? std::string(".") : path.substr(0, cut == 0 ? 1 : cut);
}

bool IsAbsolute(const std::string& path) {
    if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return true;
    // A drive letter counts as absolute, so "C:\x.dll" gets no directory put in front.
    return path.size() >= 2 && path[1] == ':';
}

// A path the library loader takes as a file, not as a name to search for.
std::string LoadablePath(const std::string& path) {
    if (IsAbsolute(path)) return path;
    const std::string here = CurrentDirectory();
    // Even when the current directory cannot be had, "./" puts a slash in the path; dlopen
    // searches the library folders for a name without one.
    return here.empty() ? "./" + path : here + "/" + path;
}

// The literal is in two pieces because E is a hexadecimal digit and would otherwise be read as
// part of the \x escape.
bool IsElf(const std::string& head) { return head.size() >= 4 && head.compare(0, 4, "\x7f" "ELF") == 0; }

std::string Listed(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

}  // namespace

std::vector<RegisteredName> RegisterEngineNames(CScriptEngineImpl& engine) {
    RegisterEngineNamespaceNames(engine);
    std::vector<RegisteredName> names;
    CollectNew(engine, kEngineOwner, &names);
    return names;
}

std::vector<std::string> PlugInFoldersFor(const std::string& mainFile) {
    // The order is the search order: the program's own folder wins over orvc's.
    return {DirectoryOf(mainFile), os::ModuleDirectory()};
}

std::string LocatePlugIn(const std::string& name, const std::vector<std::string>& folders) {
    std::string relative, reason;
    // A name refused here gives the same empty result as one not found; Check tests the name
    // itself first, so that it can report the reason.
    if (!relpath::SafeRelativePath(name, &relative, &reason)) return std::string();
    for (const std::string& folder : folders) {
        const std::string exact = orvpak::JoinPath(folder, relative);
        if (os::FileExists(exact.c_str())) return exact;
        // Without an exact match the folder is listed and compared without regard to case, so
        // "Foo.dll" finds "foo.dll" on a case-sensitive disk. This happens before the next folder
        // is tried: a match in other case here beats an exact one there.
        std::vector<std::string> files;
        std::string error;
        if (!orvpak::ListFiles(folder, &files, &error)) continue;
        for (const std::string& file : files) {
            if (textutil::EqualIgnoringAsciiCase(file, relative)) return orvpak::JoinPath(folder, file);
        }
    }
    return std::string();
}

PlugInOutcome ExaminePlugIn(CScriptEngineImpl& engine, const std::string& name, const std::string& path,
                            std::vector<RegisteredName>* names, std::string* why) {
    std::string head;
    if (!ReadFileStart(path, 64 * 1024, &head)) {
        *why = "it cannot be read (" + path + ")";
        return PlugInOutcome::kFailed;
    }
    const std::string problem = PlugInHeaderProblem(head);
#if defined(_WIN32)
    if (!problem.empty()) {
        *why = problem + " (" + path + ")";
        return PlugInOutcome::kFailed;
    }
#else
    // The host build loads the host's own plug-ins (shared objects, whatever
    // their name); Windows DLLs are for the engine alone.
    if (head.compare(0, 2, "MZ") == 0) return PlugInOutcome::kForeign;
    // problem is not empty at this point, because a head without "MZ" fails the first test of
    // PlugInHeaderProblem.
    if (!IsElf(head)) {
        *why = problem + " (" + path + ")";
        return PlugInOutcome::kFailed;
    }
#endif
    const int code = engine.LoadPlugInFrom(name, LoadablePath(path));
    if (code == 1) {
        *why = "the system cannot load it (" + path + ")";
    } else if (code == 2) {
        *why = "it has no RegisterScriptNamespace export (" + path + ")";
    } else if (code != 0) {
        *why = "its RegisterScriptNamespace returned " + std::to_string(code) + " (" + path + ")";
    }
    if (code != 0) return PlugInOutcome::kFailed;
    // Reached only after a successful load, so a plug-in that fails adds nothing to names.
    CollectNew(engine, name, names);
    return PlugInOutcome::kRegistered;
}

void OrvcNameCheck::Check(const std::string& source, const NativeReferences& references,
                          CScriptErrorReporter& reporter) {
    namespace msg = orv_compiler_msg;
    // Each check gets a new engine, so plug-ins of an earlier source do not count for this one.
    CScriptEngineImpl engine;
    std::vector<RegisteredName> names = RegisterEngineNames(engine);

    const std::vector<std::string> folders = PlugInFoldersFor(source);
    std::vector<std::string> foreign;
    bool failed = false;
    for (const DllImportUse& dll : references.dlls) {
        std::string why;
        PlugInOutcome outcome = PlugInOutcome::kFailed;
        bool shippable = false;
        std::string relative;
        if (!relpath::SafeRelativePath(dll.written, &relative, &why)) {
            // why holds the reason from SafeRelativePath and is wrapped into the full sentence
            // here.
            why = "the engine loads only DLLs inside the game's folder (" + why + ")";
        } else {
            const std::string path = LocatePlugIn(dll.written, folders);
            if (path.empty()) {
                why = "it is neither beside the program (in " + folders[0] + ") nor beside orvc (in " + folders[1] +
                      ")";
            } else {
                outcome = ExaminePlugIn(engine, dll.written, path, &names, &why);
                std::string head;
                // Judged from the header alone, apart from whether the load worked: a shared
                // object that the host build registers is still not shippable.
                shippable = ReadFileStart(path, 64 * 1024, &head) && PlugInHeaderProblem(head).empty();
            }
        }
        if (outcome == PlugInOutcome::kForeign) foreign.push_back(dll.written);
        // A foreign DLL is no error: it is only remembered for the note below.
        if (outcome != PlugInOutcome::kFailed) continue;
        failed = true;
        // Skips the report but not the failure: failed is already set, so the name check still
        // knows that the list is incomplete.
        if (m_leaveUnshippable && !shippable) continue;
        reporter.SetFile(dll.place.file);
        reporter.ReportAt(dll.place.line, msg::kImportDllPrefix + dll.written + msg::kImportDllNotLoaded,
                          ("the plug-in DLL " + dll.written + " cannot be used: " + why).c_str());
    }
    // Names a DLL would have registered are unknown when it is missing: only
    // the namespaces registered elsewhere are checked then.
    std::vector<std::string> unchecked;
    // The flag is true only when each DLL was registered: with two imports of which one is
    // foreign, it is false. That keeps names from being reported only because their DLL could not
    // be loaded.
    ReportUnregisteredNames(references.names, names, foreign.empty() && !failed, reporter, &unchecked);
    // A foreign DLL alone prints nothing; the note appears only when a namespace was left
    // unchecked.
    if (!foreign.empty() && !unchecked.empty()) {
        fprintf(stderr,
                "orvc: note: cannot check the names of plug-in namespaces here (%s): %s %s Windows DLL%s, which "
                "this build cannot load; the engine's own names were checked\n",
                Listed(unchecked).c_str(), Listed(foreign).c_str(), foreign.size() == 1 ? "is a" : "are",
                foreign.size() == 1 ? "" : "s");
    }
    // The loop above has no early return, so this is reached after failures too; a return added
    // there would skip the release.
    engine.ReleasePlugIns();
}

NativeNameCheck* ToolNameCheck() {
    // One object for the whole run: the pointer stays valid between compiles, and the caller must
    // not delete it.
    static OrvcNameCheck check;
    return &check;
}
