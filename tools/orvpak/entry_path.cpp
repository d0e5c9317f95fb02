#include "entry_path.h"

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
    for (size_t i = 0; i <= name.size(); ++i) {
        bool end = i == name.size() || name[i] == '\\' || name[i] == '/';
        if (!end) {
            part += name[i];
            continue;
        }
        if (part == "..") {
            *reason = "'..' in the name";
            relative->clear();
            return false;
        }
        if (!part.empty() && part != ".") {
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

}  // namespace orvpak
