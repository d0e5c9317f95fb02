/*
 * Turns debug information into side-file text and back, and looks up code offsets in it. Encoding
 * appends each section to one string; decoding takes the same sections in the same order through
 * one LineReader, and the first broken rule ends it with a reason. The order matters, because the
 * row checks need the code size and the file table read before them. ReadDebugInfoFile adds the
 * comparison with the loaded program's code. Describe then relies on the ascending order and valid
 * file indexes that decoding has checked, and searches the rows by bisection.
 */
#include "script/runtime/debug_info.h"

#include <string.h>

#include <algorithm>

#include "plugin/CFile.h"
#include "script/runtime/program_image.h"

namespace {

const char kMagic[] = "ORVDEBUG 1";

// Writes value in decimal ending just before end; returns its first char.
char* DecimalBefore(char* end, uint32_t value) {
    // The test comes after the first digit, so 0 gives "0" and not an empty text.
    do {
        *--end = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return end;
}

void AppendNumber(std::string& out, uint32_t value) {
    // Ten digits hold the largest value, 4294967295; no terminator is stored, as append gets the
    // length.
    char digits[10];
    char* first = DecimalBefore(digits + sizeof digits, value);
    out.append(first, static_cast<size_t>(digits + sizeof digits - first));
}

// Appends the numbers separated by blanks and a line end, in one piece: a
// large program has a row for nearly every statement.
void AppendRow(std::string& out, uint32_t a, uint32_t b, uint32_t c) {
    // Three numbers of up to 10 digits, each followed by one separator, fill at most 33 bytes.
    char line[3 * 11];
    char* first = line + sizeof line;
    *--first = '\n';
    // The row is built from its end backwards, so c is written first and a last: 8, 42, 0 becomes
    // "8 42 0".
    first = DecimalBefore(first, c);
    *--first = ' ';
    first = DecimalBefore(first, b);
    *--first = ' ';
    first = DecimalBefore(first, a);
    out.append(first, static_cast<size_t>(line + sizeof line - first));
}

// Always eight lowercase digits, high one first, as TakeHex8 demands: 0xAB becomes "000000ab".
void AppendHex8(std::string& out, uint32_t value) {
    static const char kHex[] = "0123456789abcdef";
    for (int shift = 28; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 15];
}

// Reads the text line by line; every line must end with "\n" (a "\r"
// before it is dropped).
class LineReader {
public:
    LineReader(const char* data, size_t size) : m_pos(data), m_end(data + size) {}

    bool Next(const char** text, size_t* length) {
        if (m_pos >= m_end) return false;
        const void* newline = memchr(m_pos, '\n', static_cast<size_t>(m_end - m_pos));
        // Text without a final line feed is not handed out and the position stays, so AtEnd
        // remains false too.
        if (newline == nullptr) return false;
        const char* stop = static_cast<const char*>(newline);
        *text = m_pos;
        *length = static_cast<size_t>(stop - m_pos);
        // The length test keeps stop[-1] inside the line when the line is empty.
        if (*length > 0 && stop[-1] == '\r') --*length;
        m_pos = stop + 1;
        return true;
    }
    size_t Remaining() const { return static_cast<size_t>(m_end - m_pos); }
    bool AtEnd() const { return m_pos == m_end; }

private:
    const char* m_pos;
    const char* m_end;
};

// A decimal number of at most 10 digits that fits 32 bits, starting at
// text[*at] and ending at the end or at one blank that more text follows;
// *at moves past the blank.
bool TakeNumber(const char* text, size_t length, size_t* at, uint32_t* value) {
    size_t i = *at;
    uint64_t v = 0;
    const size_t first = i;
    while (i < length && text[i] >= '0' && text[i] <= '9') {
        // Stopping at an eleventh digit keeps v within 64 bits, so the range test below sees the
        // true value.
        if (i - first == 10) return false;
        v = v * 10 + static_cast<uint32_t>(text[i] - '0');
        ++i;
    }
    // No digit at all fails here, which also catches a row with too few numbers; 4294967296 has
    // ten digits but exceeds 32 bits.
    if (i == first || v > 0xFFFFFFFFu) return false;
    if (i < length) {
        // One blank, and something after it.
        if (text[i] != ' ' || i + 1 == length) return false;
        ++i;
    }
    *at = i;
    *value = static_cast<uint32_t>(v);
    return true;
}

// The eight digits must be the whole rest of the line, and uppercase is refused. *at must not
// exceed length, or the subtraction would wrap.
bool TakeHex8(const char* text, size_t length, size_t* at, uint32_t* value) {
    if (length - *at != 8) return false;
    uint32_t v = 0;
    for (size_t i = *at; i < length; ++i) {
        const char c = text[i];
        uint32_t digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<uint32_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<uint32_t>(c - 'a' + 10);
        } else {
            return false;
        }
        v = v << 4 | digit;
    }
    *at = length;
    *value = v;
    return true;
}

bool IsKeyword(const char* text, size_t length, size_t* at, const char* keyword) {
    const size_t n = strlen(keyword);
    // The length is tested first, so neither memcmp nor text[n] reads past the line.
    if (length < n + 1 || memcmp(text, keyword, n) != 0 || text[n] != ' ') return false;
    *at = n + 1;
    return true;
}

// A name: 1 to kDebugInfoMaxName bytes, none of them a control character.
bool IsName(const char* text, size_t length) {
    if (length == 0 || length > kDebugInfoMaxName) return false;
    for (size_t i = 0; i < length; ++i) {
        // The cast makes bytes from 0x80 up compare as large values; as negative chars they would
        // count as control characters, and names in Shift-JIS or UTF-8 would fail.
        if (static_cast<unsigned char>(text[i]) < 0x20 || text[i] == 0x7F) return false;
    }
    return true;
}

// "keyword <count>", the count at most limit.
bool TakeCount(LineReader& reader, const char* keyword, uint32_t limit, uint32_t* count) {
    const char* text;
    size_t length, at;
    if (!reader.Next(&text, &length) || !IsKeyword(text, length, &at, keyword)) return false;
    return TakeNumber(text, length, &at, count) && at == length && *count <= limit;
}

// Returns false in every case, so a caller can record the reason and leave in one statement; error
// may be null.
bool Fail(std::string* error, const char* reason) {
    if (error != nullptr) *error = reason;
    return false;
}

bool DecodeRows(LineReader& reader, DebugInfo& info, std::string* error) {
    uint32_t count = 0;
    // Offsets are ascending multiples of 4 below the code size: 16 bytes of code allow 0, 4, 8 and
    // 12, so four rows. This bounds count before anything is reserved for it.
    const uint32_t rowLimit = info.codeBytes / 4;
    if (!TakeCount(reader, "lines", rowLimit, &count)) return Fail(error, "bad line-table header");
    // Each row takes at least six bytes of the file.
    info.lines.reserve(std::min<size_t>(count, reader.Remaining() / 6));
    for (uint32_t i = 0; i < count; ++i) {
        const char* text;
        size_t length, at = 0;
        DebugLineRow row;
        if (!reader.Next(&text, &length) || !TakeNumber(text, length, &at, &row.offset) ||
            !TakeNumber(text, length, &at, &row.line) || !TakeNumber(text, length, &at, &row.file) || at != length) {
            return Fail(error, "bad line row");
        }
        // Strictly ascending: a repeated offset is refused, so one row at most starts at an
        // offset.
        const bool ascending = info.lines.empty() || row.offset > info.lines.back().offset;
        // The file index is checked here because Describe uses it without another test; this needs
        // info.files to be complete already.
        if (!ascending || row.offset % 4 != 0 || row.offset >= info.codeBytes || row.line == 0 ||
            row.file >= info.files.size()) {
            return Fail(error, "line row out of order or out of range");
        }
        info.lines.push_back(row);
    }
    return true;
}

bool DecodeFunctions(LineReader& reader, DebugInfo& info, std::string* error) {
    uint32_t count = 0;
    if (!TakeCount(reader, "functions", info.codeBytes / 4, &count)) return Fail(error, "bad function-table header");
    // The shortest row, such as "0 4 a", also takes six bytes with its line feed, so a false count
    // cannot reserve far more than the text could hold.
    info.functions.reserve(std::min<size_t>(count, reader.Remaining() / 6));
    for (uint32_t i = 0; i < count; ++i) {
        const char* text;
        size_t length, at = 0;
        DebugFunctionRow row;
        // The name is all that follows the second blank, so it may contain blanks itself. A
        // missing name has length 0 and fails in IsName.
        if (!reader.Next(&text, &length) || !TakeNumber(text, length, &at, &row.start) ||
            !TakeNumber(text, length, &at, &row.end) || !IsName(text + at, length - at)) {
            return Fail(error, "bad function row");
        }
        // Ranges may touch but not overlap: [0, 16) may be followed by [16, 32), not by [12, 32).
        // Describe therefore has to look at one candidate only.
        const bool ascending = info.functions.empty() || row.start >= info.functions.back().end;
        if (!ascending || row.start >= row.end || row.end > info.codeBytes) {
            return Fail(error, "function row out of order or out of range");
        }
        row.name.assign(text + at, length - at);
        info.functions.push_back(static_cast<DebugFunctionRow&&>(row));
    }
    return true;
}

}  // namespace

