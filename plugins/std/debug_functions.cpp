// Debug: lines for the game maker, in debug.txt (the engine's log in the
// game's folder, opened and closed for every line like the engine does) and
// on standard output (the console of `orvc run`); and assertions.
#include <stdio.h>

#include <string>

#include "native_call.h"
#include "std_functions.h"
#include "std_state.h"

namespace orvstd {

namespace {

const char kNs[] = "Debug";
const char kLogName[] = "debug.txt";

void Emit(const std::string& line) {
    FILE* log = fopen(kLogName, "a");
    if (log != nullptr) {
        fprintf(log, "%s\n", line.c_str());
        fclose(log);
    }
    printf("%s\n", line.c_str());
    fflush(stdout);  // the engine's own output shares the stream
}

}  // namespace

int ORV_CDECL DebugPrint(int argc, CScriptMachine* vm) {
    NativeCall call(kNs, "Print", argc, 1, vm);
    const char* text = call.String(0);
    if (!call.Ok()) return call.Code();
    Emit(text);
    return kOk;
}

int ORV_CDECL DebugPrintNumber(int argc, CScriptMachine* vm) {
    NativeCall call(kNs, "PrintNumber", argc, 2, vm);
    const char* text = call.String(0);
    const int value = call.Int(1);
    if (!call.Ok()) return call.Code();
    Emit(std::string(text) + " " + std::to_string(value));
    return kOk;
}

// A condition that does not hold is written like a line of Debug::Print
// ("Debug::Assert : text") and shown in a "WARNING" box; the game goes on.
int ORV_CDECL DebugAssert(int argc, CScriptMachine* vm) {
    NativeCall call(kNs, "Assert", argc, 2, vm);
    const int condition = call.Int(0);
    const char* text = call.String(1);
    if (!call.Ok()) return call.Code();
    if (condition != 0) return 0;
    Emit(std::string(kNs) + "::Assert : " + text);
    Warn(kNs, "Assert", text);
    return 1;
}

}  // namespace orvstd
