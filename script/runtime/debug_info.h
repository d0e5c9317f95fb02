// Debug information of a compiled program: which source file, line and
// script function each code offset comes from. The compiler writes it to a
// side file beside the precompiled program ("main.ac" -> "main.acd"); the
// precompiled program itself does not change. When the side file is there
// and belongs to the program, run-time warnings name the place where they
// happened ("main.orv(42) : Tick").
//
// Side file (text, lines ended by "\n", names in the source's bytes):
//   ORVDEBUG 1
//   code <code bytes> <checksum of the code, 8 hex digits>
//   files <count>
//   <file name>                           one line each, index 0 upward
//   lines <count>
//   <code offset> <line> <file index>     ascending code offsets
//   functions <count>
//   <start> <end> <name>                  ascending, [start, end) each
//   end
// A row holds from its offset up to the next row's offset. A file whose code
// size or checksum differ from the program's belongs to another compile and
// is ignored; so is every file that breaks a rule above or a size limit.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

class ProgramImage;

struct DebugLineRow {
    uint32_t offset;
    uint32_t line;
    uint32_t file;
};

struct DebugFunctionRow {
    uint32_t start;
    uint32_t end;
    std::string name;
};

struct DebugInfo {
    uint32_t codeBytes = 0;
    uint32_t codeChecksum = 0;
    std::vector<std::string> files;
    std::vector<DebugLineRow> lines;
    std::vector<DebugFunctionRow> functions;
};

// Limits of a side file the reader accepts.
constexpr size_t kDebugInfoMaxBytes = 64u << 20;
constexpr size_t kDebugInfoMaxFiles = 4096;
constexpr size_t kDebugInfoMaxName = 1024;

// FNV-1a (32 bits) of the code's words: ties a side file to one compile.
uint32_t CodeChecksum(const uint8_t* code, uint32_t bytes);

// The side file's text.
std::string EncodeDebugInfo(const DebugInfo& info);
// Parses a side file's text: false, with the reason in error (English), when
// it breaks any rule or limit. Never reads outside [data, data + size).
bool DecodeDebugInfo(const char* data, size_t size, DebugInfo* out, std::string* error);

// The side file of a precompiled program: its file name's extension
// replaced by "acd" (".acd" appended when it has none).
std::string DebugInfoPathOf(const std::string& programPath);

// Results of ReadDebugInfoFile.
enum { kDebugInfoRead = 0, kDebugInfoAbsent = 1, kDebugInfoRejected = 2 };
// Reads the side file at path (through the engine's file stream) and checks
// it against image's code: kDebugInfoRead; kDebugInfoAbsent when there is no
// such file; kDebugInfoRejected (reason in error) when it is damaged, too
// large or of another compile.
int ReadDebugInfoFile(const char* path, const ProgramImage& image, DebugInfo* out, std::string* error);

// Maps code offsets to "file(line) : function" with the rows of a DebugInfo.
class CodeLocator {
public:
    CodeLocator() = default;
    explicit CodeLocator(DebugInfo info) : m_info(static_cast<DebugInfo&&>(info)) {}

    // The place of the instruction at code offset: "file(line) : function",
    // or "file(line)" outside every function. False when no row covers it
    // (before the first row or past the code).
    bool Describe(uint32_t offset, std::string* place) const;

    const DebugInfo& Info() const { return m_info; }

private:
    DebugInfo m_info;
};
