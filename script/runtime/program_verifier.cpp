/*
 * Walks a program's reachable instructions without running them and stops at the first one that
 * breaks a rule. VerifyProgram seeds a stack of pending offsets through Entry, then Run pops them;
 * Instruction checks the word at each offset and queues the places control can go next through
 * Target and FallThrough. m_seen keeps an offset from being checked twice, so loops in the program
 * do not keep the walk going. Entries have to be added before Run, which returns true once the
 * stack is empty.
 */
#include "script/runtime/program_verifier.h"

#include <algorithm>
#include <vector>

#include "script/runtime/instruction_set.h"

namespace {

// Fills the eight digits from the last to the first, one nibble per step, so leading zeros stay:
// 26 becomes 0x0000001a.
std::string Hex(uint32_t value) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text = "0x00000000";
    for (int i = 9; i >= 2; --i, value >>= 4) text[i] = kDigits[value & 15];
    return text;
}

void CollectCells(const std::vector<NamespaceRef>& refs, std::vector<uint32_t>& cells) {
    for (const NamespaceRef& ref : refs) {
        if (ref.kind == REF_FUNCTION) cells.push_back(ref.cellOffset);
        CollectCells(ref.members, cells);
    }
}

class Verifier {
public:
    // m_seen has one slot per code word, rounded up so that a cut-off last word has one too: 10
    // bytes of code give (10 + 3) / 4 = 3 slots, and offset 8 uses slot 2. The cells are sorted
    // because NativeCall searches them by bisection.
    Verifier(const ProgramImage& image, const ProgramSymbols& symbols, std::string& error)
        : m_image(image), m_code(image.CodeBytes()), m_seen((image.CodeBytes() + 3) / 4, false), m_error(error) {
        CollectCells(symbols.namespaces, m_cells);
        std::sort(m_cells.begin(), m_cells.end());
    }

    bool Entry(uint32_t offset, const std::string& what) {
        if (offset % 4 == 0 && offset < m_code) {
            m_pending.push_back(offset);
            return true;
        }
        return Fail(what + " starts at " + Hex(offset) + ", outside the code (" + std::to_string(m_code) +
                    " bytes)");
    }

    bool Run() {
        while (!m_pending.empty()) {
            const uint32_t at = m_pending.back();
            m_pending.pop_back();
            if (m_seen[at / 4]) continue;
            // Marked before the check, so a jump back to this offset is dropped when it is popped.
            // The same offset may be queued several times.
            m_seen[at / 4] = true;
            if (!Instruction(at)) return false;
        }
        return true;
    }

private:
    // Valid only after Instruction has found that the whole instruction lies inside the code,
    // since ReadWord has no bounds check.
    uint32_t Operand(uint32_t at, int index) const { return m_image.ReadWord(at + 4 + 4 * static_cast<uint32_t>(index)); }

    bool Instruction(uint32_t at) {
        // Queued offsets are below m_code, so the subtraction cannot wrap. With 10 bytes of code,
        // offset 8 leaves 2 and fails here before the opcode is read.
        if (m_code - at < 4) return Fail("the code ends inside the word at " + Hex(at));
        const uint32_t opcode = m_image.ReadWord(at);
        const InstructionInfo* info = GetInstructionInfo(opcode);
        if (info == nullptr) return Fail("the word at " + Hex(at) + " is no instruction (" + Hex(opcode) + ")");
        const uint32_t next = at + GetInstructionBytes(opcode);
        if (next > m_code) return Fail(std::string(info->name) + " at " + Hex(at) + " runs past the end of the code");
        switch (opcode) {
        case SC_RET:
        case SC_RETNUM:
            // A return ends this path. The code after a call is reached through the FallThrough of
            // the call itself.
            return true;
        case SC_JMP:
            return Target(at, Operand(at, 0));
        case SC_JZ:
        case SC_JNZ:
            return Target(at, Operand(at, 0)) && FallThrough(at, next);
        case SC_Call: {
            const uint32_t n = Operand(at, 0);
            if (n < 8 || n % 4 != 0) return Fail("SC_Call at " + Hex(at) + " passes " + std::to_string(n) + " bytes");
            return Target(at, Operand(at, 1)) && FallThrough(at, next);
        }
        case SC_CallUF:
            return NativeCall(at) && FallThrough(at, next);
        case SC_LoadG:
            // An address: a zero-sized global may lie at the very end.
            return Global(at, Operand(at, 0), 0) && FallThrough(at, next);
        case SC_LoadGM:
            return Global(at, Operand(at, 0), 4) && FallThrough(at, next);
        default:
            return FallThrough(at, next);
        }
    }

    bool Target(uint32_t at, uint32_t target) {
        if (target % 4 == 0 && target < m_code) {
            m_pending.push_back(target);
            return true;
        }
        return Fail(std::string(GetInstructionName(m_image.ReadWord(at))) + " at " + Hex(at) + " goes to " +
                    Hex(target) + ", outside the code (" + std::to_string(m_code) + " bytes)");
    }

    bool FallThrough(uint32_t at, uint32_t next) {
        if (next < m_code) {
            m_pending.push_back(next);
            return true;
        }
        return Fail("the code runs off its end after " + std::string(GetInstructionName(m_image.ReadWord(at))) +
                    " at " + Hex(at));
    }

    bool Global(uint32_t at, uint32_t offset, uint32_t bytes) {
        const uint32_t total = m_image.TotalBytes();
        // The order matters: offset <= total must hold before total - offset is taken. With 100
        // code bytes and a total of 120, offset 120 passes for 0 bytes, but for 4 bytes the last
        // valid offset is 116.
        if (offset >= m_code && offset <= total && total - offset >= bytes) return true;
        return Fail(std::string(GetInstructionName(m_image.ReadWord(at))) + " at " + Hex(at) + " names " +
                    Hex(offset) + ", outside the data");
    }

    bool NativeCall(uint32_t at) {
        const uint32_t cell = Operand(at, 0);
        const uint32_t argc = Operand(at, 1);
        const uint32_t bytes = Operand(at, 2);
        if (!std::binary_search(m_cells.begin(), m_cells.end(), cell)) {
            return Fail("SC_CallUF at " + Hex(at) + " names " + Hex(cell) + ", which is no native function's cell");
        }
        // The bound keeps 4 * argc from wrapping; without it 0x40000000 arguments would multiply
        // to 0 and match a byte count of 0.
        if (argc > 0x3FFFFFFFu || bytes != 4 * argc) {
            return Fail("SC_CallUF at " + Hex(at) + " takes " + std::to_string(bytes) + " bytes for " +
                        std::to_string(argc) + " arguments");
        }
        return true;
    }

    bool Fail(const std::string& what) {
        m_error = "precompiled file is damaged: " + what;
        return false;
    }

    const ProgramImage& m_image;
    const uint32_t m_code;
    std::vector<bool> m_seen;  // per code word: an instruction starts there and was checked
    std::vector<uint32_t> m_pending;
    std::vector<uint32_t> m_cells;  // sorted
    std::string& m_error;
};

}  // namespace

bool VerifyProgram(const ProgramImage& image, const ProgramSymbols& symbols, std::string& error) {
    Verifier verifier(image, symbols, error);
    // An image without code fails here, because offset 0 is not below a code size of 0.
    if (!verifier.Entry(0, "the program")) return false;
    for (const ScriptFunctionEntry& function : symbols.functions) {
        if (!verifier.Entry(function.codeOffset, "function \"" + function.name + "\"")) return false;
    }
    return verifier.Run();
}
