// The debug information of a compile: while the pass emits code, each
// statement and function marks the source line and file its instructions
// come from; when the image is finished the marks become the rows of a
// DebugInfo (debug_info.h), with the script functions' code ranges.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "script/runtime/debug_info.h"

class CProgramBuilder;
struct FunctionEntry;

class CDebugLines {
public:
    // The instructions emitted from codeOffset on come from line of file.
    void Mark(uint32_t codeOffset, int line, const std::string& file) {
        const bool same = m_file >= 0 && m_files[static_cast<size_t>(m_file)] == file;
        MarkIndex(codeOffset, line, same ? m_file : FileIndex(file));
    }

    // The line and file of the last mark (0 and -1 before the first).
    int CurrentLine() const { return m_line; }
    int CurrentFile() const { return m_file; }
    void MarkIndex(uint32_t codeOffset, int line, int file) {
        m_line = line;
        m_file = file;
        if (line <= 0 || file < 0) return;
        // A mark that no instruction followed gives way to the next one.
        if (!m_rows.empty() && m_rows.back().offset == codeOffset) m_rows.pop_back();
        if (!m_rows.empty() && m_rows.back().line == static_cast<uint32_t>(line) &&
            m_rows.back().file == static_cast<uint32_t>(file)) {
            return;
        }
        m_rows.push_back(DebugLineRow{codeOffset, static_cast<uint32_t>(line), static_cast<uint32_t>(file)});
    }

    // The DebugInfo of the finished image: every file named relative to
    // mainDirectory when it lies inside it, the functions' ranges from the
    // defined entries (each up to the next one's start, the last up to the
    // end of the code).
    DebugInfo Finish(const uint8_t* code, uint32_t codeBytes, const std::vector<FunctionEntry>& functions,
                     const std::string& mainDirectory) const;

private:
    int FileIndex(const std::string& file);

    std::vector<std::string> m_files;
    std::vector<DebugLineRow> m_rows;
    int m_line = 0;
    int m_file = -1;
};

// Marks the line of a statement (or function) for its instructions, and the
// line that was current before it again when it ends: the code a loop emits
// after its body belongs to the loop's line.
class DebugLineScope {
public:
    DebugLineScope(CProgramBuilder& builder, int line, const std::string& file);
    ~DebugLineScope();
    DebugLineScope(const DebugLineScope&) = delete;
    DebugLineScope& operator=(const DebugLineScope&) = delete;

private:
    CProgramBuilder& m_builder;
    int m_outerLine;
    int m_outerFile;
};

class CScriptEngineImpl;

// Gives engine (SetDebugInfo) the debug information of the image that
// builder finished, for the source at sourcePath.
void KeepDebugInfo(CScriptEngineImpl& engine, const CProgramBuilder& builder, const std::string& sourcePath);

// Writes the side file of the precompiled program at programPath
// (DebugInfoPathOf) from what engine keeps; false when it cannot be written
// (the debug log says so).
bool WriteDebugInfoBeside(const std::string& programPath, const CScriptEngineImpl& engine);
