// The plug-in's one piece of process state. Script functions receive only
// the argument count and the machine, so what they share (the engine's
// plug-in manager, its timer, the generators, the game's save folder, the
// warning sink) lives here.
#pragma once

#include <string>

#include "CPlugInManager.h"
#include "random_gen.h"
#include "save_store.h"
#include "std_api.h"

namespace orvstd {

typedef void(ORV_CDECL* WarningSink)(const char* caption, const char* text);

struct Generator {
    bool live = false;
    int generation = 0;
    uint32_t seed = 0;
    RandomGen gen = {};
};

struct StdState {
    CPlugInManager* manager = nullptr;
    CFrameClockTimer* timer = nullptr;  // game time since the start
    WarningSink sink = nullptr;         // null: the platform's box
    // Whether the missing manager was reported since the module registered.
    bool notReadyShown = false;
    // [0] is the shared generator, the others Random::Create's.
    Generator generators[kMaxGenerators + 1];
    // Set by Save::SetGame; empty until then.
    std::string game;
};

StdState& State();

// Forgets everything but the sink and seeds the shared generator from the
// clock (a module registering with a program).
void ResetState();

// Shows "<ns>::<function>" + text through the sink. separator: whether
// " : " goes between the two.
void Warn(const char* ns, const char* function, const char* text, bool separator = true);

}  // namespace orvstd
