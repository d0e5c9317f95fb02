#include "native_call.h"

#include "std_messages.h"
#include "std_state.h"

namespace orvstd {

NativeCall::NativeCall(const char* ns, const char* name, int argc, int expected, CScriptMachine* machine,
                       bool needsManager)
    : ns_(ns), name_(name), machine_(machine) {
    // Arguments that were not passed are words of the caller's own stack:
    // nothing is read when the count is wrong.
    if (argc != expected) {
        Warn(ns_, name_, std_msg::kArgCount, false);
        code_ = kArgCount;
        return;
    }
    if (needsManager && State().manager == nullptr) {
        // Without the engine (a tool running the program) every call would
        // otherwise stop on a box.
        if (!State().notReadyShown) Warn(ns_, name_, std_msg::kNotReady);
        State().notReadyShown = true;
        code_ = kNotReady;
    }
}

int NativeCall::Int(int index) { return Ok() ? machine_->GetArgInt(index) : 0; }

const char* NativeCall::String(int index) {
    if (!Ok()) return "";
    const char* text = machine_->GetArgString(index);
    if (text == nullptr) {
        Fail(kBadValue, std_msg::kNoString);
        return "";
    }
    return text;
}

void* NativeCall::Pointer(int index) {
    if (!Ok()) return nullptr;
    void* p = machine_->GetArgPointer(index);
    if (p == nullptr) Fail(kBadValue, std_msg::kNoPointer);
    return p;
}

int NativeCall::Capacity(int index) {
    const int capacity = Int(index);
    if (Ok() && capacity < 1) Fail(kBadValue, std_msg::kBadSize);
    return Ok() ? capacity : 0;
}

int NativeCall::Fail(int code, const char* text) {
    if (Ok()) {
        Warn(ns_, name_, text);
        code_ = code;
    }
    return code_;
}

}  // namespace orvstd
