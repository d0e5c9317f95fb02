// The English explanations of the compile messages, for the tools'
// console. Kept apart from the hints: the compiler inside the engine needs
// the hints' texts, only the tools need this table.
#include "script/compiler/compile_explanations.h"

#include <string.h>

#include "script/compiler/compiler_messages.h"

namespace {

namespace msg = orv_compiler_msg;

// How a message is put together: the constant alone, or with a subject (a
// name, a path, an operator) before it, after it, or between two parts.
enum Shape { kExact, kSubjectFirst, kSubjectLast, kSubjectBetween };

// One row of the table: how to recognise a message and what to tell the user about it. Which of
// head and tail is set depends on shape, and the unused one is null, so code must look at shape
// before it reads either.
struct Explanation {
    // Two names joined by '+' when the message is built from two constants;
    // ExplainedCompileMessages takes them apart again.
    const char* id;      // the constant's name
    Shape shape;
    const char* head;    // kExact, kSubjectLast, kSubjectBetween: the text before the subject
    const char* tail;    // kSubjectFirst, kSubjectBetween: the text after it
    // Returned to the caller as it stands; the subject found in the message is not inserted.
    const char* english;
};

// The macros write the constant's name once and use it both as the id string and as the text, so
// the two cannot drift apart and a renamed constant stops the build. EXACT(kBadBreak, ...) becomes
// {"kBadBreak", kExact, msg::kBadBreak, nullptr, ...}.
#define EXACT(name, text) {#name, kExact, msg::name, nullptr, text}
// For messages that begin with the subject: the constant goes into tail, and head stays null.
#define SUBJECT_FIRST(name, text) {#name, kSubjectFirst, nullptr, msg::name, text}
// The mirror case: the constant goes into head, the subject runs to the end of the message, and
// tail stays null.
#define SUBJECT_LAST(name, text) {#name, kSubjectLast, msg::name, nullptr, text}
// Takes two constants, so the id holds both names, as in "kImportPrefix+kImportFileNotFound". Both
// arguments must be names in msg; the row whose head is a plain quotation mark is therefore
// written out by hand, with only its one constant in the id.
#define BETWEEN(head, tail, text) {#head "+" #tail, kSubjectBetween, msg::head, msg::tail, text}

// Searched from top to bottom by ExplainCompileMessage. The grouping is for readers: order matters
// only when two rows fit a message with the same number of bytes, and then the earlier one wins. A
// new message needs a row here with the shape in which the compiler really builds it, or it gets
// no explanation.
const Explanation kExplanations[] = {
    // Declarations.
    EXACT(kArraySizeNotConstant, "the array size is not a constant (a number or a const, not negative)"),
    EXACT(kArrayDeclMissingBracket, "']' is missing after the array size"),
    EXACT(kDataSizeUndetermined, "the array's element type has no size (a class without members)"),
    EXACT(kInvalidVariableName, "a variable name is missing or invalid in this declaration"),
    EXACT(kZeroSizeArray, "a global array of size 0"),
    EXACT(kSemicolonAfterComma, "';' right after ',' in a global declaration"),
    EXACT(kMissingSemicolonGlobal, "the global declaration does not end with ';'"),
    EXACT(kLocalSizeUndetermined, "a local variable or parameter whose type has no size (an array of 0 elements, "
                                  "an empty class)"),
    EXACT(kCommaPositionWrong, "',' with nothing after it in a declaration or parameter list"),
    EXACT(kUndeclaredTypeName, "a parameter must start with a type: 'int' or a class name"),
    EXACT(kBadParameterPart, "the parameter list is malformed: ',' or ')' must follow a parameter"),
    EXACT(kClassParameter, "a class cannot be a parameter (every argument is one 32-bit word): take a pointer, "
                           "'Point *p', and pass '&s'"),
    SUBJECT_FIRST(kVariableAlreadyDeclared, "this name is already declared (blocks open no scope: a function "
                                            "declares each name once)"),
    EXACT(kConstNameNotIdentifier, "'const' must be followed by a name"),
    EXACT(kConstInitializerMissing, "'=' and a value are missing in the const declaration"),
    EXACT(kInitializerNotConstant, "the const's value is not a constant expression"),
    EXACT(kMissingSemicolon, "';' is missing"),
    EXACT(kClassNameNotIdentifier, "'class' must be followed by a name"),
    EXACT(kClassNeedsBrace, "'{' is missing after the class name"),
    SUBJECT_FIRST(kClassAlreadyDeclared, "a class of this name is already declared"),
    EXACT(kMemberSizeUndetermined, "a member whose type has no size (a class cannot hold itself: use a pointer)"),
    SUBJECT_FIRST(kMemberAlreadyDeclared, "the class already has a member of this name"),
    EXACT(kInvalidComma, "';' right after ',' in a member declaration"),
    EXACT(kClassNeedsCloseBrace, "the class is not closed with '}' (a class holds member declarations only)"),
    EXACT(kClassNeedsSemicolon, "';' is missing after the class's closing '}'"),
    EXACT(kArrayTooLarge, "the array or class is too large"),
    // Expressions.
    EXACT(kAssignRightBad, "nothing valid after '='"),
    EXACT(kMulAssignRightBad, "nothing valid after '*='"),
    EXACT(kDivAssignRightBad, "nothing valid after '/='"),
    EXACT(kModAssignRightBad, "nothing valid after '%='"),
    EXACT(kAddAssignRightBad, "nothing valid after '+='"),
    EXACT(kSubAssignRightBad, "nothing valid after '-='"),
    EXACT(kShlAssignRightBad, "nothing valid after '<<='"),
    EXACT(kShrAssignRightBad, "nothing valid after '>>='"),
    EXACT(kXorAssignRightBad, "nothing valid after '^='"),
    EXACT(kClassInMul, "a class value cannot be used with '*'"),
    EXACT(kClassInDiv, "a class value cannot be used with '/'"),
    EXACT(kClassInMod, "a class value cannot be used with '%'"),
    EXACT(kClassInShl, "a class value cannot be used with '<<'"),
    EXACT(kClassInShr, "a class value cannot be used with '>>'"),
    EXACT(kClassInLt, "a class value cannot be used with '<'"),
    EXACT(kClassInLe, "a class value cannot be used with '<='"),
    EXACT(kClassInGt, "a class value cannot be used with '>'"),
    EXACT(kClassInGe, "a class value cannot be used with '>='"),
    EXACT(kClassInEq, "a class value cannot be used with '=='"),
    EXACT(kClassInNe, "a class value cannot be used with '!='"),
    EXACT(kClassInAnd, "a class value cannot be used with '&'"),
    EXACT(kClassInXor, "a class value cannot be used with '^'"),
    EXACT(kClassInOr, "a class value cannot be used with '|'"),
    EXACT(kClassInLogAnd, "a class value cannot be used with '&&'"),
    EXACT(kClassInLogOr, "a class value cannot be used with '||'"),
    EXACT(kClassInAdd, "a class value cannot be used with '+'"),
    EXACT(kClassInSub, "a class value cannot be used with '-'"),
    EXACT(kPrefixOperandBad, "a prefix operator ('!', '-', '+', '&', '*') without an operand"),
    EXACT(kAddressOfConstant, "'&' or '*' applied to a constant"),
    EXACT(kMissingCloseParen, "')' is missing for a '('"),
    SUBJECT_LAST(kUndefinedVariable, "undefined variable (from here on it is taken as an int local of the "
                                     "function)"),
    EXACT(kMalformedNativeCall, "malformed native call: write Namespace::Function(arguments)"),
    {"kNamespaceCalledAsFunction", kSubjectBetween, "\"", msg::kNamespaceCalledAsFunction,
     "this name is a namespace and cannot be called as a function"},
    EXACT(kIndexBaseNotArray, "'[ ]' after something that is neither an array nor a pointer"),
    EXACT(kIndexNotInteger, "the index is not an int"),
    EXACT(kArrayNotClosed, "']' is missing after the index"),
    EXACT(kExpressionBad, "invalid or missing expression"),
    SUBJECT_FIRST(kNotAClass, "'.' after a variable that is not a class (record)"),
    EXACT(kMemberNameNotIdentifier, "'.' must be followed by a member name"),
    SUBJECT_FIRST(kMemberNotFound, "the class has no member of this name"),
    EXACT(kIncDecOnClassOrArray, "'++' or '--' on a class or an array"),
    EXACT(kCommaWithoutArgument, "',' where an argument should be"),
    EXACT(kBadCallParameters, "malformed argument list: an argument must be followed by ',' or ')'"),
    EXACT(kArrayArgument, "a whole array cannot be passed: pass its address, 'f(&a)' or 'f(&a[0])'"),
    EXACT(kRecordArgument, "a class value cannot be passed (only its first word would arrive): pass its address, "
                           "'f(&s)', to a pointer parameter"),
    EXACT(kArgumentOmitted, "')' right after ',' in a call: an argument is missing"),
    SUBJECT_FIRST(kRightOperandMissing, "the operator has no valid right operand"),
    SUBJECT_FIRST(kLeftOperandMissing, "the operator has no valid left operand"),
    // Statements.
    EXACT(kGotoNotLabel, "'goto' must be followed by a label name"),
    EXACT(kBlockNotClosed, "the block is not closed with '}' (or a statement in it is not valid)"),
    EXACT(kBadBreak, "'break' outside loop, while and for"),
    EXACT(kSuspendSemicolon, "';' is missing after 'suspend'"),
    EXACT(kReturnValueBad, "invalid value after 'return'"),
    EXACT(kReturnSemicolon, "';' is missing after the returned value"),
    SUBJECT_FIRST(kLabelAlreadyDefined, "this label is already defined in the function"),
    EXACT(kStatementSemicolon, "';' is missing at the end of the statement"),
    EXACT(kIfOpenParen, "'(' is missing after 'if'"),
    EXACT(kIfConditionBad, "invalid or missing condition after 'if ('"),
    EXACT(kIfCloseParen, "')' is missing after the if's condition"),
    EXACT(kWhileOpenParen, "'(' is missing after 'while'"),
    EXACT(kWhileConditionBad, "invalid or missing condition after 'while ('"),
    EXACT(kWhileCloseParen, "')' is missing after the while's condition"),
    EXACT(kForOpenParen, "'(' is missing after 'for'"),
    EXACT(kForSemicolon, "';' is missing after the for's condition"),
    EXACT(kForCloseParen, "')' is missing after the for's step"),
    EXACT(kSelectOpenBrace, "'{' is missing after 'select'"),
    EXACT(kSelectCloseBrace, "the select is not closed with '}' (only case clauses and a last default clause "
                             "go inside)"),
    EXACT(kCaseConditionBad, "invalid or missing condition after 'case'"),
    EXACT(kCaseColon, "':' is missing after the case's condition"),
    EXACT(kDefaultColon, "':' is missing after 'default'"),
    EXACT(kLoopsTooDeep, "loops nested more than 32 deep"),
    EXACT(kNestingTooDeep, "statements or expressions nested too deep"),
    // Functions, files, imports and linking.
    SUBJECT_FIRST(kFileNotFound, "the source file cannot be opened"),
    EXACT(kFileScopeGarbage, "outside functions only const, class, global variables, function, import and "
                             "importDll may stand; compiling stopped here"),
    EXACT(kImportNotString, "'import' must be followed by a file name in quotes"),
    BETWEEN(kImportPrefix, kImportFileNotFound, "the imported file cannot be opened (its path is relative to the "
                                                "importing file)"),
    EXACT(kImportDllNotString, "'importDll' must be followed by a DLL name in quotes"),
    BETWEEN(kImportDllPrefix, kImportDllNotLoaded, "the plug-in DLL cannot be found, loaded or registered: the game "
                                                   "would not start, and the names it registers cannot be checked"),
    SUBJECT_FIRST(kUnregisteredFunction, "unknown native function: neither the engine nor an imported plug-in DLL "
                                         "registers it"),
    SUBJECT_FIRST(kUnregisteredNamespace, "unknown namespace: neither the engine nor an imported plug-in DLL "
                                          "registers it"),
    EXACT(kFunctionNameExpected, "'function' must be followed by the function's name"),
    EXACT(kFunctionNoOpenParen, "'(' is missing after the function's name"),
    SUBJECT_FIRST(kFunctionExists, "a function of this name is already defined"),
    EXACT(kFunctionNoCloseParen, "')' is missing after the parameters"),
    EXACT(kFunctionNoOpenBrace, "'{' is missing before the function's body"),
    EXACT(kFunctionNoCloseBrace, "the function's body does not end with '}': the statement here is not valid"),
    BETWEEN(kLocalLabelPrefix, kLocalLabelUnresolved, "goto to a label that the function does not define"),
    BETWEEN(kFunctionPrefix, kArgumentCountDiffers, "the call passes another number of arguments than the "
                                                    "function has parameters"),
    BETWEEN(kFunctionQuotePrefix, kFunctionUnresolved, "the function is called but never defined (every program "
                                                       "needs 'function main()')"),
    // Code generation, the driver, source text.
    EXACT(kNotAnLvalue, "cannot assign to this expression (it has no address)"),
    EXACT(kProgramTooLarge, "the program is too large"),
    EXACT(kSourceWouldBeOverwritten, "the source's extension is .ac: the compiled program would overwrite it"),
    EXACT(kSourceIsUtf8, "the source file is UTF-8; the compiler reads Shift-JIS (CP932)"),
    EXACT(kSourceNotConvertible, "a character of this UTF-8 source has no Shift-JIS (CP932) form"),
};

#undef EXACT
#undef SUBJECT_FIRST
#undef SUBJECT_LAST
#undef BETWEEN

// A text shorter than part is no problem: compare then looks at the bytes there are and finds them
// unequal. An empty part matches every text.
bool StartsWith(const std::string& text, const char* part) { return text.compare(0, strlen(part), part) == 0; }

// Compares bytes, not characters, so message and part must be in the same encoding to match.
bool EndsWith(const std::string& text, const char* part) {
    const size_t n = strlen(part);
    // The size test has to come first: with a text of 3 bytes and a part of 5, the unsigned
    // difference would wrap to a huge position and compare would throw std::out_of_range.
    return text.size() >= n && text.compare(text.size() - n, n, part) == 0;
}

// How many bytes of message the explanation's fixed parts account for; -1
// when it does not fit the message.
long Fit(const Explanation& e, const std::string& message) {
    switch (e.shape) {
    // The whole message counts as fixed text. The other shapes need at least one byte of subject
    // and so score less than the full size, which means an exact match wins over any of them.
    case kExact: return message == e.head ? static_cast<long>(message.size()) : -1;
    case kSubjectFirst:
        // The size must be strictly greater, so that at least one byte is left for the subject: a
        // message equal to the tail alone does not fit. For a 20-byte tail, a message of 21 bytes
        // or more that ends with it scores 20, however long the subject is.
        return message.size() > strlen(e.tail) && EndsWith(message, e.tail) ? static_cast<long>(strlen(e.tail)) : -1;
    case kSubjectLast:
        // The same rule from the other end: the message must start with head and have at least one
        // byte after it.
        return message.size() > strlen(e.head) && StartsWith(message, e.head) ? static_cast<long>(strlen(e.head)) : -1;
    case kSubjectBetween: {
        // Head and tail are counted together, so a row with two matching parts can beat a row that
        // knows only one of them. A head of 1 byte and a tail of 20 score 21, against 20 for a row
        // with the same tail alone.
        const size_t fixed = strlen(e.head) + strlen(e.tail);
        // The length test also keeps the two parts from sharing bytes. With a head of 4 and a tail
        // of 6, a message of 8 bytes could start with one and end with the other by overlapping;
        // it is refused, and 11 bytes is the least that fits.
        if (message.size() <= fixed || !StartsWith(message, e.head) || !EndsWith(message, e.tail)) return -1;
        return static_cast<long>(fixed);
    }
    }
    // Each of the four shapes returns inside the switch; a shape added without a case of its own
    // would end up here and match nothing.
    return -1;
}

}  // namespace

