#include "tools/orvc/file_copy.h"

#include <vector>

#include "platform/os.h"

std::string CopyWholeFile(const std::string& from, const std::string& to) {
    OrvHandle in = os::FileOpen(from.c_str(), ORV_GENERIC_READ, ORV_OPEN_EXISTING, ORV_FILE_SHARE_READ,
                                ORV_FILE_ATTRIBUTE_NORMAL);
    if (in == ORV_INVALID_HANDLE) return "cannot open " + from;
    OrvHandle out = os::FileOpen(to.c_str(), ORV_GENERIC_WRITE, ORV_CREATE_ALWAYS, 0, ORV_FILE_ATTRIBUTE_NORMAL);
    if (out == ORV_INVALID_HANDLE) {
        os::FileClose(in);
        return "cannot create " + to;
    }
    std::string error;
    std::vector<uint8_t> buffer(1 << 16);
    for (;;) {
        OrvDword got = 0;
        if (!os::FileRead(in, buffer.data(), static_cast<OrvDword>(buffer.size()), &got)) {
            error = "cannot read " + from;
            break;
        }
        if (got == 0) break;
        OrvDword written = 0;
        if (!os::FileWrite(out, buffer.data(), got, &written) || written != got) {
            error = "cannot write " + to;
            break;
        }
    }
    os::FileClose(in);
    os::FileClose(out);
    if (!error.empty()) os::FileDelete(to.c_str());
    return error;
}
