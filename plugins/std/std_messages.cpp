// Compiled with -fexec-charset=CP932: these literals become Shift-JIS bytes.
#include "std_messages.h"

namespace std_msg {

// Begins with の because it is joined straight onto the function's name, as in
// "Save::Existsの引数の数がおかしい".
const char kArgCount[] = "の引数の数がおかしい";
const char kNotReady[] = "プラグインマネージャがまだ渡されていません";
const char kNoString[] = "文字列がありません";
const char kNoPointer[] = "結果を書くポインタがありません";
const char kBadSize[] = "大きさがおかしい";
const char kNegative[] = "負の数です";
const char kBadRange[] = "範囲がおかしい";
const char kBadHandle[] = "ハンドルが無効です";
const char kTooMany[] = "ハンドルが多すぎます";
const char kBadFormat[] = "書式の指定がおかしい";
const char kTooSmall[] = "バッファが小さすぎます";
const char kNotText[] = "バッファの中に文字列の終わりがありません";
// Shown for save names and game names alike, and also for reserved device names or a bad length.
const char kBadName[] = "名前に使えない文字があります";
// Names the script function that cures the error, so the two must be renamed together.
const char kNoGame[] = "Save::SetGameでゲーム名を決めてください";
const char kNoFolder[] = "保存フォルダを作れません";
// SaveDelete shows this too when a file cannot be removed.
const char kWriteFailed[] = "保存できません";
const char kReadFailed[] = "読み込めません";
const char kDamaged[] = "セーブデータが壊れています";
const char kWrongKind[] = "セーブデータの種類が違います";
const char kTimerFailed[] = "タイマーを作れません";

}  // namespace std_msg
