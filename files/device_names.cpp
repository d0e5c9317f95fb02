#include "files/device_names.h"

#include "app/text_helpers.h"

namespace devname {
namespace {

// The part of a name Windows compares with the device names: up to the
// first '.' (or ':', which ends a device name too), without trailing
// spaces.
std::string Stem(const std::string& component) {
    std::string stem = component.substr(0, component.find_first_of(".:"));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    return textutil::AsciiLowerCopy(stem);
}

// One digit a numbered port may carry: "0" to "9", or the superscripts
// 1, 2 and 3 as a western ANSI byte (B9, B2, B3) or their UTF-8 form.
bool IsPortDigit(const std::string& rest) {
    if (rest.size() == 1) {
        const unsigned char c = static_cast<unsigned char>(rest[0]);
        return (c >= '0' && c <= '9') || c == 0xB9 || c == 0xB2 || c == 0xB3;
    }
    if (rest.size() == 2 && static_cast<unsigned char>(rest[0]) == 0xC2) {
        const unsigned char c = static_cast<unsigned char>(rest[1]);
        return c == 0xB9 || c == 0xB2 || c == 0xB3;
    }
    return false;
}

}  // namespace

bool IsDeviceName(const std::string& component) {
    const std::string stem = Stem(component);
    static const char* const kPlain[] = {"con", "prn", "aux", "nul", "conin$", "conout$"};
    for (const char* name : kPlain) {
        if (stem == name) return true;
    }
    if (stem.size() < 4) return false;
    const std::string prefix = stem.substr(0, 3);
    return (prefix == "com" || prefix == "lpt") && IsPortDigit(stem.substr(3));
}

std::string LastComponent(const std::string& path) {
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool EndsInDeviceName(const std::string& path) { return IsDeviceName(LastComponent(path)); }

std::string FirstDeviceComponent(const std::string& path) {
    size_t start = 0;
    for (;;) {
        const size_t end = path.find_first_of("\\/", start);
        const std::string component = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (IsDeviceName(component)) return component;
        if (end == std::string::npos) return std::string();
        start = end + 1;
    }
}

}  // namespace devname
