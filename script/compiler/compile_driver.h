// The compile driver behind CScriptEngine::Compile: one pass builds the code
// and the data, the image is then allocated at its final size and filled,
// and, as the flags ask, the listing, the precompiled file, the plug-in DLLs
// and binding follow.
#pragma once

#include <string>
#include <vector>

#include "script/compiler/native_name_check.h"
#include "script/compiler/script_error_reporter.h"
#include "script/compiler/source_encoding.h"

class CScriptEngineImpl;

struct CompileOptions {
    // Turns a UTF-8 source (the main file or an import) into Shift-JIS;
    // null: such a source is refused with an error at its first multibyte
    // character.
    SourceConverter convertUtf8 = nullptr;
    // Receives every error with its hint; null: the errors only go to
    // "script_error.txt".
    std::vector<CompileDiagnostic>* diagnostics = nullptr;
    // Checks the program's native names and DLLs after a pass without
    // errors; what it reports are compile errors, and nothing is written.
    // Null: no check (the names are met only when the program is bound).
    NativeNameCheck* nameCheck = nullptr;
};

// Compiles path into engine: 0, a positive error count, -1 (precompiled file
// not written), -2/-3 (binding or a plug-in DLL failed). An engine's Compile
// runs it when the engine was given it (a ScriptCompileFn), with the default
// options.
int CompileScript(CScriptEngineImpl& engine, const char* path, int flags);
int CompileScript(CScriptEngineImpl& engine, const char* path, int flags, const CompileOptions& options);

// CompileScript with the precompiled file of CF_SAVE written to target
// instead of beside the source (still never over the source itself).
int CompileScriptSavingTo(CScriptEngineImpl& engine, const char* path, int flags, const std::string& target,
                          const CompileOptions& options = CompileOptions());

// Path of the precompiled file for a source: the extension of its file name
// replaced by "ac" (".ac" appended when it has none).
std::string PrecompiledPathOf(const std::string& sourcePath);
