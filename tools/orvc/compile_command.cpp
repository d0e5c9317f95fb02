// orvc compile [--listing] [--utf8] SOURCE
// Compiles SOURCE and writes its precompiled program next to it (the
// extension replaced by ".ac"); with --listing also asm/<base>.ac_. Exit 0 on
// success; 1 on compile errors, which are in "script_error.txt" and printed
// to stderr with an explanation in English (and a hint where the source
// tried something the language lacks); 2 when the program file, a plug-in
// DLL or binding failed. With --utf8 (taken out by main.cpp) a source
// written in UTF-8 is converted to Shift-JIS; without it such a source is
// refused.
//
// CompileForRun serves "orvc run SOURCE": the program is compiled in memory
// with binding and nothing is written on success.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "platform/os_text.h"
#include "script/compiler/compile_driver.h"
#include "script/runtime/script_engine.h"
#include "tools/orvc/commands.h"
#include "tools/orvc/native_names.h"

namespace {

constexpr int kExitCompileErrors = 1;

const char* CompileFailureReason(int code, const std::string& source) {
    switch (code) {
        case -1:
            return PrecompiledPathOf(source) == source
                       ? "the source itself has the extension .ac and would be overwritten"
                       : "the precompiled file cannot be written";
        case -2: return "a namespace the program uses is missing";
        case -3: return "a plug-in DLL could not be loaded or registered, or a native function is missing";
        default: return "compilation failed";
    }
}

// Compiles source into engine: the exit status (0 when it compiled).
int CompileInto(CScriptEngineImpl& engine, const char* command, const char* source, int flags) {
    engine.SetCompiler(&CompileScript);
    std::vector<CompileDiagnostic> diagnostics;
    const int result = CompileScript(engine, source, flags, ToolCompileOptions(&diagnostics));
    if (result == 0) return kExitOk;
    if (result > 0) {
        PrintCompileDiagnostics(diagnostics);
        fprintf(stderr, "orvc %s: %s: %d error(s)\n", command, source, result);
        return kExitCompileErrors;
    }
    fprintf(stderr, "orvc %s: %s: failed with %d: %s\n", command, source, result, CompileFailureReason(result, source));
    if (!engine.LoadProblem().empty()) fprintf(stderr, "orvc %s: %s\n", command, engine.LoadProblem().c_str());
    return kExitFailed;
}

}  // namespace

CompileOptions ToolCompileOptions(std::vector<CompileDiagnostic>* diagnostics) {
    CompileOptions options;
    if (SourceOptions().utf8) options.convertUtf8 = &os::Utf8ToShiftJis;
    options.diagnostics = diagnostics;
    if (SourceOptions().checkNames) options.nameCheck = ToolNameCheck();
    return options;
}

int CompileForRun(CScriptEngineImpl& engine, const char* source) {
    return CompileInto(engine, "run", source, CF_BIND);
}

int CompileCommand(int argc, char** argv) {
    int flags = CF_SAVE;
    const char* source = nullptr;
    for (int i = 0; i < argc; ++i) {
        if (strcmp(argv[i], "--listing") == 0) {
            flags |= CF_LISTING;
        } else if (source == nullptr && argv[i][0] != '-') {
            source = argv[i];
        } else {
            source = nullptr;
            break;
        }
    }
    if (source == nullptr) {
        fprintf(stderr, "usage: orvc compile [--listing] [--utf8] SOURCE\n");
        return kExitFailed;
    }
    CScriptEngineImpl engine;
    return CompileInto(engine, "compile", source, flags);
}
