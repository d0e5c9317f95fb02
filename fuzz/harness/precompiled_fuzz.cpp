// The precompiled program reader and loader's check. Every refusal says
// why, and whatever the reader accepts that the writer can express survives a
// round trip: encoding the decoded program and decoding it again gives the
// same image and symbols. A program that passes the loader's check then runs
// as the engine starts one, in the machine's bounded form (a few frames of at
// most kStepsPerFrame ops, words read and written only inside the program and
// the stack, no native function), twice per frame from the same state: once
// with instructions combined into ops and once with one op per instruction.
// Both must end the frame the same way and leave the same registers, the
// same stack words at and above SP, the same program memory and the same
// warnings, unless the stacks met (a stack fault) or the program read words
// below SP (see Compare).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "script/runtime/program_image.h"
#include "script/runtime/program_verifier.h"
#include "script/runtime/runtime_messages.h"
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
// A combined op stands for at most this many instructions (and a split one
// runs them one op each): the steps the machine without combining is given.
const uint32_t kInstructionsPerOp = 16;
const int kMaxFrames = 4;

// The runs' warnings (stack faults, division by zero) are expected here;
// they are kept to compare the two ways of running.
struct Warnings {
    static void Collect(void* context, const char*, const char* text) {
        static_cast<Warnings*>(context)->texts.push_back(text);
    }
    WarningSink Sink() { return WarningSink{&Collect, this}; }
    std::vector<std::string> texts;
};

// What a run shows: its result, the registers, the program's memory and the
// stack area (the words below SP are scratch and may differ).
struct MachineState {
    int result = 0;
    uint32_t ip = 0, sp = 0, fp = 0, p = 0;
    int r = 0;
    std::vector<uint8_t> program;
    std::vector<uint8_t> stack;
    std::vector<std::string> warnings;
    bool readScratch = false;  // the run read words below SP it had used
};

MachineState Capture(CScriptMachineImpl& machine, const ProgramImage& image, int result,
                     const Warnings& warnings) {
    MachineState state;
    state.result = result;
    state.ip = machine.IP();
    state.sp = machine.SP();
    state.fp = machine.FP();
    state.p = machine.P();
    state.r = machine.GetResult();
    state.program.assign(image.Block(), image.Block() + image.TotalBytes());
    const uint8_t* area = reinterpret_cast<const uint8_t*>(uintptr_t(machine.StackAreaLow()));
    state.stack.assign(area, area + machine.StackAreaBytes());
    state.warnings = warnings.texts;
    state.readScratch = machine.ReadStackScratch();
    return state;
}

void Restore(CScriptMachineImpl& machine, ProgramImage& image, const MachineState& state) {
    machine.SetIP(reinterpret_cast<void*>(uintptr_t(state.ip)));
    machine.SetRegisters(state.sp, state.fp, state.p);
    if (!state.program.empty()) memcpy(image.Block(), state.program.data(), state.program.size());
    memcpy(reinterpret_cast<void*>(uintptr_t(machine.StackAreaLow())), state.stack.data(), state.stack.size());
}

// The stack words at and above SP (all of them when SP is outside the area).
std::vector<uint8_t> VisibleStack(const CScriptMachineImpl& machine, const MachineState& state) {
    const uint32_t low = machine.StackAreaLow();
    const uint32_t from = state.sp - low <= state.stack.size() ? state.sp - low : 0;
    return std::vector<uint8_t>(state.stack.begin() + from, state.stack.end());
}

bool StackFaulted(const MachineState& state) {
    for (const std::string& text : state.warnings) {
        if (text == kMsgStackFault) return true;
    }
    return false;
}

// Where the two stacks met, local frames were raised over words the
// evaluation stack had used: they hold what it left there, and a plain run
// leaves every intermediate value where a combined op keeps it out of the
// stack. A local read before it is set may then differ, and all that follows
// from it: nothing compares. The same holds for any word below SP that the
// run's evaluation stack had used and the program then saw (a parameter the
// call did not pass, a frame raised over such words, a return below them);
// only the plain run knows which words those are. The word a combined op
// reads right after one of its implied pushes is not one of them: that
// compares.
bool Comparable(const MachineState& combined, const MachineState& plain) {
    return !StackFaulted(combined) && !StackFaulted(plain) && !plain.readScratch;
}

void Compare(const CScriptMachineImpl& machine, const MachineState& combined, const MachineState& plain) {
    if (!Comparable(combined, plain)) return;
    if (combined.result != plain.result) Fail("combined and plain runs end the frame differently");
    // A memory fault stops a combined op before any of its instructions, a
    // plain run at the one that faults: only the fault itself compares.
    if (combined.result == CScriptMachineImpl::kRunMemoryFault) return;
    if (combined.ip != plain.ip || combined.sp != plain.sp || combined.fp != plain.fp || combined.p != plain.p ||
        combined.r != plain.r) {
        Fail("combined and plain runs leave different registers");
    }
    if (combined.program != plain.program) Fail("combined and plain runs leave different program memory");
    if (VisibleStack(machine, combined) != VisibleStack(machine, plain)) {
        Fail("combined and plain runs leave different stack words");
    }
    if (combined.warnings != plain.warnings) Fail("combined and plain runs show different warnings");
}

bool SameCode(const ProgramImage& image, const MachineState& before) {
    return image.CodeBytes() == 0 || memcmp(image.Block(), before.program.data(), image.CodeBytes()) == 0;
}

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

void RunBothWays(ProgramImage& image) {
    Warnings warnings;
    CScriptMachineImpl machine(DecodedCode::kDefaultByteLimit, true, warnings.Sink());
    if (!machine.AllocateStack(CScriptMachineImpl::kDefaultStackBytes)) return;
    machine.SetProgramCode(image.Block(), image.CodeBytes());
    machine.PushBaseFrame();
    const uint32_t low = uint32_t(reinterpret_cast<uintptr_t>(image.Block()));
    for (int frame = 0; frame < kMaxFrames; ++frame) {
        const MachineState before = Capture(machine, image, 0, warnings);
        machine.SetCombine(true);
        warnings.texts.clear();
        const int combinedResult = machine.RunBounded({kStepsPerFrame, low, low + image.TotalBytes()});
        // Stopped at any op, or code that changed under its decoded form:
        // nothing to compare from here on.
        if (combinedResult == CScriptMachineImpl::kRunStepLimit || !SameCode(image, before)) return;
        const MachineState combined = Capture(machine, image, combinedResult, warnings);

        Restore(machine, image, before);
        machine.SetCombine(false);
        warnings.texts.clear();
        const int plainResult =
            machine.RunBounded({kStepsPerFrame * kInstructionsPerOp, low, low + image.TotalBytes()});
        if (!SameCode(image, before)) return;
        const MachineState plain = Capture(machine, image, plainResult, warnings);
        if (plainResult == CScriptMachineImpl::kRunStepLimit) {
            // Where nothing compares, the plain run may take another path
            // (a loop on a word below SP) and go on for longer.
            if (Comparable(combined, plain)) Fail("the plain run needs more steps than it can");
            return;
        }
        Compare(machine, combined, plain);
        if (combinedResult != 1) return;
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
    if (!VerifyProgram(image, symbols, error)) {
        if (error.empty()) Fail("refused by the check without a reason");
        return 0;
    }
    RunBothWays(image);
    return 0;
}
