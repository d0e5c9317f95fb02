// Expressions: seven precedence levels, constant folding, the postfix chain
// and argument lists.
#include <limits.h>
#include <stdint.h>

#include <algorithm>

#include "script/compiler/compile_hints.h"
#include "script/compiler/compiler_messages.h"
#include "script/compiler/script_compiler.h"

namespace msg = orv_compiler_msg;
namespace hint = orv_compile_hint;

namespace {

// Deepest expression tree.
constexpr int kMaxTreeDepth = 400;

struct BinaryOperator {
    int token;
    int level;       // 2 to 5
    int nodeType;
    bool folds;
    const char* text;
    const char* classMessage;
};

const BinaryOperator kBinaryOperators[] = {
    {TK_AND, 2, EN_AND, true, "&", msg::kClassInAnd},
    {TK_XOR, 2, EN_XOR, true, "^", msg::kClassInXor},
    {TK_OR, 2, EN_OR, true, "|", msg::kClassInOr},
    {TK_LOGAND, 2, EN_LOGAND, false, "&&", msg::kClassInLogAnd},
    {TK_LOGOR, 2, EN_LOGOR, false, "||", msg::kClassInLogOr},
    {TK_SHL, 3, EN_SHL, true, "<<", msg::kClassInShl},
    {TK_SHR, 3, EN_SHR, true, ">>", msg::kClassInShr},
    {TK_LT, 3, EN_LT, false, "<", msg::kClassInLt},
    {TK_LE, 3, EN_LE, false, "<=", msg::kClassInLe},
    {TK_GT, 3, EN_GT, false, ">", msg::kClassInGt},
    {TK_GE, 3, EN_GE, false, ">=", msg::kClassInGe},
    {TK_EQ, 3, EN_EQ, false, "==", msg::kClassInEq},
    {TK_NE, 3, EN_NE, false, "!=", msg::kClassInNe},
    {TK_ADD, 4, EN_ADD, true, "+", msg::kClassInAdd},
    {TK_SUB, 4, EN_SUB, true, "-", msg::kClassInSub},
    {TK_MUL, 5, EN_MUL, true, "*", msg::kClassInMul},
    {TK_DIV, 5, EN_DIV, true, "/", msg::kClassInDiv},
    {TK_MOD, 5, EN_MOD, true, "%", msg::kClassInMod},
};

// Every token is the operator of at most one level: one table indexed by
// token kind finds it with a single load.
struct BinaryOperatorIndex {
    const BinaryOperator* byToken[TK_UNKNOWN + 1] = {};
    BinaryOperatorIndex() {
        for (const BinaryOperator& op : kBinaryOperators) byToken[op.token] = &op;
    }
};

const BinaryOperatorIndex kBinaryOperatorIndex;

const BinaryOperator* FindBinary(int token) {
    if (token < 0 || token > TK_UNKNOWN) return nullptr;
    return kBinaryOperatorIndex.byToken[token];
}

struct CompoundAssignment {
    int token;
    int nodeType;
    const char* message;
};

const CompoundAssignment kCompoundAssignments[] = {
    {TK_MUL_ASSIGN, EN_MUL, msg::kMulAssignRightBad}, {TK_DIV_ASSIGN, EN_DIV, msg::kDivAssignRightBad},
    {TK_MOD_ASSIGN, EN_MOD, msg::kModAssignRightBad}, {TK_ADD_ASSIGN, EN_ADD, msg::kAddAssignRightBad},
    {TK_SUB_ASSIGN, EN_SUB, msg::kSubAssignRightBad}, {TK_SHL_ASSIGN, EN_SHL, msg::kShlAssignRightBad},
    {TK_SHR_ASSIGN, EN_SHR, msg::kShrAssignRightBad}, {TK_XOR_ASSIGN, EN_XOR, msg::kXorAssignRightBad},
};

// Folds two constants; false when the operation is left for run time
// (division by zero and the overflowing quotient of INT_MIN by -1).
bool Fold(int nodeType, int32_t a, int32_t b, int32_t* result) {
    const uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
    switch (nodeType) {
    case EN_AND: *result = a & b; return true;
    case EN_XOR: *result = a ^ b; return true;
    case EN_OR: *result = a | b; return true;
    case EN_SHL: *result = static_cast<int32_t>(ua << (ub & 31)); return true;
    case EN_SHR: *result = a >> (b & 31); return true;
    case EN_ADD: *result = static_cast<int32_t>(ua + ub); return true;
    case EN_SUB: *result = static_cast<int32_t>(ua - ub); return true;
    case EN_MUL: *result = static_cast<int32_t>(ua * ub); return true;
    case EN_DIV:
    case EN_MOD:
        if (b == 0 || (a == INT32_MIN && b == -1)) return false;
        *result = nodeType == EN_DIV ? a / b : a % b;
        return true;
    default: return false;
    }
}

bool IsClass(const ExprNode* node) { return node && node->type && node->type->kind == TYPE_CLASS; }

}  // namespace

