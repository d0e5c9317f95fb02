// The engine's debug log as the tests read it: debug.txt in the current
// directory (the test's scratch directory).
#pragma once

#include <stdio.h>

#include <fstream>
#include <string>
#include <vector>

namespace testfiles {

// Its lines without their line ends (CRLF or LF); none when there is no log.
inline std::vector<std::string> DebugLogLines() {
    std::vector<std::string> lines;
    std::ifstream in("debug.txt", std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

inline void ClearDebugLog() { remove("debug.txt"); }

}  // namespace testfiles
