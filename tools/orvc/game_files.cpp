#include "tools/orvc/game_files.h"

#include "app/text_helpers.h"

namespace {

bool HasExtension(const std::string& name, const char* extension) {
    const size_t dot = textutil::ExtensionDot(name);
    return dot != std::string::npos && textutil::EqualIgnoringAsciiCase(name.substr(dot + 1), extension);
}

bool IsExcluded(const std::string& name, const std::vector<std::string>& excluded) {
    for (const std::string& x : excluded) {
        if (textutil::EqualIgnoringAsciiCase(x, name)) return true;
    }
    return false;
}

bool IsInside(const std::string& name, const std::string& folder) {
    return !folder.empty() && name.size() > folder.size() && name[folder.size()] == '\\' &&
           textutil::EqualIgnoringAsciiCase(name.substr(0, folder.size()), folder);
}

}  // namespace

bool IsBuildFile(const std::string& name) {
    if (HasExtension(name, "orv") || HasExtension(name, "ac") || HasExtension(name, "ac_")) return true;
    return textutil::EqualIgnoringAsciiCase(name, "script_error.txt") ||
           textutil::EqualIgnoringAsciiCase(name, "debug.txt");
}

GameFiles PlanGameFiles(const std::vector<std::string>& names, const std::vector<std::string>& excluded,
                        const std::string& skippedFolder) {
    GameFiles plan;
    for (const std::string& name : names) {
        if (IsBuildFile(name) || IsExcluded(name, excluded) || IsInside(name, skippedFolder)) continue;
        const size_t cut = name.find('\\');
        if (cut == std::string::npos) {
            plan.loose.push_back(name);
            continue;
        }
        const std::string folder = name.substr(0, cut);
        GameArchive* archive = nullptr;
        for (GameArchive& a : plan.archives) {
            if (textutil::EqualIgnoringAsciiCase(a.folder, folder)) archive = &a;
        }
        if (archive == nullptr) {
            plan.archives.push_back(GameArchive{folder + ".pak", folder, {}});
            archive = &plan.archives.back();
        }
        archive->files.push_back(name.substr(cut + 1));
    }
    return plan;
}
