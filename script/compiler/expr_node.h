// ExprNode: one node of an expression tree. A tree lives for one statement:
// it is built by the parser, folded where both operands are constants, turned
// into code and handed back to the arena with the statement's other trees.
#pragma once

#include <stddef.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

struct Symbol;
struct TypeInfo;

enum ExprNodeType {
    EN_VARIABLE = 0,
    EN_CONSTANT = 1,
    EN_STRING = 2,       // also the callee-name holder of a script call
    EN_CALL = 3,
    EN_NATIVE_CALL = 4,
    EN_ARGUMENT = 5,     // list cell: left = argument, right = next cell towards the first
    EN_INDEX = 6,
    EN_NOT = 7,
    EN_DEREF = 8,
    EN_ADDRESS = 9,
    EN_PLUS = 10,
    EN_NEGATE = 11,
    EN_POST_INC = 12,
    EN_POST_DEC = 13,
    EN_MUL = 16,
    EN_DIV = 17,
    EN_MOD = 18,
    EN_ADD = 19,
    EN_SUB = 20,
    EN_SHR = 21,
    EN_SHL = 22,
    EN_LT = 23,
    EN_GT = 24,
    EN_LE = 25,
    EN_GE = 26,
    EN_EQ = 27,
    EN_NE = 28,
    EN_AND = 29,
    EN_XOR = 30,
    EN_OR = 31,
    EN_LOGAND = 32,
    EN_LOGOR = 33,
    EN_ASSIGN = 35,
    EN_MEMBER = 36
};

// Where a variable node's symbol lives.
enum VariableScope { SCOPE_PARAM = 0, SCOPE_LOCAL = 1, SCOPE_GLOBAL = 2 };

// A node lives in the compiler's ExprArena: plain data, never freed one by
// one. Pointers between nodes are plain pointers into the arena.
struct ExprNode {
    int nodeType = EN_CONSTANT;
    int line = 0;                      // lexer line when the node was built
    TypeInfo* type = nullptr;          // result type; none for strings
    Symbol* symbol = nullptr;          // variable, or member (not owned)
    const std::string* name = nullptr; // string text or callee name (arena or name table)
    int scope = SCOPE_GLOBAL;          // variable: the table its symbol is in
    int value = 0;                     // constant value; native call: cell offset
    int depth = 1;                     // height of the tree below and including this node
    ExprNode* left = nullptr;
    ExprNode* right = nullptr;
};

// The memory of the expression trees of a compile. A statement takes nodes
// (and the texts of its string literals and native-call keys) while it is
// parsed and hands them all back at once when its code is emitted: an
// ExprArena::Scope marks where it started. Scopes nest like the statements
// that hold them, so the arena is a stack, and its blocks are kept for the
// next statements: a compile allocates only as much as its deepest nesting
// of live trees needs.
class ExprArena {
public:
    ExprArena() = default;
    ExprArena(const ExprArena&) = delete;
    ExprArena& operator=(const ExprArena&) = delete;

    // A node, valid until the enclosing scope ends, holding whatever it
    // held before: the caller sets every field.
    ExprNode* Take() {
        if (m_next == m_limit) NextBlock();
        ++m_used;
        return m_next++;
    }

    // A copy of text kept as long as the nodes taken after the same mark.
    std::string* Keep(const std::string& text) {
        if (m_textsUsed == m_texts.size()) m_texts.emplace_back();
        std::string& kept = m_texts[m_textsUsed++];
        kept.assign(text);
        return &kept;
    }

    // Hands back everything taken since it was made.
    class Scope {
    public:
        explicit Scope(ExprArena& arena) : m_arena(arena), m_nodes(arena.m_used), m_texts(arena.m_textsUsed) {}
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        ~Scope() {
            m_arena.ReturnTo(m_nodes);
            m_arena.m_textsUsed = m_texts;
        }

    private:
        ExprArena& m_arena;
        size_t m_nodes;
        size_t m_texts;
    };

private:
    static constexpr size_t kBlockNodes = 256;

    // m_next reached m_limit: moves on to the block after it, made when new.
    void NextBlock() {
        const size_t block = m_used / kBlockNodes;
        if (block == m_blocks.size()) m_blocks.emplace_back(new ExprNode[kBlockNodes]);
        m_next = m_blocks[block].get();
        m_limit = m_next + kBlockNodes;
    }
    // Makes the node after the first used ones the next to take.
    void ReturnTo(size_t used) {
        m_used = used;
        const size_t block = used / kBlockNodes;
        if (block < m_blocks.size()) {
            m_next = m_blocks[block].get() + used % kBlockNodes;
            m_limit = m_blocks[block].get() + kBlockNodes;
        } else {
            m_next = m_limit = nullptr;  // the next Take makes the block
        }
    }

    std::vector<std::unique_ptr<ExprNode[]>> m_blocks;
    size_t m_used = 0;  // nodes taken, in all blocks
    ExprNode* m_next = nullptr;   // the next node to take in the current block
    ExprNode* m_limit = nullptr;  // the end of the current block
    std::deque<std::string> m_texts;  // a deque: kept texts never move
    size_t m_textsUsed = 0;
};
