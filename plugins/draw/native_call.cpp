/*
 * Carries one script call from argument checks to result code. The constructor tests the count and
 * the manager, the accessors read arguments and resolve handles through the shared table, and Fail
 * or FailWith records the first problem. Once code_ is set, the accessors stop reading from the
 * machine.
 */
#include "native_call.h"

#include "draw_messages.h"
#include "draw_state.h"

namespace draw {

NativeCall::NativeCall(const char* name, int argc, int expected, CScriptMachine* machine, bool needsManager)
    : name_(name), machine_(machine) {
    // Arguments that were not passed are words of the caller's own stack:
    // nothing is read when the count is wrong.
    if (argc != expected) {
        Warn(name_, draw_msg::kArgCount, false);
        code_ = kArgCount;
        return;
    }
    if (needsManager && State().manager == nullptr) {
        // The flag limits the warning to one, but each call still gets kNotReady.
        if (!State().notReadyShown) Warn(name_, draw_msg::kNotReady);
        State().notReadyShown = true;
        code_ = kNotReady;
    }
}

CPlugInManager* NativeCall::Manager() const { return State().manager; }

int NativeCall::Int(int index) { return Ok() ? machine_->GetArgInt(index) : 0; }

const char* NativeCall::String(int index) {
    if (!Ok()) return "";
    const char* text = machine_->GetArgString(index);
    if (text == nullptr) {
        Fail(kBadValue, draw_msg::kNoString);
        // An empty string rather than null, so callers can hold the result until they test Ok().
        return "";
    }
    return text;
}

void* NativeCall::Pointer(int index) {
    if (!Ok()) return nullptr;
    void* p = machine_->GetArgPointer(index);
    if (p == nullptr) Fail(kBadValue, draw_msg::kNoPointer);
    return p;
}

CImage* NativeCall::Image(int index, bool* isScreen) {
    if (isScreen != nullptr) *isScreen = false;
    if (!Ok()) return nullptr;
    const int handle = machine_->GetArgInt(index);
    HandleEntry* entry = State().handles.Find(handle);
    CImage* image = nullptr;
    if (entry != nullptr && entry->kind == kKindImage) image = static_cast<CImage*>(entry->object);
    if (entry != nullptr && entry->kind == kKindScreen) {
        // Fetched anew on each call, as the table keeps no pointer for the screen. A null back
        // buffer falls through to the bad handle failure below.
        image = Manager()->GetBackBuffer();
        if (isScreen != nullptr) *isScreen = true;
    }
    if (image == nullptr) FailWith(kBadHandle, draw_msg::kBadHandle, std::to_string(handle));
    return image;
}

CFont* NativeCall::Font(int index, int* style) {
    *style = 0;
    if (!Ok()) return nullptr;
    const int handle = machine_->GetArgInt(index);
    HandleEntry* entry = State().handles.Find(handle);
    // An image handle is refused here too, which makes the cast below valid.
    if (entry == nullptr || entry->kind != kKindFont) {
        FailWith(kBadHandle, draw_msg::kBadHandle, std::to_string(handle));
        return nullptr;
    }
    *style = entry->style;
    return static_cast<CFont*>(entry->object);
}

// Takes ownership of object whatever the outcome. It uses the manager when the table is full, so
// the call must have been made with needsManager.
int NativeCall::Keep(int kind, void* object, int style) {
    const int handle = State().handles.Add(kind, object, style);
    if (handle != 0) return handle;
    if (kind == kKindImage) Manager()->DestroyImage(static_cast<CImage*>(object));
    if (kind == kKindFont) Manager()->DestroyFont(static_cast<CFont*>(object));
    return Fail(kFailed, draw_msg::kTooMany);
}

int NativeCall::Fail(int code, const char* text) {
    // Later failures neither warn nor replace the code, so the script sees the first cause.
    if (Ok()) {
        Warn(name_, text);
        code_ = code;
    }
    return code_;
}

int NativeCall::FailWith(int code, const char* text, const std::string& detail) {
    if (Ok()) {
        WarnWith(name_, text, detail);
        code_ = code;
    }
    return code_;
}

}  // namespace draw
