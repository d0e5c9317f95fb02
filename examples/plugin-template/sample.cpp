// sample.dll: a plug-in for the Orvane engine, meant to be copied and renamed.
//
// It adds the script namespace "Sample" with three functions:
//
//   Sample::Print(text, number)       prints "text number" on its own line to
//                                     standard output; returns SAMPLE_OK.
//   Sample::LoadNumber(path, default) the number at the start of a text file
//                                     (a loose file, or one packed in a .pak),
//                                     or default when there is no such file or
//                                     it holds no number.
//   Sample::Elapsed()                 milliseconds of game time since its
//                                     first call (which returns 0).
//
// Mistakes in a call (a wrong number of arguments, a missing string) return
// a negative code (see game/sample.orv) and show a "WARNING" message box,
// the way the engine's own functions report them. LoadNumber and Elapsed use
// objects the engine makes for the plug-in, so they work only once the engine
// handed over its plug-in manager: in a running game, not under `orvc run`.
//
// A plug-in sees nothing of the engine but the headers of include/plugin/,
// and must be built with the engine's compiler (docs/plugin-sdk.md).

// <windows.h> defines the macros CreateFile and CreateFont, which would
// rename two operations of CPlugInManager: drop them right after including it.
#if defined(_WIN32)
#include <windows.h>
#undef CreateFile
#undef CreateFont
#endif

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "CPlugInManager.h"

namespace {

// What the functions return. Keep these equal to the constants of
// game/sample.orv, which scripts import.
enum Result {
    kOk = 0,
    kArgCount = -1,  // wrong number of arguments
    kBadValue = -3,  // an argument that cannot be used (a null string)
    kFailed = -4,    // the engine could not make an object
    kNotReady = -5   // the engine has not handed over its plug-in manager yet
};

// The texts after "Sample::<function>" in a warning. This file is compiled
// with -fexec-charset=CP932, so they reach the message box as Shift-JIS, the
// code page of the engine and of the scripts' strings.
const char kArgCountText[] = "の引数の数がおかしい";
const char kNoStringText[] = " : 文字列がありません";
const char kNotReadyText[] = " : プラグインマネージャがまだ渡されていません";
const char kNoFileText[] = " : ファイルを作れません";
const char kNoTimerText[] = " : タイマーを作れません";

// Script functions get only the argument count and the machine, so what they
// share lives here. The engine calls every export and function on its one
// main thread: no lock is needed.
struct PluginState {
    CPlugInManager* manager = nullptr;  // from SetPlugInManager
    CFrameClockTimer* timer = nullptr;  // made in SetPlugInManager, freed in UninitializeScript
    bool notReadyShown = false;         // the missing manager is reported once
};
PluginState g_state;

// A "WARNING" box over the game's window. Without the engine (a tool such
// as `orvc run` loads the plug-in) there is no window and nobody to press OK:
// the text goes to standard error instead, as orvc does with its own warnings.
void Warn(const char* function, const char* text) {
    const std::string message = std::string("Sample::") + function + text;
#if defined(_WIN32)
    if (g_state.manager != nullptr) {
        MessageBoxA(static_cast<HWND>(g_state.manager->GetWindowHandle()), message.c_str(), "WARNING",
                    MB_OK | MB_ICONWARNING);
        return;
    }
#endif
    fprintf(stderr, "WARNING: %s\n", message.c_str());
    fflush(stderr);
}

// The first check of every function: the number of arguments. When it is
// wrong no argument may be read, since the words past the last argument
// belong to the caller's stack.
bool CheckArgs(const char* function, int argc, int expected) {
    if (argc == expected) return true;
    Warn(function, kArgCountText);
    return false;
}

// Functions that need the engine's objects call this next.
bool CheckReady(const char* function) {
    if (g_state.manager != nullptr) return true;
    if (!g_state.notReadyShown) Warn(function, kNotReadyText);
    g_state.notReadyShown = true;
    return false;
}

// Sample::Print(text, number). The string argument is the address of
// Shift-JIS bytes in the script's memory: use it during the call, copy it if
// you keep it (the script may change or reuse that memory afterwards).
int ORV_CDECL Print(int argc, CScriptMachine* vm) {
    if (!CheckArgs("Print", argc, 2)) return kArgCount;
    const char* text = vm->GetArgString(0);
    const int number = vm->GetArgInt(1);
    if (text == nullptr) {
        Warn("Print", kNoStringText);
        return kBadValue;
    }
    printf("%s %d\n", text, number);
    // The engine's own output shares the stream: flush so lines keep their order.
    fflush(stdout);
    return kOk;
}

// Sample::LoadNumber(path, default). The file comes from the manager: it
// finds the file on disk or, once `orvc build` packed the folder, in the
// folder's .pak archive. What the manager makes, the manager destroys.
int ORV_CDECL LoadNumber(int argc, CScriptMachine* vm) {
    if (!CheckArgs("LoadNumber", argc, 2)) return kArgCount;
    const char* path = vm->GetArgString(0);
    const int fallback = vm->GetArgInt(1);
    if (path == nullptr) {
        Warn("LoadNumber", kNoStringText);
        return kBadValue;
    }
    if (!CheckReady("LoadNumber")) return kNotReady;
    CFile* file = g_state.manager->CreateFile();
    if (file == nullptr) {
        Warn("LoadNumber", kNoFileText);
        return kFailed;
    }
    char digits[32] = {};
    int got = 0;
    // OpenRead without keepOnDisk reads the whole file into memory.
    if (file->OpenRead(path, false) == CFile::kOk) got = file->Read(digits, sizeof digits - 1);
    g_state.manager->DestroyFile(file);
    if (got <= 0) return fallback;  // no such file, or an empty one
    char* end = nullptr;
    const long value = strtol(digits, &end, 10);
    return end == digits ? fallback : static_cast<int>(value);
}

// Sample::Elapsed(): milliseconds of game time since the game started. The
// timer made in SetPlugInManager runs on the engine's frame clock, which
// advances once per frame (so every call within one frame gives the same
// value) and stands at the game's start while the program loads.
int ORV_CDECL Elapsed(int argc, CScriptMachine* /*vm*/) {
    if (!CheckArgs("Elapsed", argc, 0)) return kArgCount;
    if (!CheckReady("Elapsed")) return kNotReady;
    if (g_state.timer == nullptr) {
        Warn("Elapsed", kNoTimerText);
        return kFailed;
    }
    return static_cast<int>(g_state.timer->Elapsed());
}

struct FunctionEntry {
    const char* name;
    UserFunctionProc function;
};

const FunctionEntry kFunctions[] = {
    {"Print", Print},
    {"LoadNumber", LoadNumber},
    {"Elapsed", Elapsed},
};

// RegisterScriptNamespace results besides 0 (any of them fails the load).
enum { kNoNamespace = 1, kNameTaken = 2 };

}  // namespace

