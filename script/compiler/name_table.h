// CNameTable: every distinct word of a source (identifiers and keywords)
// kept once. The lexer looks each word up here instead of copying its
// characters into a new string per token, and learns at the same time
// whether the word is a keyword: the keywords are entered first, with their
// token kinds.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <deque>
#include <string>
#include <vector>

struct NameEntry {
    std::string text;
    uint32_t hash = 0;
    int kind = 0;  // TK_IDENT, or the keyword's token kind
};

class CNameTable {
public:
    CNameTable();
    CNameTable(const CNameTable&) = delete;
    CNameTable& operator=(const CNameTable&) = delete;

    // The entry of the length bytes at text, added as an identifier when
    // new. Entries stay where they are for the table's life.
    const NameEntry& Intern(const char* text, size_t length) { return Lookup(text, length); }

private:
    NameEntry& Lookup(const char* text, size_t length);
    static uint32_t Hash(const char* text, size_t length);
    void Grow();

    std::deque<NameEntry> m_entries;
    // Open addressing, linear probing; a power of two, at most half full.
    std::vector<NameEntry*> m_slots;
};
