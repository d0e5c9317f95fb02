// The compile errors of the last compile, from "script_error.txt" in the
// current directory, as the commands print them.
#include <stdio.h>

#include <fstream>
#include <string>

#include "tools/orvc/commands.h"

void PrintCompileErrors() {
    std::ifstream in("script_error.txt", std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        fprintf(stderr, "%s\n", ConsoleText(line.c_str()).c_str());
    }
}
