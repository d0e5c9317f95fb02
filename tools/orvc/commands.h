// orvc: one command per source file, registered in the table of main.cpp.
#pragma once

#include <string>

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

class CScriptEngineImpl;
// Compiles a source file into engine with binding, for "run": the exit status
// (0 compiled; errors are printed). compile_command.cpp.
int CompileForRun(CScriptEngineImpl& engine, const char* source);

// Prints the lines of "script_error.txt" (current directory) to stderr.
// compile_errors.cpp.
void PrintCompileErrors();

// Exit statuses shared by the commands.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 2;  // bad usage, or the program could not be loaded

// Engine texts are Shift-JIS; on the host they are shown converted to UTF-8,
// on Windows as they are.
std::string ConsoleText(const char* sjis);
