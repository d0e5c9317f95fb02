// The texts of the plug-in's "WARNING" boxes, as Shift-JIS bytes. A box
// reads "<Namespace>::<function>" followed by one of these (the
// argument-count text directly, the others after " : ").
#pragma once

namespace std_msg {

extern const char kArgCount[];     // "の引数の数がおかしい"
extern const char kNotReady[];     // "プラグインマネージャがまだ渡されていません"
extern const char kNoString[];     // "文字列がありません"
extern const char kNoPointer[];    // "結果を書くポインタがありません"
extern const char kBadSize[];      // "大きさがおかしい"
extern const char kNegative[];     // "負の数です"
extern const char kBadRange[];     // "範囲がおかしい"
extern const char kBadHandle[];    // "ハンドルが無効です"
extern const char kTooMany[];      // "ハンドルが多すぎます"
extern const char kBadFormat[];    // "書式の指定がおかしい"
extern const char kTooSmall[];     // "バッファが小さすぎます"
extern const char kNotText[];      // "バッファの中に文字列の終わりがありません"
extern const char kBadName[];      // "名前に使えない文字があります"
extern const char kNoGame[];       // "Save::SetGameでゲーム名を決めてください"
extern const char kNoFolder[];     // "保存フォルダを作れません"
extern const char kWriteFailed[];  // "保存できません"
extern const char kReadFailed[];   // "読み込めません"
extern const char kDamaged[];      // "セーブデータが壊れています"
extern const char kWrongKind[];    // "セーブデータの種類が違います"
extern const char kTimerFailed[];  // "タイマーを作れません"

}  // namespace std_msg
