/* A registered native function: its name and its function pointer. */
#ifndef ORV_PLUGIN_CUSERFUNCTION_H
#define ORV_PLUGIN_CUSERFUNCTION_H

#include "CScriptSymbol.h"

class CUserFunction : public CScriptSymbol {
public:
    /* 0..2 as CScriptSymbol (GetType is 1) */
    /* 3 */ virtual UserFunctionProc GetFunction() = 0;
};

#endif
