// The current directory and UTF-8 to Shift-JIS with iconv (glibc's CP932).
#include <errno.h>
#include <iconv.h>
#include <limits.h>
#include <unistd.h>

#include <string>

#include "platform/os_text.h"

namespace os {

std::string CurrentDir() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

bool Utf8ToShiftJis(const std::string& utf8, std::string* sjis, size_t* badOffset) {
    *badOffset = 0;
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string in(utf8);
    std::string out(in.size() * 2 + 16, '\0');  // never longer than twice the UTF-8 bytes
    char* src = in.empty() ? nullptr : &in[0];
    size_t srcLeft = in.size();
    char* dst = &out[0];
    size_t dstLeft = out.size();
    const size_t done = in.empty() ? 0 : iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (done == static_cast<size_t>(-1)) {
        *badOffset = in.size() - srcLeft;  // iconv stops at the character it cannot take
        return false;
    }
    out.resize(out.size() - dstLeft);
    sjis->swap(out);
    return true;
}

}  // namespace os
