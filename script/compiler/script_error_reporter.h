// Compile diagnostics: every error of a compile pass is counted and written
// to "script_error.txt" in the current directory as "%s(%d) : %s\n" (file
// name, line, message; Shift-JIS bytes as given).
#pragma once

#include <stdio.h>

#include <functional>
#include <string>

// The text file the errors go to; opened (truncated) at the first error and
// closed when the sink is destroyed.
class CScriptErrorFile {
public:
    CScriptErrorFile() = default;
    ~CScriptErrorFile();
    CScriptErrorFile(const CScriptErrorFile&) = delete;
    CScriptErrorFile& operator=(const CScriptErrorFile&) = delete;

    void WriteError(const std::string& file, int line, const std::string& message);

private:
    FILE* m_file = nullptr;
};

class CScriptErrorReporter {
public:
    // Called for every report besides the file (for example to echo it).
    using Echo = std::function<void(const std::string& file, int line, const std::string& message)>;

    void Report(const std::string& message);
    // Reports with a line of its own instead of the current line.
    void ReportAt(int line, const std::string& message);

    void SetFile(const std::string& path) { m_file = path; }
    const std::string& File() const { return m_file; }
    void SetLine(int line) { m_line = line; }
    int Line() const { return m_line; }
    int ErrorCount() const { return m_count; }
    void SetEcho(Echo echo) { m_echo = std::move(echo); }

private:
    int m_count = 0;
    int m_line = 0;
    std::string m_file;
    CScriptErrorFile m_sink;
    Echo m_echo;
};
