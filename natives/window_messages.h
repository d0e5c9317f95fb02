// Texts of the "Window" script namespace (Shift-JIS bytes, defined in
// window_messages.cpp, compiled with the CP932 execution charset).
#pragma once

namespace window_messages {

// Argument-count warnings.
extern const char kSetSize[];
extern const char kSetTitle[];
extern const char kExit[];
extern const char kChangeScreen[];
extern const char kIsFullScreen[];
extern const char kCenter[];

}  // namespace window_messages
