// The program image (one block: code from the start, data carved downward from
// the end; every offset a program uses is a byte offset from the block start)
// and the precompiled program file that stores it with the names the program
// needs at run time.
//
// Precompiled file layout (integers 32-bit little-endian, strings without
// terminator):
//   0xFF, format 9, code bytes, data bytes, the image block,
//   DLL count, per DLL {length, bytes},
//   function count, per function {length, name, code offset},
//   namespace count, per namespace {length, name, kind 2, body},
//   body = entry count, per entry {length, name, kind,
//          kind 1: cell offset | kind 2: nested body}.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

// Script words hold machine addresses.
static_assert(sizeof(void*) == 4, "the script runtime needs 32-bit addresses");

// The data word through which SC_CallUF reaches its user function: binding
// stores the address of the CUserFunction entry in it.
typedef uint32_t NativeCell;

constexpr uint8_t kPrecompiledMarker = 0xFF;
constexpr uint32_t kPrecompiledFormat = 9;

class ProgramImage {
public:
    ProgramImage() = default;
    ~ProgramImage() { Free(); }
    ProgramImage(const ProgramImage&) = delete;
    ProgramImage& operator=(const ProgramImage&) = delete;
    ProgramImage(ProgramImage&& other) noexcept { *this = static_cast<ProgramImage&&>(other); }
    ProgramImage& operator=(ProgramImage&& other) noexcept;

    // Replaces the block by a zero-filled one of codeBytes + dataBytes bytes.
    // False (and empty) when the sum overflows or memory runs out.
    bool Allocate(uint32_t codeBytes, uint32_t dataBytes);
    void Free();

    bool Empty() const { return m_block == nullptr; }
    uint8_t* Block() const { return m_block; }
    uint32_t CodeBytes() const { return m_codeBytes; }
    uint32_t DataBytes() const { return m_dataBytes; }
    uint32_t TotalBytes() const { return m_codeBytes + m_dataBytes; }

    // Alignment-safe word access at a byte offset (the caller keeps
    // offset + 4 <= TotalBytes()).
    uint32_t ReadWord(uint32_t offset) const;
    void WriteWord(uint32_t offset, uint32_t value);

private:
    uint8_t* m_block = nullptr;
    uint32_t m_codeBytes = 0;
    uint32_t m_dataBytes = 0;
};

// A script function of the program: its name and code offset.
struct ScriptFunctionEntry {
    std::string name;
    uint32_t codeOffset = 0;
};

// One entry of the program's native reference tree.
enum NamespaceRefKind { REF_FUNCTION = 1, REF_NAMESPACE = 2 };
struct NamespaceRef {
    std::string name;
    int kind = REF_NAMESPACE;
    uint32_t cellOffset = 0;            // REF_FUNCTION: offset of its NativeCell
    std::vector<NamespaceRef> members;  // REF_NAMESPACE: its members in order
};

// The names stored with an image in the precompiled file.
struct ProgramSymbols {
    std::vector<std::string> dlls;                // lower case, importDll order
    std::vector<ScriptFunctionEntry> functions;   // script function table order
    std::vector<NamespaceRef> namespaces;         // top-level entries
};

// Signed byte sum of a name: the key of the script function table.
int32_t ScriptNameHash(const std::string& name);

// Encodes image and symbols in the precompiled format. False when a
// top-level entry of symbols.namespaces is not a namespace.
bool EncodePrecompiled(const ProgramImage& image, const ProgramSymbols& symbols,
                       std::vector<uint8_t>& out);

// Decodes a whole precompiled file held in memory. Validates every size,
// count and length against the bytes present; on failure returns false and
// puts the reason in error. The marker and format word are not checked.
bool DecodePrecompiled(const uint8_t* data, size_t size, ProgramImage& image,
                       ProgramSymbols& symbols, std::string& error);

// Writes the file (created or truncated): 0, or -1 when it cannot be created
// or written, or when a top-level entry is not a namespace.
int WritePrecompiledFile(const char* path, const ProgramImage& image, const ProgramSymbols& symbols);

// Reads the file through the engine's file stream (archives included):
// 0; kProgramFileNotOpened when it cannot be opened; kProgramFileDamaged when
// it cannot be read or is malformed (the reason, in English, in error).
enum { kProgramFileNotOpened = 1, kProgramFileDamaged = 2 };
int ReadPrecompiledFile(const char* path, ProgramImage& image, ProgramSymbols& symbols,
                        std::string& error);