bool CScriptCompiler::ReportTooDeep() {
    Report(msg::kNestingTooDeep);
    return true;
}

// Builds a node over left and right; a tree that would grow too deep is cut
// (reported once) so that every walk over it stays bounded.
ExprNode* CScriptCompiler::MakeBinary(int nodeType, ExprNode* left, ExprNode* right, TypeInfo* type) {
    const int depth = 1 + std::max(left ? left->depth : 0, right ? right->depth : 0);
    if (depth > kMaxTreeDepth) {
        Report(msg::kNestingTooDeep);
        return left ? left : right;
    }
    return NewNode(nodeType, type, left, right, depth);
}

ExprNode* CScriptCompiler::ParseExpression() {
    if (TooDeep()) return nullptr;
    ++m_nesting;
    ExprNode* left = ParseBinaryLevel(2);
    ExprNode* result = nullptr;
    if (Tok() == TK_ASSIGN) {
        Advance();
        ExprNode* right = ParseExpression();
        if (!right) Report(msg::kAssignRightBad);
        TypeInfo* type = left ? left->type : nullptr;
        result = MakeBinary(EN_ASSIGN, left, right, type);
    } else {
        // The compound operators are the consecutive tokens from "*=" on.
        const int token = Tok();
        const CompoundAssignment* compound = nullptr;
        if (token >= TK_MUL_ASSIGN && token <= TK_XOR_ASSIGN) {
            for (const CompoundAssignment& c : kCompoundAssignments) {
                if (c.token == token) compound = &c;
            }
        }
        if (compound) {
            Advance();
            ExprNode* right = ParseExpression();
            if (!right) Report(compound->message);
            // The target is one subtree used twice, read for the operation
            // and written by the assignment: its code is emitted twice, so a
            // call inside it (a[f()] += 1) is made twice.
            TypeInfo* type = left ? left->type : nullptr;
            ExprNode* operation = MakeBinary(compound->nodeType, left, right, type);
            result = MakeBinary(EN_ASSIGN, left, operation, type);
        } else {
            result = left;
        }
    }
    --m_nesting;
    return result;
}

// Operators of this level and above, left to right: the right operand of
// each takes the operators that bind tighter than it.
ExprNode* CScriptCompiler::ParseBinaryLevel(int level) {
    ExprNode* left = ParseUnary();
    if (level > 5) return left;
    for (;;) {
        const BinaryOperator* op = FindBinary(Tok());
        if (!op || op->level < level) return left;
        Advance();
        // Above the last level only a unary expression binds tighter.
        ExprNode* right = op->level < 5 ? ParseBinaryLevel(op->level + 1) : ParseUnary();
        if (!left) Report(std::string(op->text) + msg::kLeftOperandMissing);
        if (!right) Report(std::string(op->text) + msg::kRightOperandMissing);
        if (!left || !right) {
            if (!left) left = right;
            continue;
        }
        int32_t folded;
        if (op->folds && left->nodeType == EN_CONSTANT && right->nodeType == EN_CONSTANT &&
            Fold(op->nodeType, left->value, right->value, &folded)) {
            left->value = folded;
            continue;
        }
        if (IsClass(left) || IsClass(right)) Report(op->classMessage);
        TypeInfo* type = m_builder.intType;
        if ((op->nodeType == EN_ADD || op->nodeType == EN_SUB) && left->type && left->type != m_builder.intType) {
            type = left->type;
        }
        left = MakeBinary(op->nodeType, left, right, type);
    }
}

// A prefix operator is current.
ExprNode* CScriptCompiler::ParsePrefix() {
    int nodeType;
    switch (Tok()) {
    case TK_NOT: nodeType = EN_NOT; break;
    case TK_SUB: nodeType = EN_NEGATE; break;
    case TK_ADD: nodeType = EN_PLUS; break;
    case TK_AND: nodeType = EN_ADDRESS; break;
    default: nodeType = EN_DEREF; break;
    }
    if (TooDeep()) return nullptr;
    Advance();
    ++m_nesting;
    ExprNode* operand = ParseUnary();
    --m_nesting;
    if (!operand) {
        Report(msg::kPrefixOperandBad);
        return nullptr;
    }
    if (operand->nodeType == EN_CONSTANT) {
        switch (nodeType) {
        case EN_NOT: operand->value = operand->value == 0 ? 1 : 0; return operand;
        case EN_NEGATE: operand->value = static_cast<int32_t>(0u - static_cast<uint32_t>(operand->value)); return operand;
        case EN_ADDRESS:
        case EN_DEREF: Report(msg::kAddressOfConstant); return operand;
        default: break;
        }
    }
    return MakeBinary(nodeType, operand, nullptr, m_builder.intType);
}

