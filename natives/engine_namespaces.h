// The names of every namespace the engine registers at start-up (Mouse,
// Key, Window, Sound, Movie), for tools that check or list what a script
// may call. The registration is the libraries' own; only Window, whose
// functions need the Windows build, is registered without procedures.
// Nothing registered here may be called.
#pragma once

#include "plugin/CScriptEngine.h"

void RegisterEngineNamespaceNames(CScriptEngine& engine);
