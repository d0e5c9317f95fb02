/*
 * Fills the given script engine with namespace names by running each library's own registration in
 * turn, Window with an empty procedure set.
 */
#include "natives/engine_namespaces.h"

#include "natives/mouse_key_library.h"
#include "natives/movie_library.h"
#include "natives/sound_library.h"
#include "natives/window_functions.h"

// In the order of the engine's start-up.
void RegisterEngineNamespaceNames(CScriptEngine& engine) {
    RegisterMouseKeyLibrary(engine);
    RegisterWindowFunctions(engine, WindowProcs());
    RegisterSoundLibrary(engine);
    RegisterMovieLibrary(engine);
}
