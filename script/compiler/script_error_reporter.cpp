/*
 * Counts each reported error, then writes it to a lazily opened text file and any diagnostics list
 * set.
 */
#include "script/compiler/script_error_reporter.h"

CScriptErrorFile::~CScriptErrorFile() {
    if (m_file) fclose(m_file);
}

void CScriptErrorFile::WriteError(const std::string& file, int line, const std::string& message) {
    if (!m_file) {
        // A failed open leaves m_file null, so the next error tries again.
        m_file = fopen("script_error.txt", "wt");
        if (!m_file) return;  // the error still counts
    }
    fprintf(m_file, "%s(%d) : %s\n", file.c_str(), line, message.c_str());
    fflush(m_file);
}

void CScriptErrorReporter::ReportAt(int line, const std::string& message, const char* hint) {
    ++m_count;
    m_sink.WriteError(m_file, line, message);
    // A std::string must not be built from a null hint.
    if (m_diagnostics) m_diagnostics->push_back(CompileDiagnostic{m_file, line, message, hint ? hint : ""});
}
