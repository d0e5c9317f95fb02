// ExprNode: one node of an expression tree. A tree lives for one expression:
// it is built by the parser, folded where both operands are constants, turned
// into code and freed.
#pragma once

#include <memory>
#include <new>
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

struct ExprNode;
class ExprNodePool;

// Hands a node back to the pool it came from (plain delete without one).
struct ExprNodeRelease {
    ExprNodePool* pool = nullptr;
    void operator()(ExprNode* node) const;
};
using ExprPtr = std::unique_ptr<ExprNode, ExprNodeRelease>;

struct ExprNode {
    int nodeType = EN_CONSTANT;
    std::string name;              // string text or callee name
    int line = 0;                  // lexer line when the node was built
    TypeInfo* type = nullptr;      // result type; none for strings
    Symbol* symbol = nullptr;      // variable, or member (not owned)
    int scope = SCOPE_GLOBAL;      // variable: the table its symbol is in
    int value = 0;                 // constant value; native call: cell offset
    int depth = 1;                 // height of the tree below and including this node
    ExprPtr left;
    ExprPtr right;
};

// Keeps the memory of released nodes for the next ones: a compile pass
// builds and frees a tree per expression, always of the same size of node.
// Every node taken must be released before the pool goes.
class ExprNodePool {
public:
    ExprNodePool() = default;
    ExprNodePool(const ExprNodePool&) = delete;
    ExprNodePool& operator=(const ExprNodePool&) = delete;
    ~ExprNodePool() {
        for (void* memory : m_spare) ::operator delete(memory);
    }

    // A default-initialised node.
    ExprPtr Take() {
        void* memory;
        if (m_spare.empty()) {
            memory = ::operator new(sizeof(ExprNode));
        } else {
            memory = m_spare.back();
            m_spare.pop_back();
        }
        return ExprPtr(new (memory) ExprNode(), ExprNodeRelease{this});
    }

    void Release(ExprNode* node) {
        node->~ExprNode();
        m_spare.push_back(node);
    }

private:
    std::vector<void*> m_spare;
};

inline void ExprNodeRelease::operator()(ExprNode* node) const {
    if (pool) {
        pool->Release(node);
    } else {
        delete node;
    }
}

// A copy of the whole tree (symbols and types are shared, not copied), its
// nodes taken from pool.
ExprPtr CloneTree(ExprNodePool& pool, const ExprNode* node);
