// The plug-in's one piece of process state. Script functions receive only
// the argument count and the machine, so what they share (the engine's
// plug-in manager, the handle table, the warning sink) lives here.
#pragma once

#include <string>

#include "CPlugInManager.h"
#include "handle_table.h"
#include "warning_box.h"

namespace draw {

struct DrawState {
    CPlugInManager* manager = nullptr;
    HandleTable handles;
    WarningSink sink = nullptr;  // null: the platform's box
    // Whether the missing manager was reported since the module registered:
    // without the engine (a tool running the program) every call would
    // otherwise stop on a box.
    bool notReadyShown = false;
};

DrawState& State();

// Shows "Draw::<function>" + text through the sink. separator: whether
// " : " goes between the two.
void Warn(const char* function, const char* text, bool separator = true);
// As Warn, with " (detail)" after the text.
void WarnWith(const char* function, const char* text, const std::string& detail);

// Destroys every object the table holds through the manager and empties the
// table (the manager must still be valid).
void ReleaseAllObjects();

}  // namespace draw