// Scores every row with Fit and returns the English text of the best one, or an empty string when
// no row fits, so callers can tell an unknown message by an empty result. If a message ends with
// both a 14-byte and a 20-byte tail, those rows score 14 and 20, and the second is returned
// wherever it stands in the table.
std::string ExplainCompileMessage(const std::string& message) {
    // The message that the most fixed text explains: "xメンバが見つかりませんでした"
    // also ends like "xが見つかりませんでした", but the member's text is longer.
    const Explanation* best = nullptr;
    // The same value Fit returns for a row that does not match, so such a row can never be taken
    // and best stays null until something fits.
    long bestFit = -1;
    for (const Explanation& e : kExplanations) {
        const long fit = Fit(e, message);
        // Strictly greater: on a tie the row found first is kept.
        if (fit > bestFit) {
            best = &e;
            bestFit = fit;
        }
    }
    // The null test covers a message without a matching row. The text is copied into a new string
    // that the caller owns.
    return best ? best->english : std::string();
}

// Lists the names of the constants the table covers, in table order, so that they can be compared
// with the messages that exist. Nothing is sorted or made unique: a constant used by two rows
// would be listed twice.
std::vector<std::string> ExplainedCompileMessages() {
    std::vector<std::string> names;
    for (const Explanation& e : kExplanations) {
        const std::string id = e.id;
        // A '+' cannot be part of a C++ identifier, so finding one means the row joins two
        // constants.
        const size_t plus = id.find('+');
        if (plus == std::string::npos) {
            names.push_back(id);
        } else {
            // For "kImportPrefix+kImportFileNotFound" plus is 13: the first 13 characters are one
            // name, and the other starts at 14, past the sign. Only the first '+' is split, so an
            // id may hold two names at the most.
            names.push_back(id.substr(0, plus));
            names.push_back(id.substr(plus + 1));
        }
    }
    return names;
}
