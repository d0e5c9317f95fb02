// Compiled with the Shift-JIS execution character set: the literals below
// are written in UTF-8 and stored as Shift-JIS bytes.
#include "app/app_messages.h"

namespace app_messages {

const char kLogOpenFailed[] = "COutputFileStream : ファイルを開けません\n";

}  // namespace app_messages
