// Random: generators named by handles. Handle 0 is the game's own, seeded
// from the clock when the program loads; Random::Create makes more, each
// with a seed of its own (a level made from its number, say). A handle is
// generation * 256 + slot, so a freed handle stays invalid when its slot is
// reused.
#include "native_call.h"
#include "std_functions.h"
#include "std_messages.h"
#include "std_state.h"

namespace orvstd {

namespace {

const char kNs[] = "Random";
const int kGenerationLimit = 0x7FFFFF;  // handles stay positive

int HandleOf(int slot) { return slot == 0 ? 0 : State().generators[slot].generation * 256 + slot; }

// The live generator a handle names, or null after reporting.
Generator* Find(NativeCall& call, int handle) {
    if (!call.Ok()) return nullptr;
    const int slot = handle & 255;
    if (handle >= 0 && slot <= kMaxGenerators) {
        Generator& g = State().generators[slot];
        if (g.live && HandleOf(slot) == handle) return &g;
    }
    call.Fail(kBadHandle, std_msg::kBadHandle);
    return nullptr;
}

void Reseed(Generator* g, int seed) {
    g->seed = static_cast<uint32_t>(seed);
    g->gen = SeededGen(g->seed);
}

}  // namespace

int ORV_CDECL RandomCreate(int argc, CScriptMachine* vm) {
    NativeCall call(kNs, "Create", argc, 1, vm);
    const int seed = call.Int(0);
    if (!call.Ok()) return call.Code();
    for (int slot = 1; slot <= kMaxGenerators; ++slot) {
        Generator& g = State().generators[slot];
        if (g.live) continue;
        g.live = true;
        g.generation = g.generation >= kGenerationLimit ? 1 : g.generation + 1;
        Reseed(&g, seed);
        return HandleOf(slot);
    }
    return call.Fail(kFailed, std_msg::kTooMany);
}

int ORV_CDECL RandomFree(int argc, CScriptMachine* vm) {
    NativeCall call(kNs, "Free", argc, 1, vm);
    const int handle = call.Int(0);
    if (!call.Ok()) return call.Code();
    // The shared generator is not the script's to free.
    if (handle == kSharedGenerator) return call.Fail(kBadHandle, std_msg::kBadHandle);
    Generator* g = Find(call, handle);
    if (g == nullptr) return call.Code();
    g->live = false;
    return kOk;
}

int ORV_CDECL RandomSeed(int argc, CScriptMachine* vm) {
    NativeCall call(kNs, "Seed", argc, 2, vm);
    const int handle = call.Int(0), seed = call.Int(1);
    Generator* g = Find(call, handle);
    if (g == nullptr) return call.Code();
    Reseed(g, seed);
    return kOk;
}

int ORV_CDECL RandomGetSeed(int argc, CScriptMachine* vm) {
    NativeCall call(kNs, "GetSeed", argc, 1, vm);
    Generator* g = Find(call, call.Int(0));
    return g == nullptr ? call.Code() : static_cast<int>(g->seed);
}

int ORV_CDECL RandomNext(int argc, CScriptMachine* vm) {
    NativeCall call(kNs, "Next", argc, 1, vm);
    Generator* g = Find(call, call.Int(0));
    // The high 31 bits: never negative, so never taken for a result code.
    return g == nullptr ? call.Code() : static_cast<int>(NextBits(&g->gen) >> 1);
}

int ORV_CDECL RandomRange(int argc, CScriptMachine* vm) {
    NativeCall call(kNs, "Range", argc, 3, vm);
    const int handle = call.Int(0), lo = call.Int(1), hi = call.Int(2);
    Generator* g = Find(call, handle);
    if (g == nullptr) return call.Code();
    if (lo > hi) return call.Fail(kBadValue, std_msg::kBadRange);
    return InRange(&g->gen, lo, hi);
}

}  // namespace orvstd
