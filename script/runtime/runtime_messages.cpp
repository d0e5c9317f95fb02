// Compiled with -fexec-charset=CP932: these literals become Shift-JIS bytes.
#include "script/runtime/runtime_messages.h"

const char kMsgStackFault[] = "スタックまたはフレーム位置が無効です";
const char kMsgDivisionByZero[] = "0除算が起きました";
// Call() warns with this both when the script function suspended and when SP differs after the
// return.
const char kMsgStackMismatch[] = "スタックの位置が違う";
const char kMsgInvalidInstruction[] = "不正な命令です";
const char kMsgOutOfMemory[] = "メモリが足りません";
const char kFmtNamespaceMissing[] = "%sが見つからなかった";
// BindBody passes the namespace first and the function second, so the two %s must keep that order.
const char kFmtFunctionMissing[] = "%s::%sが見つからなかった";
const char kFmtNestedMissing[] = "namespace %sが見つからなかった";
const char kFmtProgramDamaged[] = "CScriptEngine : %s : プログラムファイルが壊れています";
const char kMsgNoCompiler[] = "CScriptEngine : コンパイラが組み込まれていないためコンパイルできません";
