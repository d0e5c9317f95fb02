// The OS layer's text services: the current directory as the C library and
// the ANSI functions spell it, and UTF-8 text turned into Shift-JIS (code
// page 932) by the system's own tables (WideCharToMultiByte, iconv).
#pragma once

#include <stddef.h>

#include <string>

namespace os {

// The current directory (GetCurrentDirectoryA, getcwd); empty on failure.
std::string CurrentDir();

// UTF-8 text in Shift-JIS. False when the text is no valid UTF-8 or holds a
// character that code page 932 lacks; *badOffset is then the byte offset in
// utf8 of the first such character.
bool Utf8ToShiftJis(const std::string& utf8, std::string* sjis, size_t* badOffset);

}  // namespace os
