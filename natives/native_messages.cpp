// Compiled with -fexec-charset=CP932: these literals become Shift-JIS bytes.
#include "natives/native_messages.h"

namespace native_messages {

// Each text is a script function's name followed by the Japanese for "the number of arguments is
// wrong", and CheckArgCount shows it on a mismatch. The included header matters: its extern
// declarations give these const arrays external linkage. Without them the arrays would be local to
// this file, and the libraries that use them would not link.
const char kMouseGetLButton[] = "Mouse::GetLButtonの引数の数がおかしい";
const char kMouseGetRButton[] = "Mouse::GetRButtonの引数の数がおかしい";
const char kMouseIsPushUpLButton[] = "Mouse::IsPushUpLButtonの引数の数がおかしい";
const char kMouseIsPushUpRButton[] = "Mouse::IsPushUpRButtonの引数の数がおかしい";
const char kMouseIsPushLButton[] = "Mouse::IsPushLButtonの引数の数がおかしい";
const char kMouseIsPushRButton[] = "Mouse::IsPushRButtonの引数の数がおかしい";
const char kMouseGetWheel[] = "Mouse::GetWheelの引数の数がおかしい";
const char kMouseReset[] = "Mouse::Resetの引数の数がおかしい";
const char kMouseGetPos[] = "Mouse::GetPosの引数の数がおかしい";
const char kMouseSetPos[] = "Mouse::SetPosの引数の数がおかしい";
const char kMouseUpdate[] = "Mouse::Updateの引数の数がおかしい";
const char kMouseGetSize[] = "Mouse::GetSizeの引数の数がおかしい";
const char kMouseIsUpWheel[] = "Mouse::IsUpWheelの引数の数がおかしい";
const char kMouseIsDownWheel[] = "Mouse::IsDownWheelの引数の数がおかしい";

const char kKeyGetKey[] = "Key::GetKeyの引数の数がおかしい";
const char kKeyIsPushKey[] = "Key::IsPushKeyの引数の数がおかしい";
const char kKeyIsPushUpKey[] = "Key::IsPushUpKeyの引数の数がおかしい";
const char kKeyReset[] = "Key::ResetKeyの引数の数がおかしい";
const char kKeyRegKey[] = "Key::RegKeyの引数の数がおかしい";

}  // namespace native_messages
