// The precompiled program reader. Every refusal says why, and whatever it
// accepts that the writer can express survives a round trip: encoding the
// decoded program and decoding it again gives the same image and symbols.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "script/runtime/program_image.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ProgramImage image;
    ProgramSymbols symbols;
    std::string error;
    if (!DecodePrecompiled(data, size, image, symbols, error)) {
        if (error.empty()) Fail("refused without a reason");
        return 0;
    }
    // The reader accepts top-level function entries and leaves refusing them
    // to binding; the writer never makes them, so such programs have no
    // round trip.
    for (const NamespaceRef& ns : symbols.namespaces) {
        if (ns.kind != REF_NAMESPACE) return 0;
    }
    std::vector<uint8_t> encoded;
    if (!EncodePrecompiled(image, symbols, encoded)) Fail("a decoded program does not encode");
    ProgramImage again;
    ProgramSymbols againSymbols;
    if (!DecodePrecompiled(encoded.data(), encoded.size(), again, againSymbols, error)) {
        Fail(("a re-encoded program does not decode: " + error).c_str());
    }
    if (again.CodeBytes() != image.CodeBytes() || again.DataBytes() != image.DataBytes() ||
        (image.TotalBytes() != 0 && memcmp(again.Block(), image.Block(), image.TotalBytes()) != 0) ||
        againSymbols.dlls != symbols.dlls || !SameFunctions(againSymbols.functions, symbols.functions) ||
        !SameRefs(againSymbols.namespaces, symbols.namespaces)) {
        Fail("the round trip changed the program");
    }
    return 0;
}
