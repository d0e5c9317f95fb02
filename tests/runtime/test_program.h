// Hand-assembled script programs for the runtime tests, and capture of the
// runtime's "WARNING" boxes.
#pragma once

#include <stdint.h>
#include <string.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "script/runtime/instruction_set.h"
#include "script/runtime/program_image.h"
#include "script/runtime/warning.h"

// A program block of fixed code and data sizes. Code is emitted from offset 0;
// data offsets are handed out from the end of the block downward.
class TestProgram {
public:
    TestProgram(uint32_t codeBytes, uint32_t dataBytes)
        : m_code(codeBytes / 4, 0), m_data(dataBytes, 0), m_codeBytes(codeBytes), m_dataTop(codeBytes + dataBytes) {}

    uint32_t Here() const { return static_cast<uint32_t>(m_pos * 4); }

    // Emits one instruction; returns its offset.
    uint32_t Op(uint32_t opcode, std::initializer_list<uint32_t> operands = {}) {
        const uint32_t at = Here();
        Word(opcode);
        for (uint32_t w : operands) Word(w);
        return at;
    }
    void Word(uint32_t w) { m_code.at(m_pos++) = w; }
    // Overwrites the word at a byte offset (for forward targets).
    void Patch(uint32_t offset, uint32_t w) { m_code.at(offset / 4) = w; }

    // Reserves bytes in the data area; returns the offset.
    uint32_t Data(uint32_t bytes) {
        m_dataTop -= bytes;
        return m_dataTop;
    }
    uint32_t String(const char* text) {
        const uint32_t length = static_cast<uint32_t>(strlen(text)) + 1;
        const uint32_t at = Data(length);
        memcpy(&m_data.at(at - m_codeBytes), text, length);
        return at;
    }
    void DataWord(uint32_t offset, uint32_t value) { memcpy(&m_data.at(offset - m_codeBytes), &value, 4); }

    void Build(ProgramImage& image) const {
        image.Allocate(m_codeBytes, static_cast<uint32_t>(m_data.size()));
        if (m_codeBytes > 0) memcpy(image.Block(), m_code.data(), m_codeBytes);
        if (!m_data.empty()) memcpy(image.Block() + m_codeBytes, m_data.data(), m_data.size());
    }

private:
    std::vector<uint32_t> m_code;
    std::vector<uint8_t> m_data;
    uint32_t m_codeBytes;
    uint32_t m_dataTop;
    size_t m_pos = 0;
};

// Collects the warnings shown through its sink, as (caption, text) pairs.
// Hand Sink() to the engine or machine under test; the capture must outlive
// them.
class WarningCapture {
public:
    WarningCapture() = default;
    WarningCapture(const WarningCapture&) = delete;
    WarningCapture& operator=(const WarningCapture&) = delete;

    WarningSink Sink() { return WarningSink{&Collect, this}; }
    const std::vector<std::pair<std::string, std::string>>& Shown() const { return m_shown; }
    void Clear() { m_shown.clear(); }

private:
    static void Collect(void* context, const char* caption, const char* text) {
        static_cast<WarningCapture*>(context)->m_shown.emplace_back(caption, text);
    }
    std::vector<std::pair<std::string, std::string>> m_shown;
};

// Shift-JIS bytes of the runtime's texts, spelled out so the tests do not
// depend on the messages unit they check.
// "スタックまたはフレーム位置が無効です"
#define SJIS_STACK_FAULT                                                                      \
    "\x83\x58\x83\x5e\x83\x62\x83\x4e\x82\xdc\x82\xbd\x82\xcd\x83\x74\x83\x8c\x81\x5b\x83\x80" \
    "\x88\xca\x92\x75\x82\xaa\x96\xb3\x8c\xf8\x82\xc5\x82\xb7"
// "0除算が起きました"
#define SJIS_DIVISION_BY_ZERO "0\x8f\x9c\x8e\x5a\x82\xaa\x8b\x4e\x82\xab\x82\xdc\x82\xb5\x82\xbd"
// "スタックの位置が違う"
#define SJIS_STACK_MISMATCH "\x83\x58\x83\x5e\x83\x62\x83\x4e\x82\xcc\x88\xca\x92\x75\x82\xaa\x88\xe1\x82\xa4"
// "が見つからなかった"
#define SJIS_NOT_FOUND "\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe7\x82\xc8\x82\xa9\x82\xc1\x82\xbd"

#include "script/runtime/script_engine.h"
#include "tests/files/test_files.h"

// The line end of the debug log, a text file.
#if defined(_WIN32)
#define LOG_LINE_END "\r\n"
#else
#define LOG_LINE_END "\n"
#endif

// Writes the program and its names as a precompiled file and loads it.
inline int LoadTestProgram(CScriptEngineImpl& engine, const TestProgram& program, const ProgramSymbols& symbols,
                           const char* path = "prog.ac") {
    ProgramImage image;
    program.Build(image);
    if (WritePrecompiledFile(path, image, symbols) != 0) return 1000;
    return engine.Load(path);
}

inline NamespaceRef FunctionRef(const std::string& name, uint32_t cell) {
    NamespaceRef ref;
    ref.name = name;
    ref.kind = REF_FUNCTION;
    ref.cellOffset = cell;
    return ref;
}

inline NamespaceRef NamespaceRefOf(const std::string& name, std::vector<NamespaceRef> members) {
    NamespaceRef ref;
    ref.name = name;
    ref.kind = REF_NAMESPACE;
    ref.members = std::move(members);
    return ref;
}

// The names of the members of the top-level namespace ns, in the engine's
// order (empty when there is no such namespace).
inline std::vector<std::string> MemberNames(CScriptEngineImpl& engine, const char* ns) {
    std::vector<std::string> names;
    for (const auto& top : engine.Namespaces()) {
        if (top->Name() != ns) continue;
        for (const auto& member : top->Members()) {
            std::string name;
            member->GetName(&name);
            names.push_back(name);
        }
    }
    return names;
}
