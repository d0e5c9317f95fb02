/*
 * Turns the marks gathered during a compile into a DebugInfo, gives it to the engine and writes it
 * beside a precompiled program. Scopes feed the marks: each puts its own line in force while it
 * lives and restores the outer one at its end, so they must nest like the statements.
 * KeepDebugInfo belongs after the image is finished, since the checksum and the range ends are
 * taken from the final code. WriteDebugInfoBeside encodes what the engine holds, so it comes last.
 */
#include "script/compiler/debug_lines.h"

#include <algorithm>

#include "app/debug_log.h"
#include "app/text_helpers.h"
#include "plugin/CFile.h"
#include "script/compiler/program_builder.h"
#include "script/runtime/script_engine.h"

namespace {

// A name the side file's reader accepts: no control characters, not longer
// than its limit.
std::string SideFileName(const std::string& name) {
    std::string kept = name.substr(0, kDebugInfoMaxName);
    for (char& c : kept) {
        // The cast keeps bytes from 0x80 up, as in Shift-JIS names, from comparing as negative and
        // being replaced.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return kept.empty() ? std::string("?") : kept;
}

}  // namespace

// Rows store the returned position and Finish copies the names in the same order, so entries must
// never be moved or removed.
int CDebugLines::FileIndex(const std::string& file) {
    for (size_t i = 0; i < m_files.size(); ++i) {
        if (m_files[i] == file) return static_cast<int>(i);
    }
    m_files.push_back(file);
    return static_cast<int>(m_files.size() - 1);
}

DebugInfo CDebugLines::Finish(const uint8_t* code, uint32_t codeBytes, const std::vector<FunctionEntry>& functions,
                              const std::string& mainDirectory) const {
    DebugInfo info;
    info.codeBytes = codeBytes;
    info.codeChecksum = CodeChecksum(code, codeBytes);
    for (const std::string& file : m_files) {
        // The directory ends with its separator, so "scripts/" turns "scripts/lib/a.txt" into
        // "lib/a.txt" but leaves "scripts2/a.txt" whole. The size test keeps the remainder from
        // being empty.
        const bool inside = !mainDirectory.empty() && file.size() > mainDirectory.size() &&
                            file.compare(0, mainDirectory.size(), mainDirectory) == 0;
        info.files.push_back(SideFileName(inside ? file.substr(mainDirectory.size()) : file));
    }
    info.lines.reserve(m_rows.size());
    for (const DebugLineRow& row : m_rows) {
        // A mark at the very end of the code, such as one left by a closing scope, has no
        // instruction and is dropped.
        if (row.offset < codeBytes) info.lines.push_back(row);
    }
    std::vector<const FunctionEntry*> defined;
    for (const FunctionEntry& entry : functions) {
        if (entry.target.defined && entry.target.value < codeBytes) defined.push_back(&entry);
    }
    std::sort(defined.begin(), defined.end(),
              [](const FunctionEntry* a, const FunctionEntry* b) { return a->target.value < b->target.value; });
    for (size_t i = 0; i < defined.size(); ++i) {
        const uint32_t start = defined[i]->target.value;
        // Starts 0 and 40 in 100 bytes of code give the ranges 0 to 40 and 40 to 100. Of two
        // entries with the same start, the first gets an empty range and is left out.
        const uint32_t end = i + 1 < defined.size() ? defined[i + 1]->target.value : codeBytes;
        if (start < end) info.functions.push_back(DebugFunctionRow{start, end, SideFileName(defined[i]->name)});
    }
    return info;
}

// The outer line and file must be read before Mark replaces them.
DebugLineScope::DebugLineScope(CProgramBuilder& builder, int line, const std::string& file)
    : m_builder(builder), m_outerLine(builder.debugLines.CurrentLine()), m_outerFile(builder.debugLines.CurrentFile()) {
    builder.debugLines.Mark(builder.CodeOffset(), line, file);
}

// For an outermost scope the outer line is 0: MarkIndex then resets the current line without
// adding a row.
DebugLineScope::~DebugLineScope() { m_builder.debugLines.MarkIndex(m_builder.CodeOffset(), m_outerLine, m_outerFile); }

void KeepDebugInfo(CScriptEngineImpl& engine, const CProgramBuilder& builder, const std::string& sourcePath) {
    const size_t cut = textutil::LastPathSeparator(sourcePath);
    const std::string directory = cut == std::string::npos ? std::string() : sourcePath.substr(0, cut + 1);
    const ProgramImage& image = engine.Image();
    engine.SetDebugInfo(builder.debugLines.Finish(image.Block(), image.CodeBytes(), builder.Functions(), directory));
}

bool WriteDebugInfoBeside(const std::string& programPath, const CScriptEngineImpl& engine) {
    const std::string path = DebugInfoPathOf(programPath);
    const std::string text = EncodeDebugInfo(engine.Locator().Info());
    CFile file;
    bool written = file.OpenWrite(path.c_str()) == 0;
    if (written) {
        const int n = file.Write(text.data(), static_cast<OrvDword>(text.size()));
        // A partly written file counts as a failure too.
        written = n >= 0 && static_cast<size_t>(n) == text.size();
    }
    if (!written) DebugLog().Printf("CScriptCompiler : %s : cannot write the debug information", path.c_str());
    return written;
}
