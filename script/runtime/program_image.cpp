/*
 * Holds a program's code and data in one heap block and turns that block, together with its symbol
 * names, into the precompiled byte layout and back. Encoding appends to a byte vector, with
 * PutBody walking the namespace tree depth first. Decoding moves a bounds-checked Reader over the
 * input: header, image, DLL names, functions, then namespaces, where ReadBody recurses as PutBody
 * does. The image has to be allocated before the names are read, because function and cell offsets
 * are checked against its size.
 */
#include "script/runtime/program_image.h"

#include "app/text_helpers.h"

#include <stdlib.h>
#include <string.h>

// Takes over the block without copying it. The move constructor also comes through here; its
// members start out null and zero, so Free() then has nothing to release.
ProgramImage& ProgramImage::operator=(ProgramImage&& other) noexcept {
    // Without this test a self-move would free the very block it is about to take.
    if (this != &other) {
        Free();
        m_block = other.m_block;
        m_codeBytes = other.m_codeBytes;
        m_dataBytes = other.m_dataBytes;
        // The source must give up its pointer, or its destructor would free the block a second
        // time.
        other.m_block = nullptr;
        other.m_codeBytes = other.m_dataBytes = 0;
    }
    return *this;
}

bool ProgramImage::Allocate(uint32_t codeBytes, uint32_t dataBytes) {
    Free();
    // Added in 64 bits because the 32-bit sum can wrap: 0xFFFFFFFF + 2 would come out as 1 and
    // pass the limit below.
    const uint64_t total = static_cast<uint64_t>(codeBytes) + dataBytes;
    // Keep the whole block addressable by 32-bit script words.
    if (total > 0x7FFFFFFFu) return false;
    // A total of 0 still asks for one byte, so a successful Allocate gives a non-null block and
    // Empty() is false even for an image without content.
    m_block = static_cast<uint8_t*>(calloc(1, total == 0 ? 1 : static_cast<size_t>(total)));
    if (m_block == nullptr) return false;
    m_codeBytes = codeBytes;
    m_dataBytes = dataBytes;
    return true;
}

void ProgramImage::Free() {
    free(m_block);
    m_block = nullptr;
    m_codeBytes = m_dataBytes = 0;
}

uint32_t ProgramImage::ReadWord(uint32_t offset) const {
    uint32_t value;
    memcpy(&value, m_block + offset, 4);
    return value;
}

void ProgramImage::WriteWord(uint32_t offset, uint32_t value) { memcpy(m_block + offset, &value, 4); }

// The sum ignores the order of the bytes, so different names can share a key: "ab" and "ba" both
// give 97 + 98 = 195. Lookups must compare the name as well. Bytes from 0x80 up count as negative,
// for example 0x83 as -125.
int32_t ScriptNameHash(const std::string& name) {
    int32_t sum = 0;
    for (char c : name) sum += static_cast<signed char>(c);
    return sum;
}

// ---- Encoding ----------------------------------------------------------------

