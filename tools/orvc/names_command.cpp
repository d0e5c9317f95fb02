// orvc names [SOURCE | DLL ...]
// Prints every function a script may call, "Namespace::Function" one a line:
// the engine's own, then those of each DLL given (a file ending in ".dll")
// and of the DLLs each SOURCE imports with importDll (found as the compile
// finds them: beside the source, else beside orvc), in order. Exit 0; 2 when
// a DLL cannot be found, loaded or registered. On the host a Windows DLL
// cannot be loaded: a note names it and its functions are left out.
#include <stdio.h>

#include <string>
#include <vector>

#include "app/text_helpers.h"
#include "script/compiler/script_lexer.h"
#include "script/compiler/script_token.h"
#include "script/runtime/script_engine.h"
#include "tools/orvc/commands.h"
#include "tools/orvc/import_scan.h"
#include "tools/orvc/native_names.h"

namespace {

bool EndsWithDll(const std::string& path) {
    return path.size() > 4 && textutil::EqualIgnoringAsciiCase(path.substr(path.size() - 4), ".dll");
}

// The DLL names of every importDll of mainFile and the files it imports, in
// the order they are met, once each. False when mainFile cannot be read.
bool ImportedDlls(const std::string& mainFile, std::vector<std::string>* dlls) {
    std::vector<std::string> files = {mainFile};
    for (const std::string& imported : ImportedSources(mainFile)) files.push_back(imported);
    for (size_t i = 0; i < files.size(); ++i) {
        CScriptLexer lexer;
        if (lexer.OpenSource(files[i].c_str()) != 0) {
            if (i == 0) return false;
            continue;
        }
        for (lexer.NextToken(); lexer.TokenKind() != TK_END && lexer.TokenKind() != TK_ERROR; lexer.NextToken()) {
            if (lexer.TokenKind() != TK_IMPORTDLL) continue;
            lexer.NextToken();
            if (lexer.TokenKind() != TK_STRING) continue;
            bool known = false;
            for (const std::string& dll : *dlls) known = known || textutil::EqualIgnoringAsciiCase(dll, lexer.TokenText());
            if (!known) dlls->push_back(lexer.TokenText());
        }
    }
    return true;
}

struct PlugInFile {
    std::string name;  // as imported, or as given
    std::string path;  // empty: not found
};

}  // namespace

int NamesCommand(int argc, char** argv) {
    std::vector<PlugInFile> plugIns;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!arg.empty() && arg[0] == '-') {
            fprintf(stderr, "usage: orvc names [SOURCE | DLL ...]\n");
            return kExitFailed;
        }
        if (EndsWithDll(arg)) {
            plugIns.push_back(PlugInFile{arg, arg});
            continue;
        }
        std::vector<std::string> dlls;
        if (!ImportedDlls(arg, &dlls)) {
            fprintf(stderr, "orvc names: %s cannot be read\n", ConsoleText(arg.c_str()).c_str());
            return kExitFailed;
        }
        const std::vector<std::string> folders = PlugInFoldersFor(arg);
        for (const std::string& dll : dlls) plugIns.push_back(PlugInFile{dll, LocatePlugIn(dll, folders)});
    }

    CScriptEngineImpl engine;
    std::vector<RegisteredName> names = RegisterEngineNames(engine);
    int status = kExitOk;
    for (const PlugInFile& plugIn : plugIns) {
        if (plugIn.path.empty()) {
            fprintf(stderr, "orvc names: the plug-in DLL %s is neither beside the source nor beside orvc\n",
                    ConsoleText(plugIn.name.c_str()).c_str());
            status = kExitFailed;
            continue;
        }
        std::string why;
        const PlugInOutcome outcome = ExaminePlugIn(engine, plugIn.name, plugIn.path, &names, &why);
        if (outcome == PlugInOutcome::kForeign) {
            fprintf(stderr, "orvc names: note: %s is a Windows DLL, which this build cannot load; its names are "
                            "not listed\n", ConsoleText(plugIn.name.c_str()).c_str());
        } else if (outcome == PlugInOutcome::kFailed) {
            fprintf(stderr, "orvc names: the plug-in DLL %s cannot be used: %s\n",
                    ConsoleText(plugIn.name.c_str()).c_str(), ConsoleText(why.c_str()).c_str());
            status = kExitFailed;
        }
    }
    for (const RegisteredName& name : names) {
        if (!name.isNamespace) printf("%s\n", JoinNativePath(name.path).c_str());
    }
    fflush(stdout);
    engine.ReleasePlugIns();
    return status;
}
