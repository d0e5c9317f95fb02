// The texts of the plug-in's "WARNING" boxes, as Shift-JIS bytes. A box
// reads "Draw::<function>" followed by one of these (the argument-count text
// directly, the others after " : ").
#pragma once

namespace draw_msg {

extern const char kArgCount[];       // "の引数の数がおかしい"
extern const char kBadHandle[];      // "ハンドルが無効です"
extern const char kNotReady[];       // "プラグインマネージャがまだ渡されていません"
extern const char kBadMode[];        // "描画モードがおかしい"
extern const char kBadSize[];        // "大きさがおかしい"
extern const char kBadFormat[];      // "ピクセル形式がおかしい"
extern const char kSelfDraw[];       // "画像をその画像自身に描くことはできません"
extern const char kScreenNotFreed[]; // "画面は解放できません"
extern const char kNoString[];       // "文字列がありません"
extern const char kNoPointer[];      // "結果を書くポインタがありません"
extern const char kFaceTooLong[];    // "フォント名が長すぎます"
extern const char kBadStyle[];       // "フォントのスタイルがおかしい"
extern const char kLoadFailed[];     // "画像を読み込めません"
extern const char kSaveFailed[];     // "画像を保存できません"
extern const char kMakeFailed[];     // "画像を作れません"
extern const char kFontFailed[];     // "フォントを作れません"
extern const char kTooMany[];        // "ハンドルが多すぎます"

}  // namespace draw_msg