ExprNode* CScriptCompiler::ParsePrimary() {
    switch (Tok()) {
    case TK_NUMBER: {
        ExprNode* node = NewNode(EN_CONSTANT, m_builder.intType);
        node->value = m_lexer->TokenValue();
        Advance();
        return node;
    }
    case TK_STRING: {
        // Adjacent literals are one string.
        ExprNode* node = NewNode(EN_STRING, nullptr);
        std::string* text = m_nodes.Keep(Text());
        Advance();
        while (Tok() == TK_STRING) {
            *text += Text();
            Advance();
        }
        node->name = text;
        return node;
    }
    case TK_LPAREN: {
        if (TooDeep()) return nullptr;
        Advance();
        ExprNode* inner = ParseExpression();
        if (Tok() == TK_RPAREN) {
            Advance();
        } else {
            Report(msg::kMissingCloseParen);
        }
        return inner;
    }
    case TK_IDENT: {
        int scope = SCOPE_GLOBAL;
        Symbol* symbol = FindSymbol(*m_lexer->TokenName(), &scope);
        if (symbol && symbol->kind == SYM_CONSTANT) {
            ExprNode* node = NewNode(EN_CONSTANT, m_builder.intType);
            node->value = symbol->value;
            Advance();
            return node;
        }
        return ParsePostfix(symbol, scope);
    }
    case TK_INC:
    case TK_DEC:
        // Where an operand should start: a prefix "++" or "--".
        NoteHint(hint::kPrefixIncrement);
        return nullptr;
    default:
        return nullptr;
    }
}

// The identifier that starts the chain is current: symbol and scope say what
// it names (symbol null: nothing declared).
ExprNode* CScriptCompiler::ParsePostfix(Symbol* symbol, int scope) {
    // An identifier's text is its name-table entry's: it outlives the token.
    const std::string& first = m_lexer->TokenName()->text;
    Advance();
    ExprNode* node = nullptr;
    if (Tok() != TK_LPAREN && Tok() != TK_SCOPE) {
        node = symbol ? NewVariable(symbol, scope) : MakeUndeclaredVariable(first);
    }
    for (;;) {
        switch (Tok()) {
        case TK_LPAREN:
            node = ParseCall(first);
            if (node->nodeType != EN_CALL) return node;  // cut: too deep
            break;
        case TK_SCOPE:
            node = ParseNativeCall(first);
            if (node->nodeType != EN_NATIVE_CALL) return node;  // cut: too deep
            break;
        case TK_LBRACKET: node = ParseIndex(node); break;
        case TK_DOT: node = ParseMember(node, first); break;
        case TK_INC:
        case TK_DEC: node = ParsePostIncDec(node); break;
        default: return node;
        }
    }
}

// A name used as a variable that nothing declared: reported, it becomes an
// int local of the function.
ExprNode* CScriptCompiler::MakeUndeclaredVariable(const std::string& name) {
    Report(msg::kUndefinedVariable + name, hint::ForUndeclaredName(name));
    Symbol* symbol = m_builder.locals.Add(name, SYM_VARIABLE, m_builder.locals.Size(), m_builder.intType);
    return NewVariable(symbol, SCOPE_LOCAL);
}

// name(arguments): a call of the script function name, "(" current.
ExprNode* CScriptCompiler::ParseCall(const std::string& name) {
    Advance();
    int count = 0;
    ExprNode* args = ParseArguments(&count);
    ExprNode* call = MakeBinary(EN_CALL, nullptr, args, m_builder.intType);
    if (call->nodeType == EN_CALL) {
        call->name = &name;
        call->value = count;
    }
    return call;
}

// first::...::Name(arguments): a native call, "::" current. The key joins the
// names with ":".
ExprNode* CScriptCompiler::ParseNativeCall(const std::string& first) {
    const int line = m_reporter.Line();  // the first name's
    Advance();
    std::vector<std::string> path{first};
    std::string key = first;
    while (Tok() != TK_LPAREN) {
        if (Tok() == TK_SCOPE) {
            Advance();
            continue;
        }
        if (Tok() != TK_IDENT) {
            Report(msg::kMalformedNativeCall);
            break;
        }
        path.push_back(Text());
        key += ":" + Text();
        Advance();
    }
    Advance();  // "(" or the token in its place
    int cell = 0;
    if (path.size() < 2) {
        Report(msg::kMalformedNativeCall);
    } else {
        cell = m_builder.ResolveNative(path);
        if (cell == -1) {
            Report("\"" + key + msg::kNamespaceCalledAsFunction);
            cell = 0;
        } else if (cell < 0) {
            Report(msg::kMalformedNativeCall);
            cell = 0;
        } else {
            NoteNativeUse(m_builder.output.references, path, SourcePlace{m_reporter.File(), line});
        }
    }
    int count = 0;
    ExprNode* args = ParseArguments(&count);
    ExprNode* call = MakeBinary(EN_NATIVE_CALL, nullptr, args, m_builder.intType);
    if (call->nodeType == EN_NATIVE_CALL) {
        call->name = m_nodes.Keep(key);
        call->value = cell;
    }
    return call;
}

