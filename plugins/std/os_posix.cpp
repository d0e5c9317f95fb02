// The host build's system calls: POSIX files, time and standard error.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "save_store.h"
#include "std_os.h"

namespace orvstd {

LocalDateTime LocalNow() {
    const time_t now = time(nullptr);
    struct tm t = {};
    localtime_r(&now, &t);
    // struct tm counts years from 1900 and months from 0, so both are shifted; the weekday stays 0
    // for Sunday.
    return LocalDateTime{{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_wday}};
}

uint32_t ClockSeed() {
    struct timespec ts = {};
    clock_gettime(CLOCK_REALTIME, &ts);
    // The products wrap in 32 bits. The shift binds tighter than the xor, so the process id
    // changes only the upper half and separates processes started at the same moment.
    return static_cast<uint32_t>(ts.tv_sec) * 1000003u ^ static_cast<uint32_t>(ts.tv_nsec) ^
           static_cast<uint32_t>(getpid()) << 16;
}

void ShowWarningBox(OrvHwnd, const char* text) {
    fprintf(stderr, "%s: %s\n", kWarningCaption, text);
    fflush(stderr);
}

std::string SaveRootFolder() {
    const char* data = getenv("XDG_DATA_HOME");
    // A relative path counts as unset and falls through to HOME; with no absolute HOME either, the
    // result is empty.
    if (data != nullptr && data[0] == '/') return JoinPath(data, "Orvane");
    const char* home = getenv("HOME");
    if (home == nullptr || home[0] != '/') return "";
    return JoinPath(JoinPath(home, ".local/share"), "Orvane");
}

std::string JoinPath(const std::string& folder, const std::string& name) { return folder + "/" + name; }

int MakeFolder(const std::string& folder) {
    // EEXIST is also what a plain file of that name gives, so stat decides whether it is a folder.
    // One level is made; the parent must exist.
    if (mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST) {
        struct stat st = {};
        if (stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return kFileOk;
    }
    return kFileFailed;
}

namespace {

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        // write may take fewer bytes than asked, or be interrupted by a signal before any, so the
        // loop goes on from where it stopped.
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The new name of a file reaches the disk with its folder's entry.
void SyncFolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    // No failure is reported from here on, because the rename has already taken effect.
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

int WriteFileAtomically(const std::string& path, const std::string& bytes, const SaveFault* fault) {
    const std::string temporary = path + ".tmp";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return kFileFailed;
    size_t size = bytes.size();
    // With 100 bytes and failAfterBytes 10, ten bytes are written and the save then counts as
    // failed; at 100 or more it goes through normally.
    const bool failing = fault != nullptr && fault->failAfterBytes >= 0 &&
                         static_cast<size_t>(fault->failAfterBytes) < size;
    if (failing) size = static_cast<size_t>(fault->failAfterBytes);
    // The data must be on disk before the rename, or a power cut could leave the new name on an
    // incomplete file.
    const bool written = WriteAll(fd, bytes.data(), size) && !failing && fsync(fd) == 0;
    // close comes first in the test so that the descriptor is released on success and failure
    // alike.
    if (close(fd) != 0 || !written) {
        unlink(temporary.c_str());
        return kFileFailed;
    }
    if (fault != nullptr && fault->beforeReplace != nullptr) fault->beforeReplace();
    // rename replaces an existing file in one step, so a reader finds either the old content or
    // the new.
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return kFileFailed;
    }
    SyncFolderOf(path);
    return kFileOk;
}

int ReadWholeFile(const std::string& path, size_t limit, std::string* bytes) {
    FILE* f = fopen(path.c_str(), "rb");
    if (f == nullptr) return errno == ENOENT ? kFileMissing : kFileFailed;
    bytes->clear();
    char chunk[4096];
    size_t n;
    int result = kFileOk;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) {
        bytes->append(chunk, n);
        // Checked after each chunk, so a file of exactly limit bytes passes, and a refused one
        // leaves its first part in bytes.
        if (bytes->size() > limit) {
            result = kFileFailed;
            break;
        }
    }
    if (ferror(f)) result = kFileFailed;
    fclose(f);
    return result;
}

int RemoveFile(const std::string& path) {
    if (unlink(path.c_str()) == 0) return kFileOk;
    return errno == ENOENT ? kFileMissing : kFileFailed;
}

}  // namespace orvstd
