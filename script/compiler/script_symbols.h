// Types and symbols of the script language and the tables that hold them.
#pragma once

#include <stdint.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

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

// Names of one scope with the running byte size of what they hold.
class SymbolTable {
public:
    Symbol* Find(const std::string& name) const {
        auto it = m_map.find(name);
        return it == m_map.end() ? nullptr : it->second.get();
    }
    // Adds name (the caller checked it is new); the running size grows by
    // the type's size, or by 4 without a type, after the offset was taken.
    Symbol* Add(const std::string& name, int kind, int value, TypeInfo* type) {
        std::unique_ptr<Symbol> symbol(new Symbol());
        symbol->name = name;
        symbol->kind = kind;
        symbol->value = value;
        symbol->type = type;
        Symbol* raw = symbol.get();
        m_map[name] = std::move(symbol);
        m_size += type ? type->size : 4;
        return raw;
    }
    int Size() const { return m_size; }
    void Clear() {
        m_map.clear();
        m_size = 0;
    }

private:
    int m_size = 0;
    std::unordered_map<std::string, std::unique_ptr<Symbol>> m_map;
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
