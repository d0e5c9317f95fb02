// orvc build [--release] SRC_DIR OUT_DIR
// Makes a folder a player can run as it is: OUT_DIR/main.ac compiled from
// SRC_DIR/main.orv, the engine Orvane.exe and the plug-in DLLs the program
// imports, and the game's data: each top-level folder of SRC_DIR packed into
// an archive named after it, files at the top level copied (game_files.h
// tells why). Sources, imported files and the build's own files are left
// out.
//
// main.acd, the program's debug information, is shipped beside main.ac: with
// it the engine's run-time warnings name their place in the source and a
// script that stops responding is reported. --release leaves it out (and
// removes one an earlier build left in OUT_DIR), so that the game shows the
// engine's texts alone.
//
// Orvane.exe is taken from orvc's own folder; a plug-in DLL from SRC_DIR,
// else from orvc's folder, and only when it is a 32-bit Windows DLL. The
// program is compiled in a temporary folder of its own, which is the
// current directory while the compiler runs: its main.ac, "debug.txt" and
// "script_error.txt" land there, never in SRC_DIR or the caller's folder.
//
// Exit 0 when the folder is complete; 1 on compile errors (printed as
// "file(line) : message"); 2 when something is missing or cannot be written.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "app/text_helpers.h"
#include "files/device_names.h"
#include "files/pak_writer.h"
#include "files/relative_path.h"
#include "platform/os.h"
#include "script/compiler/compile_driver.h"
#include "script/runtime/debug_info.h"
#include "script/runtime/program_image.h"
#include "script/runtime/script_engine.h"
#include "tools/orvc/commands.h"
#include "tools/orvc/file_copy.h"
#include "tools/orvc/game_files.h"
#include "tools/orvc/import_scan.h"
#include "tools/orvc/native_names.h"
#include "tools/orvpak/dir_walk.h"
#include "tools/orvpak/entry_path.h"

