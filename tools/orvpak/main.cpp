// orvpak: makes, lists, extracts and reads the ".pak" archives of the engine.
#include <stdio.h>

#include <string>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "commands.h"

int main(int argc, char** argv) {
#if defined(_WIN32)
    _setmode(_fileno(stdout), _O_BINARY);  // cat writes bytes unchanged
#endif
    std::vector<std::string> args(argv + 1, argv + argc);
    return orvpak::Run(args, stdout, stderr);
}
