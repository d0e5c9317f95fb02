// Text: Shift-JIS texts in script memory (sjis_text.h). A buffer the
// plug-in writes into always comes with its capacity in bytes, and nothing
// is written at or past it.
#include <string.h>

#include <string>

#include "native_call.h"
#include "sjis_text.h"
#include "std_functions.h"
#include "std_messages.h"

namespace orvstd {

namespace {

// Handed to every NativeCall below beside the function's own name; the plug-in registers these
// functions under the same word.
const char kNs[] = "Text";

}  // namespace

// Counts bytes up to the terminator, not characters: one double-byte Shift-JIS character adds 2.
int ORV_CDECL TextLength(int argc, CScriptMachine* vm) {
    NativeCall call(kNs, "Length", argc, 1, vm);
    const char* text = call.String(0);
    // The arguments are read first and checked once; strlen must not run on a text whose reading
    // failed.
    return call.Ok() ? static_cast<int>(strlen(text)) : call.Code();
}

// Replaces the contents of dst by writing from offset 0; the result is whatever PutText returns.
int ORV_CDECL TextCopy(int argc, CScriptMachine* vm) {
    NativeCall call(kNs, "Copy", argc, 3, vm);
    char* dst = static_cast<char*>(call.Pointer(0));
    const int capacity = call.Capacity(1);
    const char* src = call.String(2);
    if (!call.Ok()) return call.Code();
    const std::string copy(src);  // src may lie inside dst
    return PutText(dst, capacity, 0, copy.c_str());
}

// Appends by finding the end of the text in dst and writing from there, still bounded by the whole
// capacity.
int ORV_CDECL TextAppend(int argc, CScriptMachine* vm) {
    NativeCall call(kNs, "Append", argc, 3, vm);
    char* dst = static_cast<char*>(call.Pointer(0));
    const int capacity = call.Capacity(1);
    const char* src = call.String(2);
    if (!call.Ok()) return call.Code();
    const int length = LengthWithin(dst, capacity);
    // A negative length means no text was found within the capacity, so there is no end to append
    // at.
    if (length < 0) return call.Fail(kBadValue, std_msg::kNotText);
    // src may be dst itself: the first byte written would replace the terminator that ends src.
    const std::string copy(src);
    return PutText(dst, capacity, length, copy.c_str());
}

int ORV_CDECL TextCompare(int argc, CScriptMachine* vm) {
    NativeCall call(kNs, "Compare", argc, 2, vm);
    const char* a = call.String(0);
    const char* b = call.String(1);
    return call.Ok() ? CompareText(a, b) : call.Code();
}

int ORV_CDECL TextFromNumber(int argc, CScriptMachine* vm) {
    NativeCall call(kNs, "FromNumber", argc, 5, vm);
    char* dst = static_cast<char*>(call.Pointer(0));
    const int capacity = call.Capacity(1);
    const int value = call.Int(2), width = call.Int(3), flags = call.Int(4);
    if (!call.Ok()) return call.Code();
    // Widths 0 to kMaxWidth are accepted, both ends included; one flag bit outside kAllNumberFlags
    // refuses the call before dst is touched.
    if (width < 0 || width > kMaxWidth || (flags & ~kAllNumberFlags) != 0) {
        return call.Fail(kBadValue, std_msg::kBadFormat);
    }
    const int length = FormatNumber(dst, capacity, value, width, flags);
    return length >= 0 ? length : call.Fail(kTooSmall, std_msg::kTooSmall);
}

// Returns ParseNumber's result; out is written only when that is positive, so otherwise the
// script's variable keeps its old value.
int ORV_CDECL TextToNumber(int argc, CScriptMachine* vm) {
    NativeCall call(kNs, "ToNumber", argc, 2, vm);
    const char* text = call.String(0);
    void* out = call.Pointer(1);
    if (!call.Ok()) return call.Code();
    int value = 0;
    const int used = ParseNumber(text, &value);
    if (used > 0) memcpy(out, &value, sizeof value);  // no alignment promise
    return used;
}

}  // namespace orvstd
