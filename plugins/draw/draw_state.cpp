/*
 * Holds the plug-in's single shared state and routes its warnings. Both Warn forms build one text
 * prefixed with "Draw::" and pass it to Show, which picks the installed sink or, without one, the
 * platform's box.
 */
#include "draw_state.h"

namespace draw {

const char kWarningCaption[] = "WARNING";

DrawState& State() {
    static DrawState state;
    return state;
}

namespace {

void Show(const std::string& text) {
    DrawState& state = State();
    if (state.sink != nullptr) {
        state.sink(kWarningCaption, text.c_str());
        return;
    }
    // A warning can come before the manager is set or after it is cleared; the box then has no
    // owner window.
    ShowWarningBox(state.manager != nullptr ? state.manager->GetWindowHandle() : nullptr, text.c_str());
}

}  // namespace

void Warn(const char* function, const char* text, bool separator) {
    Show(std::string("Draw::") + function + (separator ? " : " : "") + text);
}

void WarnWith(const char* function, const char* text, const std::string& detail) {
    Show(std::string("Draw::") + function + " : " + text + " (" + detail + ")");
}

void ReleaseAllObjects() {
    DrawState& state = State();
    if (state.manager != nullptr) {
        CPlugInManager* manager = state.manager;
        state.handles.ForEachObject([manager](HandleEntry& entry) {
            if (entry.kind == kKindImage) manager->DestroyImage(static_cast<CImage*>(entry.object));
            if (entry.kind == kKindFont) manager->DestroyFont(static_cast<CFont*>(entry.object));
        });
    }
    // Must follow the walk, which needs the pointers that this forgets.
    state.handles.Reset();
}

}  // namespace draw
