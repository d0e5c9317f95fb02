// Fixed texts of the engine executable, as Shift-JIS bytes (defined in
// engine_messages.cpp, compiled with the CP932 execution charset).
#pragma once

namespace engine_messages {

// Message box when "main.ac" cannot be loaded.
extern const char kScriptLoadFailed[];
// Debug log line when the cursor resource cannot be loaded.
extern const char kCursorLoadFailed[];
// OK/Cancel question when the window is closed while a movie plays.
extern const char kConfirmQuit[];
// Debug log line when a plug-in destroys an object the plug-in manager did
// not create or has already destroyed.
extern const char kDestroyUnknownObject[];

}  // namespace engine_messages
