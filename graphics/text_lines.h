// How the font cuts a text into the lines it draws: at each line feed, with
// carriage returns dropped, each line at most kMaxLineBytes bytes.
#pragma once

#include <string>
#include <vector>

// Longest line drawn, in bytes; the rest of a longer line is cut off.
const size_t kMaxLineBytes = 1023;

// The lines of a zero-terminated Shift-JIS text. An empty text has no lines;
// a line feed at the very end ends the last line without starting another.
// A line is cut at kMaxLineBytes on a character boundary, so a double-byte
// character is never split.
std::vector<std::string> SplitTextLines(const char* text);
