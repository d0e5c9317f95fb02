// The listing of a compile: one line per emitted instruction, label and
// function boundary, each ended by "\r\n".
#pragma once

#include <stdio.h>

#include <memory>
#include <string>

class CFile;

class CCompileListing {
public:
    static const int kLineBufferSize = 1024;

    CCompileListing();
    ~CCompileListing();

    // Opens path for writing; false when it cannot be created (the listing
    // is then silently lost).
    bool Open(const std::string& path);
    bool IsOpen() const { return m_open; }

    // Formats one line (cut to the buffer) and writes it with "\r\n".
    template <typename... Args>
    void Line(const char* format, Args... args) {
        if (!m_open) return;
        char buffer[kLineBufferSize];
        snprintf(buffer, sizeof buffer, format, args...);
        Write(buffer);
    }

    // An empty line.
    void Blank() { Write(""); }

private:
    void Write(const char* text);

    std::unique_ptr<CFile> m_file;
    bool m_open = false;
};

// The listing path of a source: "asm/" + base name + ".ac_" next to it.
std::string ListingPathOf(const std::string& sourcePath);
