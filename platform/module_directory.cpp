// The executable's directory, the same rule on every platform: the module
// path up to its last backslash, or else its last slash.
#include "platform/os.h"

namespace os {

std::string ModuleDirectory() {
    std::string path = ModuleFileName();
    size_t cut = path.rfind('\\');
    if (cut == std::string::npos) cut = path.rfind('/');
    if (cut == std::string::npos) return path;
    return path.substr(0, cut);
}

}  // namespace os
