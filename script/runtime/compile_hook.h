// The script compiler plugs into the engine's Compile operation through this
// hook, so the runtime library does not depend on the compiler library. The
// compiler library registers its entry point at start-up (for example from a
// static initialiser or an explicit call by the program that links it).
#pragma once

class CScriptEngineImpl;

// Compiles the source at path into engine (see CScriptEngine::Compile for the
// results and flags).
typedef int (*ScriptCompileFn)(CScriptEngineImpl& engine, const char* path, int flags);

// Installs the compiler; nullptr removes it. Returns the previous one.
ScriptCompileFn SetScriptCompiler(ScriptCompileFn compile);
ScriptCompileFn GetScriptCompiler();

// Result of Compile while no compiler is installed: one error, reported in
// the debug log as "script compiler is not available".
constexpr int kCompileUnavailable = 1;
