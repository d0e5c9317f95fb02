// Texts of the "Sound" script namespace (Shift-JIS bytes, defined in
// sound_messages.cpp, compiled with the CP932 execution charset).
#pragma once

namespace sound_messages {

// Argument-count warnings.
extern const char kCreate[];
extern const char kRelease[];
extern const char kLoad[];
extern const char kPlay[];
extern const char kStop[];
extern const char kClose[];
extern const char kSetVolume[];
extern const char kSetPan[];
extern const char kSetLoop[];
extern const char kSetStreamLoad[];
extern const char kIsPlay[];
extern const char kIsLoop[];

}  // namespace sound_messages
