// orvc run [--frames N] FILE.ac | SOURCE
// Loads the program as the engine does (a source file is compiled in memory
// with binding first) (plug-in DLLs included, no engine
// namespaces), calls "Initialize" when the program has it, runs the main
// program frame after frame until it returns or N frames have passed, calls
// "Uninitialize", and prints R, or "suspended" when it stopped after N frames.
// Warnings go to standard error, followed by the place in the source
// ("main.orv(42) : Tick") when the program file has its side file of debug
// information or the source was compiled here. When loading fails, a second
// line names the DLL, namespace or function that failed.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "script/runtime/script_engine.h"
#include "tools/orvc/commands.h"

namespace {

// Warnings go to standard error: nobody could press OK on a box here.
void PrintWarning(void*, const char* caption, const char* text) {
    fprintf(stderr, "%s: %s\n", caption, ConsoleText(text).c_str());
}

bool EndsWith(const std::string& text, const char* suffix) {
    const size_t n = strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

const char* LoadFailureReason(int code) {
    switch (code) {
        case 1: return "the file cannot be opened or is damaged (details in debug.txt)";
        case 2: return "a plug-in DLL could not be loaded or registered";
        case -1: return "a native function the program calls is missing (details in debug.txt)";
        case -2: return "a namespace the program uses is missing (details in debug.txt)";
        case -3: return "a native function could not be bound";
        default: return "loading failed";
    }
}

bool ParseFrames(const char* text, long* frames) {
    char* end = nullptr;
    const long value = strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1) return false;
    *frames = value;
    return true;
}

}  // namespace

int RunCommand(int argc, char** argv) {
    long frames = -1;  // no limit
    const char* file = nullptr;
    for (int i = 0; i < argc; ++i) {
        if (strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            if (!ParseFrames(argv[++i], &frames)) {
                fprintf(stderr, "orvc run: --frames needs a positive number, not \"%s\"\n", argv[i]);
                return kExitFailed;
            }
        } else if (file == nullptr && argv[i][0] != '-') {
            file = argv[i];
        } else {
            fprintf(stderr, "usage: orvc run [--frames N] FILE.ac\n");
            return kExitFailed;
        }
    }
    if (file == nullptr) {
        fprintf(stderr, "usage: orvc run [--frames N] FILE.ac\n");
        return kExitFailed;
    }
    CScriptEngineImpl engine(nullptr, WarningSink{&PrintWarning, nullptr});
    if (!EndsWith(file, ".ac")) {
        // A source file: compiled in memory with binding.
        const int compiled = CompileForRun(engine, file);
        if (compiled != kExitOk) return compiled;
        // Warnings name their place, as with a program file and its side file.
        engine.UseDebugInfo();
    } else {
        const int loaded = engine.Load(file);
        if (loaded != 0) {
            fprintf(stderr, "orvc run: %s: load failed with %d: %s\n", file, loaded, LoadFailureReason(loaded));
            if (!engine.LoadProblem().empty()) fprintf(stderr, "orvc run: %s\n", engine.LoadProblem().c_str());
            return kExitFailed;
        }
    }

    engine.Call("Initialize", nullptr, 0, nullptr);
    CScriptMachineImpl& machine = engine.Machine();
    bool suspended = false;
    for (long frame = 0;; ++frame) {
        if (frames >= 0 && frame == frames) {
            suspended = true;
            break;
        }
        if (machine.Run() == 0) break;
    }
    const int result = machine.GetResult();
    engine.Call("Uninitialize", nullptr, 0, nullptr);
    if (suspended) {
        printf("suspended\n");
    } else {
        printf("%d\n", result);
    }
    fflush(stdout);
    engine.Unload();
    return kExitOk;
}
