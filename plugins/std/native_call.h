// One call of a script function of the plug-in: checks the argument count
// (and, for the few functions that need the engine, that the manager was
// handed over) before any argument is read, reads the arguments, and
// reports the first failure as a warning box and a result code.
//
//   int ORV_CDECL Example(int argc, CScriptMachine* vm) {
//       NativeCall call("Text", "Example", argc, 2, vm);
//       const char* text = call.String(0);
//       const int n = call.Int(1);
//       if (!call.Ok()) return call.Code();
//       ...
//   }
//
// After a failure every accessor returns a neutral value, so a function can
// read all its arguments first and test once.
#pragma once

#include "CScriptMachine.h"
#include "std_api.h"

namespace orvstd {

class NativeCall {
public:
    NativeCall(const char* ns, const char* name, int argc, int expected, CScriptMachine* machine,
               bool needsManager = false);

    bool Ok() const { return code_ == kOk; }
    int Code() const { return code_; }

    int Int(int index);
    // A string argument; a null address fails with kBadValue.
    const char* String(int index);
    // The address of script memory (a variable or an array); null fails.
    void* Pointer(int index);
    // A buffer's capacity in bytes or words: 1 or more, else kBadValue.
    int Capacity(int index);

    // Reports the failure (the first one only) and returns its code.
    int Fail(int code, const char* text);

private:
    const char* ns_;
    const char* name_;
    CScriptMachine* machine_;
    int code_ = kOk;
};

}  // namespace orvstd
