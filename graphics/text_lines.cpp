#include "graphics/text_lines.h"

#include "app/text_helpers.h"

namespace {

// Appends the character at p (one or two bytes) unless the line is full;
// returns the number of bytes the character takes in the text.
size_t TakeCharacter(const char* p, std::string& line, bool& full) {
    const size_t length = textutil::IsShiftJisLeadByte(static_cast<unsigned char>(p[0])) && p[1] != '\0' && p[1] != '\n' ? 2 : 1;
    if (!full && line.size() + length <= kMaxLineBytes) {
        line.append(p, length);
    } else {
        full = true;
    }
    return length;
}

}  // namespace

std::vector<std::string> SplitTextLines(const char* text) {
    std::vector<std::string> lines;
    if (text == nullptr) return lines;
    const char* p = text;
    while (*p != '\0') {
        std::string line;
        bool full = false;
        while (*p != '\0' && *p != '\n') {
            if (*p == '\r') {
                ++p;
                continue;
            }
            p += TakeCharacter(p, line, full);
        }
        lines.push_back(line);
        if (*p == '\n') ++p;
    }
    return lines;
}
