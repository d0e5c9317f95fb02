// Files over Win32 handles.
#include <windows.h>

#include "platform/os.h"

namespace os {

OrvHandle FileOpen(const char* name, OrvDword access, OrvDword disposition, OrvDword share,
                   OrvDword flagsAndAttributes) {
    HANDLE h = CreateFileA(name, access, share, nullptr, disposition, flagsAndAttributes, nullptr);
    // Win32 reports failure as INVALID_HANDLE_VALUE, not null; FileClose ignores both values.
    return h == INVALID_HANDLE_VALUE ? ORV_INVALID_HANDLE : (OrvHandle)h;
}

// At the end of a file ReadFile succeeds with zero bytes, so callers detect the end by true with
// *done == 0.
bool FileRead(OrvHandle file, void* buffer, OrvDword count, OrvDword* done) {
    DWORD n = 0;
    BOOL ok = ReadFile((HANDLE)file, buffer, count, &n, nullptr);
    *done = n;
    return ok != FALSE;
}

bool FileWrite(OrvHandle file, const void* buffer, OrvDword count, OrvDword* done) {
    DWORD n = 0;
    BOOL ok = WriteFile((HANDLE)file, buffer, count, &n, nullptr);
    *done = n;
    return ok != FALSE;
}

// Without a high word the offset is a signed 32-bit distance, and the result is the low half of
// the new position.
OrvDword FileSeek(OrvHandle file, int32_t offset, int origin) {
    return SetFilePointer((HANDLE)file, offset, nullptr, (DWORD)origin);
}

OrvDword FileSize(OrvHandle file) {
    // GetFileSize without its high word would wrap a 5 GiB file to 1 GiB.
    uint64_t size = 0;
    // The largest size returned is 0xFFFFFFFE; larger files need FileSize64.
    if (!FileSize64(file, &size) || size >= 0xFFFFFFFFull) return ORV_INVALID_FILE_SIZE;
    return (OrvDword)size;
}

bool FileSize64(OrvHandle file, uint64_t* size) {
    LARGE_INTEGER value;
    if (!GetFileSizeEx((HANDLE)file, &value)) return false;
    *size = (uint64_t)value.QuadPart;
    return true;
}

bool FileLastWriteLocalTime(OrvHandle file, OrvSystemTime* out) {
    FILETIME written, local;
    SYSTEMTIME st;
    if (!GetFileTime((HANDLE)file, nullptr, nullptr, &written)) return false;
    // File times are stored in UTC. This conversion applies the daylight saving in force now, not
    // that of the file's date.
    if (!FileTimeToLocalFileTime(&written, &local)) return false;
    if (!FileTimeToSystemTime(&local, &st)) return false;
    static_assert(sizeof(SYSTEMTIME) == sizeof(OrvSystemTime), "SYSTEMTIME layout");
    CopyMemory(out, &st, sizeof st);
    return true;
}

void FileClose(OrvHandle file) {
    if (file == ORV_INVALID_HANDLE || file == nullptr) return;
    CloseHandle((HANDLE)file);
}

bool FileExists(const char* name) {
    DWORD attributes = GetFileAttributesA(name);
    // A directory of that name does not count as a file.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool FileDelete(const char* name) { return DeleteFileA(name) != FALSE; }

bool MakeDirectory(const char* name) {
    if (CreateDirectoryA(name, nullptr)) return true;
    // Creation also fails when the path exists: an existing directory counts as success, a plain
    // file of that name does not.
    const DWORD attributes = GetFileAttributesA(name);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace os
