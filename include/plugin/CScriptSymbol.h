/* Everything a script namespace can hold: user functions and namespaces.
 *
 * The order of the virtual operations is part of the binary contract with
 * plug-in modules. Names cross as the build's std::string. */
#ifndef ORV_PLUGIN_CSCRIPTSYMBOL_H
#define ORV_PLUGIN_CSCRIPTSYMBOL_H

#include <string>

#include "orv_types.h"

class CScriptMachine;

/* A native function callable from scripts as Namespace::Name(...). It gets the
 * argument count and the machine, reads its arguments through the machine's
 * GetArg* operations and returns the value of the call expression. */
typedef int(ORV_CDECL* UserFunctionProc)(int argc, CScriptMachine* machine);

enum ScriptSymbolType {
    SYMBOL_USER_FUNCTION = 1,
    SYMBOL_NAMESPACE = 2
};

class CScriptSymbol {
public:
    /* 0 */ virtual ~CScriptSymbol() {}
    /* Fills *name with a copy of the symbol's name and returns name. */
    /* 1 */ virtual std::string* GetName(std::string* name) = 0;
    /* 2 */ virtual int GetType() = 0;
};

#endif
