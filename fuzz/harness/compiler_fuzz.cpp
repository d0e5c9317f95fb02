// The compiler on source text. The input is the main file; imports of
// "lib.txt" find a small library beside it, other imports are missing files.
#include <stdio.h>

#include <string>

#include "fuzz/harness/fuzz_scratch.h"
#include "script/compiler/compile_driver.h"
#include "script/runtime/script_engine.h"

namespace {

const char kLibrary[] =
    "int shared[4];\nconst SIZE = 4;\nclass Pair { int a; int b; };\n"
    "function twice(int x) { return x * 2; }\n";

// Inputs past this size only make each run slower.
const size_t kMaxSource = 64 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool libraryWritten =
        fuzz::WriteScratch("lib.txt", reinterpret_cast<const uint8_t*>(kLibrary), sizeof kLibrary - 1);
    if (!libraryWritten || size > kMaxSource) return 0;
    if (!fuzz::WriteScratch("main.orv", data, size)) return 0;
    CScriptEngineImpl engine;
    CompileScript(engine, fuzz::ScratchPath("main.orv").c_str(), 0);
    return 0;
}
