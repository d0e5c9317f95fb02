// orvdraw.dll: the standard drawing plug-in. It registers the script
// namespace "Draw" (docs/drawing-plugin.md) and draws with the engine's
// images and rasteriser, which it reaches through the plug-in manager.
// Built against include/plugin/ alone.
//
// Exports: the three entry points of every plug-in, and
//   DrawSetWarningSink(sink)  sends the plug-in's warnings to sink (a
//                             function taking caption and text) instead of
//                             message boxes; null restores the boxes.
//                             Returns the previous sink.
#include "CPlugInManager.h"
#include "draw_functions.h"
#include "draw_state.h"

namespace {

struct FunctionEntry {
    const char* name;
    UserFunctionProc function;
};

const FunctionEntry kFunctions[] = {
    {"Screen", draw::Screen},
    {"Load", draw::Load},
    {"Create", draw::Create},
    {"Free", draw::Free},
    {"GetWidth", draw::GetWidth},
    {"GetHeight", draw::GetHeight},
    {"Save", draw::Save},
    {"Blit", draw::Blit},
    {"BlitPart", draw::BlitPart},
    {"BlitStretch", draw::BlitStretch},
    {"Mask", draw::Mask},
    {"Fill", draw::Fill},
    {"Frame", draw::Frame},
    {"Mosaic", draw::Mosaic},
    {"SetPixel", draw::SetPixel},
    {"GetPixel", draw::GetPixel},
    {"CreateFont", draw::CreateFont},
    {"Text", draw::Text},
    {"TextImage", draw::TextImage},
};

// RegisterScriptNamespace results besides 0.
enum { kNoNamespace = 1, kNameTaken = 2 };

}  // namespace

ORV_PLUGIN_EXPORT int ORV_CDECL RegisterScriptNamespace(CScriptEngine* engine) {
    draw::DrawState& state = draw::State();
    state.manager = nullptr;
    state.notReadyShown = false;
    state.handles.Reset();
    CScriptNamespace* ns = nullptr;
    engine->GetNamespace("Draw", &ns);
    if (ns == nullptr) return kNoNamespace;
    for (const FunctionEntry& entry : kFunctions) {
        // Another module already owns the name: the program could not tell
        // the two apart, so the load fails.
        if (ns->AddFunction(entry.name, entry.function) != 0) return kNameTaken;
    }
    return 0;
}

ORV_PLUGIN_EXPORT void ORV_CDECL SetPlugInManager(CPlugInManager* manager) { draw::State().manager = manager; }

// Everything the scripts did not free is given back while the manager is
// still valid; after this the manager is gone.
ORV_PLUGIN_EXPORT void ORV_CDECL UninitializeScript(void) {
    draw::ReleaseAllObjects();
    draw::State().manager = nullptr;
}

ORV_PLUGIN_EXPORT draw::WarningSink ORV_CDECL DrawSetWarningSink(draw::WarningSink sink) {
    draw::WarningSink previous = draw::State().sink;
    draw::State().sink = sink;
    return previous;
}
