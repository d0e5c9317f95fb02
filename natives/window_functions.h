// The functions of the "Window" namespace, in the order the engine registers
// them. Their procedures exist only in the Windows build
// (window_library.cpp); a tool that needs only the names registers them
// without procedures.
#pragma once

#include "plugin/CScriptEngine.h"

struct WindowProcs {
    UserFunctionProc setSize = nullptr;
    UserFunctionProc setTitle = nullptr;
    UserFunctionProc exit = nullptr;
    UserFunctionProc changeScreen = nullptr;
    UserFunctionProc isFullScreen = nullptr;
    UserFunctionProc center = nullptr;
};

// Adds the namespace "Window" with SetSize, SetTitle, Exit, ChangeScreen,
// IsFullScreen and Center, in that order, each with its procedure of procs.
void RegisterWindowFunctions(CScriptEngine& engine, const WindowProcs& procs);
