// Texts of the compile diagnostics. They are the system's own texts and
// reach "script_error.txt" as Shift-JIS bytes; the definitions live in
// compiler_messages.cpp, which is compiled with the CP932 execution charset.
#pragma once

namespace orv_compiler_msg {

// Declarations, types and symbol tables.
extern const char kArraySizeNotConstant[];
extern const char kArrayDeclMissingBracket[];
extern const char kDataSizeUndetermined[];
extern const char kInvalidVariableName[];
extern const char kZeroSizeArray[];
extern const char kSemicolonAfterComma[];
extern const char kMissingSemicolonGlobal[];
extern const char kLocalSizeUndetermined[];
extern const char kCommaPositionWrong[];
extern const char kUndeclaredTypeName[];
extern const char kBadParameterPart[];
extern const char kClassParameter[];
extern const char kVariableAlreadyDeclared[];   // after the name
extern const char kConstNameNotIdentifier[];
extern const char kConstInitializerMissing[];
extern const char kInitializerNotConstant[];
extern const char kMissingSemicolon[];
extern const char kClassNameNotIdentifier[];
extern const char kClassNeedsBrace[];
extern const char kClassAlreadyDeclared[];      // after the name
extern const char kMemberSizeUndetermined[];
extern const char kMemberAlreadyDeclared[];     // after the name
extern const char kInvalidComma[];
extern const char kClassNeedsCloseBrace[];
extern const char kClassNeedsSemicolon[];
extern const char kArrayTooLarge[];

// Expressions.
extern const char kAssignRightBad[];
extern const char kMulAssignRightBad[];
extern const char kDivAssignRightBad[];
extern const char kModAssignRightBad[];
extern const char kAddAssignRightBad[];
extern const char kSubAssignRightBad[];
extern const char kShlAssignRightBad[];
extern const char kShrAssignRightBad[];
extern const char kXorAssignRightBad[];
extern const char kClassInMul[];
extern const char kClassInDiv[];
extern const char kClassInMod[];
extern const char kClassInShl[];
extern const char kClassInShr[];
extern const char kClassInLt[];
extern const char kClassInLe[];
extern const char kClassInGt[];
extern const char kClassInGe[];
extern const char kClassInEq[];
extern const char kClassInNe[];
extern const char kClassInAnd[];
extern const char kClassInXor[];
extern const char kClassInOr[];
extern const char kClassInLogAnd[];
extern const char kClassInLogOr[];
extern const char kClassInAdd[];
extern const char kClassInSub[];
extern const char kPrefixOperandBad[];
extern const char kAddressOfConstant[];
extern const char kMissingCloseParen[];
extern const char kUndefinedVariable[];         // before the name
extern const char kMalformedNativeCall[];
extern const char kNamespaceCalledAsFunction[]; // after a quote and the key
extern const char kIndexBaseNotArray[];
extern const char kIndexNotInteger[];
extern const char kArrayNotClosed[];
extern const char kExpressionBad[];
extern const char kNotAClass[];                 // after the name
extern const char kMemberNameNotIdentifier[];
extern const char kMemberNotFound[];            // after the member name
extern const char kIncDecOnClassOrArray[];
extern const char kCommaWithoutArgument[];
extern const char kBadCallParameters[];
extern const char kArrayArgument[];
extern const char kRecordArgument[];
extern const char kArgumentOmitted[];
extern const char kRightOperandMissing[];       // after the operator
extern const char kLeftOperandMissing[];        // after the operator

// Statements.
extern const char kGotoNotLabel[];
extern const char kBlockNotClosed[];
extern const char kBadBreak[];
extern const char kSuspendSemicolon[];
extern const char kReturnValueBad[];
extern const char kReturnSemicolon[];
extern const char kLabelAlreadyDefined[];       // after the name
extern const char kStatementSemicolon[];
extern const char kIfOpenParen[];
extern const char kIfConditionBad[];
extern const char kIfCloseParen[];
extern const char kWhileOpenParen[];
extern const char kWhileConditionBad[];
extern const char kWhileCloseParen[];
extern const char kForOpenParen[];
extern const char kForSemicolon[];
extern const char kForCloseParen[];
extern const char kSelectOpenBrace[];
extern const char kSelectCloseBrace[];
extern const char kCaseConditionBad[];
extern const char kCaseColon[];
extern const char kDefaultColon[];
extern const char kLoopsTooDeep[];

// Functions, files, imports and linking.
extern const char kFileNotFound[];              // after the path
extern const char kFileScopeGarbage[];
extern const char kImportNotString[];
extern const char kImportPrefix[];              // then the text
extern const char kImportFileNotFound[];        // after the text
extern const char kImportDllNotString[];
extern const char kImportDllPrefix[];           // then the DLL's name, then:
extern const char kImportDllNotLoaded[];
extern const char kUnregisteredFunction[];      // after Namespace::Function
extern const char kUnregisteredNamespace[];     // after the namespace's name
extern const char kFunctionNameExpected[];
extern const char kFunctionNoOpenParen[];
extern const char kFunctionExists[];            // after the name
extern const char kFunctionNoCloseParen[];
extern const char kFunctionNoOpenBrace[];
extern const char kFunctionNoCloseBrace[];
extern const char kLocalLabelPrefix[];          // then the name
extern const char kLocalLabelUnresolved[];      // after the name
extern const char kFunctionPrefix[];            // "関数", then the name
extern const char kArgumentCountDiffers[];      // after the name
extern const char kFunctionQuotePrefix[];       // "関数\"", then the name
extern const char kFunctionUnresolved[];        // after the name

// Code generation.
extern const char kNotAnLvalue[];
extern const char kProgramTooLarge[];

// Driver.
extern const char kSourceWouldBeOverwritten[];

}  // namespace orv_compiler_msg

namespace orv_compiler_msg {
extern const char kNestingTooDeep[];
// Source text.
extern const char kSourceIsUtf8[];
extern const char kSourceNotConvertible[];
}
