/*
 * Gives the console CP932 text as it stands on Windows, and converts it to UTF-8 through iconv
 * elsewhere.
 */
#include <string>

#include "tools/orvc/commands.h"

#if defined(_WIN32)

std::string ConsoleText(const char* sjis) { return sjis; }

#else

#include <iconv.h>

std::string ConsoleText(const char* sjis) {
    std::string in(sjis);
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return in;
    // Three bytes for each input byte are enough: a half-width katakana grows from one byte to
    // three.
    std::string out(in.size() * 3 + 1, '\0');
    char* src = &in[0];
    size_t srcLeft = in.size();
    char* dst = &out[0];
    size_t dstLeft = out.size();
    const size_t done = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (done == static_cast<size_t>(-1)) return in;
    out.resize(out.size() - dstLeft);
    return out;
}

#endif
