// Save::*: small values kept between runs, one file per name in the game's
// own folder under the user's application-data folder (a game's folder may
// be read-only for its players). A file is written whole to a temporary
// file beside it, flushed to the disk and then put in the old one's place in
// one step, so a crash or a full disk during a save leaves the previous save
// as it was.
#pragma once

#include <stdint.h>

#include <string>

namespace orvstd {

// What a save file holds.
enum SaveKind { kSaveNumbers = 1, kSaveText = 2 };

// Limits of what one save holds.
const int kMaxSaveNumbers = 16384;
const int kMaxSaveText = 65535;

// A save name: 1 to 32 bytes of A-Z a-z 0-9 _ -, and not a device name
// (CON, PRN, AUX, NUL, COM0-9, LPT0-9 in any case). Nothing in it can
// leave the folder or name something else than a plain file.
bool IsSafeSaveName(const char* name);
// A game name (the folder's name): 1 to 64 bytes of the same characters,
// spaces and dots inside (never first or last), no "..", and no device name
// before the first dot.
bool IsSafeGameName(const char* name);

// The bytes of a save file: "OSAV", kind, payload length (32-bit little
// endian), payload, CRC-32 of everything before it.
std::string EncodeSave(int kind, const std::string& payload);
// 0 and *kind, *payload when bytes are a whole save file; 1 when they are not.
int DecodeSave(const std::string& bytes, int* kind, std::string* payload);

// Numbers as a payload (32-bit little endian each) and back.
std::string NumbersPayload(const int32_t* values, int count);
int PayloadNumber(const std::string& payload, int index);

// For tests: where a write stops as if the program had died there.
struct SaveFault {
    // Bytes of the temporary file written before the write fails: the
    // temporary is removed and the write reports failure (a full disk).
    // -1: no such failure.
    long failAfterBytes = -1;
    // Called once the temporary is written and flushed, before it replaces
    // the save (a test process may end itself here).
    void (*beforeReplace)() = nullptr;
};

// Results of the file operations.
enum FileResult { kFileOk = 0, kFileMissing = 1, kFileFailed = 2 };

// The folder above every game's folder ("<application data>/Orvane"), or ""
// when the system names none.
std::string SaveRootFolder();
// path joined with name by the system's separator.
std::string JoinPath(const std::string& folder, const std::string& name);
// Makes folder (its parent must exist); kFileOk when it exists afterwards.
int MakeFolder(const std::string& folder);
// Writes bytes to path through path + ".tmp" as described above.
int WriteFileAtomically(const std::string& path, const std::string& bytes, const SaveFault* fault = nullptr);
// The whole file, at most limit bytes (kFileFailed when larger).
int ReadWholeFile(const std::string& path, size_t limit, std::string* bytes);
int RemoveFile(const std::string& path);

}  // namespace orvstd
