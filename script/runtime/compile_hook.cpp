/*
 * Keeps the installed compile function in one pointer, null until SetScriptCompiler stores one.
 */
#include "script/runtime/compile_hook.h"

namespace {
ScriptCompileFn g_compile = nullptr;
}

ScriptCompileFn SetScriptCompiler(ScriptCompileFn compile) {
    ScriptCompileFn previous = g_compile;
    g_compile = compile;
    return previous;
}

ScriptCompileFn GetScriptCompiler() { return g_compile; }
