// orvc disasm FILE.ac
// Every instruction with its code offset and operands, the function it
// belongs to and what it calls; then the DLLs, the function table and the
// namespace tree. Reads the file only: no DLL is loaded.
#include <stdio.h>

#include <map>
#include <string>

#include "script/runtime/instruction_set.h"
#include "script/runtime/program_image.h"
#include "tools/orvc/commands.h"

namespace {

// Flattens the namespace tree into one map from cell offset to full name, so an operand can be
// looked up directly. The prefix grows by one name at each level: a function c in namespace b
// inside a is stored as "a::b::c". When two references share a cell, the one met later replaces
// the earlier.
void CollectCells(const std::vector<NamespaceRef>& refs, const std::string& prefix,
                  std::map<uint32_t, std::string>& cells) {
    for (const NamespaceRef& ref : refs) {
        const std::string name = prefix.empty() ? ref.name : prefix + "::" + ref.name;
        if (ref.kind == REF_FUNCTION) {
            cells[ref.cellOffset] = name;
        } else {
            CollectCells(ref.members, name, cells);
        }
    }
}

// The width given to "%*s" with an empty string makes the indent: depth 1 gives two blanks, depth
// 3 gives six.
void PrintTree(const std::vector<NamespaceRef>& refs, int depth) {
    for (const NamespaceRef& ref : refs) {
        if (ref.kind == REF_FUNCTION) {
            printf("%*s%s  (cell %u)\n", 2 * depth, "", ref.name.c_str(), ref.cellOffset);
        } else {
            printf("%*snamespace %s\n", 2 * depth, "", ref.name.c_str());
            PrintTree(ref.members, depth + 1);
        }
    }
}

// A short printable preview of the text at a data offset, or "".
std::string StringAt(const ProgramImage& image, uint32_t offset) {
    // Offsets count from the start of the block, where the code comes first, so one below
    // CodeBytes() does not point at data.
    if (offset < image.CodeBytes() || offset >= image.TotalBytes()) return "";
    std::string text;
    for (uint32_t i = offset; i < image.TotalBytes(); ++i) {
        const unsigned char c = image.Block()[i];
        if (c == 0) return text.empty() ? "" : "\"" + ConsoleText(text.c_str()) + "\"";
        // A control byte suggests binary data, and text over 40 bytes is too long for a note; both
        // give no preview. Exactly 40 bytes still pass, because the terminator is tested first.
        // Bytes from 0x80 up are kept for the Shift-JIS conversion.
        if (c < 0x20 || text.size() >= 40) return "";
        text += static_cast<char>(c);
    }
    // The block ended before a zero byte, so this is not taken as text.
    return "";
}

bool OnlyZerosFrom(const ProgramImage& image, uint32_t offset) {
    for (uint32_t i = offset; i < image.CodeBytes(); ++i) {
        if (image.Block()[i] != 0) return false;
    }
    return true;
}

}  // namespace

int DisasmCommand(int argc, char** argv) {
    if (argc != 1) {
        fprintf(stderr, "usage: orvc disasm FILE.ac\n");
        return kExitFailed;
    }
    ProgramImage image;
    ProgramSymbols symbols;
    std::string error;
    if (ReadPrecompiledFile(argv[0], image, symbols, error) != 0) {
        fprintf(stderr, "orvc disasm: %s: %s\n", argv[0], error.c_str());
        return kExitFailed;
    }

    // emplace keeps the first name when two functions share a code offset.
    std::map<uint32_t, std::string> functions;
    for (const ScriptFunctionEntry& f : symbols.functions) functions.emplace(f.codeOffset, f.name);
    std::map<uint32_t, std::string> cells;
    CollectCells(symbols.namespaces, "", cells);
    const auto functionName = [&](uint32_t offset) {
        auto it = functions.find(offset);
        return it == functions.end() ? std::string() : it->second;
    };

    printf("code %u bytes, data %u bytes\n", image.CodeBytes(), image.DataBytes());
    uint32_t pc = 0;
    // Rounds down to whole words: 10 bytes of code give an end of 8, so ReadWord is not asked for
    // a word that runs past the code.
    const uint32_t end = image.CodeBytes() & ~3u;
    while (pc + 4 <= end) {
        const std::string owner = functionName(pc);
        if (!owner.empty()) printf("\nfunction %s:\n", owner.c_str());
        const uint32_t op = image.ReadWord(pc);
        const InstructionInfo* info = GetInstructionInfo(op);
        if (info == nullptr) {
            // A tail of zeros is shown as one line instead of one .word line for each word. The
            // test and the count go up to CodeBytes(), so they include the bytes that the rounding
            // of end left out.
            if (OnlyZerosFrom(image, pc)) {
                printf("%08x  (%u unused bytes)\n", pc, image.CodeBytes() - pc);
                break;
            }
            printf("%08x  .word 0x%08x\n", pc, op);
            pc += 4;
            continue;
        }
        // An instruction takes one word and one more for each operand: with two operands at offset
        // 8 it needs end to be at least 20. The break stops only the listing; the tables below are
        // still printed.
        if (pc + 4 + 4u * info->operandCount > end) {
            printf("%08x  %s (operands cut off)\n", pc, info->name);
            break;
        }
        std::string line = info->name;
        // There is one note for the whole instruction, so a later operand that has something to
        // say replaces what an earlier one set.
        std::string note;
        for (int i = 0; i < info->operandCount; ++i) {
            const uint32_t w = image.ReadWord(pc + 4 + 4 * static_cast<uint32_t>(i));
            line += i == 0 ? " " : ", ";
            switch (info->operands[i]) {
                case OperandKind::FrameOffset:
                case OperandKind::Immediate:
                    // Shown as signed, so the word 0xFFFFFFFC reads as -4.
                    line += std::to_string(static_cast<int32_t>(w));
                    break;
                case OperandKind::CodeOffset: {
                    // Written like the offset column, so the target line can be found.
                    char hex[9];
                    snprintf(hex, sizeof hex, "%08x", w);
                    line += hex;
                    break;
                }
                default:
                    line += std::to_string(w);
                    break;
            }
            if (info->operands[i] == OperandKind::CodeOffset) {
                const std::string target = functionName(w);
                // A target inside a function has no name of its own and leaves the note as it was.
                if (!target.empty()) note = "-> " + target;
            } else if (info->operands[i] == OperandKind::CellOffset) {
                auto it = cells.find(w);
                note = it == cells.end() ? "unbound native" : it->second;
            } else if (info->operands[i] == OperandKind::DataOffset) {
                note = StringAt(image, w);
            }
        }
        if (note.empty()) {
            printf("%08x  %s\n", pc, line.c_str());
        } else {
            printf("%08x  %-28s ; %s\n", pc, line.c_str(), note.c_str());
        }
        // Must match the size tested above, or the next word would be decoded from the middle of
        // an instruction.
        pc += 4 + 4u * info->operandCount;
    }

    printf("\ndlls (%zu):\n", symbols.dlls.size());
    for (const std::string& dll : symbols.dlls) printf("  %s\n", dll.c_str());
    printf("\nfunctions (%zu):\n", symbols.functions.size());
    for (const ScriptFunctionEntry& f : symbols.functions) printf("  %-24s %08x\n", f.name.c_str(), f.codeOffset);
    printf("\nnamespaces:\n");
    PrintTree(symbols.namespaces, 1);
    return kExitOk;
}