uint32_t CodeChecksum(const uint8_t* code, uint32_t bytes) {
    // FNV-1a over 32-bit words (code is made of them), then the bytes of a
    // tail.
    uint32_t hash = 2166136261u;
    // With 10 bytes, two words are mixed in and then two single bytes. Writer and reader must both
    // use this function, as hashing byte by byte gives other values.
    uint32_t i = 0;
    for (; i + 4 <= bytes; i += 4) {
        uint32_t word;
        // Copied rather than read through a cast pointer, so code needs no alignment.
        memcpy(&word, code + i, 4);
        hash ^= word;
        hash *= 16777619u;
    }
    for (; i < bytes; ++i) {
        hash ^= code[i];
        hash *= 16777619u;
    }
    return hash;
}

// Writes sections and separators exactly as DecodeDebugInfo expects them, so a change of format
// has to be made in both. Nothing is validated here; names go out byte for byte.
std::string EncodeDebugInfo(const DebugInfo& info) {
    std::string out;
    // Only an estimate to save reallocations; longer rows still fit, as the string grows.
    out.reserve(64 + info.lines.size() * 16 + info.functions.size() * 32);
    out += kMagic;
    out += "\ncode ";
    AppendNumber(out, info.codeBytes);
    out += ' ';
    AppendHex8(out, info.codeChecksum);
    out += "\nfiles ";
    AppendNumber(out, static_cast<uint32_t>(info.files.size()));
    out += '\n';
    for (const std::string& file : info.files) {
        out += file;
        out += '\n';
    }
    out += "lines ";
    AppendNumber(out, static_cast<uint32_t>(info.lines.size()));
    out += '\n';
    for (const DebugLineRow& row : info.lines) AppendRow(out, row.offset, row.line, row.file);
    out += "functions ";
    AppendNumber(out, static_cast<uint32_t>(info.functions.size()));
    out += '\n';
    for (const DebugFunctionRow& row : info.functions) {
        AppendNumber(out, row.start);
        out += ' ';
        AppendNumber(out, row.end);
        out += ' ';
        out += row.name;
        out += '\n';
    }
    out += "end\n";
    return out;
}

