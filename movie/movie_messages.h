// Debug-log lines of the movie player (Shift-JIS bytes, defined in
// movie_messages.cpp, compiled with the CP932 execution charset).
#pragma once

namespace movie_messages {

// No filter graph could be made (DirectShow missing).
extern const char kCreateGraphFailed[];
// printf formats; %s is the file name, %08X the HRESULT.
extern const char kNameTooLong[];
extern const char kFileNotFound[];
extern const char kCannotRender[];
extern const char kStartFailed[];
// %s the file name, %u the limit in seconds.
extern const char kStartTimedOut[];
// %s the file name, %u the limit in milliseconds.
extern const char kStopTimedOut[];

}  // namespace movie_messages