namespace {

const char kEngineName[] = "Orvane.exe";
const char kMainSource[] = "main.orv";
const char kMainProgram[] = "main.ac";
// Dropped into OUT_DIR while SRC_DIR is listed: where it shows up tells
// whether (and where) the output lies inside the source.
const char kMarkerName[] = "~orvc-build-marker.tmp";

int Fail(const std::string& message) {
    fprintf(stderr, "orvc build: %s\n", ConsoleText(message.c_str()).c_str());
    return kExitFailed;
}

std::string WithoutTrailingSeparators(std::string path) {
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    return path;
}

// The name (as listed, '\\'-separated) of relative in dir, found without
// regard to ASCII case; empty when dir has no such file.
std::string FindIgnoringCase(const std::string& dir, const std::string& relative) {
    if (os::FileExists(orvpak::JoinPath(dir, relative).c_str())) return relative;
    std::vector<std::string> names;
    std::string error;
    if (!orvpak::ListFiles(dir, &names, &error)) return std::string();
    for (const std::string& name : names) {
        if (textutil::EqualIgnoringAsciiCase(name, relative)) return name;
    }
    return std::string();
}

struct PlugIn {
    std::string shipped;  // the name below OUT_DIR, '\\'-separated
    std::string from;     // the file copied
};

// The name in names (relative, '\\'-separated) equal to relative without
// regard to ASCII case; empty when there is none.
std::string FindInList(const std::vector<std::string>& names, const std::string& relative) {
    for (const std::string& name : names) {
        if (textutil::EqualIgnoringAsciiCase(name, relative)) return name;
    }
    return std::string();
}

// Why the file at path cannot be shipped as a plug-in; empty when it can.
std::string PlugInFileProblem(const std::string& path) {
    std::string head;
    if (!ReadFileStart(path, 64 * 1024, &head)) return "it cannot be read";
    return PlugInHeaderProblem(head);
}

// Where each imported DLL comes from: srcNames lists SRC_DIR. False (after
// printing why) when one cannot be shipped or found.
bool LocatePlugIns(const std::vector<std::string>& dlls, const std::string& src,
                   const std::vector<std::string>& srcNames, const std::string& toolDir, std::vector<PlugIn>* found) {
    bool ok = true;
    for (const std::string& dll : dlls) {
        std::string relative, reason;
        // The engine's own rule for plug-in names: what it would refuse to
        // load is not shipped.
        if (!relpath::SafeRelativePath(dll, &relative, &reason)) {
            Fail("the program imports the plug-in \"" + dll + "\", which cannot be shipped inside the game's folder (" +
                 reason + ")");
            ok = false;
            continue;
        }
        std::string name = FindInList(srcNames, relative);
        std::string dir = src;
        if (name.empty()) {
            name = FindIgnoringCase(toolDir, relative);
            dir = toolDir;
        }
        if (name.empty()) {
            Fail("the plug-in \"" + dll + "\" that the program imports was found neither in " + src +
                 " nor beside orvc in " + toolDir);
            ok = false;
            continue;
        }
        const std::string from = orvpak::JoinPath(dir, name);
        const std::string problem = PlugInFileProblem(from);
        if (!problem.empty()) {
            Fail("the plug-in \"" + dll + "\" that the program imports cannot be shipped from " + from + ": " + problem);
            ok = false;
            continue;
        }
        found->push_back(PlugIn{relative, from});
    }
    return ok;
}

// Names of the imported sources relative to the game's folder ('\\'-
// separated); imports from outside it are not in it anyway.
std::vector<std::string> ImportedNames(const std::string& mainPath, const std::string& src) {
    std::vector<std::string> names;
    const std::string prefix = src + "/";
    for (const std::string& path : ImportedSources(mainPath)) {
        if (path.compare(0, prefix.size(), prefix) != 0) continue;
        std::string relative, reason;
        if (orvpak::SafeRelativePath(path.substr(prefix.size()), &relative, &reason)) names.push_back(relative);
    }
    return names;
}

bool IsAbsolute(const std::string& path) {
    if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return true;
#if defined(_WIN32)
    if (path.size() >= 2 && path[1] == ':') return true;
#endif
    return false;
}

// A temporary folder, removed with what is in it when the build ends.
class WorkFolder {
public:
    WorkFolder() : path_(MakeTemporaryFolder()) {}
    ~WorkFolder() { RemoveTemporaryFolder(path_); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Makes dir the current directory for as long as it lives.
class CurrentDirectoryIn {
public:
    CurrentDirectoryIn(const std::string& home, const std::string& dir) : home_(home) {
        entered_ = os::SetCurrentDir(dir.c_str());
    }
    ~CurrentDirectoryIn() {
        if (entered_) os::SetCurrentDir(home_.c_str());
    }
    bool Entered() const { return entered_; }

private:
    std::string home_;
    bool entered_;
};

// Compiles mainPath into work/main.ac with work as the current directory,
// and reads back the names the program imports. The exit status, after
// printing why when it is not 0.
int CompileInWorkFolder(const std::string& mainPath, const std::string& work, const std::string& compiledPath,
                        ProgramSymbols* symbols) {
    std::string home = CurrentDirectory();
    if (home.empty()) return Fail("cannot tell the current directory");
    // Slashes only: the compiler takes an import's folder from a path's last
    // backslash when it has one, so "C:\games\game/main.orv" would import
    // from C:\games.
    for (char& c : home) {
        if (c == '\\') c = '/';
    }
    const std::string source = IsAbsolute(mainPath) ? mainPath : home + "/" + mainPath;
    CurrentDirectoryIn inWork(home, work);
    if (!inWork.Entered()) return Fail("cannot enter the temporary folder " + work);
    // Compile, with the names the program calls checked against what the
    // engine and its plug-ins register (a plug-in this machine cannot load
    // leaves its namespaces unchecked; one that cannot be shipped is named
    // below).
    CScriptEngineImpl engine;
    OrvcNameCheck check(true);
    std::vector<CompileDiagnostic> diagnostics;
    // As compile and run do (--utf8, errors explained on the console), with
    // the build's own name check.
    CompileOptions options = ToolCompileOptions(&diagnostics);
    options.nameCheck = SourceOptions().checkNames ? &check : nullptr;
    const int compiled = CompileScriptSavingTo(engine, source.c_str(), CF_SAVE, compiledPath, options);
    if (compiled > 0) {
        PrintCompileDiagnostics(diagnostics, IsAbsolute(mainPath) ? "" : home);
        fprintf(stderr, "orvc build: %s: %d error(s)\n", ConsoleText(mainPath.c_str()).c_str(), compiled);
        return 1;
    }
    if (compiled != 0) return Fail("the compiled program " + compiledPath + " cannot be written");
    ProgramImage image;
    std::string error;
    if (ReadPrecompiledFile(compiledPath.c_str(), image, *symbols, error) != 0) {
        return Fail("the compiled program " + compiledPath + " cannot be read back: " + error);
    }
    return kExitOk;
}

// Removes OUT_DIR again when this build made it and it is still empty.
class OutputFolderCleanup {
public:
    explicit OutputFolderCleanup(const std::string& path) : path_(path), existed_(FolderExists(path)) {}
    ~OutputFolderCleanup() {
        if (!existed_ && !kept_) RemoveEmptyFolder(path_);
    }
    void Keep() { kept_ = true; }

private:
    std::string path_;
    bool existed_;
    bool kept_ = false;
};

// Fails when the last component of path is a Windows device name.
bool DeviceNameRefused(const char* what, const std::string& path) {
    if (!devname::EndsInDeviceName(path)) return false;
    Fail(std::string(what) + " " + path + ": \"" + devname::LastComponent(path) +
         "\" is a Windows device name (like CON, AUX, NUL, COM1 or LPT1), not a folder");
    return true;
}

// Copies one file to OUT_DIR/relative, making its folders.
std::string Ship(const std::string& from, const std::string& out, const std::string& relative) {
    const std::string to = orvpak::JoinPath(out, relative);
    const size_t cut = textutil::LastPathSeparator(relative);
    if (cut != std::string::npos && !orvpak::MakeDirectories(orvpak::JoinPath(out, relative.substr(0, cut)))) {
        return "cannot create the folder of " + to;
    }
    return CopyWholeFile(from, to);
}

}  // namespace

int BuildCommand(int argc, char** argv) {
    bool release = false;
    std::vector<const char*> paths;
    for (int i = 0; i < argc; ++i) {
        if (strcmp(argv[i], "--release") == 0) {
            release = true;
        } else {
            paths.push_back(argv[i]);
        }
    }
    if (paths.size() != 2 || paths[0][0] == '-' || paths[1][0] == '-') {
        fprintf(stderr, "usage: orvc build [--release] SRC_DIR OUT_DIR\n");
        return kExitFailed;
    }
    const std::string src = WithoutTrailingSeparators(paths[0]);
    const std::string out = WithoutTrailingSeparators(paths[1]);
    if (DeviceNameRefused("SRC_DIR", src) || DeviceNameRefused("OUT_DIR", out)) return kExitFailed;
    const std::string mainPath = src + "/" + kMainSource;
    if (!os::FileExists(mainPath.c_str())) {
        return Fail(mainPath + " not found: SRC_DIR must hold the game's main program, " + kMainSource);
    }
    const std::string toolDir = os::ModuleDirectory();
    const std::string engineExe = orvpak::JoinPath(toolDir, kEngineName);
    if (!os::FileExists(engineExe.c_str())) {
        return Fail(std::string("the engine ") + kEngineName + " is missing: it must be in orvc's folder, " + toolDir);
    }

    WorkFolder work;
    if (work.Path().empty()) return Fail("cannot make a temporary folder to compile in");
    const std::string compiledPath = orvpak::JoinPath(work.Path(), kMainProgram);
    ProgramSymbols symbols;
    const int compiled = CompileInWorkFolder(mainPath, work.Path(), compiledPath, &symbols);
    if (compiled != kExitOk) return compiled;

    // List the source with a marker in the output folder.
    OutputFolderCleanup outCleanup(out);
    if (!orvpak::MakeDirectories(out)) return Fail("cannot create the folder " + out);
    const std::string marker = orvpak::JoinPath(out, kMarkerName);
    OrvHandle markerFile =
        os::FileOpen(marker.c_str(), ORV_GENERIC_WRITE, ORV_CREATE_ALWAYS, 0, ORV_FILE_ATTRIBUTE_NORMAL);
    if (markerFile == ORV_INVALID_HANDLE) return Fail("cannot write into the folder " + out);
    os::FileClose(markerFile);
    std::vector<std::string> names;
    std::string error;
    const bool listed = orvpak::ListFiles(src, &names, &error);
    os::FileDelete(marker.c_str());
    if (!listed) return Fail(error);
    std::string outInside;
    for (const std::string& name : names) {
        if (name == kMarkerName) return Fail("OUT_DIR must be another folder than SRC_DIR");
        const std::string suffix = std::string("\\") + kMarkerName;
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            outInside = name.substr(0, name.size() - suffix.size());
        }
    }
    std::vector<PlugIn> plugIns;
    if (!LocatePlugIns(symbols.dlls, src, names, toolDir, &plugIns)) return kExitFailed;

