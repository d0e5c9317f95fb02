// orvc: the engine's command-line tool.
//   orvc run [--frames N] [--utf8] FILE    run a precompiled program or a source
//   orvc disasm FILE.ac                    list the instructions and names of one
//   orvc compile [--listing] [--utf8] SOURCE  compile a source into SOURCE's .ac
//   orvc build [--release] [--utf8] SRC_DIR OUT_DIR  make a game folder
//   orvc names [SOURCE | DLL ...]          list the functions a script may call
//
// --no-name-check, for compile, run and build, leaves out the check of every
// Namespace::Function against what the engine and the imported DLLs
// register (native_names.h), for a machine without the game's plug-ins.
//
// --utf8, for the commands marked below, converts sources written in UTF-8
// to Shift-JIS (without it they are refused); it is taken out here, so the
// commands see only their own arguments.
//
// Each command lives in a file of its own and is listed in kCommands below.
// The script compiler adds "compile" the same way (compile_command.cpp).
#include <stdio.h>
#include <string.h>

#include "tools/orvc/commands.h"

namespace {

struct Command {
    OrvcCommand command;
    bool compiles;     // takes the source options
    bool checksNames;  // takes --no-name-check
};

const Command kCommands[] = {
    {{"run", "run [--frames N] [--utf8] [--no-name-check] FILE.ac|SOURCE", RunCommand}, true, true},
    {{"disasm", "disasm FILE.ac", DisasmCommand}, false, false},
    {{"compile", "compile [--listing] [--utf8] [--no-name-check] SOURCE", CompileCommand}, true, true},
    {{"build", "build [--utf8] [--no-name-check] [--release] SRC_DIR OUT_DIR", BuildCommand}, true, true},
    {{"names", "names [SOURCE | DLL ...]", NamesCommand}, false, false},
};

int Usage() {
    fprintf(stderr, "usage:\n");
    for (const Command& command : kCommands) fprintf(stderr, "  orvc %s\n", command.command.usage);
    return kExitFailed;
}

// Takes the source options out of argv[0..argc): the count left.
int TakeSourceOptions(int argc, char** argv, OrvcSourceOptions* options) {
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        if (strcmp(argv[i], "--utf8") == 0) {
            options->utf8 = true;
        } else {
            argv[kept++] = argv[i];
        }
    }
    return kept;
}

// Takes --no-name-check out of argv[0..argc): the count left.
int TakeNameCheckOption(int argc, char** argv, OrvcSourceOptions* options) {
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        if (strcmp(argv[i], "--no-name-check") == 0) {
            options->checkNames = false;
        } else {
            argv[kept++] = argv[i];
        }
    }
    return kept;
}

}  // namespace

OrvcSourceOptions& SourceOptions() {
    static OrvcSourceOptions options;
    return options;
}

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    for (const Command& command : kCommands) {
        if (strcmp(argv[1], command.command.name) != 0) continue;
        int count = argc - 2;
        if (command.compiles) count = TakeSourceOptions(count, argv + 2, &SourceOptions());
        if (command.checksNames) count = TakeNameCheckOption(count, argv + 2, &SourceOptions());
        return command.command.run(count, argv + 2);
    }
    fprintf(stderr, "orvc: unknown command \"%s\"\n", argv[1]);
    return Usage();
}
