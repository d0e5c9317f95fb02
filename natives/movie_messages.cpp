// Compiled with -fexec-charset=CP932: these literals become Shift-JIS bytes.
#include "natives/movie_messages.h"

namespace movie_messages {

const char kOpen[] = "Movie::Openの引数の数がおかしい";
const char kClose[] = "Movie::Closeの引数の数がおかしい";
const char kStop[] = "Movie::Stopの引数の数がおかしい";
const char kPlay[] = "Movie::Playの引数の数がおかしい";
const char kUpdate[] = "Movie::Updateの引数の数がおかしい";
const char kIsPlay[] = "Movie::IsPlayの引数の数がおかしい";

}  // namespace movie_messages
