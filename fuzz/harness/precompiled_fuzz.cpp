// The precompiled program reader. Whatever it accepts must survive a round
// trip: encoding the decoded program and decoding it again gives the same
// image and symbol tables.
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ProgramImage image;
    ProgramSymbols symbols;
    std::string error;
    if (!DecodePrecompiled(data, size, image, symbols, error)) {
        if (error.empty()) __builtin_trap();  // every refusal says why
        return 0;
    }
    std::vector<uint8_t> encoded;
    if (!EncodePrecompiled(image, symbols, encoded)) __builtin_trap();
    ProgramImage again;
    ProgramSymbols againSymbols;
    if (!DecodePrecompiled(encoded.data(), encoded.size(), again, againSymbols, error)) __builtin_trap();
    if (again.CodeBytes() != image.CodeBytes() || again.DataBytes() != image.DataBytes() ||
        (image.TotalBytes() != 0 && memcmp(again.Block(), image.Block(), image.TotalBytes()) != 0) ||
        againSymbols.dlls != symbols.dlls || !SameFunctions(againSymbols.functions, symbols.functions) ||
        !SameRefs(againSymbols.namespaces, symbols.namespaces)) {
        __builtin_trap();
    }
    return 0;
}
