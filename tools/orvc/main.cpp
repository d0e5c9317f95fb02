// orvc: the engine's command-line tool.
//   orvc run [--frames N] FILE.ac   run a precompiled program
//   orvc disasm FILE.ac             list the instructions and names of one
//   orvc compile [--listing] SOURCE compile a source into SOURCE's .ac
//   orvc build SRC_DIR OUT_DIR      make a game folder ready to run
//
// Each command lives in a file of its own and is listed in kCommands below.
// The script compiler adds "compile" the same way (compile_command.cpp).
#include <stdio.h>
#include <string.h>

#include "tools/orvc/commands.h"

namespace {

const OrvcCommand kCommands[] = {
    {"run", "run [--frames N] FILE.ac", RunCommand},
    {"disasm", "disasm FILE.ac", DisasmCommand},
    {"compile", "compile [--listing] SOURCE", CompileCommand},
    {"build", "build SRC_DIR OUT_DIR", BuildCommand},
};

int Usage() {
    fprintf(stderr, "usage:\n");
    for (const OrvcCommand& command : kCommands) fprintf(stderr, "  orvc %s\n", command.usage);
    return kExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    for (const OrvcCommand& command : kCommands) {
        if (strcmp(argv[1], command.name) == 0) return command.run(argc - 2, argv + 2);
    }
    fprintf(stderr, "orvc: unknown command \"%s\"\n", argv[1]);
    return Usage();
}
