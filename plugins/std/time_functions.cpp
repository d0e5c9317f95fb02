// Time: the game's clock and the local date and time. Game time comes from
// a timer the engine makes on its frame clock: it counts from the game's
// start and moves once per frame, so every call within one frame reads the
// same value.
#include <string.h>

#include "native_call.h"
#include "std_functions.h"
#include "std_messages.h"
#include "std_os.h"
#include "std_state.h"

namespace orvstd {

namespace {

const char kNs[] = "Time";
const int kFramesPerSecond = 60;

// Milliseconds since the start, or a result code (after reporting).
int64_t GameMillis(NativeCall& call) {
    if (!call.Ok()) return call.Code();
    if (State().timer == nullptr) return call.Fail(kFailed, std_msg::kTimerFailed);
    return State().timer->Elapsed();
}

}  // namespace

int ORV_CDECL TimeMillis(int argc, CScriptMachine* vm) {
    NativeCall call(kNs, "Millis", argc, 0, vm, true);
    const int64_t ms = GameMillis(call);
    return call.Ok() ? static_cast<int>(ms & 0x7FFFFFFF) : call.Code();
}

int ORV_CDECL TimeFrame(int argc, CScriptMachine* vm) {
    NativeCall call(kNs, "Frame", argc, 0, vm, true);
    const int64_t ms = GameMillis(call);
    if (!call.Ok()) return call.Code();
    // Frames of 1/60 s on the frame clock, to the nearest: a frame's clock
    // is latched a little after its 16 or 17 ms slot begins.
    return static_cast<int>(((ms * kFramesPerSecond + 500) / 1000) & 0x7FFFFFFF);
}

int ORV_CDECL TimeLocal(int argc, CScriptMachine* vm) {
    NativeCall call(kNs, "Local", argc, 2, vm);
    void* out = call.Pointer(0);
    const int capacity = call.Capacity(1);
    if (!call.Ok()) return call.Code();
    const LocalDateTime now = LocalNow();
    const int count = capacity < 7 ? capacity : 7;
    for (int i = 0; i < count; ++i) {
        const int32_t word = now.field[i];
        memcpy(static_cast<char*>(out) + 4 * i, &word, sizeof word);  // no alignment promise
    }
    return count;
}

}  // namespace orvstd
