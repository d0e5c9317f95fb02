// orvc: one command per source file, registered in the table of main.cpp.
#pragma once

#include <string>
#include <vector>

#include "script/compiler/compile_driver.h"

// A command gets its arguments after the command name and returns the exit
// status of the tool.
typedef int (*OrvcCommandFn)(int argc, char** argv);

struct OrvcCommand {
    const char* name;
    const char* usage;  // one line, after "orvc "
    OrvcCommandFn run;
};

int RunCommand(int argc, char** argv);     // run_command.cpp
int DisasmCommand(int argc, char** argv);  // disasm_command.cpp
int CompileCommand(int argc, char** argv); // compile_command.cpp
int BuildCommand(int argc, char** argv);   // build_command.cpp
int NamesCommand(int argc, char** argv);   // names_command.cpp

// What the command line says about compiling, for the commands that take
// it (compile, run; see main.cpp), which takes these options out of the
// arguments before the command sees them.
//   --utf8   a UTF-8 source (or import) is converted to Shift-JIS
struct OrvcSourceOptions {
    bool utf8 = false;
    // false after --no-name-check (compile, run, build)
    bool checkNames = true;
};
OrvcSourceOptions& SourceOptions();  // main.cpp

class CScriptEngineImpl;
// Compiles a source file into engine with binding, for "run": the exit status
// (0 compiled; errors are printed). compile_command.cpp.
int CompileForRun(CScriptEngineImpl& engine, const char* source);

// The compile options of SourceOptions(), the errors going to diagnostics.
// compile_command.cpp.
CompileOptions ToolCompileOptions(std::vector<CompileDiagnostic>* diagnostics);

// Prints the lines of "script_error.txt" (current directory) to stderr,
// each with its explanation. compile_errors.cpp.
void PrintCompileErrors();
// Prints each error as "file(line) : message -- explanation", and its hint
// on a line of its own; a file name that starts with the directory home is
// shown without it. compile_errors.cpp.
void PrintCompileDiagnostics(const std::vector<CompileDiagnostic>& diagnostics, const std::string& home = "");

// Exit statuses shared by the commands.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 2;  // bad usage, or the program could not be loaded

// Engine texts are Shift-JIS; on the host they are shown converted to UTF-8,
// on Windows as they are.
std::string ConsoleText(const char* sjis);
