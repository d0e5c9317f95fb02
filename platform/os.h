// The thin operating-system layer. Everything outside the Win32-only parts of
// the engine reaches files, threads, clocks, dynamic libraries and the
// debugger through these functions. platform/win32/ implements them with
// Win32, platform/posix/ with POSIX; a build compiles exactly one of the two.
#pragma once

#include <stdint.h>

#include <string>

#include "plugin/orv_types.h"

namespace os {

// ---- Files ---------------------------------------------------------------
// Flags are the Win32 values from orv_types.h (ORV_GENERIC_READ,
// ORV_OPEN_EXISTING, ORV_FILE_SHARE_READ, ...). Names may use '\\' or '/' as
// separators; on POSIX both are turned into '/'. Directories are never
// opened as files. Returns ORV_INVALID_HANDLE on failure.
OrvHandle FileOpen(const char* name, OrvDword access, OrvDword disposition, OrvDword share,
                   OrvDword flagsAndAttributes);
// Reads up to count bytes; *done receives the number read (0 at the end).
// Returns false when the system call failed.
bool FileRead(OrvHandle file, void* buffer, OrvDword count, OrvDword* done);
// Writes count bytes; *done receives the number written. False on failure.
bool FileWrite(OrvHandle file, const void* buffer, OrvDword count, OrvDword* done);
// Moves the file pointer (origin ORV_FILE_BEGIN/CURRENT/END). Returns the new
// position, or ORV_INVALID_SET_FILE_POINTER on failure (also for a target
// before the start or beyond 4 GiB).
OrvDword FileSeek(OrvHandle file, int32_t offset, int origin);
// Size in bytes, or ORV_INVALID_FILE_SIZE on failure and for a file of
// 4 GiB - 1 bytes or more (which a 32-bit size cannot tell apart).
OrvDword FileSize(OrvHandle file);
// The whole size, however large. False on failure.
bool FileSize64(OrvHandle file, uint64_t* size);
// The last-write time converted to local time. False on failure.
bool FileLastWriteLocalTime(OrvHandle file, OrvSystemTime* out);
void FileClose(OrvHandle file);
// True when name exists and is a regular file.
bool FileExists(const char* name);
// Removes a file; false on failure.
bool FileDelete(const char* name);
// Creates one directory (its parent must exist). True when it was made or
// already exists as a directory.
bool MakeDirectory(const char* name);

// ---- Threads and locks ---------------------------------------------------
OrvDword CurrentThreadId();

// A recursive lock owned by one thread at a time (a CRITICAL_SECTION on
// Win32). The storage is opaque and sized for either implementation.
struct CriticalSection {
    alignas(8) unsigned char storage[48];
};
void CriticalSectionInit(CriticalSection* cs);
void CriticalSectionEnter(CriticalSection* cs);
void CriticalSectionLeave(CriticalSection* cs);
void CriticalSectionDelete(CriticalSection* cs);

// A named, process-wide mutex created with its creator as the initial owner.
// Returns nullptr when it could not be created.
// *alreadyExists is set when another holder of the same name exists
// (ERROR_ALREADY_EXISTS on Win32). On POSIX the name keys a lock file in the
// temporary directory held with flock.
OrvHandle NamedMutexCreate(const char* name, bool* alreadyExists);
void NamedMutexClose(OrvHandle mutex);

// ---- Time ----------------------------------------------------------------
void SleepMs(OrvDword ms);
OrvDword TickCount();       // GetTickCount
OrvDword MultimediaTime();  // timeGetTime
void TimeBeginPeriod(OrvDword ms);
void TimeEndPeriod(OrvDword ms);
// timeGetDevCaps: the smallest timer period in ms. False when it fails.
bool TimeMinimumPeriod(OrvDword* minimumPeriod);

// ---- Dynamic libraries ---------------------------------------------------
// nullptr on failure.
void* LibraryLoad(const char* path);
void* LibrarySymbol(void* library, const char* name);
void LibraryFree(void* library);
// The loaded library whose image contains address, as the handle
// LibraryLoad gave for it (the same value, so the two compare equal); the
// executable's own handle or nullptr for an address outside every library.
// Takes no reference on the library.
void* LibraryOfAddress(const void* address);

// ---- Process -------------------------------------------------------------
// The full path of the running executable (GetModuleFileNameA).
std::string ModuleFileName();
// The executable's directory: the module path up to its last backslash, or
// else its last slash, or the whole path when it has neither.
std::string ModuleDirectory();
bool SetCurrentDir(const char* path);

// ---- User-visible output -------------------------------------------------
// Debugger output (OutputDebugStringA); stderr on POSIX. The text is written
// as given, byte for byte.
void DebugOutput(const char* text);
// A modal message box with an OK button (MessageBoxA); on POSIX
// "caption: text" on stderr.
void ShowMessageBox(const char* caption, const char* text);

}  // namespace os
