// The "Window" script namespace: the main window's client size, title and
// place, the switch between a window and full screen, and the end of the
// game. It works on the running engine (CEngine::Current()); with no engine
// every function returns 0. Windows build only.
#pragma once

#include "plugin/CScriptEngine.h"

// Adds the namespace "Window" with SetSize, SetTitle, Exit, ChangeScreen,
// IsFullScreen and Center, in that order.
void RegisterWindowLibrary(CScriptEngine& engine);
