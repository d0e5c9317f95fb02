// Math: integer maths with stated scales (fixed_math.h).
#include "fixed_math.h"
#include "native_call.h"
#include "std_functions.h"
#include "std_messages.h"

namespace orvstd {

namespace {

const char kNs[] = "Math";

}  // namespace

int ORV_CDECL MathSin(int argc, CScriptMachine* vm) {
    NativeCall call(kNs, "Sin", argc, 1, vm);
    const int angle = call.Int(0);
    // Every angle is accepted, since Sine reduces it modulo 4096: -1024 becomes 3072 and gives
    // -4096.
    return call.Ok() ? Sine(angle) : call.Code();
}

int ORV_CDECL MathCos(int argc, CScriptMachine* vm) {
    NativeCall call(kNs, "Cos", argc, 1, vm);
    const int angle = call.Int(0);
    return call.Ok() ? Cosine(angle) : call.Code();
}

int ORV_CDECL MathAtan2(int argc, CScriptMachine* vm) {
    NativeCall call(kNs, "Atan2", argc, 2, vm);
    const int y = call.Int(0), x = call.Int(1);
    return call.Ok() ? Atan2(y, x) : call.Code();
}

int ORV_CDECL MathSqrt(int argc, CScriptMachine* vm) {
    NativeCall call(kNs, "Sqrt", argc, 1, vm);
    const int n = call.Int(0);
    if (!call.Ok()) return call.Code();
    // Tested before the cast: -1 as uint64_t would be 2^64 - 1, whose root 4294967295 does not fit
    // an int.
    if (n < 0) return call.Fail(kBadValue, std_msg::kNegative);
    // The root of an int is at most 46340, so the cast loses nothing.
    return static_cast<int>(Isqrt(static_cast<uint64_t>(n)));
}

int ORV_CDECL MathAbs(int argc, CScriptMachine* vm) {
    NativeCall call(kNs, "Abs", argc, 1, vm);
    const int v = call.Int(0);
    return call.Ok() ? Abs(v) : call.Code();
}

int ORV_CDECL MathMin(int argc, CScriptMachine* vm) {
    NativeCall call(kNs, "Min", argc, 2, vm);
    const int a = call.Int(0), b = call.Int(1);
    if (!call.Ok()) return call.Code();
    return a < b ? a : b;
}

int ORV_CDECL MathMax(int argc, CScriptMachine* vm) {
    NativeCall call(kNs, "Max", argc, 2, vm);
    const int a = call.Int(0), b = call.Int(1);
    // Stops here after a failure, when a and b may be the neutral 0 and not the script's numbers.
    if (!call.Ok()) return call.Code();
    return a > b ? a : b;
}

int ORV_CDECL MathClamp(int argc, CScriptMachine* vm) {
    NativeCall call(kNs, "Clamp", argc, 3, vm);
    const int v = call.Int(0), lo = call.Int(1), hi = call.Int(2);
    if (!call.Ok()) return call.Code();
    // Limits in the wrong order are refused, not swapped; equal limits are allowed and give that
    // one value.
    if (lo > hi) return call.Fail(kBadValue, std_msg::kBadRange);
    return v < lo ? lo : (v > hi ? hi : v);
}

int ORV_CDECL MathDistance(int argc, CScriptMachine* vm) {
    NativeCall call(kNs, "Distance", argc, 2, vm);
    const int dx = call.Int(0), dy = call.Int(1);
    // Distance caps the result: dx = dy = INT32_MIN has the root 3037000499 and gives 2147483647.
    return call.Ok() ? Distance(dx, dy) : call.Code();
}

}  // namespace orvstd
