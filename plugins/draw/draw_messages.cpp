// Compiled with -fexec-charset=CP932: these literals become Shift-JIS bytes.
#include "draw_messages.h"

namespace draw_msg {

// Starts with a particle because it is joined straight to the function name.
const char kArgCount[] = "の引数の数がおかしい";
const char kBadHandle[] = "ハンドルが無効です";
const char kNotReady[] = "プラグインマネージャがまだ渡されていません";
// Shown when IsImageMode or IsColourMode rejects the mode.
const char kBadMode[] = "描画モードがおかしい";
// BlitPart and BlitStretch show it for negative sizes; zero passes their check.
const char kBadSize[] = "大きさがおかしい";
const char kBadFormat[] = "ピクセル形式がおかしい";
const char kSelfDraw[] = "画像をその画像自身に描くことはできません";
const char kScreenNotFreed[] = "画面は解放できません";
const char kNoString[] = "文字列がありません";
const char kNoPointer[] = "結果を書くポインタがありません";
const char kFaceTooLong[] = "フォント名が長すぎます";
const char kBadStyle[] = "フォントのスタイルがおかしい";
const char kLoadFailed[] = "画像を読み込めません";
const char kSaveFailed[] = "画像を保存できません";
const char kMakeFailed[] = "画像を作れません";
const char kFontFailed[] = "フォントを作れません";
const char kTooMany[] = "ハンドルが多すぎます";

}  // namespace draw_msg
