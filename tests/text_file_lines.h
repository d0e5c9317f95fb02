// Line ends of the text files the engine and its tools write. Files written in
// text mode (the debug log, the compile error file, listings, the test
// plug-ins' logs) end their lines with CRLF on Windows and LF elsewhere; the
// tests expect exactly what the platform writes, so a file that mixes the
// two fails.
#pragma once

#include <string>
#include <vector>

#if defined(_WIN32)
constexpr char kTextNewline[] = "\r\n";
#else
constexpr char kTextNewline[] = "\n";
#endif

// The lines of text split at kTextNewline; a last line without one counts.
inline std::vector<std::string> SplitTextLines(const std::string& text) {
    const std::string newline = kTextNewline;
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(newline, start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + newline.size();
    }
    return lines;
}

// The text written with LF line ends, as the platform writes it to a text file.
inline std::string WithTextNewlines(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            out += kTextNewline;
        } else {
            out += c;
        }
    }
    return out;
}
