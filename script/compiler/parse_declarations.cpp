// Declarations: types, declarators, sizes, variables, parameters, classes
// and constants.
#include <limits.h>

#include "script/compiler/compile_hints.h"
#include "script/compiler/compiler_messages.h"
#include "script/compiler/script_compiler.h"

namespace msg = orv_compiler_msg;
namespace hint = orv_compile_hint;

namespace {

// Largest size of one variable; beyond it the image could not be allocated.
constexpr int kMaxVariableBytes = 0x1000000;

}  // namespace

bool CScriptCompiler::IsTypeName() const {
    if (Tok() == TK_INT) return true;
    return Tok() == TK_IDENT && m_builder.classes.Find(*m_lexer->TokenName()) != nullptr;
}

TypeInfo* CScriptCompiler::ParseTypeName() {
    if (Tok() == TK_INT) {
        Advance();
        return m_builder.intType;
    }
    if (Tok() == TK_IDENT) {
        Symbol* cls = m_builder.classes.Find(*m_lexer->TokenName());
        if (cls) {
            Advance();
            return cls->type;
        }
    }
    return nullptr;
}

// One bracketed array size, "[" already consumed: the element count, or -1
// after a message.
int CScriptCompiler::ParseArraySize() {
    ExprArena::Scope sizeTree(m_nodes);
    ExprNode* size = ParseExpression();
    int count = -1;
    if (!size || size->nodeType != EN_CONSTANT || size->value < 0) {
        Report(msg::kArraySizeNotConstant);
    } else {
        count = size->value;
    }
    if (Tok() != TK_RBRACKET) Report(msg::kArrayDeclMissingBracket);
    Advance();
    return count;
}

TypeInfo* CScriptCompiler::ParseDeclarator(TypeInfo* base, std::string& name) {
    TypeInfo* type = base;
    while (Tok() == TK_MUL) {
        type = m_builder.types.NewType(TYPE_POINTER, 4, 0, type);
        Advance();
    }
    name.clear();
    if (Tok() == TK_IDENT) {
        name = Text();
        Advance();
    }
    if (Tok() == TK_LBRACKET) {
        Advance();
        int count = ParseArraySize();
        // After a message the array gets one element, so that no further
        // message follows from the same mistake.
        if (count < 0) count = 1;
        type = m_builder.types.NewType(TYPE_ARRAY, 0, count, type);
        // Further dimensions are checked but do not change the type.
        while (Tok() == TK_LBRACKET) {
            Advance();
            ParseArraySize();
        }
    }
    return type;
}

void CScriptCompiler::ComputeSize(TypeInfo* type) {
    if (!type) return;
    if (type->kind == TYPE_ARRAY) {
        ComputeSize(type->child);
        const int element = type->child->size;
        if (element == 0) {
            Report(msg::kDataSizeUndetermined);
            type->size = 0;
            return;
        }
        const long long total = static_cast<long long>(element) * type->count;
        if (total > kMaxVariableBytes) {
            Report(msg::kArrayTooLarge);
            type->count = 1;
            type->size = element;
            return;
        }
        type->size = static_cast<int>(total);
    }
    // A pointer's pointee got its size where it was declared.
}

void CScriptCompiler::DeclareVariable(const std::string& name, bool global, TypeInfo* type) {
    SymbolTable& table = global ? m_builder.globals : (m_parsingParams ? m_builder.params : m_builder.locals);
    if (table.Find(name)) {
        Report(name + msg::kVariableAlreadyDeclared);
        return;
    }
    // A global is known by its distance from the image end (see
    // CProgramBuilder), a local or parameter by its place in the frame.
    const int offset =
        global ? static_cast<int>(m_builder.AllocateData(static_cast<uint32_t>(type->size))) : table.Size();
    table.Add(name, SYM_VARIABLE, offset, type);
}

// The declarators after a type name, up to the ";" that ends them (left
// current). Globals separate them with commas; locals and members also take
// a name right after a declarator as the next one, and stop at a declarator
// without a name.
void CScriptCompiler::ParseDeclaratorList(TypeInfo* base, DeclarationPlace place, TypeInfo* cls) {
    const bool global = place == PLACE_GLOBAL;
    while (global || Tok() != TK_SEMICOLON) {
        std::string name;
        TypeInfo* type = ParseDeclarator(base, name);
        ComputeSize(type);
        if (name.empty()) {
            // "int x = 0;": the "=" stands where the next name should.
            Report(msg::kInvalidVariableName, Tok() == TK_ASSIGN ? hint::kInitializer : nullptr);
            if (!global) return;
        }
        if (type->size == 0) {
            if (place == PLACE_LOCAL) Report(msg::kLocalSizeUndetermined);
            if (place == PLACE_MEMBER) Report(msg::kMemberSizeUndetermined);
            if (global && type->kind == TYPE_ARRAY) Report(msg::kZeroSizeArray);
        }
        if (place == PLACE_MEMBER) {
            AddMember(cls, name, type);
        } else {
            DeclareVariable(name, global, type);
        }
        if (Tok() != TK_COMMA) {
            if (global) return;
            continue;
        }
        Advance();
        if (Tok() == TK_SEMICOLON) {
            Report(global ? msg::kSemicolonAfterComma : place == PLACE_LOCAL ? msg::kCommaPositionWrong
                                                                             : msg::kInvalidComma);
            return;
        }
    }
}

