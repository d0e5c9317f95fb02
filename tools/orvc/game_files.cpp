/*
 * Sorts the files of a game folder into loose files and archives, and judges a plug-in by its
 * header bytes. No file is opened here: the callers supply the names and the bytes. PlanGameFiles
 * first drops what is not shipped, then groups the rest by top-level folder;
 * FindLooseFileHiddenByArchive works on the finished plan. Names are compared without regard to
 * ASCII case throughout.
 */
#include "tools/orvc/game_files.h"

#include <stdint.h>
#include <stdio.h>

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

// The separator test keeps folders apart that merely begin alike: for "out", the name "out\a.png"
// has the backslash at index 3, while "output\a.png" has a "p" there.
bool IsInside(const std::string& name, const std::string& folder) {
    return !folder.empty() && name.size() > folder.size() && name[folder.size()] == '\\' &&
           textutil::EqualIgnoringAsciiCase(name.substr(0, folder.size()), folder);
}

}  // namespace

bool IsBuildFile(const std::string& name) {
    if (HasExtension(name, "orv") || HasExtension(name, "ac") || HasExtension(name, "ac_") || HasExtension(name, "acd")) {
        return true;
    }
    // The whole name is compared, so "logs\debug.txt" is not a build file.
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
            // The first spelling met names the archive: "Data\a.png" and then "data\b.png" both go
            // into "Data.pak". The pointer is used only within this pass, as a later push_back may
            // move the archives.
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

bool FindLooseFileHiddenByArchive(const GameFiles& plan, std::string* loose, std::string* folder) {
    for (const std::string& name : plan.loose) {
        for (const GameArchive& archive : plan.archives) {
            if (!textutil::EqualIgnoringAsciiCase(name, archive.name)) continue;
            *loose = name;
            *folder = archive.folder;
            return true;
        }
    }
    return false;
}

std::string PlugInHeaderProblem(const std::string& head) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(head.data());
    // 0x40 bytes are needed for the four-byte read at 0x3C below.
    if (head.size() < 0x40 || head.compare(0, 2, "MZ") != 0) {
        return "it is not a Windows DLL (it does not start with the \"MZ\" header of Windows programs)";
    }
    const uint32_t pe = textutil::ReadLe32(bytes + 0x3C);
    // Testing pe against the size first keeps the subtraction from wrapping. The 26 bytes are the
    // signature (4), the COFF header (20) and the magic that opens the optional header (2). The
    // explicit length keeps the two zero bytes in the compared string.
    if (pe > head.size() || head.size() - pe < 26 || head.compare(pe, 4, std::string("PE\0\0", 4)) != 0) {
        return "it is not a Windows DLL (an \"MZ\" file without a PE header)";
    }
    const uint16_t machine = textutil::ReadLe16(bytes + pe + 4);
    const uint16_t characteristics = textutil::ReadLe16(bytes + pe + 22);
    const uint16_t magic = textutil::ReadLe16(bytes + pe + 24);
    const uint16_t kI386 = 0x014C, kDllFlag = 0x2000, kPe32 = 0x10B;
    if (machine != kI386 || magic != kPe32) {
        char what[80];
        snprintf(what, sizeof what, "it is built for machine type 0x%04X", machine);
        // Replaces the general wording above for the two machine types that have a plain name.
        if (machine == 0x8664) snprintf(what, sizeof what, "it is a 64-bit (x64) DLL");
        if (machine == 0xAA64) snprintf(what, sizeof what, "it is a 64-bit ARM DLL");
        return std::string(what) + "; the engine is a 32-bit program and loads only 32-bit (i386) DLLs";
    }
    // Programs and DLLs share the format; only this flag tells them apart.
    if ((characteristics & kDllFlag) == 0) return "it is a Windows program (.exe), not a DLL";
    return std::string();
}
