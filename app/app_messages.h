// Fixed texts of the application core, as Shift-JIS bytes.
#pragma once

namespace app_messages {

// Debugger notice when the log file cannot be opened.
extern const char kLogOpenFailed[];

}  // namespace app_messages
