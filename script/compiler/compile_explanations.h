// The English explanation beside each compile message on the tools'
// console. None of this reaches "script_error.txt".
#pragma once

#include <string>
#include <vector>

// The English explanation of a message of "script_error.txt" (the part
// after "file(line) : "), or an empty string for a text the compiler never
// writes.
std::string ExplainCompileMessage(const std::string& message);

// The name of every message constant that has an explanation.
std::vector<std::string> ExplainedCompileMessages();
