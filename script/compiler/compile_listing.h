// The listing of a compile: one line per emitted instruction, label and
// function boundary, each ended by "\r\n". Lines are kept in memory while the
// program is compiled and written when it compiled without errors; a line
// that prints a data offset is finished then, when the image size is known.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

class CCompileListing {
public:
    static const int kLineBufferSize = 1024;

    bool Enabled() const { return m_enabled; }
    void Enable() { m_enabled = true; }

    // Formats one line (cut to the buffer).
    template <typename... Args>
    void Line(const char* format, Args... args) {
        if (!m_enabled) return;
        char buffer[kLineBufferSize];
        snprintf(buffer, sizeof buffer, format, args...);
        m_lines.emplace_back(buffer);
    }

    // A line whose format takes, besides the line number, the offset of the
    // data item fromEnd (see CProgramBuilder) and one text: "%d : SC_LoadG
    // %d(%s)" (offset before text) or, with textFirst, "... %s(offset %d)".
    void DataLine(const char* format, int line, uint32_t fromEnd, const std::string& text, bool textFirst);
    // "%d : SC_CallUF %d,%d,%d": the cell offset of fromEnd, then a and b.
    void CellLine(const char* format, int line, uint32_t fromEnd, int a, int b);

    // An empty line.
    void Blank() { Line("%s", ""); }

    // Writes every line to path, offsets taken from dataOffset (the
    // builder's DataOffset); false when the file cannot be created (the
    // listing is then silently lost).
    template <typename DataOffsetFn>
    bool Write(const std::string& path, DataOffsetFn dataOffset) {
        for (Pending& pending : m_pending) {
            char buffer[kLineBufferSize];
            const int offset = static_cast<int>(dataOffset(pending.fromEnd));
            if (pending.kind == kCell) {
                snprintf(buffer, sizeof buffer, pending.format, pending.line, offset, pending.a, pending.b);
            } else if (pending.kind == kTextFirst) {
                snprintf(buffer, sizeof buffer, pending.format, pending.line, pending.text.c_str(), offset);
            } else {
                snprintf(buffer, sizeof buffer, pending.format, pending.line, offset, pending.text.c_str());
            }
            m_lines[pending.index] = buffer;
        }
        return WriteLines(path);
    }

private:
    enum Kind { kOffsetFirst, kTextFirst, kCell };
    struct Pending {
        size_t index;
        Kind kind;
        const char* format;
        int line;
        uint32_t fromEnd;
        std::string text;
        int a, b;
    };
    bool WriteLines(const std::string& path);

    bool m_enabled = false;
    std::vector<std::string> m_lines;
    std::vector<Pending> m_pending;
};

// The listing path of a source: "asm/" + base name + ".ac_" next to it.
std::string ListingPathOf(const std::string& sourcePath);