// Works on a local DebugInfo and moves it to *out at the very end, so a failure leaves *out
// untouched. Empty input is no special case: the first line is missing and the header test fails.
bool DecodeDebugInfo(const char* data, size_t size, DebugInfo* out, std::string* error) {
    if (data == nullptr && size != 0) return Fail(error, "no data");
    if (size > kDebugInfoMaxBytes) return Fail(error, "larger than the limit");
    LineReader reader(data, size);
    DebugInfo info;
    const char* text;
    size_t length, at = 0;
    // sizeof counts the terminating zero of kMagic, hence the - 1.
    if (!reader.Next(&text, &length) || length != sizeof kMagic - 1 || memcmp(text, kMagic, length) != 0) {
        return Fail(error, "not a debug information file of this version");
    }
    if (!reader.Next(&text, &length) || !IsKeyword(text, length, &at, "code") ||
        !TakeNumber(text, length, &at, &info.codeBytes) || !TakeHex8(text, length, &at, &info.codeChecksum)) {
        return Fail(error, "bad code line");
    }
    uint32_t files = 0;
    if (!TakeCount(reader, "files", kDebugInfoMaxFiles, &files)) return Fail(error, "bad file-table header");
    for (uint32_t i = 0; i < files; ++i) {
        if (!reader.Next(&text, &length) || !IsName(text, length)) return Fail(error, "bad file name");
        info.files.emplace_back(text, length);
    }
    if (!DecodeRows(reader, info, error) || !DecodeFunctions(reader, info, error)) return false;
    // AtEnd refuses anything after the "end" line, and a file cut short lacks that line.
    if (!reader.Next(&text, &length) || length != 3 || memcmp(text, "end", 3) != 0 || !reader.AtEnd()) {
        return Fail(error, "bad end");
    }
    *out = static_cast<DebugInfo&&>(info);
    return true;
}

