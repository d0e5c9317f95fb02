// CNameTable: every distinct word of a compile (identifiers and keywords)
// kept once. The lexer looks each word up here instead of copying its
// characters into a new string per token, and learns at the same time
// whether the word is a keyword: the keywords are entered first, with their
// token kinds. Each entry also holds what the name means in each symbol
// table, so that finding a name the lexer has just read costs no further
// lookup (SymbolTable keeps these slots).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <deque>
#include <string>
#include <vector>

struct Symbol;

// The symbol tables of a compile, each with its slot in every name entry.
enum SymbolSlot { SLOT_CLASSES = 0, SLOT_GLOBALS = 1, SLOT_LOCALS = 2, SLOT_PARAMS = 3, kSymbolSlots = 4 };

struct NameEntry {
    std::string text;
    uint32_t hash = 0;
    int kind = 0;  // TK_IDENT, or the keyword's token kind
    // The symbol of this name in each table (null: not declared there).
    Symbol* symbols[kSymbolSlots] = {};
};

class CNameTable {
public:
    CNameTable();
    CNameTable(const CNameTable&) = delete;
    CNameTable& operator=(const CNameTable&) = delete;

    // The entry of the length bytes at text, added as an identifier when
    // new. Entries stay where they are for the table's life.
    const NameEntry& Intern(const char* text, size_t length) { return Lookup(text, length); }
    // The same entry, for the symbol tables that keep its slots.
    NameEntry& Lookup(const char* text, size_t length);

private:
    static uint32_t Hash(const char* text, size_t length);
    void Grow();

    std::deque<NameEntry> m_entries;
    // Open addressing, linear probing; a power of two, at most half full.
    std::vector<NameEntry*> m_slots;
};
