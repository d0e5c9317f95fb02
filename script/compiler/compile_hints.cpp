/*
 * Keeps the hint texts and picks one for a compile error, by token kind first and then, for an
 * identifier, by its spelling. ForToken covers the words and signs that have a token kind of their
 * own and hands TK_IDENT to ForUndeclaredName, which searches a small table. Both return the
 * address of a constant array or null, so nothing is allocated or freed. ChooseHint compares those
 * addresses to avoid repeating a hint for one token, so a hint must stay one array and not be
 * copied. The two encoding hints come from neither function: PrepareText passes them itself.
 */
#include "script/compiler/compile_hints.h"

#include <string.h>

#include "script/compiler/compiler_messages.h"
#include "script/compiler/script_token.h"

namespace orv_compile_hint {

// A const array at namespace scope is local to its file by default; the extern declarations in the
// header, seen first, make these visible to the other files.
const char kContinue[] =
    "the language has no 'continue': put a label at the end of the loop's body and jump to it "
    "('goto next; ... next: }'; in a for the step then runs), or put the rest of the body in an if";
const char kDo[] = "the language has no 'do ... while': write 'loop { ...; if (!(condition)) break; }'";
const char kSwitch[] =
    "the language has no 'switch': write 'select { case x == 1: S1 case x == 2: S2 default: S3 }'; "
    "each case has a condition of its own and runs one statement (a block for more), with no 'break'";
const char kCaseOutsideSelect[] =
    "'case' and 'default' belong inside 'select { ... }' (the language has no 'switch'), "
    "and 'default' must be its last clause";
// With hundredths, 1.50 is 150 and 2.00 is 200; their product 30000 has to be divided by 100 to
// give 300, which is 3.00.
const char kFloat[] =
    "the language has no floating point: 'int' (32-bit) is its only number type; "
    "keep fractions in fixed point, e.g. hundredths in an int";
const char kOtherType[] =
    "'int' is the only number type (besides classes and pointers): "
    "there is no char, short, long, bool, void or unsigned";
const char kTrueFalse[] = "the language has no 'true', 'false' or 'null': use 1 and 0";
const char kAndAssign[] = "the language has no '&=': write 'x = x & y;'";
const char kOrAssign[] = "the language has no '|=': write 'x = x | y;'";
// -1 has all 32 bits set, so the exclusive or flips each bit of x: 5 ^ -1 is -6.
const char kTilde[] = "the language has no '~': write 'x ^ -1' for the bitwise complement of x";
const char kArrow[] = "the language has no '->': '.' reaches members through a pointer too ('p.x' for a Point *p)";
const char kForDeclaration[] =
    "a 'for' cannot declare its variable: declare it before the loop ('int i;') "
    "and write 'for (i = 0; i < n; i++)'";
const char kPrefixIncrement[] =
    "the language has no prefix '++' or '--': write 'i++;' or 'i--;' as a statement of its own "
    "(their value is not the variable's), or 'i += 1;'";
const char kInitializer[] =
    "a declaration takes no initial value: declare first ('int x;'), then assign ('x = 0;'); "
    "global variables start at 0";
const char kPreprocessor[] =
    "the language has no preprocessor: use 'import \"file.orv\"' and 'const NAME = value;'";
const char kNewDelete[] =
    "the language has no 'new' or 'delete': declare arrays and records as global or local variables";
const char kAccess[] = "classes have no 'public' or 'private': they hold data members only";
const char kUtf8Source[] =
    "let orvc convert it with --utf8 ('orvc compile --utf8 FILE'; run takes it too), "
    "or save it as Shift-JIS once: 'iconv -f UTF-8 -t CP932 FILE > NEWFILE'";
const char kNotConvertible[] =
    "this character has no Shift-JIS (CP932) form, so the engine could not show it: replace it";

const char* ForToken(int token, const NameEntry* word) {
    switch (token) {
    case TK_CONTINUE: return kContinue;
    case TK_DO: return kDo;
    case TK_CASE:
    case TK_DEFAULT: return kCaseOutsideSelect;
    case TK_AND_ASSIGN: return kAndAssign;
    case TK_OR_ASSIGN: return kOrAssign;
    case TK_TILDE: return kTilde;
    case TK_ARROW: return kArrow;
    case TK_SHARP: return kPreprocessor;
    case TK_NEW:
    case TK_DELETE: return kNewDelete;
    case TK_PUBLIC:
    case TK_PRIVATE: return kAccess;
    // Words such as float or switch arrive as plain identifiers, so only their text tells them
    // apart; without a name-table entry there is no hint.
    case TK_IDENT: return word ? ForUndeclaredName(word->text) : nullptr;
    default: return nullptr;
    }
}

const char* ForUndeclaredName(const std::string& name) {
    // Case counts in the comparison, which is why null and NULL both have an entry while Null gets
    // no hint.
    static const struct {
        const char* name;
        const char* hint;
    } kNames[] = {
        {"float", kFloat},       {"double", kFloat},   {"char", kOtherType},  {"short", kOtherType},
        {"long", kOtherType},    {"bool", kOtherType}, {"void", kOtherType},  {"unsigned", kOtherType},
        {"true", kTrueFalse},    {"false", kTrueFalse}, {"null", kTrueFalse}, {"NULL", kTrueFalse},
        {"switch", kSwitch},
    };
    for (const auto& entry : kNames) {
        if (name == entry.name) return entry.hint;
    }
    return nullptr;
}

}  // namespace orv_compile_hint
