// Files over POSIX descriptors. A handle carries the descriptor plus one, so
// that no valid handle is null or ORV_INVALID_HANDLE.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "platform/os.h"

namespace os {
namespace {

// Undoes HandleOf. A null handle gives descriptor -1, which the system calls below reject.
int Descriptor(OrvHandle file) { return (int)(intptr_t)file - 1; }

// Descriptor 0 becomes handle 1; stored unchanged it would look like a null handle.
OrvHandle HandleOf(int fd) { return (OrvHandle)(intptr_t)(fd + 1); }

std::string PosixPath(const char* name) {
    std::string path(name);
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return path;
}

}  // namespace

// share and flagsAndAttributes have no effect here. Access without either the read or the write
// bit opens the file for reading only.
OrvHandle FileOpen(const char* name, OrvDword access, OrvDword disposition, OrvDword share,
                   OrvDword flagsAndAttributes) {
    if (name == nullptr || name[0] == '\0') return ORV_INVALID_HANDLE;
    int flags = 0;
    bool read = (access & ORV_GENERIC_READ) != 0;
    bool write = (access & ORV_GENERIC_WRITE) != 0;
    if (read && write) {
        flags = O_RDWR;
    } else if (write) {
        flags = O_WRONLY;
    } else {
        flags = O_RDONLY;
    }
    switch (disposition) {
        // O_EXCL makes the open fail when the file already exists, whereas the next case empties
        // an existing file.
        case ORV_CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
        case ORV_CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
        case ORV_OPEN_EXISTING: break;
        case ORV_OPEN_ALWAYS: flags |= O_CREAT; break;
        case ORV_TRUNCATE_EXISTING: flags |= O_TRUNC; break;
        default: return ORV_INVALID_HANDLE;
    }
    std::string path = PosixPath(name);
    int fd = open(path.c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0) return ORV_INVALID_HANDLE;
    struct stat st;
    // open accepts a directory for reading, so the type is checked afterwards; the descriptor is
    // closed before failing so that it does not leak.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return ORV_INVALID_HANDLE;
    }
    return HandleOf(fd);
}

// Loops because read may deliver less than asked. With 100 bytes requested and 60 left, the first
// pass typically gets 60, the next gets 0 and ends the loop, and the result is true with *done at
// 60.
bool FileRead(OrvHandle file, void* buffer, OrvDword count, OrvDword* done) {
    *done = 0;
    char* out = static_cast<char*>(buffer);
    while (*done < count) {
        ssize_t n = read(Descriptor(file), out + *done, count - *done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;
        *done += (OrvDword)n;
    }
    return true;
}

bool FileWrite(OrvHandle file, const void* buffer, OrvDword count, OrvDword* done) {
    *done = 0;
    const char* in = static_cast<const char*>(buffer);
    while (*done < count) {
        ssize_t n = write(Descriptor(file), in + *done, count - *done);
        if (n < 0) {
            // A signal interrupted the call before it wrote anything, so the same part is tried
            // again; on other errors *done keeps the bytes already written.
            if (errno == EINTR) continue;
            return false;
        }
        *done += (OrvDword)n;
    }
    return true;
}

OrvDword FileSeek(OrvHandle file, int32_t offset, int origin) {
    int whence;
    switch (origin) {
        case ORV_FILE_BEGIN: whence = SEEK_SET; break;
        case ORV_FILE_CURRENT: whence = SEEK_CUR; break;
        case ORV_FILE_END: whence = SEEK_END; break;
        default: return ORV_INVALID_SET_FILE_POINTER;
    }
    off_t result = lseek(Descriptor(file), (off_t)offset, whence);
    // 0xFFFFFFFF itself is refused too, because as a position it would equal the failure value.
    if (result < 0 || (uint64_t)result >= 0xFFFFFFFFull) return ORV_INVALID_SET_FILE_POINTER;
    return (OrvDword)result;
}

OrvDword FileSize(OrvHandle file) {
    struct stat st;
    if (fstat(Descriptor(file), &st) != 0) return ORV_INVALID_FILE_SIZE;
    if ((uint64_t)st.st_size >= 0xFFFFFFFFull) return ORV_INVALID_FILE_SIZE;
    return (OrvDword)st.st_size;
}

bool FileSize64(OrvHandle file, uint64_t* size) {
    struct stat st;
    if (fstat(Descriptor(file), &st) != 0) return false;
    *size = (uint64_t)st.st_size;
    return true;
}

bool FileLastWriteLocalTime(OrvHandle file, OrvSystemTime* out) {
    struct stat st;
    if (fstat(Descriptor(file), &st) != 0) return false;
    time_t seconds = st.st_mtim.tv_sec;
    struct tm local;
    if (localtime_r(&seconds, &local) == nullptr) return false;
    // struct tm counts years from 1900 and months from 0: tm_year 124 and tm_mon 0 become 2024 and
    // 1. The weekday needs no shift, as both sides count from Sunday as 0.
    out->wYear = (uint16_t)(local.tm_year + 1900);
    out->wMonth = (uint16_t)(local.tm_mon + 1);
    out->wDayOfWeek = (uint16_t)local.tm_wday;
    out->wDay = (uint16_t)local.tm_mday;
    out->wHour = (uint16_t)local.tm_hour;
    out->wMinute = (uint16_t)local.tm_min;
    out->wSecond = (uint16_t)local.tm_sec;
    // Nanoseconds are cut down to whole milliseconds: 987654321 gives 987.
    out->wMilliseconds = (uint16_t)(st.st_mtim.tv_nsec / 1000000);
    return true;
}

void FileClose(OrvHandle file) {
    if (file == ORV_INVALID_HANDLE || file == nullptr) return;
    close(Descriptor(file));
}

bool FileExists(const char* name) {
    struct stat st;
    return stat(PosixPath(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FileDelete(const char* name) { return unlink(PosixPath(name).c_str()) == 0; }

bool MakeDirectory(const char* name) {
    const std::string path = PosixPath(name);
    if (mkdir(path.c_str(), 0777) == 0) return true;
    struct stat info;
    // errno is tested before stat runs, since stat may overwrite it; an existing regular file of
    // that name counts as failure.
    return errno == EEXIST && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace os