    // The engine shipped is orvc's, even if the source holds a copy.
    std::vector<std::string> excluded = ImportedNames(mainPath, src);
    excluded.push_back(kEngineName);
    for (const PlugIn& p : plugIns) excluded.push_back(p.shipped);
    const GameFiles plan = PlanGameFiles(names, excluded, outInside);
    std::string hidden, folder;
    if (FindLooseFileHiddenByArchive(plan, &hidden, &folder)) {
        return Fail(orvpak::JoinPath(src, hidden) + " has the name of the archive made from the folder " +
                    orvpak::JoinPath(src, folder) + ", which would replace it; rename the file or the folder");
    }

    // Write the folder.
    std::vector<std::string> shipped;
    const struct {
        std::string from, name;
    } fixed[] = {{compiledPath, kMainProgram}, {engineExe, kEngineName}};
    for (const auto& f : fixed) {
        error = Ship(f.from, out, f.name);
        if (!error.empty()) return Fail(error);
        shipped.push_back(f.name);
    }
    const std::string debugInfo = DebugInfoPathOf(kMainProgram);
    if (release) {
        os::FileDelete(orvpak::JoinPath(out, debugInfo).c_str());
    } else {
        error = Ship(DebugInfoPathOf(compiledPath), out, debugInfo);
        if (!error.empty()) return Fail(error);
        shipped.push_back(debugInfo + " (debug information: the places of run-time warnings)");
    }
    for (const PlugIn& p : plugIns) {
        error = Ship(p.from, out, p.shipped);
        if (!error.empty()) return Fail(error);
        shipped.push_back(p.shipped);
    }
    for (const std::string& name : plan.loose) {
        error = Ship(orvpak::JoinPath(src, name), out, name);
        if (!error.empty()) return Fail(error);
        shipped.push_back(name);
    }
    for (const GameArchive& archive : plan.archives) {
        std::vector<pak::SourceFile> files;
        for (const std::string& name : archive.files) {
            const std::string reason = pak::CheckEntryName(name, pak::Layout::kVariable);
            if (!reason.empty()) return Fail(archive.folder + "\\" + name + ": " + reason);
            files.push_back(pak::SourceFile{name, orvpak::JoinPath(src, archive.folder + "\\" + name)});
        }
        error = pak::WriteArchive(orvpak::JoinPath(out, archive.name), pak::Layout::kVariable, files);
        if (!error.empty()) return Fail(error);
        shipped.push_back(archive.name + " (" + std::to_string(files.size()) + (files.size() == 1 ? " file" : " files") +
                          " from " + archive.folder + ")");
    }

    outCleanup.Keep();
    printf("orvc build: %s is ready to run:\n", ConsoleText(out.c_str()).c_str());
    for (const std::string& line : shipped) {
        printf("  %s\n", ConsoleText(orvpak::PrintableName(line).c_str()).c_str());
    }
    fflush(stdout);
    return kExitOk;
}
