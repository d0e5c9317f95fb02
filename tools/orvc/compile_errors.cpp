// The compile errors as the commands print them: each line of
// "script_error.txt" as the compiler wrote it, a short explanation in
// English beside it, and on the next line a hint where the compiler knows
// what the source tried.
#include <stdio.h>

#include <fstream>
#include <string>

#include "script/compiler/compile_explanations.h"
#include "tools/orvc/commands.h"

namespace {

void PrintError(const std::string& where, const std::string& message, const std::string& hint) {
    std::string line = where + " : " + message;
    const std::string english = ExplainCompileMessage(message);
    if (!english.empty()) line += " -- " + english;
    fprintf(stderr, "%s\n", ConsoleText(line.c_str()).c_str());
    if (!hint.empty()) fprintf(stderr, "  hint: %s\n", ConsoleText(hint.c_str()).c_str());
}

// file without home and the separator after it.
std::string ShownFile(const std::string& file, const std::string& home) {
    if (home.empty() || file.size() <= home.size() + 1 || file.compare(0, home.size(), home) != 0) return file;
    const char separator = file[home.size()];
    return separator == '/' || separator == '\\' ? file.substr(home.size() + 1) : file;
}

}  // namespace

void PrintCompileErrors() {
    std::ifstream in("script_error.txt", std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // "file(line) : message"; the file name may hold " : " itself, the
        // message never starts with a blank.
        const size_t cut = line.find(") : ");
        if (cut == std::string::npos) {
            fprintf(stderr, "%s\n", ConsoleText(line.c_str()).c_str());
            continue;
        }
        PrintError(line.substr(0, cut + 1), line.substr(cut + 4), std::string());
    }
}

void PrintCompileDiagnostics(const std::vector<CompileDiagnostic>& diagnostics, const std::string& home) {
    for (const CompileDiagnostic& d : diagnostics) {
        PrintError(ShownFile(d.file, home) + "(" + std::to_string(d.line) + ")", d.message, d.hint);
    }
}