// The three exports the engine looks for, by these exact names: plain C
// functions with the default (cdecl) convention, which ORV_PLUGIN_EXPORT and
// ORV_CDECL give. Without extern "C" the names would be C++-mangled, and with
// __stdcall they would end in "@4": the engine would find neither.

// Called once while the program loads, before anything else.
ORV_PLUGIN_EXPORT int ORV_CDECL RegisterScriptNamespace(CScriptEngine* engine) {
    g_state = PluginState();
    CScriptNamespace* ns = nullptr;
    engine->GetNamespace("Sample", &ns);  // finds or creates it
    if (ns == nullptr) return kNoNamespace;
    for (const FunctionEntry& entry : kFunctions) {
        // Another plug-in already has this name: the script could not tell
        // the two apart, so refuse to load.
        if (ns->AddFunction(entry.name, entry.function) != 0) return kNameTaken;
    }
    return 0;
}

// Called once after the program loaded, before the script's Initialize.
ORV_PLUGIN_EXPORT void ORV_CDECL SetPlugInManager(CPlugInManager* manager) {
    g_state.manager = manager;
    g_state.timer = manager->CreateTimer();  // counts from the game's start
}

// Called once when the program ends, while the manager is still valid: give
// back everything the manager made for us. The manager is gone afterwards.
ORV_PLUGIN_EXPORT void ORV_CDECL UninitializeScript(void) {
    if (g_state.manager != nullptr && g_state.timer != nullptr) g_state.manager->DestroyTimer(g_state.timer);
    g_state = PluginState();
}
