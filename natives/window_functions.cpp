/*
 * Asks the engine for the "Window" namespace and adds the script functions in a fixed order,
 * passing each procedure through even when it is null.
 */
#include "natives/window_functions.h"

void RegisterWindowFunctions(CScriptEngine& engine, const WindowProcs& procs) {
    CScriptNamespace* window = nullptr;
    engine.GetNamespace("Window", &window);
    if (window == nullptr) return;
    window->AddFunction("SetSize", procs.setSize);
    window->AddFunction("SetTitle", procs.setTitle);
    window->AddFunction("Exit", procs.exit);
    window->AddFunction("ChangeScreen", procs.changeScreen);
    window->AddFunction("IsFullScreen", procs.isFullScreen);
    window->AddFunction("Center", procs.center);
}
