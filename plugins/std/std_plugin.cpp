// orvstd.dll: the standard library plug-in. It registers the script
// namespaces Math, Random, Time, Text, Save and Debug
// (docs/standard-library.md). Built against include/plugin/ alone.
//
// Exports: the three entry points of every plug-in, and
//   StdSetWarningSink(sink)  sends the plug-in's warnings to sink (a
//                            function taking caption and text) instead of
//                            message boxes; null restores the boxes.
//                            Returns the previous sink.
#include "CPlugInManager.h"
#include "std_functions.h"
#include "std_state.h"

namespace {

struct FunctionEntry {
    const char* ns;
    const char* name;
    UserFunctionProc function;
};

const FunctionEntry kFunctions[] = {
    {"Math", "Sin", orvstd::MathSin},
    {"Math", "Cos", orvstd::MathCos},
    {"Math", "Atan2", orvstd::MathAtan2},
    {"Math", "Sqrt", orvstd::MathSqrt},
    {"Math", "Abs", orvstd::MathAbs},
    {"Math", "Min", orvstd::MathMin},
    {"Math", "Max", orvstd::MathMax},
    {"Math", "Clamp", orvstd::MathClamp},
    {"Math", "Distance", orvstd::MathDistance},
    {"Random", "Create", orvstd::RandomCreate},
    {"Random", "Free", orvstd::RandomFree},
    {"Random", "Seed", orvstd::RandomSeed},
    {"Random", "GetSeed", orvstd::RandomGetSeed},
    {"Random", "Next", orvstd::RandomNext},
    {"Random", "Range", orvstd::RandomRange},
    {"Time", "Millis", orvstd::TimeMillis},
    {"Time", "Frame", orvstd::TimeFrame},
    {"Time", "Local", orvstd::TimeLocal},
    {"Text", "Length", orvstd::TextLength},
    {"Text", "Copy", orvstd::TextCopy},
    {"Text", "Append", orvstd::TextAppend},
    {"Text", "Compare", orvstd::TextCompare},
    {"Text", "FromNumber", orvstd::TextFromNumber},
    {"Text", "ToNumber", orvstd::TextToNumber},
    {"Save", "SetGame", orvstd::SaveSetGame},
    {"Save", "WriteNumbers", orvstd::SaveWriteNumbers},
    {"Save", "ReadNumbers", orvstd::SaveReadNumbers},
    {"Save", "WriteText", orvstd::SaveWriteText},
    {"Save", "ReadText", orvstd::SaveReadText},
    {"Save", "Exists", orvstd::SaveExists},
    {"Save", "Delete", orvstd::SaveDelete},
    {"Debug", "Print", orvstd::DebugPrint},
    {"Debug", "PrintNumber", orvstd::DebugPrintNumber},
    {"Debug", "Assert", orvstd::DebugAssert},
};

// RegisterScriptNamespace results besides 0.
enum { kNoNamespace = 1, kNameTaken = 2 };

}  // namespace

ORV_PLUGIN_EXPORT int ORV_CDECL RegisterScriptNamespace(CScriptEngine* engine) {
    orvstd::ResetState();
    for (const FunctionEntry& entry : kFunctions) {
        CScriptNamespace* ns = nullptr;
        engine->GetNamespace(entry.ns, &ns);
        if (ns == nullptr) return kNoNamespace;
        // Another module already owns the name: the program could not tell
        // the two apart, so the load fails.
        if (ns->AddFunction(entry.name, entry.function) != 0) return kNameTaken;
    }
    return 0;
}

// The game clock counts from here: the engine's frame clock stands at the
// game's start while the program loads.
ORV_PLUGIN_EXPORT void ORV_CDECL SetPlugInManager(CPlugInManager* manager) {
    orvstd::StdState& state = orvstd::State();
    state.manager = manager;
    state.timer = manager != nullptr ? manager->CreateTimer() : nullptr;
}

ORV_PLUGIN_EXPORT void ORV_CDECL UninitializeScript(void) {
    orvstd::StdState& state = orvstd::State();
    if (state.manager != nullptr && state.timer != nullptr) state.manager->DestroyTimer(state.timer);
    state.timer = nullptr;
    state.manager = nullptr;
}

ORV_PLUGIN_EXPORT orvstd::WarningSink ORV_CDECL StdSetWarningSink(orvstd::WarningSink sink) {
    orvstd::WarningSink previous = orvstd::State().sink;
    orvstd::State().sink = sink;
    return previous;
}
