// One call of a script function of the plug-in: checks the argument count
// and that the engine handed over its manager before any argument is read,
// turns handles into objects, and reports the first failure as a warning
// box and a result code.
//
//   int ORV_CDECL Example(int argc, CScriptMachine* vm) {
//       NativeCall call("Example", argc, 2, vm);
//       CImage* image = call.Image(0);
//       const int x = call.Int(1);
//       if (!call.Ok()) return call.Code();
//       ...
//   }
//
// After a failure every accessor returns a neutral value, so a function can
// read all its arguments first and test once.
#pragma once

#include <string>

#include "CPlugInManager.h"
#include "draw_api.h"

namespace draw {

class NativeCall {
public:
    // needsManager: false for the few functions that work without one.
    NativeCall(const char* name, int argc, int expected, CScriptMachine* machine, bool needsManager = true);

    bool Ok() const { return code_ == kOk; }
    int Code() const { return code_; }
    const char* Name() const { return name_; }
    CPlugInManager* Manager() const;

    int Int(int index);
    // A string argument; a null address fails with kBadValue.
    const char* String(int index);
    // A pointer argument (where a result is written); null fails.
    void* Pointer(int index);
    // An image handle (the screen's too). *isScreen tells the back buffer.
    CImage* Image(int index, bool* isScreen = nullptr);
    // A font handle; *style receives its style bits.
    CFont* Font(int index, int* style);
    // The handle argument itself (for Free).
    int Handle(int index) { return Int(index); }

    // Enters a new object in the handle table and returns its handle; when
    // the table is full the object is destroyed and kFailed returned.
    int Keep(int kind, void* object, int style = 0);

    // Reports the failure (once) and returns its code.
    int Fail(int code, const char* text);
    int FailWith(int code, const char* text, const std::string& detail);

private:
    const char* name_;
    CScriptMachine* machine_;
    int code_ = kOk;
};

}  // namespace draw
