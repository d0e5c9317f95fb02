#include "std_state.h"

#include <stdio.h>

#include "std_os.h"

namespace orvstd {

const char kWarningCaption[] = "WARNING";

StdState& State() {
    static StdState state;
    return state;
}

void ResetState() {
    StdState& state = State();
    const WarningSink sink = state.sink;
    state = StdState();
    state.sink = sink;
    Generator& shared = state.generators[kSharedGenerator];
    shared.live = true;
    shared.seed = ClockSeed();
    shared.gen = SeededGen(shared.seed);
}

void Warn(const char* ns, const char* function, const char* text, bool separator) {
    const std::string message = std::string(ns) + "::" + function + (separator ? " : " : "") + text;
    StdState& state = State();
    if (state.sink != nullptr) {
        state.sink(kWarningCaption, message.c_str());
        return;
    }
    // Without the engine (a tool such as `orvc run` loads the plug-in) there
    // is no window and nobody to press OK: standard error instead.
    if (state.manager == nullptr) {
        fprintf(stderr, "%s: %s\n", kWarningCaption, message.c_str());
        fflush(stderr);
        return;
    }
    ShowWarningBox(state.manager->GetWindowHandle(), message.c_str());
}

}  // namespace orvstd
