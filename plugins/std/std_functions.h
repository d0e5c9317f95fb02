// The script functions of orvstd.dll, one file per namespace. Each takes the
// argument count and the machine and returns a value or a result code
// (std_api.h); docs/standard-library.md describes them.
#pragma once

#include "CScriptMachine.h"

namespace orvstd {

// math_functions.cpp: Math
int ORV_CDECL MathSin(int argc, CScriptMachine* vm);
int ORV_CDECL MathCos(int argc, CScriptMachine* vm);
int ORV_CDECL MathAtan2(int argc, CScriptMachine* vm);
int ORV_CDECL MathSqrt(int argc, CScriptMachine* vm);
int ORV_CDECL MathAbs(int argc, CScriptMachine* vm);
int ORV_CDECL MathMin(int argc, CScriptMachine* vm);
int ORV_CDECL MathMax(int argc, CScriptMachine* vm);
int ORV_CDECL MathClamp(int argc, CScriptMachine* vm);
int ORV_CDECL MathDistance(int argc, CScriptMachine* vm);

// random_functions.cpp: Random
int ORV_CDECL RandomCreate(int argc, CScriptMachine* vm);
int ORV_CDECL RandomFree(int argc, CScriptMachine* vm);
int ORV_CDECL RandomSeed(int argc, CScriptMachine* vm);
int ORV_CDECL RandomGetSeed(int argc, CScriptMachine* vm);
int ORV_CDECL RandomNext(int argc, CScriptMachine* vm);
int ORV_CDECL RandomRange(int argc, CScriptMachine* vm);

// time_functions.cpp: Time
int ORV_CDECL TimeMillis(int argc, CScriptMachine* vm);
int ORV_CDECL TimeFrame(int argc, CScriptMachine* vm);
int ORV_CDECL TimeLocal(int argc, CScriptMachine* vm);

// text_functions.cpp: Text
int ORV_CDECL TextLength(int argc, CScriptMachine* vm);
int ORV_CDECL TextCopy(int argc, CScriptMachine* vm);
int ORV_CDECL TextAppend(int argc, CScriptMachine* vm);
int ORV_CDECL TextCompare(int argc, CScriptMachine* vm);
int ORV_CDECL TextFromNumber(int argc, CScriptMachine* vm);
int ORV_CDECL TextToNumber(int argc, CScriptMachine* vm);

// save_functions.cpp: Save
int ORV_CDECL SaveSetGame(int argc, CScriptMachine* vm);
int ORV_CDECL SaveWriteNumbers(int argc, CScriptMachine* vm);
int ORV_CDECL SaveReadNumbers(int argc, CScriptMachine* vm);
int ORV_CDECL SaveWriteText(int argc, CScriptMachine* vm);
int ORV_CDECL SaveReadText(int argc, CScriptMachine* vm);
int ORV_CDECL SaveExists(int argc, CScriptMachine* vm);
int ORV_CDECL SaveDelete(int argc, CScriptMachine* vm);

// debug_functions.cpp: Debug
int ORV_CDECL DebugPrint(int argc, CScriptMachine* vm);
int ORV_CDECL DebugPrintNumber(int argc, CScriptMachine* vm);
int ORV_CDECL DebugAssert(int argc, CScriptMachine* vm);

}  // namespace orvstd
