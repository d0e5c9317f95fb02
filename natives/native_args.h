// Argument helpers shared by the native script libraries.
#pragma once

#include "plugin/CScriptMachine.h"

// True when argc is the expected count. Otherwise shows message (Shift-JIS)
// as a "WARNING" through the warning sink of machine, the machine the native
// function runs on (the default sink when null), and returns false; the
// caller then returns 0 at once without reading any argument, since
// arguments that were not passed are words of the caller's stack.
bool CheckArgCount(CScriptMachine* machine, int argc, int expected, const char* message);

// Writes value to the script variable whose address is argument index.
// A null address is skipped.
void StoreArgInt(CScriptMachine* machine, int index, int value);
