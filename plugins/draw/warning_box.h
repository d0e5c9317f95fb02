// Where the plug-in's warnings go. By default a modal message box with the
// caption "WARNING" over the engine's window (standard error where there are
// no message boxes); a host program may install its own sink through the
// export "DrawSetWarningSink" to collect the texts instead.
#pragma once

#include "orv_types.h"

namespace draw {

typedef void(ORV_CDECL* WarningSink)(const char* caption, const char* text);

extern const char kWarningCaption[];  // "WARNING"

// The platform's box; owner is the engine's window (may be null).
void ShowWarningBox(OrvHwnd owner, const char* text);

}  // namespace draw
