// Compiled with -fexec-charset=CP932: these literals become Shift-JIS bytes.
#include "app/win32/engine_messages.h"

namespace engine_messages {

const char kScriptLoadFailed[] = "スクリプトのロード中にエラーが発生しました";
const char kCursorLoadFailed[] = "カーソルファイルがロードできませんでした";
const char kConfirmQuit[] = "終了しますか？";
const char kDestroyUnknownObject[] =
    "CPlugInManager : プラグインマネージャが作成していないか、既に破棄されたオブジェクトの破棄を無視しました";

}  // namespace engine_messages
