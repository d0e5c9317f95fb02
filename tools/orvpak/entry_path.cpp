/*
 * Checks and normalises archive entry names, derives a comparison key from a path, and escapes
 * names for display. The first two walk their input one component at a time, treating both slashes
 * as separators. Refusal messages that quote a component pass it through the display escaping, so
 * control bytes in an archive never reach the message raw.
 */
#include "entry_path.h"

#include <stdio.h>

#include "app/text_helpers.h"
#include "files/device_names.h"

namespace orvpak {

bool SafeRelativePath(const std::string& name, std::string* relative, std::string* reason) {
    relative->clear();
    if (!name.empty() && (name[0] == '\\' || name[0] == '/')) {
        *reason = "absolute name";
        return false;
    }
    if (name.find(':') != std::string::npos) {
        *reason = "drive letter or stream name (':')";
        return false;
    }
    std::string part;
    // The extra pass at i == name.size() acts as a closing separator, so the last component goes
    // through the same checks.
    for (size_t i = 0; i <= name.size(); ++i) {
        bool end = i == name.size() || name[i] == '\\' || name[i] == '/';
        if (!end) {
            part += name[i];
            continue;
        }
        if (part == "..") {
            *reason = "'..' in the name";
            // Earlier components may already be stored: "a/../b" has put "a" here by now.
            relative->clear();
            return false;
        }
        if (devname::IsDeviceName(part)) {
            *reason = "\"" + PrintableName(part) + "\" is a Windows device name, which Windows opens as a device";
            relative->clear();
            return false;
        }
        if (!part.empty() && part != ".") {
            // Joining only before a kept component means "a//./b" gives "a\b", with no doubled or
            // trailing separator.
            if (!relative->empty()) *relative += '\\';
            *relative += part;
        }
        part.clear();
    }
    if (relative->empty()) {
        *reason = "empty name";
        return false;
    }
    return true;
}

std::string SameFileKey(const std::string& relative) {
    std::string key, part;
    for (size_t i = 0; i <= relative.size(); ++i) {
        if (i < relative.size() && relative[i] != '\\' && relative[i] != '/') {
            part += textutil::AsciiLower(relative[i]);
            continue;
        }
        while (!part.empty() && (part.back() == '.' || part.back() == ' ')) part.pop_back();
        // Added after the trimming, so "Dir. \A.TXT." becomes "dir\a.txt".
        if (i < relative.size()) part += '\\';
        key += part;
        part.clear();
    }
    return key;
}

std::string PrintableName(const std::string& name) {
    // A leading quote forces quoting, so an unchanged name can't be mistaken for an escaped one.
    bool plain = name.empty() || name[0] != '"';
    for (char c : name) {
        // Where char is signed, bytes from 0x80 up would compare as below 0x20 without this cast.
        const unsigned char b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) plain = false;
    }
    if (plain) return name;
    std::string shown = "\"";
    for (char c : name) {
        const unsigned char b = static_cast<unsigned char>(c);
        switch (c) {
            case '\t': shown += "\\t"; break;
            case '\n': shown += "\\n"; break;
            case '\r': shown += "\\r"; break;
            case '"': shown += "\\\""; break;
            case '\\': shown += "\\\\"; break;
            default:
                if (b < 0x20 || b == 0x7F) {
                    char hex[8];
                    snprintf(hex, sizeof hex, "\\x%02X", b);
                    shown += hex;
                } else {
                    shown += c;
                }
        }
    }
    return shown + "\"";
}

}  // namespace orvpak
