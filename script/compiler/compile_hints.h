// Hints that the tools show beside a compile error: they name a construct
// the language lacks (or a source in the wrong encoding) with what to
// write instead. None of this reaches "script_error.txt". The English
// explanations of the messages are in compile_explanations.h.
#pragma once

#include <string>
#include <vector>

#include "script/compiler/name_table.h"

namespace orv_compile_hint {

extern const char kContinue[];
extern const char kDo[];
extern const char kSwitch[];
extern const char kCaseOutsideSelect[];
extern const char kFloat[];
extern const char kOtherType[];
extern const char kTrueFalse[];
extern const char kAndAssign[];
extern const char kOrAssign[];
extern const char kTilde[];
extern const char kArrow[];
extern const char kForDeclaration[];
extern const char kPrefixIncrement[];
extern const char kInitializer[];
extern const char kPreprocessor[];
extern const char kNewDelete[];
extern const char kAccess[];
extern const char kUtf8Source[];
extern const char kNotConvertible[];

// The hint for an error met while token (a token kind) is current; word:
// the token's name-table entry for a word (null otherwise). Null when the
// token says nothing.
const char* ForToken(int token, const NameEntry* word);
// The hint for a name used as a variable that nothing declares (float,
// true, ...); null for other names.
const char* ForUndeclaredName(const std::string& name);

}  // namespace orv_compile_hint
