// Every diagnostic with its file, line and exact text. This file is compiled
// with the CP932 execution charset, so the expected texts below are the
// Shift-JIS bytes the compiler must write.
#include "tests/compiler/compiler_test_support.h"
#include "tests/text_file_lines.h"

namespace {

// Feeds the compiler small broken programs and compares what it writes to its error file with
// fixed texts. A table drives the bulk: every row is compiled in turn and its expected line is
// looked for among the whole lines of the output, so messages that follow from the first mistake
// do no harm. The tests after the table pin what such a search cannot show: raw bytes, output that
// holds nothing else, and the file named in front of a message. A compile comes first each time,
// and the error text is read only after it.
struct MessageCase {
    // A program without main draws an error of its own, as the row holding only `function f() { }`
    // expects, so rows about other mistakes define main as well. Line feeds in the source count:
    // they decide the number expected in the message.
    const char* source;
    const char* line;  // one line of script_error.txt, without the line feed
};

// Similar texts here are different messages and must not be unified: a missing semicolon reads
// differently after a declaration, a const, an expression or a return. Several texts also quote a
// name from their source, such as the variable declared twice or the missing member, so renaming
// it in the source means changing the expected line too. Rows do not build on each other and may
// be added in any order.
const MessageCase kCases[] = {
    // Declarations.
    {"int a[b];\nfunction main() { }", "prog.txt(1) : 配列変数の添え字が定数ではない"},
    {"int a[];\nfunction main() { }", "prog.txt(1) : 配列変数の添え字が定数ではない"},
    {"int a[-2];\nfunction main() { }", "prog.txt(1) : 配列変数の添え字が定数ではない"},
    {"int a[2;\nfunction main() { }", "prog.txt(1) : 配列変数の宣言で\"]\"を忘れている"},
    {"class C { };\nC a[3];\nfunction main() { }", "prog.txt(2) : データのサイズが決まっていない"},
    {"int ;\nfunction main() { }", "prog.txt(1) : 無効な変数名です"},
    {"int a[0];\nfunction main() { }", "prog.txt(1) : サイズが0の配列が宣言されている"},
    {"int a, ;\nfunction main() { }", "prog.txt(1) : ','の後に';'がきている"},
    {"int a\nfunction main() { }", "prog.txt(2) : ';'を忘れている"},
    {"function main() { int a[0]; }", "prog.txt(1) : サイズが決まっていない型です"},
    {"function main() { int a, ; }", "prog.txt(1) : ',' の位置がおかしい"},
    {"function f(int a, ) { }\nfunction main() { }", "prog.txt(1) : ',' の位置がおかしい"},
    {"function f(x) { }\nfunction main() { }", "prog.txt(1) : 宣言されていない型名です"},
    {"function f(int a b) { }\nfunction main() { }", "prog.txt(1) : 引数の部分がおかしい"},
    // A record parameter would not line up with the one-word arguments.
    {"class P { int x; int y; };\nfunction f(P p, int a) { return p.x; }\nfunction main() { f(0, 0); }",
     "prog.txt(2) : 引数に構造体は使えません(ポインタを使ってください)"},
    {"class P { int x; };\nfunction f(int a,\n P p) { return a; }\nfunction main() { }",
     "prog.txt(3) : 引数に構造体は使えません(ポインタを使ってください)"},
    {"int a;\nint a;\nfunction main() { }", "prog.txt(2) : aはすでに登録されている変数名です"},
    {"function main() { if (1) { int t; } if (1) { int t; } }", "prog.txt(1) : tはすでに登録されている変数名です"},
    {"const 5 = 1;\nfunction main() { }", "prog.txt(1) : const宣言で名前が識別子ではない"},
    {"const A 1;\nfunction main() { }", "prog.txt(1) : const宣言で初期化式が見つからない"},
    {"int v;\nconst A = v;\nfunction main() { }", "prog.txt(2) : 変数の初期化子が定数ではない"},
    {"const A = 1\nfunction main() { }", "prog.txt(2) : ;を忘れている"},
    {"class { };\nfunction main() { }", "prog.txt(1) : classの次が識別子ではありません"},
    {"class C int a; };\nfunction main() { }", "prog.txt(1) : クラス名の後には\"{\"が必要です"},
    {"class C { int a; };\nclass C { int b; };\nfunction main() { }", "prog.txt(2) : Cクラスはすでに登録されています"},
    {"class C { C self; };\nfunction main() { }", "prog.txt(1) : メンバ変数のサイズが決まっていない"},
    {"class C { int a; int a; };\nfunction main() { }", "prog.txt(1) : aはすでに宣言されているメンバ名です"},
    {"class C { int a, ; };\nfunction main() { }", "prog.txt(1) : 無効な ',' です"},
    {"class C { int a; public: };\nfunction main() { }", "prog.txt(1) : '}' が必要です"},
    {"class C { int a; }\nfunction main() { }", "prog.txt(2) : ';' が必要です"},
    // Expressions.
    {"function main() { int a;\na = ; }", "prog.txt(2) : 代入式で右辺がおかしい"},
    {"function main() { int a; a *= ; }", "prog.txt(1) : *=で右辺がおかしい"},
    {"function main() { int a; a /= ; }", "prog.txt(1) : /=で右辺がおかしい"},
    {"function main() { int a; a %= ; }", "prog.txt(1) : %=で右辺がおかしい"},
    {"function main() { int a; a += ; }", "prog.txt(1) : +=で右辺がおかしい"},
    {"function main() { int a; a -= ; }", "prog.txt(1) : -=で右辺がおかしい"},
    {"function main() { int a; a <<= ; }", "prog.txt(1) : <<=で右辺がおかしい"},
    {"function main() { int a; a >>= ; }", "prog.txt(1) : >>=で右辺がおかしい"},
    {"function main() { int a; a ^= ; }", "prog.txt(1) : ^=で右辺がおかしい"},
    {"class C { int m; };\nfunction main() { C c; int x; x = c * 1; }", "prog.txt(2) : *の計算に構造体は使えません"},
    {"class C { int m; };\nfunction main() { C c; int x; x = c / 1; }", "prog.txt(2) : /の計算に構造体は使えません"},
    {"class C { int m; };\nfunction main() { C c; int x; x = c % 1; }", "prog.txt(2) : %の計算に構造体は使えません"},
    {"class C { int m; };\nfunction main() { C c; int x; x = c << 1; }", "prog.txt(2) : <<の計算に構造体は使えません"},
    {"class C { int m; };\nfunction main() { C c; int x; x = c >> 1; }", "prog.txt(2) : >>の計算に構造体は使えません"},
    {"class C { int m; };\nfunction main() { C c; int x; x = c < 1; }", "prog.txt(2) : <の計算に構造体は使えません"},
    {"class C { int m; };\nfunction main() { C c; int x; x = c <= 1; }", "prog.txt(2) : <=の計算に構造体は使えません"},
    {"class C { int m; };\nfunction main() { C c; int x; x = c > 1; }", "prog.txt(2) : >の計算に構造体は使えません"},
    {"class C { int m; };\nfunction main() { C c; int x; x = c >= 1; }", "prog.txt(2) : >=の計算に構造体は使えません"},
    {"class C { int m; };\nfunction main() { C c; int x; x = c == 1; }", "prog.txt(2) : ==の計算に構造体は使えません"},
    {"class C { int m; };\nfunction main() { C c; int x; x = c != 1; }", "prog.txt(2) : !=の計算に構造体は使えません"},
    {"class C { int m; };\nfunction main() { C c; int x; x = c & 1; }", "prog.txt(2) : &の計算に構造体は使えません"},
    {"class C { int m; };\nfunction main() { C c; int x; x = c ^ 1; }", "prog.txt(2) : ^の計算に構造体は使えません"},
    {"class C { int m; };\nfunction main() { C c; int x; x = c | 1; }", "prog.txt(2) : |の計算に構造体は使えません"},
    {"class C { int m; };\nfunction main() { C c; int x; x = c && 1; }", "prog.txt(2) : &&の計算に構造体は使えません"},
    {"class C { int m; };\nfunction main() { C c; int x; x = c || 1; }", "prog.txt(2) : ||の計算に構造体は使えません"},
    {"class C { int m; };\nfunction main() { C c; int x; x = c + 1; }", "prog.txt(2) : 構造体に+はできません"},
    {"class C { int m; };\nfunction main() { C c; int x; x = c - 1; }", "prog.txt(2) : 構造体に-はできません"},
    {"function main() { int x; x = -; }", "prog.txt(1) : 式がおかしい？"},
    {"function main() { int x; x = &5; }", "prog.txt(1) : 数値にアドレス指定または参照を使うことはできません"},
    {"function main() { int x; x = (1 + 2; }", "prog.txt(1) : (に対応する)が見つかりません"},
    {"function main() {\n  y = 1;\n  y = 2;\n}", "prog.txt(2) : 未定義の変数 : y"},
    {"function main() { Ns::5(); }", "prog.txt(1) : ユーザー関数の指定の仕方がおかしい"},
    {"function main() { Ns::Sub::F(); Ns::Sub(); }", "prog.txt(1) : \"Ns:Sub\"はnamespace名に使用されているのに関数で呼び出そうとしています"},
    {"function main() { int x; x[1] = 2; }", "prog.txt(1) : 配列アクセスで変数の型がポインタ又は配列ではない"},
    {"function main() { int a[2]; a[\"s\"] = 2; }", "prog.txt(1) : 配列のアクセス型が整数ではない"},
    {"function main() { int a[2]; a[1 = 2; }", "prog.txt(1) : 配列が]で閉じていません"},
    {"function main() { int x; x.m = 1; }", "prog.txt(1) : xは構造体ではない"},
    {"class C { int m; };\nfunction main() { C c; c.5 = 1; }", "prog.txt(2) : 構造体のメンバ名が識別子ではない"},
    {"class C { int m; };\nfunction main() { C c; c.n = 1; }", "prog.txt(2) : nメンバが見つかりませんでした"},
    {"function main() { int a[2]; a++; }", "prog.txt(1) : 構造体や配列に'++' '--'は使用できません"},
    {"function f(int a, int b) { }\nfunction main() { f(, 1); }", "prog.txt(2) : 関数呼び出しで引数を指定せずにカンマが来ている"},
    {"function f(int a) { }\nfunction main() { f(1 2); }", "prog.txt(2) : 関数呼び出しのパラメータがおかしい"},
    {"function f(int a) { }\nfunction main() { f(1, ); }", "prog.txt(2) : 関数の呼び出しで引数が省略されている"},
    {"function main() { int x; x = (* 2); }", "prog.txt(1) : 数値にアドレス指定または参照を使うことはできません"},
    {"function main() { int x; x = 1 + ; }", "prog.txt(1) : +の右辺がおかしい"},
    {"function main() { int x; x = (/ 2); }", "prog.txt(1) : /の左辺がおかしい"},
    // Statements.
    {"function main() { goto 5; }", "prog.txt(1) : gotoのあとがラベルではない"},
    {"function main() { goto a }", "prog.txt(1) : ;を忘れている"},
    {"function main() { {\n) }", "prog.txt(2) : }を忘れている"},
    {"function main() { break; }", "prog.txt(1) : 不正なbreak"},
    {"function main() { loop { break } }", "prog.txt(1) : ;を忘れている"},
    {"function main() { suspend }", "prog.txt(1) : suspendの後に;を忘れている"},
    {"function main() { return ); }", "prog.txt(1) : 戻り値の式がおかしい"},
    {"function main() { return 1 }", "prog.txt(1) : returnの後に;がありません"},
    {"function main() { a: a: ; }", "prog.txt(1) : aのラベルはすでに存在しています"},
    {"function main() { - ; }", "prog.txt(1) : 式がおかしい"},
    {"function main() { int x; x = 1 }", "prog.txt(1) : ;がないよ"},
    {"function main() { if 1) ; }", "prog.txt(1) : ifで(を忘れている"},
    {"function main() { if () ; }", "prog.txt(1) : if文の式がおかしいです"},
    {"function main() { if (1 ; }", "prog.txt(1) : ifで)を忘れている"},
    {"function main() { while 1) ; }", "prog.txt(1) : whileで(を忘れている"},
    {"function main() { while () ; }", "prog.txt(1) : whileの条件式がおかしい"},
    {"function main() { while (1 ; }", "prog.txt(1) : whileで)を忘れている"},
    {"function main() { int i; for i = 0; i < 1; i++) ; }", "prog.txt(1) : forで(を忘れている"},
    {"function main() { int i; for (i = 0; i < 1 i++) ; }", "prog.txt(1) : forで;を忘れている"},
    {"function main() { int i; for (i = 0; i < 1; i++ ; }", "prog.txt(1) : forで)を忘れている"},
    {"function main() { select case 1: ; } }", "prog.txt(1) : selectで{を忘れている"},
    {"function main() { select { case 1: ; ; }", "prog.txt(1) : selectで}を忘れている"},
    {"function main() { select { case : ; } }", "prog.txt(1) : caseの条件式がおかしいです"},
    {"function main() { select { case 1 ; } }", "prog.txt(1) : caseで:を忘れている"},
    {"function main() { select { default ; } }", "prog.txt(1) : defaultで:を忘れている"},
    // Functions, files and linking.
    {"function main() { }\n;", "prog.txt(2) : ファイルスコープに意味不明の文字がある"},
    {"function main() { }\nstray", "prog.txt(2) : ファイルスコープに意味不明の文字がある"},
    {"function main() { }\n?", "prog.txt(2) : ファイルスコープに意味不明の文字がある"},
    {"import main\nfunction main() { }", "prog.txt(1) : importの次のトークンが文字列じゃない"},
    {"import \"none.txt\"\nfunction main() { }", "prog.txt(1) : importで指定したnone.txtファイルが見つかりませんでした"},
    {"importDll x\nfunction main() { }", "prog.txt(1) : importDllの次のトークンが文字列ではない"},
    {"function () { }\nfunction main() { }", "prog.txt(1) : ここには関数名がくるべき"},
    {"function f { }\nfunction main() { }", "prog.txt(1) : 関数定義で\"(\"で始まっていない"},
    {"function main() { }\nfunction main() { }", "prog.txt(2) : main関数は既に存在しています"},
    {"function f(int a { }\nfunction main() { }", "prog.txt(1) : 関数定義で\")\"を忘れている"},
    {"function f() int a; }\nfunction main() { }", "prog.txt(1) : 関数が{で始まっていない"},
    {"function main() { (x) = 1; }", "prog.txt(1) : 関数が\"}\"で終わっていない"},
    {"function main() { goto nowhere; }", "prog.txt(1) : ローカルラベル\"nowhere\"が未解決です"},
    {"function f(int a, int b, int c) { }\nfunction main() {\n  f(1,\n 2); }", "prog.txt(4) : 関数f呼び出しで引数の個数が違う"},
    {"function main(int a) { }", "prog.txt(0) : 関数main呼び出しで引数の個数が違う"},
    {"function f() { }", "prog.txt(1) : 関数\"main\"が未解決です(実体が定義されていません)"},
    {"function main() { g(); }", "prog.txt(1) : 関数\"g\"が未解決です(実体が定義されていません)"},
    // Code generation.
    {"function main() { int x; -x = 1; }", "prog.txt(1) : 左辺値に存在しない演算子がきています"},
    {"function f() { }\nfunction main() { f() = 1; }", "prog.txt(2) : 左辺値に存在しない演算子がきています"},
    // An array named as an argument: its address must be passed instead.
    {"int b[4];\nfunction f(int *p) { return p[1]; }\nfunction main() { return f(b); }",
     "prog.txt(3) : 引数に配列は渡せません(&a[0]のようにアドレスを渡してください)"},
    {"function f(int x, int *p) { return 0; }\nfunction main() {\n  int b[2];\n  return f(1, b); }",
     "prog.txt(4) : 引数に配列は渡せません(&a[0]のようにアドレスを渡してください)"},
    {"class S { int a[2]; };\nS s;\nfunction main() { Ns::F(s.a); }",
     "prog.txt(3) : 引数に配列は渡せません(&a[0]のようにアドレスを渡してください)"},
    // A record named as an argument: likewise only its first word would arrive.
    {"class P { int x; int y; };\nP s;\nfunction f(P *p) { return p.y; }\nfunction main() { return f(s); }",
     "prog.txt(4) : 引数に構造体は渡せません(&sのようにアドレスを渡してください)"},
    {"class P { int x; };\nfunction f(int a) { return a; }\nfunction main() {\n  P s;\n  return f(s); }",
     "prog.txt(5) : 引数に構造体は渡せません(&sのようにアドレスを渡してください)"},
    {"class P { int x; };\nclass Q { P p; };\nQ q;\nfunction main() { Ns::F(1, q.p); }",
     "prog.txt(4) : 引数に構造体は渡せません(&sのようにアドレスを渡してください)"},
    {"class P { int x; };\nP a[2];\nfunction f(int v) { return v; }\nfunction main() { return f(a[1]); }",
     "prog.txt(4) : 引数に構造体は渡せません(&sのようにアドレスを渡してください)"},
};

// Adds nothing to the base fixture; it gives these tests a suite name of their own while they
// share its engine and helpers.
class MessagesTest : public CompilerTest {};

// All rows run inside one test. The checks are EXPECT rather than ASSERT, so a row that fails does
// not hide the rows after it, and the source printed with the failure tells which row it was.
TEST_F(MessagesTest, EachMessageWithItsLine) {
    for (const MessageCase& c : kCases) {
        // GoogleTest runs SetUp once per test, not once per row, so it is called by hand to give
        // each row the start a test of its own would have. The first row gets it twice, with no
        // TearDown between, so SetUp has to stand being repeated.
        SetUp();
        // The result is the number of errors. Only "more than none" is asked, because one mistake
        // can lead to further messages whose number is not what the row is about.
        EXPECT_GT(Compile(c.source), 0) << c.source;
        const std::string errors = Errors();
        const std::string nl = kTextNewline;
        // Matches a whole line, not a part of one. The newline put before the errors lets the
        // first line match like the others. The newline after the expected text matters as well:
        // without it the row expecting "式がおかしい" would also be satisfied by the longer message
        // "式がおかしい？", which belongs to another row.
        EXPECT_NE(std::string::npos, (nl + errors).find(nl + std::string(c.line) + nl))
            << c.source << "\n--- got:\n" << errors;
    }
}

// Numeric escapes are not converted by the execution charset, while the literals in the table are.
// This test therefore still notices a wrong encoding when expected texts and compiler messages
// would change together.
TEST_F(MessagesTest, TextsAreShiftJisBytes) {
    EXPECT_GT(Compile("function main() {\n  zz;\n  loop break;\n}"), 0);
    // "未定義の変数 : zz" and "不正なbreak" as Shift-JIS bytes, then the
    // messages that follow from the rejected break.
    const std::string errors = Errors();
    // A hex escape takes in every hex digit that follows it. Plain "zz" may follow \x20 because z
    // is not a hex digit.
    const std::string expected = WithTextNewlines(
        "prog.txt(2) : \x96\xa2\x92\xe8\x8b\x60\x82\xcc\x95\xcf\x90\x94\x20\x3a\x20zz\n");
    // Only the start of the output is compared, since more messages follow. If the output is
    // shorter than expected, substr returns what there is and the comparison fails without
    // throwing.
    EXPECT_EQ(expected, errors.substr(0, expected.size()));
    // Compiles again in the same fixture without a new SetUp. The next check wants this message at
    // position 0, so errors left from the first compile would make it fail.
    EXPECT_GT(Compile("function main() {\n  break;\n}"), 0);
    // The word break is spelled in escapes because its b is a hex digit: written plainly after
    // \xc8 it would be read as part of that escape.
    EXPECT_EQ(0u, Errors().find(WithTextNewlines("prog.txt(2) : \x95\x73\x90\xb3\x82\xc8\x62\x72\x65\x61\x6b\n")));
}

TEST_F(MessagesTest, MissingMainFileIsReportedWithLineZero) {
    // A file left in the working directory by an earlier run would turn this into an ordinary
    // compile.
    remove("absent.txt");
    // Calls the driver directly, as the fixture's Compile takes program text and not a file name.
    // The missing file counts as one error.
    EXPECT_EQ(1, CompileScript(*engine_, "absent.txt", 0));
    // Equality, not a search: no complaint about an undefined main may follow, although a file
    // that is read but lacks main gets one.
    EXPECT_EQ(WithTextNewlines("absent.txt(0) : absent.txtが見つかりませんでした\n"), Errors());
}

// The name x is used four times, yet one error is counted. The table row that assigns y on two
// lines shows only that the first message is there; the exact count and text here show that no
// second one follows.
TEST_F(MessagesTest, UndefinedNameIsReportedOnceAndBecomesALocal) {
    EXPECT_EQ(1, Compile("function main() { x = 1; x = x + 1; return x; }"));
    EXPECT_EQ(WithTextNewlines("prog.txt(1) : 未定義の変数 : x\n"), Errors());
}

TEST_F(MessagesTest, ErrorsInImportedFilesNameThatFile) {
    // Has to be written before the compile, or the import itself would be reported as not found,
    // as in the table row for none.txt.
    testfiles::WriteFile("lib.txt", "function helper() {\n  return q;\n}\n");
    EXPECT_GT(Compile("import \"lib.txt\"\nfunction main() { helper(); zz; }"), 0);
    // The order is part of the check: the imported file's error comes before that of the file
    // importing it. Exact equality also shows that the call of helper is resolved despite the
    // error inside it.
    EXPECT_EQ(WithTextNewlines("lib.txt(2) : 未定義の変数 : q\nprog.txt(2) : 未定義の変数 : zz\n"), Errors());
}

}  // namespace