// base[index], "[" current.
ExprNode* CScriptCompiler::ParseIndex(ExprNode* base) {
    TypeInfo* baseType = base ? base->type : nullptr;
    const bool indexable = baseType && (baseType->kind == TYPE_ARRAY || baseType->kind == TYPE_POINTER);
    if (!indexable) Report(msg::kIndexBaseNotArray);
    Advance();
    ExprNode* index = ParseExpression();
    if (!index || index->type != m_builder.intType) Report(msg::kIndexNotInteger);
    if (Tok() != TK_RBRACKET) Report(msg::kArrayNotClosed);
    Advance();
    TypeInfo* element = indexable && baseType->child ? baseType->child : m_builder.intType;
    return MakeBinary(EN_INDEX, base, index, element);
}

// record.member, "." current; a pointer to a record is dereferenced first.
// first is the chain's identifier, named when the record is no class.
ExprNode* CScriptCompiler::ParseMember(ExprNode* record, const std::string& first) {
    TypeInfo* type = record ? record->type : nullptr;
    if (!type) {
        Report(msg::kExpressionBad);
        type = m_builder.intType;
    }
    if (type->kind == TYPE_POINTER) {
        TypeInfo* pointer = type;
        record = MakeBinary(EN_DEREF, record, nullptr, pointer);
        type = pointer->child ? pointer->child : m_builder.intType;
    }
    if (type->kind != TYPE_CLASS) Report(first + msg::kNotAClass);
    Advance();
    if (Tok() != TK_IDENT) {
        Report(msg::kMemberNameNotIdentifier);
    } else if (type->kind == TYPE_CLASS) {
        Symbol* member = nullptr;
        for (Symbol* m = type->members; m; m = m->next) {
            if (m->name == Text()) {
                member = m;
                break;
            }
        }
        if (!member) {
            Report(Text() + msg::kMemberNotFound);
        } else {
            ExprNode* access = MakeBinary(EN_MEMBER, record, nullptr, member->type);
            if (access->nodeType == EN_MEMBER) access->symbol = member;
            record = access;
        }
    }
    Advance();
    return record;
}

// operand++ or operand--, the operator current.
ExprNode* CScriptCompiler::ParsePostIncDec(ExprNode* operand) {
    TypeInfo* type = operand ? operand->type : nullptr;
    if (type && (type->kind == TYPE_CLASS || type->kind == TYPE_ARRAY)) Report(msg::kIncDecOnClassOrArray);
    ExprNode* node = MakeBinary(Tok() == TK_INC ? EN_POST_INC : EN_POST_DEC, operand, nullptr, type);
    Advance();
    return node;
}

ExprNode* CScriptCompiler::ParseArguments(int* count) {
    *count = 0;
    if (Tok() == TK_RPAREN) {
        Advance();
        return nullptr;
    }
    ExprNode* head = nullptr;
    for (;;) {
        if (Tok() == TK_COMMA) {
            Report(msg::kCommaWithoutArgument);
            Advance();
            continue;
        }
        ExprNode* argument = ParseExpression();
        if (!argument) {
            Report(msg::kBadCallParameters);
            return head;
        }
        // An array's value is the word it starts with, never its address:
        // named as an argument it would hand that word to a parameter that
        // most likely uses it as a pointer. Its address is to be passed
        // with "&", as everywhere else.
        if (argument->type && argument->type->kind == TYPE_ARRAY) Report(msg::kArrayArgument);
        // A record's value is likewise its first word: the callee would
        // take that word for the record (or for a pointer to it).
        if (argument->type && argument->type->kind == TYPE_CLASS) Report(msg::kRecordArgument);
        TypeInfo* type = argument->type;
        ExprNode* cell = MakeBinary(EN_ARGUMENT, argument, head, type);
        if (cell->nodeType != EN_ARGUMENT) return cell;  // cut: too many arguments
        head = cell;
        ++*count;
        if (Tok() == TK_RPAREN) {
            Advance();
            return head;
        }
        if (Tok() != TK_COMMA) {
            Report(msg::kBadCallParameters);
            return head;
        }
        Advance();
        if (Tok() == TK_RPAREN) {
            Report(msg::kArgumentOmitted);
            Advance();
            return head;
        }
    }
}
