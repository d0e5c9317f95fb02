// Texts of the "Movie" script namespace (Shift-JIS bytes, defined in
// movie_messages.cpp, compiled with the CP932 execution charset).
#pragma once

namespace movie_messages {

// Argument-count warnings.
extern const char kOpen[];
extern const char kClose[];
extern const char kStop[];
extern const char kPlay[];
extern const char kUpdate[];
extern const char kIsPlay[];

}  // namespace movie_messages
