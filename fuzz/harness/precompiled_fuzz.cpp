// The precompiled program reader. Every refusal says why, and whatever it
// accepts that the writer can express survives a round trip: encoding the
// decoded program and decoding it again gives the same image and symbols.
// Then the program runs as the engine starts one, in the machine's bounded
// form: a few frames of at most kStepsPerFrame ops, code and data words only
// inside the program and the stack, and no native function (its cells are
// never bound here, and a bounded run calls none).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "script/runtime/program_image.h"
#include "script/runtime/script_machine.h"

namespace {

bool SameRefs(const std::vector<NamespaceRef>& a, const std::vector<NamespaceRef>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || a[i].kind != b[i].kind || a[i].cellOffset != b[i].cellOffset ||
            !SameRefs(a[i].members, b[i].members)) {
            return false;
        }
    }
    return true;
}

bool SameFunctions(const std::vector<ScriptFunctionEntry>& a, const std::vector<ScriptFunctionEntry>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || a[i].codeOffset != b[i].codeOffset) return false;
    }
    return true;
}

[[noreturn]] void Fail(const char* what) {
    fprintf(stderr, "precompiled_fuzz: %s\n", what);
    abort();
}

const uint32_t kStepsPerFrame = 10000;
const int kMaxFrames = 4;

// The runs' warnings (stack faults, division by zero) are expected here.
void IgnoreWarning(void*, const char*, const char*) {}

bool CanRoundTrip(const ProgramSymbols& symbols) {
    // The reader accepts top-level function entries and leaves refusing them
    // to binding; the writer never makes them.
    for (const NamespaceRef& ns : symbols.namespaces) {
        if (ns.kind != REF_NAMESPACE) return false;
    }
    return true;
}

void CheckRoundTrip(const ProgramImage& image, const ProgramSymbols& symbols) {
    std::vector<uint8_t> encoded;
    if (!EncodePrecompiled(image, symbols, encoded)) Fail("a decoded program does not encode");
    ProgramImage again;
    ProgramSymbols againSymbols;
    std::string error;
    if (!DecodePrecompiled(encoded.data(), encoded.size(), again, againSymbols, error)) {
        Fail(("a re-encoded program does not decode: " + error).c_str());
    }
    if (again.CodeBytes() != image.CodeBytes() || again.DataBytes() != image.DataBytes() ||
        (image.TotalBytes() != 0 && memcmp(again.Block(), image.Block(), image.TotalBytes()) != 0) ||
        againSymbols.dlls != symbols.dlls || !SameFunctions(againSymbols.functions, symbols.functions) ||
        !SameRefs(againSymbols.namespaces, symbols.namespaces)) {
        Fail("the round trip changed the program");
    }
}

void RunBriefly(ProgramImage& image) {
    CScriptMachineImpl machine(WarningSink{&IgnoreWarning, nullptr});
    if (!machine.AllocateStack(CScriptMachineImpl::kDefaultStackBytes)) return;
    machine.SetProgram(image.Block());
    machine.PushBaseFrame();
    const uint32_t low = uint32_t(reinterpret_cast<uintptr_t>(image.Block()));
    const ScriptRunLimits limits = {kStepsPerFrame, low, low + image.TotalBytes()};
    int result = machine.RunBounded(limits);
    for (int frame = 1; frame < kMaxFrames && (result == 1 || result == CScriptMachineImpl::kRunStepLimit);
         ++frame) {
        result = machine.RunBounded(limits);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ProgramImage image;
    ProgramSymbols symbols;
    std::string error;
    if (!DecodePrecompiled(data, size, image, symbols, error)) {
        if (error.empty()) Fail("refused without a reason");
        return 0;
    }
    if (CanRoundTrip(symbols)) CheckRoundTrip(image, symbols);
    RunBriefly(image);
    return 0;
}
