// orvc build SRC_DIR OUT_DIR
// Makes a folder a player can run as it is: OUT_DIR/main.ac compiled from
// SRC_DIR/main.orv, the engine Orvane.exe and the plug-in DLLs the program
// imports, and the game's data: each top-level folder of SRC_DIR packed into
// an archive named after it, files at the top level copied (game_files.h
// tells why). Sources, imported files and the build's own files are left
// out.
//
// Orvane.exe is taken from orvc's own folder; a plug-in DLL from SRC_DIR,
// else from orvc's folder. The compiler writes main.ac beside main.orv, as
// "orvc compile" does; a main.ac that was not there before is removed again.
//
// Exit 0 when the folder is complete; 1 on compile errors (printed as
// "file(line) : message"); 2 when something is missing or cannot be written.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "app/text_helpers.h"
#include "files/pak_writer.h"
#include "platform/os.h"
#include "script/compiler/compile_driver.h"
#include "script/runtime/program_image.h"
#include "script/runtime/script_engine.h"
#include "tools/orvc/commands.h"
#include "tools/orvc/file_copy.h"
#include "tools/orvc/game_files.h"
#include "tools/orvc/import_scan.h"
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

// Where each imported DLL comes from. False (after printing why) when one
// cannot be shipped or found.
bool LocatePlugIns(const std::vector<std::string>& dlls, const std::string& src, const std::string& toolDir,
                   std::vector<PlugIn>* found) {
    bool ok = true;
    for (const std::string& dll : dlls) {
        std::string relative, reason;
        if (!orvpak::SafeRelativePath(dll, &relative, &reason)) {
            Fail("the program imports the plug-in \"" + dll + "\", which cannot be shipped inside the game's folder (" +
                 reason + ")");
            ok = false;
            continue;
        }
        std::string name = FindIgnoringCase(src, relative);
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
        found->push_back(PlugIn{relative, orvpak::JoinPath(dir, name)});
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

// Removes a main.ac that the compile put beside main.orv where there was
// none before.
class CompiledFileCleanup {
public:
    explicit CompiledFileCleanup(const std::string& path) : path_(path), existed_(os::FileExists(path.c_str())) {}
    ~CompiledFileCleanup() {
        if (!existed_) os::FileDelete(path_.c_str());
    }

private:
    std::string path_;
    bool existed_;
};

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
    if (argc != 2 || argv[0][0] == '-' || argv[1][0] == '-') {
        fprintf(stderr, "usage: orvc build SRC_DIR OUT_DIR\n");
        return kExitFailed;
    }
    const std::string src = WithoutTrailingSeparators(argv[0]);
    const std::string out = WithoutTrailingSeparators(argv[1]);
    const std::string mainPath = src + "/" + kMainSource;
    if (!os::FileExists(mainPath.c_str())) {
        return Fail(mainPath + " not found: SRC_DIR must hold the game's main program, " + kMainSource);
    }
    const std::string toolDir = os::ModuleDirectory();
    const std::string engineExe = orvpak::JoinPath(toolDir, kEngineName);
    if (!os::FileExists(engineExe.c_str())) {
        return Fail(std::string("the engine ") + kEngineName + " is missing: it must be in orvc's folder, " + toolDir);
    }

    // Compile, without loading the plug-ins: they are Windows DLLs that the
    // machine building the game may not be able to load.
    const std::string compiledPath = PrecompiledPathOf(mainPath);
    CompiledFileCleanup cleanup(compiledPath);
    {
        CScriptEngineImpl engine;
        const int compiled = CompileScript(engine, mainPath.c_str(), CF_SAVE);
        if (compiled > 0) {
            PrintCompileErrors();
            fprintf(stderr, "orvc build: %s: %d error(s)\n", mainPath.c_str(), compiled);
            return 1;
        }
        if (compiled != 0) return Fail("the compiled program " + compiledPath + " cannot be written");
    }
    ProgramImage image;
    ProgramSymbols symbols;
    std::string error;
    if (ReadPrecompiledFile(compiledPath.c_str(), image, symbols, error) != 0) {
        return Fail("the compiled program " + compiledPath + " cannot be read back: " + error);
    }
    std::vector<PlugIn> plugIns;
    if (!LocatePlugIns(symbols.dlls, src, toolDir, &plugIns)) return kExitFailed;

    // List the source with a marker in the output folder.
    if (!orvpak::MakeDirectories(out)) return Fail("cannot create the folder " + out);
    const std::string marker = orvpak::JoinPath(out, kMarkerName);
    OrvHandle markerFile =
        os::FileOpen(marker.c_str(), ORV_GENERIC_WRITE, ORV_CREATE_ALWAYS, 0, ORV_FILE_ATTRIBUTE_NORMAL);
    if (markerFile == ORV_INVALID_HANDLE) return Fail("cannot write into the folder " + out);
    os::FileClose(markerFile);
    std::vector<std::string> names;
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

    // The engine shipped is orvc's, even if the source holds a copy.
    std::vector<std::string> excluded = ImportedNames(mainPath, src);
    excluded.push_back(kEngineName);
    for (const PlugIn& p : plugIns) excluded.push_back(p.shipped);
    const GameFiles plan = PlanGameFiles(names, excluded, outInside);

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

    printf("orvc build: %s is ready to run:\n", ConsoleText(out.c_str()).c_str());
    for (const std::string& line : shipped) printf("  %s\n", ConsoleText(line.c_str()).c_str());
    fflush(stdout);
    return kExitOk;
}
