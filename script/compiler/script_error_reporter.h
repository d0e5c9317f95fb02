// Compile diagnostics: every error of a compile pass is counted and written
// to "script_error.txt" in the current directory as "%s(%d) : %s\n" (file
// name, line, message; Shift-JIS bytes as given).
#pragma once

#include <stdio.h>

#include <string>
#include <vector>

// One error as the tools show it: the line of "script_error.txt" in parts,
// and a hint in English that names what the source tried (a construct the
// language lacks, a UTF-8 file) and what to write instead. The hint never
// reaches the file.
struct CompileDiagnostic {
    std::string file;
    int line = 0;
    std::string message;
    std::string hint;  // empty when there is none
};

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
    // hint: null or empty when there is none.
    void Report(const std::string& message, const char* hint = nullptr) { ReportAt(m_line, message, hint); }
    // Reports with a line of its own instead of the current line.
    void ReportAt(int line, const std::string& message, const char* hint = nullptr);

    void SetFile(const std::string& path) { m_file = path; }
    const std::string& File() const { return m_file; }
    void SetLine(int line) { m_line = line; }
    int Line() const { return m_line; }
    int ErrorCount() const { return m_count; }
    // Every report is also appended to diagnostics (null: nowhere), which
    // must outlive the reporter's use.
    void SetDiagnostics(std::vector<CompileDiagnostic>* diagnostics) { m_diagnostics = diagnostics; }

private:
    int m_count = 0;
    int m_line = 0;
    std::string m_file;
    CScriptErrorFile m_sink;
    std::vector<CompileDiagnostic>* m_diagnostics = nullptr;
};