void CScriptCompiler::ParseGlobalDeclaration() {
    TypeInfo* base = ParseTypeName();
    ParseDeclaratorList(base ? base : m_builder.intType, PLACE_GLOBAL, nullptr);
    if (Tok() != TK_SEMICOLON) Report(msg::kMissingSemicolonGlobal, Tok() == TK_ASSIGN ? hint::kInitializer : nullptr);
    Advance();
}

void CScriptCompiler::ParseLocalDeclarations() {
    while (TypeInfo* base = ParseTypeName()) {
        ParseDeclaratorList(base, PLACE_LOCAL, nullptr);
        Advance();  // the ";" (or what stopped the list)
    }
}

int CScriptCompiler::ParseParameterList() {
    if (Tok() == TK_RPAREN) return 0;
    int count = 0;
    for (;;) {
        TypeInfo* base = ParseTypeName();
        if (!base) {
            Report(msg::kUndeclaredTypeName);
            base = m_builder.intType;
        }
        std::string name;
        TypeInfo* type = ParseDeclarator(base, name);
        ComputeSize(type);
        if (name.empty()) {
            Report(msg::kInvalidVariableName);
            return count;
        }
        if (type->size == 0) Report(msg::kLocalSizeUndetermined);
        // Every argument is one word on the stack, so a parameter that
        // holds a whole record would not line up with the arguments: the
        // operands of the later parameters would reach the saved frame.
        if (type->kind == TYPE_CLASS) Report(msg::kClassParameter);
        if (type->kind == TYPE_ARRAY) {
            // An array parameter is a pointer to its elements.
            type->kind = TYPE_POINTER;
            type->size = 4;
            type->count = 0;
        }
        DeclareVariable(name, false, type);
        ++count;
        if (Tok() == TK_COMMA) {
            Advance();
            if (Tok() == TK_RPAREN) Report(msg::kCommaPositionWrong);
        } else if (Tok() != TK_RPAREN) {
            Report(msg::kBadParameterPart);
            return count;
        }
        if (Tok() == TK_RPAREN) return count;
    }
}

void CScriptCompiler::ParseConstDeclaration() {
    if (Tok() != TK_IDENT) Report(msg::kConstNameNotIdentifier);
    const std::string name = Text();
    Advance();
    if (Tok() != TK_ASSIGN) Report(msg::kConstInitializerMissing);
    Advance();
    ExprArena::Scope valueTree(m_nodes);
    ExprNode* value = ParseExpression();
    int constant = 0;
    if (!value || value->nodeType != EN_CONSTANT) {
        Report(msg::kInitializerNotConstant);
    } else {
        constant = value->value;
    }
    if (m_builder.globals.Find(name)) {
        Report(name + msg::kVariableAlreadyDeclared);
    } else {
        m_builder.globals.Add(name, SYM_CONSTANT, constant, nullptr);
    }
    if (Tok() != TK_SEMICOLON) {
        Report(msg::kMissingSemicolon);
    } else {
        Advance();
    }
}

// Appends a member at the class's current size. A duplicate name is
// reported and not added, but its bytes still count.
void CScriptCompiler::AddMember(TypeInfo* cls, const std::string& name, TypeInfo* type) {
    Symbol** tail = &cls->members;
    for (; *tail; tail = &(*tail)->next) {
        if ((*tail)->name == name) {
            Report(name + msg::kMemberAlreadyDeclared);
            tail = nullptr;
            break;
        }
    }
    if (tail) {
        Symbol* symbol = m_builder.types.NewMember();
        symbol->name = name;
        symbol->kind = SYM_MEMBER;
        symbol->value = cls->size;
        symbol->type = type;
        *tail = symbol;
    }
    if (cls->size + static_cast<long long>(type->size) > kMaxVariableBytes) {
        Report(msg::kArrayTooLarge);
    } else {
        cls->size += type->size;
    }
}

void CScriptCompiler::ParseClassDeclaration() {
    if (Tok() != TK_IDENT) {
        Report(msg::kClassNameNotIdentifier);
        return;
    }
    const std::string name = Text();
    Advance();
    if (Tok() != TK_LBRACE) Report(msg::kClassNeedsBrace);
    Advance();
    TypeInfo* cls = m_builder.types.NewType(TYPE_CLASS, 0, 0, nullptr);
    if (m_builder.classes.Find(name)) {
        Report(name + msg::kClassAlreadyDeclared);
    } else {
        m_builder.classes.Add(name, SYM_CONSTANT, 0, cls);
    }
    while (TypeInfo* base = ParseTypeName()) {
        ParseDeclaratorList(base, PLACE_MEMBER, cls);
        Advance();  // the ";" (or what stopped the list)
    }
    if (Tok() != TK_RBRACE) Report(msg::kClassNeedsCloseBrace);
    Advance();
    if (Tok() != TK_SEMICOLON) Report(msg::kClassNeedsSemicolon);
    Advance();
}

Symbol* CScriptCompiler::FindSymbol(const NameEntry& name, int* scope) const {
    if (Symbol* s = m_builder.params.Find(name)) {
        *scope = SCOPE_PARAM;
        return s;
    }
    if (Symbol* s = m_builder.locals.Find(name)) {
        *scope = SCOPE_LOCAL;
        return s;
    }
    if (Symbol* s = m_builder.globals.Find(name)) {
        *scope = SCOPE_GLOBAL;
        return s;
    }
    return nullptr;
}
