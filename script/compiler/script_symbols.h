// Types and symbols of the script language and the tables that hold them.
#pragma once

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "script/compiler/name_table.h"

enum TypeKind { TYPE_INT = 0, TYPE_ARRAY = 2, TYPE_CLASS = 3, TYPE_POINTER = 4 };

struct Symbol;

struct TypeInfo {
    int kind = TYPE_INT;
    int size = 4;               // bytes
    int count = 0;              // array: number of elements
    TypeInfo* child = nullptr;  // array: element type; pointer: pointee
    Symbol* members = nullptr;  // class: first member, in declaration order
};

enum SymbolKind { SYM_VARIABLE = 0, SYM_CONSTANT = 1, SYM_MEMBER = 2 };

struct Symbol {
    std::string name;
    int kind = SYM_VARIABLE;
    int value = 0;              // storage offset, constant value or member offset
    TypeInfo* type = nullptr;   // none for constants
    Symbol* next = nullptr;     // next member of the same class
};

// Names of one scope with the running byte size of what they hold. A name's
// symbol is kept in its entry of the compile's name table (the slot of this
// table), so the parser finds the symbol of a name it has just read without
// any lookup.
class SymbolTable {
public:
    SymbolTable(CNameTable& names, SymbolSlot slot) : m_names(names), m_slot(slot) {}
    SymbolTable(const SymbolTable&) = delete;
    SymbolTable& operator=(const SymbolTable&) = delete;

    Symbol* Find(const NameEntry& name) const { return name.symbols[m_slot]; }
    Symbol* Find(const std::string& name) const { return Find(m_names.Lookup(name.data(), name.size())); }
    // Adds name (the caller checked it is new); the running size grows by
    // the type's size, or by 4 without a type, after the offset was taken.
    Symbol* Add(const std::string& name, int kind, int value, TypeInfo* type) {
        NameEntry& entry = m_names.Lookup(name.data(), name.size());
        std::unique_ptr<Symbol> symbol(new Symbol());
        symbol->name = name;
        symbol->kind = kind;
        symbol->value = value;
        symbol->type = type;
        Symbol* raw = symbol.get();
        m_symbols.push_back(std::move(symbol));
        m_entries.push_back(&entry);
        entry.symbols[m_slot] = raw;
        m_size += type ? type->size : 4;
        return raw;
    }
    int Size() const { return m_size; }
    void Clear() {
        for (NameEntry* entry : m_entries) entry->symbols[m_slot] = nullptr;
        m_entries.clear();
        m_symbols.clear();
        m_size = 0;
    }

private:
    CNameTable& m_names;
    SymbolSlot m_slot;
    int m_size = 0;
    std::vector<std::unique_ptr<Symbol>> m_symbols;
    std::vector<NameEntry*> m_entries;  // whose slot this table set
};

// Owns every type record and member symbol of one compile pass.
class TypePool {
public:
    TypeInfo* NewType(int kind, int size, int count, TypeInfo* child) {
        m_types.emplace_back(new TypeInfo{kind, size, count, child, nullptr});
        return m_types.back().get();
    }
    Symbol* NewMember() {
        m_members.emplace_back(new Symbol());
        return m_members.back().get();
    }

private:
    std::vector<std::unique_ptr<TypeInfo>> m_types;
    std::vector<std::unique_ptr<Symbol>> m_members;
};