std::string DebugInfoPathOf(const std::string& programPath) {
    const size_t slash = programPath.find_last_of("/\\");
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = programPath.rfind('.');
    // A dot before the file name belongs to a directory: "v1.2/main" becomes "v1.2/main.acd",
    // while "main.ac" becomes "main.acd".
    if (dot == std::string::npos || dot < nameStart) return programPath + ".acd";
    return programPath.substr(0, dot + 1) + "acd";
}

int ReadDebugInfoFile(const char* path, const ProgramImage& image, DebugInfo* out, std::string* error) {
    CFile file;
    // A null path and any failure to open both count as absent, and error is not written.
    if (path == nullptr || file.OpenRead(path, false) != 0) return kDebugInfoAbsent;
    const OrvDword size = file.GetSize();
    // Tested before GetData is called, so an oversized file is turned away first.
    if (size > kDebugInfoMaxBytes) {
        if (error != nullptr) *error = "larger than the limit";
        return kDebugInfoRejected;
    }
    const uint8_t* data = file.GetData();
    DebugInfo info;
    if (!DecodeDebugInfo(reinterpret_cast<const char*>(data), data ? size : 0, &info, error)) {
        return kDebugInfoRejected;
    }
    // The cheap size comparison comes first; the checksum runs over image's code only when the
    // sizes agree, which keeps it within the block.
    if (image.Empty() || info.codeBytes != image.CodeBytes() ||
        info.codeChecksum != CodeChecksum(image.Block(), image.CodeBytes())) {
        if (error != nullptr) *error = "written for another compile of the program";
        return kDebugInfoRejected;
    }
    *out = static_cast<DebugInfo&&>(info);
    return kDebugInfoRead;
}

bool CodeLocator::Describe(uint32_t offset, std::string* place) const {
    const std::vector<DebugLineRow>& rows = m_info.lines;
    // A default-constructed locator has 0 code bytes and so fails here for every offset. The last
    // test guarantees a row at or before offset, which the step back below needs.
    if (offset >= m_info.codeBytes || rows.empty() || offset < rows.front().offset) return false;
    // Finds the first row beyond offset; the one before it covers offset. With rows at 0, 8 and
    // 20, offset 12 finds 20 and steps back to 8.
    auto row = std::upper_bound(rows.begin(), rows.end(), offset,
                                [](uint32_t at, const DebugLineRow& r) { return at < r.offset; });
    --row;
    std::string text = m_info.files[row->file];
    text += '(';
    AppendNumber(text, row->line);
    text += ')';
    const std::vector<DebugFunctionRow>& functions = m_info.functions;
    auto function = std::upper_bound(functions.begin(), functions.end(), offset,
                                     [](uint32_t at, const DebugFunctionRow& f) { return at < f.start; });
    // The last function starting at or before offset counts only if offset is below its end;
    // between two functions the place stays "file(line)".
    if (function != functions.begin() && offset < (function - 1)->end) {
        text += " : ";
        text += (function - 1)->name;
    }
    if (place != nullptr) *place = static_cast<std::string&&>(text);
    return true;
}
