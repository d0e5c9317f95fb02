// The Windows build's system calls. <windows.h> stays in this file: its
// macros CreateFile and CreateFont would rename operations of the plug-in
// manager elsewhere.
#include <windows.h>

#include "save_store.h"
#include "std_os.h"

namespace orvstd {

LocalDateTime LocalNow() {
    SYSTEMTIME t = {};
    GetLocalTime(&t);
    // SYSTEMTIME holds the full year and months from 1, so nothing is shifted; the weekday counts
    // from Sunday as 0, as on POSIX.
    return LocalDateTime{{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wDayOfWeek}};
}

uint32_t ClockSeed() {
    LARGE_INTEGER counter = {};
    QueryPerformanceCounter(&counter);
    FILETIME now = {};
    GetSystemTimeAsFileTime(&now);
    return static_cast<uint32_t>(counter.LowPart) ^ static_cast<uint32_t>(counter.HighPart) * 1000003u ^
           now.dwLowDateTime ^ (GetCurrentProcessId() << 16);
}

void ShowWarningBox(OrvHwnd owner, const char* text) {
    MessageBoxA(static_cast<HWND>(owner), text, kWarningCaption, MB_OK | MB_ICONWARNING);
}

std::string SaveRootFolder() {
    char data[MAX_PATH];
    const DWORD n = GetEnvironmentVariableA("APPDATA", data, sizeof data);
    // The call returns 0 when the variable is not set, and the size it needs when the buffer is
    // too small; otherwise the length without the terminator, which is below sizeof data.
    if (n == 0 || n >= sizeof data) return "";
    return JoinPath(data, "Orvane");
}

std::string JoinPath(const std::string& folder, const std::string& name) { return folder + "\\" + name; }

int MakeFolder(const std::string& folder) {
    if (!CreateDirectoryA(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return kFileFailed;
    // The name may already belong to a plain file, which also gives ERROR_ALREADY_EXISTS, so the
    // attributes decide.
    const DWORD attributes = GetFileAttributesA(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? kFileOk : kFileFailed;
}

int WriteFileAtomically(const std::string& path, const std::string& bytes, const SaveFault* fault) {
    const std::string temporary = path + ".tmp";
    // CREATE_ALWAYS empties a temporary file left by an interrupted save, and share mode 0 keeps
    // others from opening it meanwhile.
    HANDLE h = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return kFileFailed;
    DWORD size = static_cast<DWORD>(bytes.size());
    const bool failing = fault != nullptr && fault->failAfterBytes >= 0 &&
                         static_cast<DWORD>(fault->failAfterBytes) < size;
    if (failing) size = static_cast<DWORD>(fault->failAfterBytes);
    DWORD written = 0;
    // A simulated failure still writes its shortened prefix, then stops before the flush and takes
    // the same clean-up path as a real one.
    const bool ok = WriteFile(h, bytes.data(), size, &written, nullptr) && written == size && !failing &&
                    FlushFileBuffers(h);
    // The handle is closed before anything else because, opened without sharing, it would block
    // both the deletion and the move.
    if (!CloseHandle(h) || !ok) {
        DeleteFileA(temporary.c_str());
        return kFileFailed;
    }
    if (fault != nullptr && fault->beforeReplace != nullptr) fault->beforeReplace();
    // Until this succeeds the old file is untouched. Write-through makes the call wait until the
    // move is on disk, so no separate folder flush follows as on POSIX.
    if (!MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(temporary.c_str());
        return kFileFailed;
    }
    return kFileOk;
}

int ReadWholeFile(const std::string& path, size_t limit, std::string* bytes) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // A missing folder counts as a missing file too, so a first start without any saves is not
        // taken for a read error.
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? kFileMissing : kFileFailed;
    }
    int result = kFileOk;
    const DWORD size = GetFileSize(h, nullptr);
    // Compared before the string is resized, so a refused file leaves bytes as they were.
    if (size == INVALID_FILE_SIZE || size > limit) {
        result = kFileFailed;
    } else {
        bytes->assign(size, '\0');
        DWORD got = 0;
        // An empty file needs no read and succeeds with an empty string. A short read is a
        // failure, though bytes already has its full size.
        if (size > 0 && (!ReadFile(h, &(*bytes)[0], size, &got, nullptr) || got != size)) result = kFileFailed;
    }
    CloseHandle(h);
    return result;
}

int RemoveFile(const std::string& path) {
    if (DeleteFileA(path.c_str())) return kFileOk;
    const DWORD error = GetLastError();
    // Lets the caller tell a file that was already gone from one that could not be deleted.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? kFileMissing : kFileFailed;
}

}  // namespace orvstd
