// Compiled with -fexec-charset=CP932: these literals become Shift-JIS bytes.
#include "natives/window_messages.h"

namespace window_messages {

const char kSetSize[] = "Window::SetSizeの引数の数がおかしい";
const char kSetTitle[] = "Window::SetTitleの引数の数がおかしい";
const char kExit[] = "Window::Exitの引数の数がおかしい";
const char kChangeScreen[] = "Window::ChangeScreenの引数の数がおかしい";
const char kIsFullScreen[] = "Window::IsFullScreenの引数の数がおかしい";
const char kCenter[] = "Window::Centerの引数の数がおかしい";

}  // namespace window_messages
