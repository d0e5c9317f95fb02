/*
 * Keeps one entry for each distinct name, found through a hash table with linear probing. Lookup
 * both finds and adds: unknown text becomes an identifier, and the keywords are entered first so
 * that their text finds a keyword kind. The slots point into m_entries, so that container must not
 * move its elements; Grow rearranges only the pointers.
 */
#include "script/compiler/name_table.h"

#include "script/compiler/script_token.h"

namespace {

struct Keyword {
    const char* text;
    int kind;
};

const Keyword kKeywords[] = {
    {"loop", TK_LOOP},         {"suspend", TK_SUSPEND},   {"break", TK_BREAK},
    {"case", TK_CASE},         {"continue", TK_CONTINUE}, {"default", TK_DEFAULT},
    {"do", TK_DO},             {"else", TK_ELSE},         {"for", TK_FOR},
    {"goto", TK_GOTO},         {"if", TK_IF},             {"return", TK_RETURN},
    {"while", TK_WHILE},       {"select", TK_SELECT},     {"function", TK_FUNCTION},
    {"int", TK_INT},           {"class", TK_CLASS},       {"public", TK_PUBLIC},
    {"private", TK_PRIVATE},   {"new", TK_NEW},           {"delete", TK_DELETE},
    {"const", TK_CONST},       {"import", TK_IMPORT},     {"importDll", TK_IMPORTDLL},
};

// Must be a power of two, because size - 1 serves as the bit mask; doubling keeps it one.
constexpr size_t kInitialSlots = 256;

bool SameText(const std::string& entry, const char* text, size_t length) {
    if (entry.size() != length) return false;
    const char* e = entry.data();
    for (size_t i = 0; i < length; ++i) {
        if (e[i] != text[i]) return false;
    }
    return true;
}

}  // namespace

CNameTable::CNameTable() : m_slots(kInitialSlots, nullptr) {
    for (const Keyword& k : kKeywords) {
        size_t length = 0;
        while (k.text[length] != 0) ++length;
        // Lookup adds the word as TK_IDENT, which is then replaced by the keyword's kind.
        Lookup(k.text, length).kind = k.kind;
    }
}

// FNV-1a over the bytes.
uint32_t CNameTable::Hash(const char* text, size_t length) {
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < length; ++i) hash = (hash ^ static_cast<unsigned char>(text[i])) * 16777619u;
    return hash;
}

NameEntry& CNameTable::Lookup(const char* text, size_t length) {
    const uint32_t hash = Hash(text, length);
    const size_t mask = m_slots.size() - 1;
    size_t i = hash & mask;
    // The table is at most half full here, so the probe always reaches an empty slot, which is
    // also where a new entry goes.
    for (; m_slots[i] != nullptr; i = (i + 1) & mask) {
        NameEntry* entry = m_slots[i];
        if (entry->hash == hash && SameText(entry->text, text, length)) return *entry;
    }
    m_entries.emplace_back();
    NameEntry* entry = &m_entries.back();
    entry->text.assign(text, length);
    entry->hash = hash;
    entry->kind = TK_IDENT;
    m_slots[i] = entry;
    // With 256 slots, the 129th entry doubles the table to 512.
    if (m_entries.size() * 2 > m_slots.size()) Grow();
    return *entry;
}

void CNameTable::Grow() {
    std::vector<NameEntry*> slots(m_slots.size() * 2, nullptr);
    const size_t mask = slots.size() - 1;
    for (NameEntry* entry : m_slots) {
        if (entry == nullptr) continue;
        // Entries are distinct and keep their hash, so a free slot is found without comparing
        // texts.
        size_t i = entry->hash & mask;
        while (slots[i] != nullptr) i = (i + 1) & mask;
        slots[i] = entry;
    }
    m_slots.swap(slots);
}
