/*
 * Reserves a slot for each line that prints a data offset and writes the finished lines out; Write
 * in the header fills the slots before it calls WriteLines.
 */
#include "script/compiler/compile_listing.h"

#include "app/text_helpers.h"
#include "include/plugin/CFile.h"

void CCompileListing::DataLine(const char* format, int line, uint32_t fromEnd, const std::string& text,
                               bool textFirst) {
    if (!m_enabled) return;
    // The size is read before the empty line is appended, so it is the index of that line and the
    // listing keeps its order.
    m_pending.push_back(Pending{m_lines.size(), textFirst ? kTextFirst : kOffsetFirst, format, line, fromEnd, text, 0, 0});
    m_lines.emplace_back();
}

void CCompileListing::CellLine(const char* format, int line, uint32_t fromEnd, int a, int b) {
    if (!m_enabled) return;
    m_pending.push_back(Pending{m_lines.size(), kCell, format, line, fromEnd, std::string(), a, b});
    m_lines.emplace_back();
}

bool CCompileListing::WriteLines(const std::string& path) {
    CFile file;
    if (file.OpenWrite(path.c_str()) != 0) return false;
    std::string text;
    for (const std::string& line : m_lines) {
        text += line;
        text += "\r\n";
    }
    file.Write(text.data(), static_cast<OrvDword>(text.size()));
    return true;
}

// The source "game/main.orv" has the stem "game/main" and the base "main", which leaves "game/"
// and gives "game/asm/main.ac_".
std::string ListingPathOf(const std::string& sourcePath) {
    const size_t dot = textutil::ExtensionDot(sourcePath);
    const std::string stem = dot == std::string::npos ? sourcePath : sourcePath.substr(0, dot);
    const std::string base = textutil::FileNameOf(stem);
    const std::string directory = stem.substr(0, stem.size() - base.size());
    return directory + "asm/" + base + ".ac_";
}
