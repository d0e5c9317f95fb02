// The compile driver behind CScriptEngine::Compile: two passes (the first
// counts the image, the second writes it into a block of exactly that size),
// then, as the flags ask, the precompiled file, the plug-in DLLs and binding,
// and the listing.
#pragma once

#include <string>

class CScriptEngineImpl;

// Compiles path into engine: 0, a positive error count, -1 (precompiled file
// not written), -2/-3 (binding or a plug-in DLL failed). An engine's Compile
// runs it when the engine was given it (a ScriptCompileFn).
int CompileScript(CScriptEngineImpl& engine, const char* path, int flags);

// Path of the precompiled file for a source: the extension of its file name
// replaced by "ac" (".ac" appended when it has none).
std::string PrecompiledPathOf(const std::string& sourcePath);
