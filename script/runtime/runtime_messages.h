// Texts of the script runtime (Shift-JIS bytes, defined in
// runtime_messages.cpp, which is compiled with the CP932 execution charset).
#pragma once

extern const char kMsgStackFault[];         // invalid stack or frame position
extern const char kMsgDivisionByZero[];     // division by zero
extern const char kMsgStackMismatch[];      // host call left SP elsewhere
extern const char kMsgInvalidInstruction[]; // opcode outside the instruction set
extern const char kMsgOutOfMemory[];        // no memory left to decode the code to run
extern const char kFmtNamespaceMissing[];   // "%s" + not found
extern const char kFmtFunctionMissing[];    // "%s::%s" + not found
extern const char kFmtNestedMissing[];      // "namespace %s" + not found
extern const char kFmtProgramDamaged[];     // "CScriptEngine : %s : " + damaged program file
extern const char kMsgNoCompiler[];         // Compile on an engine without a compiler