namespace {

void PutString(std::vector<uint8_t>& out, const std::string& text) {
    textutil::AppendLe32(out, static_cast<uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

// Writes the entry count, then each entry, calling itself for nested bodies. ReadBody must consume
// the fields in exactly this order.
void PutBody(std::vector<uint8_t>& out, const std::vector<NamespaceRef>& members) {
    textutil::AppendLe32(out, static_cast<uint32_t>(members.size()));
    for (const NamespaceRef& member : members) {
        PutString(out, member.name);
        textutil::AppendLe32(out, static_cast<uint32_t>(member.kind));
        if (member.kind == REF_FUNCTION) {
            textutil::AppendLe32(out, member.cellOffset);
        } else {
            PutBody(out, member.members);
        }
    }
}

}  // namespace

bool EncodePrecompiled(const ProgramImage& image, const ProgramSymbols& symbols,
                       std::vector<uint8_t>& out) {
    out.clear();
    out.push_back(kPrecompiledMarker);
    textutil::AppendLe32(out, kPrecompiledFormat);
    textutil::AppendLe32(out, image.CodeBytes());
    textutil::AppendLe32(out, image.DataBytes());
    if (image.TotalBytes() > 0) out.insert(out.end(), image.Block(), image.Block() + image.TotalBytes());
    textutil::AppendLe32(out, static_cast<uint32_t>(symbols.dlls.size()));
    for (const std::string& dll : symbols.dlls) PutString(out, dll);
    textutil::AppendLe32(out, static_cast<uint32_t>(symbols.functions.size()));
    for (const ScriptFunctionEntry& function : symbols.functions) {
        PutString(out, function.name);
        textutil::AppendLe32(out, function.codeOffset);
    }
    textutil::AppendLe32(out, static_cast<uint32_t>(symbols.namespaces.size()));
    for (const NamespaceRef& ns : symbols.namespaces) {
        // At this point out already holds the header, the image and earlier entries, so a caller
        // must discard it when the result is false.
        if (ns.kind != REF_NAMESPACE) return false;
        PutString(out, ns.name);
        textutil::AppendLe32(out, REF_NAMESPACE);
        PutBody(out, ns.members);
    }
    return true;
}

// ---- Decoding ----------------------------------------------------------------

namespace {

// Nesting deeper than this is treated as a damaged file rather than followed.
constexpr int kMaxNamespaceDepth = 64;

// A cursor over the input that keeps m_pos <= m_size, so Remaining() cannot wrap. A read that does
// not fit leaves the cursor where it was, puts the reason in the caller's error string and returns
// false.
class Reader {
public:
    Reader(const uint8_t* data, size_t size, std::string& error) : m_data(data), m_size(size), m_error(error) {}

    size_t Remaining() const { return m_size - m_pos; }

    bool Bytes(void* out, size_t count, const char* what) {
        // Compares against what is left instead of testing m_pos + count, a sum that could wrap
        // for a huge count.
        if (count > Remaining()) return Fail(what);
        if (count > 0) memcpy(out, m_data + m_pos, count);
        m_pos += count;
        return true;
    }

    bool Word(uint32_t& value, const char* what) {
        uint8_t bytes[4] = {0, 0, 0, 0};
        if (!Bytes(bytes, 4, what)) return false;
        value = textutil::ReadLe32(bytes);
        return true;
    }

    bool String(std::string& text, const char* what) {
        uint32_t length;
        if (!Word(length, what)) return false;
        // The length comes from the file, so it is checked before assign; otherwise a damaged
        // value could ask for gigabytes or read past the input.
        if (length > Remaining()) return Fail(what);
        text.assign(reinterpret_cast<const char*>(m_data + m_pos), length);
        m_pos += length;
        return true;
    }

    // A count of items each at least minItemBytes long must fit the rest.
    bool Count(uint32_t& count, size_t minItemBytes, const char* what) {
        if (!Word(count, what)) return false;
        // Dividing avoids the overflow that count * minItemBytes could have. With 20 bytes left
        // and items of at least 8, 2 is accepted and 3 is refused. This also bounds the resize
        // that callers do with the count.
        if (count > Remaining() / minItemBytes) return Fail(what);
        return true;
    }

    bool Fail(const char* what) {
        m_error = std::string("precompiled file is damaged: ") + what + " runs past the end of the file";
        return false;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    std::string& m_error;
};

// The whole 4-byte cell must fit: in an image of 100 bytes the last valid offset is 96. The size
// test comes first so that the subtraction cannot wrap, and adding 4 to the offset is avoided
// because 0xFFFFFFFE + 4 would wrap to 2.
bool CellInImage(const NamespaceRef& ref, const ProgramImage& image, std::string& error) {
    if (image.TotalBytes() >= 4 && ref.cellOffset <= image.TotalBytes() - 4) return true;
    error = "precompiled file is damaged: native cell of \"" + ref.name + "\" at " +
            std::to_string(ref.cellOffset) + " lies outside the image";
    return false;
}

// Fills members from one body and recurses for nested ones. The depth limit bounds the native
// stack that a crafted or corrupt nesting could use up. The error string is the same one the
// Reader writes to.
bool ReadBody(Reader& in, const ProgramImage& image, std::vector<NamespaceRef>& members, int depth,
              std::string& error) {
    if (depth > kMaxNamespaceDepth) {
        error = "precompiled file is damaged: namespaces nested too deeply";
        return false;
    }
    uint32_t count;
    // Each entry holds at least its name length and its kind.
    if (!in.Count(count, 8, "namespace entry count")) return false;
    members.resize(count);
    for (NamespaceRef& member : members) {
        uint32_t kind;
        if (!in.String(member.name, "namespace entry name") || !in.Word(kind, "namespace entry kind")) return false;
        member.kind = static_cast<int>(kind);
        if (kind == REF_FUNCTION) {
            if (!in.Word(member.cellOffset, "native cell offset")) return false;
            if (!CellInImage(member, image, error)) return false;
        } else if (kind == REF_NAMESPACE) {
            if (!ReadBody(in, image, member.members, depth + 1, error)) return false;
        } else {
            error = "precompiled file is damaged: entry \"" + member.name + "\" has unknown kind " +
                    std::to_string(kind);
            return false;
        }
    }
    return true;
}

}  // namespace

bool DecodePrecompiled(const uint8_t* data, size_t size, ProgramImage& image, ProgramSymbols& symbols,
                       std::string& error) {
    // Both outputs are emptied first, but a later failure can leave them partly filled, so they
    // are meaningful only when the result is true.
    image.Free();
    symbols = ProgramSymbols();
    Reader in(data, size, error);
    uint8_t marker;
    uint32_t format, codeBytes, dataBytes;
    if (!in.Bytes(&marker, 1, "header") || !in.Word(format, "header") || !in.Word(codeBytes, "header") ||
        !in.Word(dataBytes, "header")) {
        return false;
    }
    const uint64_t total = static_cast<uint64_t>(codeBytes) + dataBytes;
    // Checked before Allocate, so a damaged header cannot make it reserve more memory than the
    // file has bytes.
    if (total > in.Remaining()) {
        error = "precompiled file is damaged: image of " + std::to_string(codeBytes) + " + " +
                std::to_string(dataBytes) + " bytes is larger than the file";
        return false;
    }
    if (!image.Allocate(codeBytes, dataBytes)) {
        error = "not enough memory for the program image";
        return false;
    }
    if (!in.Bytes(image.Block(), static_cast<size_t>(total), "image")) return false;

    uint32_t count;
    // The smallest DLL entry is a bare length word of 4 bytes; functions and namespaces below need
    // 8, a length and one more word.
    if (!in.Count(count, 4, "DLL count")) return false;
    symbols.dlls.resize(count);
    for (std::string& dll : symbols.dlls) {
        if (!in.String(dll, "DLL name")) return false;
    }
    if (!in.Count(count, 8, "function count")) return false;
    symbols.functions.resize(count);
    for (ScriptFunctionEntry& function : symbols.functions) {
        if (!in.String(function.name, "function name") || !in.Word(function.codeOffset, "function offset")) {
            return false;
        }
        // This only asks that a word fits somewhere in the image. VerifyProgram later narrows it
        // to an aligned offset inside the code.
        if (image.TotalBytes() < 4 || function.codeOffset > image.TotalBytes() - 4) {
            error = "precompiled file is damaged: function \"" + function.name + "\" starts outside the image";
            return false;
        }
    }
    if (!in.Count(count, 8, "namespace count")) return false;
    symbols.namespaces.resize(count);
    for (NamespaceRef& ns : symbols.namespaces) {
        uint32_t kind;
        if (!in.String(ns.name, "namespace name") || !in.Word(kind, "namespace kind")) return false;
        ns.kind = static_cast<int>(kind);
        // Only namespaces stand at the top; anything else is refused when the
        // program is bound. A top-level function entry carries a cell offset
        // like a nested one.
        if (kind == REF_NAMESPACE) {
            if (!ReadBody(in, image, ns.members, 1, error)) return false;
        } else if (kind == REF_FUNCTION) {
            // Has to be consumed although Bind refuses such an entry, or the next entry would be
            // read from the wrong position.
            if (!in.Word(ns.cellOffset, "native cell offset")) return false;
        } else {
            error = "precompiled file is damaged: entry \"" + ns.name + "\" has unknown kind " +
                    std::to_string(kind);
            return false;
        }
    }
    return true;
}
