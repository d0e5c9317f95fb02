/*
 * Copies files and reads their first bytes through the os layer, with one code for all platforms,
 * while the folder steps have a Windows and a POSIX version. Both versions of RemoveFolder delete
 * only an empty folder, and the two public removal functions at the end rest on that. Nothing is
 * printed here: failure comes back as a message, false or an empty string, and the two removal
 * functions drop it.
 */
#include "tools/orvc/file_copy.h"

#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include "platform/os.h"
#include "tools/orvpak/dir_walk.h"

#if defined(_WIN32)
#include <direct.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

std::string CopyWholeFile(const std::string& from, const std::string& to) {
    OrvHandle in = os::FileOpen(from.c_str(), ORV_GENERIC_READ, ORV_OPEN_EXISTING, ORV_FILE_SHARE_READ,
                                ORV_FILE_ATTRIBUTE_NORMAL);
    if (in == ORV_INVALID_HANDLE) return "cannot open " + from;
    // Opened after the source, because ORV_CREATE_ALWAYS empties an existing target: a source that
    // cannot be opened leaves the target as it was.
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
        // A read that succeeds with zero bytes marks the end of the file.
        if (got == 0) break;
        OrvDword written = 0;
        // A short write counts as a failure too, as on a full disk.
        if (!os::FileWrite(out, buffer.data(), got, &written) || written != got) {
            error = "cannot write " + to;
            break;
        }
    }
    os::FileClose(in);
    os::FileClose(out);
    // Removes the partial copy. Both handles are closed first, since Windows refuses to delete a
    // file that is open without delete sharing.
    if (!error.empty()) os::FileDelete(to.c_str());
    return error;
}

bool ReadFileStart(const std::string& path, size_t count, std::string* bytes) {
    bytes->clear();
    OrvHandle in = os::FileOpen(path.c_str(), ORV_GENERIC_READ, ORV_OPEN_EXISTING, ORV_FILE_SHARE_READ,
                                ORV_FILE_ATTRIBUTE_NORMAL);
    if (in == ORV_INVALID_HANDLE) return false;
    bytes->resize(count);
    OrvDword got = 0;
    const bool ok = os::FileRead(in, &(*bytes)[0], static_cast<OrvDword>(count), &got);
    os::FileClose(in);
    // Cuts the string to what was read: a 100-byte file asked for 4096 bytes gives 100.
    bytes->resize(ok ? got : 0);
    return ok;
}

#if defined(_WIN32)
std::string CurrentDirectory() {
    char buffer[MAX_PATH * 4];
    const DWORD n = GetCurrentDirectoryA(sizeof buffer, buffer);
    // When the buffer is too small, the call returns the size it needs, which is why a large n
    // also means failure.
    return n == 0 || n >= sizeof buffer ? std::string() : std::string(buffer, n);
}

std::string MakeTemporaryFolder() {
    char base[MAX_PATH + 1];
    const DWORD n = GetTempPathA(sizeof base, base);
    if (n == 0 || n >= sizeof base) return std::string();
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        char name[64];
        snprintf(name, sizeof name, "orvc-build-%lu-%u", (unsigned long)GetCurrentProcessId(), attempt);
        const std::string path = orvpak::JoinPath(base, name);
        if (CreateDirectoryA(path.c_str(), nullptr)) return path;
        // Only a name already taken is worth another attempt; another error would come back for
        // each number.
        if (GetLastError() != ERROR_ALREADY_EXISTS) return std::string();
    }
    return std::string();
}

static bool RemoveFolder(const std::string& path) { return RemoveDirectoryA(path.c_str()) != FALSE; }

bool FolderExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}
#else
std::string CurrentDirectory() {
    // With a null buffer getcwd allocates the result itself, so it has to be freed here.
    char* here = getcwd(nullptr, 0);
    if (here == nullptr) return std::string();
    std::string path = here;
    free(here);
    return path;
}

std::string MakeTemporaryFolder() {
    const char* base = getenv("TMPDIR");
    // A relative TMPDIR is passed over because the result must be absolute. mkdtemp writes the
    // final name over the X's, so the pattern has to be a writable string.
    std::string pattern = orvpak::JoinPath(base != nullptr && base[0] == '/' ? base : "/tmp", "orvc-build-XXXXXX");
    return mkdtemp(&pattern[0]) != nullptr ? pattern : std::string();
}

static bool RemoveFolder(const std::string& path) { return rmdir(path.c_str()) == 0; }

bool FolderExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
#endif

void RemoveTemporaryFolder(const std::string& path) {
    // MakeTemporaryFolder returns an empty path on failure, and there is nothing to remove then.
    if (path.empty()) return;
    std::vector<std::string> names;
    std::string error;
    if (orvpak::ListFiles(path, &names, &error)) {
        for (const std::string& name : names) os::FileDelete(orvpak::JoinPath(path, name).c_str());
    }
    RemoveFolder(path);
}

void RemoveEmptyFolder(const std::string& path) { RemoveFolder(path); }
