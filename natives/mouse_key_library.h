// The "Mouse" and "Key" script namespaces: the engine's mouse and keyboard
// devices (reached through ActiveNativeServices) as script functions.
#pragma once

#include "plugin/CScriptEngine.h"

// Adds the namespaces "Mouse" and "Key" with all their functions.
void RegisterMouseKeyLibrary(CScriptEngine& engine);
