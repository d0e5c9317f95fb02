// The current directory and UTF-8 to Shift-JIS with the Win32 code-page
// functions (code page 932 whatever the system's ANSI code page).
#include <windows.h>

#include <string>
#include <vector>

#include "platform/os_text.h"

namespace os {

std::string CurrentDir() {
    char buffer[MAX_PATH + 1];
    const DWORD n = GetCurrentDirectoryA(sizeof buffer, buffer);
    if (n == 0 || n >= sizeof buffer) return std::string();
    return std::string(buffer, n);
}

namespace {

const UINT kShiftJis = 932;

// One UTF-8 character starting at text[pos] (a valid one: the text passed
// MultiByteToWideChar's check): its length in bytes.
size_t Utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    return 4;
}

// Shift-JIS of one character's UTF-16 units; false when 932 lacks it.
bool ConvertOne(const wchar_t* units, int count, std::string* out) {
    char bytes[8];
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(kShiftJis, WC_NO_BEST_FIT_CHARS, units, count, bytes, sizeof bytes, nullptr,
                                      &usedDefault);
    if (n <= 0 || usedDefault) return false;
    out->append(bytes, static_cast<size_t>(n));
    return true;
}

}  // namespace

bool Utf8ToShiftJis(const std::string& utf8, std::string* sjis, size_t* badOffset) {
    *badOffset = 0;
    if (utf8.empty()) {
        sjis->clear();
        return true;
    }
    const int wideCount =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (wideCount <= 0) return false;  // no valid UTF-8 (the offset is not known)
    // A vector, not a std::wstring: the wide string's library code would
    // add tens of kilobytes to every executable for this one buffer.
    std::vector<wchar_t> wide(static_cast<size_t>(wideCount), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), &wide[0],
                        wideCount);
    // Character by character, so that the first one 932 lacks is found with
    // its place in the UTF-8 text.
    std::string out;
    out.reserve(utf8.size());
    size_t bytePos = 0;
    for (size_t i = 0; i < wide.size();) {
        const int units = (wide[i] >= 0xD800 && wide[i] <= 0xDBFF && i + 1 < wide.size()) ? 2 : 1;
        if (wide[i] < 0x80) {
            out.push_back(static_cast<char>(wide[i]));
        } else if (!ConvertOne(&wide[i], units, &out)) {
            *badOffset = bytePos;
            return false;
        }
        bytePos += Utf8Length(static_cast<unsigned char>(utf8[bytePos]));
        i += static_cast<size_t>(units);
    }
    sjis->swap(out);
    return true;
}

}  // namespace os
