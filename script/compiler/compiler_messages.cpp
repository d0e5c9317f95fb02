// The compiler's diagnostic texts, written in UTF-8 and compiled with the
// CP932 execution charset so that the objects hold Shift-JIS bytes.
#include "script/compiler/compiler_messages.h"

namespace orv_compiler_msg {

// Supplies the Japanese texts that the compiler reports, some of them whole sentences and some
// only pieces that the reporting code joins with a name, a path or an operator. A piece that
// starts with a particle such as は or が, or with a closing quote, needs something before it; one
// that ends with an opening quote or a colon needs something after it. ExplainCompileMessage
// receives the finished text and not the constant's name, so two messages with equal wording could
// not be told apart there. New wording is limited to characters that CP932 can encode.
const char kArraySizeNotConstant[] = "配列変数の添え字が定数ではない";
const char kArrayDeclMissingBracket[] = "配列変数の宣言で\"]\"を忘れている";
const char kDataSizeUndetermined[] = "データのサイズが決まっていない";
const char kInvalidVariableName[] = "無効な変数名です";
const char kZeroSizeArray[] = "サイズが0の配列が宣言されている";
const char kSemicolonAfterComma[] = "','の後に';'がきている";
const char kMissingSemicolonGlobal[] = "';'を忘れている";
const char kLocalSizeUndetermined[] = "サイズが決まっていない型です";
const char kCommaPositionWrong[] = "',' の位置がおかしい";
const char kUndeclaredTypeName[] = "宣言されていない型名です";
const char kBadParameterPart[] = "引数の部分がおかしい";
const char kClassParameter[] = "引数に構造体は使えません(ポインタを使ってください)";
// Starts with the particle は, so the variable's name has to come directly before it.
const char kVariableAlreadyDeclared[] = "はすでに登録されている変数名です";
const char kConstNameNotIdentifier[] = "const宣言で名前が識別子ではない";
const char kConstInitializerMissing[] = "const宣言で初期化式が見つからない";
const char kInitializerNotConstant[] = "変数の初期化子が定数ではない";
// Differs from kMissingSemicolonGlobal only in the quotes around the semicolon; the two remain
// separate texts.
const char kMissingSemicolon[] = ";を忘れている";
const char kClassNameNotIdentifier[] = "classの次が識別子ではありません";
const char kClassNeedsBrace[] = "クラス名の後には\"{\"が必要です";
const char kClassAlreadyDeclared[] = "クラスはすでに登録されています";
const char kMemberSizeUndetermined[] = "メンバ変数のサイズが決まっていない";
const char kMemberAlreadyDeclared[] = "はすでに宣言されているメンバ名です";
const char kInvalidComma[] = "無効な ',' です";
const char kClassNeedsCloseBrace[] = "'}' が必要です";
const char kClassNeedsSemicolon[] = "';' が必要です";
const char kArrayTooLarge[] = "配列のサイズが大きすぎる";

const char kAssignRightBad[] = "代入式で右辺がおかしい";
const char kMulAssignRightBad[] = "*=で右辺がおかしい";
const char kDivAssignRightBad[] = "/=で右辺がおかしい";
// The leading percent sign is part of the text, as in kClassInMod: such a message must be passed
// to a printf-style function as an argument, never as the format.
const char kModAssignRightBad[] = "%=で右辺がおかしい";
const char kAddAssignRightBad[] = "+=で右辺がおかしい";
const char kSubAssignRightBad[] = "-=で右辺がおかしい";
const char kShlAssignRightBad[] = "<<=で右辺がおかしい";
const char kShrAssignRightBad[] = ">>=で右辺がおかしい";
const char kXorAssignRightBad[] = "^=で右辺がおかしい";
const char kClassInMul[] = "*の計算に構造体は使えません";
const char kClassInDiv[] = "/の計算に構造体は使えません";
const char kClassInMod[] = "%の計算に構造体は使えません";
const char kClassInShl[] = "<<の計算に構造体は使えません";
const char kClassInShr[] = ">>の計算に構造体は使えません";
const char kClassInLt[] = "<の計算に構造体は使えません";
const char kClassInLe[] = "<=の計算に構造体は使えません";
const char kClassInGt[] = ">の計算に構造体は使えません";
const char kClassInGe[] = ">=の計算に構造体は使えません";
const char kClassInEq[] = "==の計算に構造体は使えません";
const char kClassInNe[] = "!=の計算に構造体は使えません";
const char kClassInAnd[] = "&の計算に構造体は使えません";
const char kClassInXor[] = "^の計算に構造体は使えません";
const char kClassInOr[] = "|の計算に構造体は使えません";
const char kClassInLogAnd[] = "&&の計算に構造体は使えません";
const char kClassInLogOr[] = "||の計算に構造体は使えません";
const char kClassInAdd[] = "構造体に+はできません";
const char kClassInSub[] = "構造体に-はできません";
const char kPrefixOperandBad[] = "式がおかしい？";
const char kAddressOfConstant[] = "数値にアドレス指定または参照を使うことはできません";
const char kMissingCloseParen[] = "(に対応する)が見つかりません";
// Ends in a colon and a space, so the name goes after it, unlike the pieces that start with は.
const char kUndefinedVariable[] = "未定義の変数 : ";
const char kMalformedNativeCall[] = "ユーザー関数の指定の仕方がおかしい";
// Starts with the closing quote of a name, so the opening quote and the name must come first.
const char kNamespaceCalledAsFunction[] = "\"はnamespace名に使用されているのに関数で呼び出そうとしています";
const char kIndexBaseNotArray[] = "配列アクセスで変数の型がポインタ又は配列ではない";
const char kIndexNotInteger[] = "配列のアクセス型が整数ではない";
const char kArrayNotClosed[] = "配列が]で閉じていません";
const char kExpressionBad[] = "式がおかしい";
const char kNotAClass[] = "は構造体ではない";
const char kMemberNameNotIdentifier[] = "構造体のメンバ名が識別子ではない";
const char kMemberNotFound[] = "メンバが見つかりませんでした";
const char kIncDecOnClassOrArray[] = "構造体や配列に'++' '--'は使用できません";
const char kCommaWithoutArgument[] = "関数呼び出しで引数を指定せずにカンマが来ている";
const char kBadCallParameters[] = "関数呼び出しのパラメータがおかしい";
const char kArrayArgument[] = "引数に配列は渡せません(&a[0]のようにアドレスを渡してください)";
const char kRecordArgument[] = "引数に構造体は渡せません(&sのようにアドレスを渡してください)";
const char kArgumentOmitted[] = "関数の呼び出しで引数が省略されている";
// The operator goes in front of this piece and of kLeftOperandMissing: with + it reads
// "+の右辺がおかしい".
const char kRightOperandMissing[] = "の右辺がおかしい";
const char kLeftOperandMissing[] = "の左辺がおかしい";

const char kGotoNotLabel[] = "gotoのあとがラベルではない";
const char kBlockNotClosed[] = "}を忘れている";
const char kBadBreak[] = "不正なbreak";
const char kSuspendSemicolon[] = "suspendの後に;を忘れている";
const char kReturnValueBad[] = "戻り値の式がおかしい";
const char kReturnSemicolon[] = "returnの後に;がありません";
const char kLabelAlreadyDefined[] = "のラベルはすでに存在しています";
const char kStatementSemicolon[] = ";がないよ";
const char kIfOpenParen[] = "ifで(を忘れている";
const char kIfConditionBad[] = "if文の式がおかしいです";
const char kIfCloseParen[] = "ifで)を忘れている";
const char kWhileOpenParen[] = "whileで(を忘れている";
const char kWhileConditionBad[] = "whileの条件式がおかしい";
const char kWhileCloseParen[] = "whileで)を忘れている";
const char kForOpenParen[] = "forで(を忘れている";
const char kForSemicolon[] = "forで;を忘れている";
const char kForCloseParen[] = "forで)を忘れている";
const char kSelectOpenBrace[] = "selectで{を忘れている";
const char kSelectCloseBrace[] = "selectで}を忘れている";
const char kCaseConditionBad[] = "caseの条件式がおかしいです";
const char kCaseColon[] = "caseで:を忘れている";
const char kDefaultColon[] = "defaultで:を忘れている";
const char kLoopsTooDeep[] = "ループの入れ子が深すぎる";

const char kFileNotFound[] = "が見つかりませんでした";
// Stops the file-scope loop, in an imported file too, without returning to the importing file.
// LinkCheck still runs, so functions whose definitions were not reached can be reported as
// unresolved after it.
const char kFileScopeGarbage[] = "ファイルスコープに意味不明の文字がある";
const char kImportNotString[] = "importの次のトークンが文字列じゃない";
// ParseImport puts the string from the script between this and kImportFileNotFound, without the
// directory it searched. The string token stays current, so the file-scope loop meets it next and
// stops.
const char kImportPrefix[] = "importで指定した";
const char kImportFileNotFound[] = "ファイルが見つかりませんでした";
const char kImportDllNotString[] = "importDllの次のトークンが文字列ではない";
const char kImportDllPrefix[] = "importDllで指定した";
const char kImportDllNotLoaded[] = "を読み込めませんでした";
const char kUnregisteredFunction[] = "は登録されていない関数です";
const char kUnregisteredNamespace[] = "は登録されていない名前空間です";
const char kFunctionNameExpected[] = "ここには関数名がくるべき";
const char kFunctionNoOpenParen[] = "関数定義で\"(\"で始まっていない";
// ParseFunctionDefinition puts the name in front with no particle or space: a second "main" gives
// "main関数は既に存在しています".
const char kFunctionExists[] = "関数は既に存在しています";
const char kFunctionNoCloseParen[] = "関数定義で\")\"を忘れている";
const char kFunctionNoOpenBrace[] = "関数が{で始まっていない";
const char kFunctionNoCloseBrace[] = "関数が\"}\"で終わっていない";
// The quote opened here is closed by kLocalLabelUnresolved, so the two belong together: the label
// next gives ローカルラベル"next"が未解決です.
const char kLocalLabelPrefix[] = "ローカルラベル\"";
const char kLocalLabelUnresolved[] = "\"が未解決です";
const char kFunctionPrefix[] = "関数";
// LinkCheck reports this at the line of the call, once for each call site whose count differs from
// the definition's.
const char kArgumentCountDiffers[] = "呼び出しで引数の個数が違う";
// Adds an opening quote to the wording of kFunctionPrefix, to match the closing one in
// kFunctionUnresolved. A script without main gets this message, because the jump that starts the
// program refers to it.
const char kFunctionQuotePrefix[] = "関数\"";
const char kFunctionUnresolved[] = "\"が未解決です(実体が定義されていません)";

const char kNotAnLvalue[] = "左辺値に存在しない演算子がきています";
// CompileFile tests for overflow after the link check, so this follows any link errors.
const char kProgramTooLarge[] = "プログラムが大きすぎる";

const char kSourceWouldBeOverwritten[] = "ソースファイルの拡張子が.acのため上書きできません";

}  // namespace orv_compiler_msg

namespace orv_compiler_msg {
const char kNestingTooDeep[] = "式または文の入れ子が深すぎる";
// PrepareText uses this text when it has no converter, and kSourceNotConvertible when the
// converter meets a character it cannot convert; each is reported at the line of the character
// concerned.
const char kSourceIsUtf8[] = "ソースファイルがUTF-8で書かれています(Shift-JISで保存してください)";
const char kSourceNotConvertible[] = "Shift-JISにない文字があるためUTF-8から変換できません";
}
