/*
 * Maps a requested path to a .pak archive by walking up its directories, then has LoadEntry fetch
 * the bytes from the first archive that opens, which is closed again whatever the result.
 */
#include "files/archive_search.h"

#include "app/text_helpers.h"
#include "files/device_names.h"
#include "files/pak_reader.h"
#include "platform/os.h"

namespace pak {

bool OpenInnermostArchive(const std::string& request, OrvHandle* archive, std::string* relativeName,
                          std::string* archivePath) {
    std::string candidate = request;
    for (;;) {
        const size_t cut = textutil::LastPathSeparator(candidate);
        if (cut == std::string::npos) return false;
        std::string directory = candidate.substr(0, cut);
        // The next turn cuts off this whole last component, suffix included, so each turn climbs
        // one level and the loop ends. For "a/b/c.ogg" it tries "a/b.pak", then "a.pak", where
        // relativeName becomes "b/c.ogg".
        candidate = directory + ".pak";
        // "com1.pak" would open the serial port: such a folder has no archive.
        if (devname::EndsInDeviceName(candidate)) continue;
        OrvHandle handle = os::FileOpen(candidate.c_str(), ORV_GENERIC_READ, ORV_OPEN_EXISTING, ORV_FILE_SHARE_READ,
                                        ORV_FILE_ATTRIBUTE_NORMAL);
        if (handle != ORV_INVALID_HANDLE) {
            *archive = handle;
            *relativeName = request.substr(directory.size() + 1);
            if (archivePath != nullptr) *archivePath = candidate;
            return true;
        }
    }
}

int LoadFromArchives(const std::string& request, uint8_t** data, uint32_t* size) {
    *data = nullptr;
    *size = 0;
    OrvHandle archive = ORV_INVALID_HANDLE;
    std::string relativeName;
    if (!OpenInnermostArchive(request, &archive, &relativeName)) return kNotFound;
    int result = LoadEntry(archive, relativeName, data, size);
    os::FileClose(archive);
    return result;
}

}  // namespace pak
