// CScriptCompiler: the recursive-descent parser and code generator of one
// compile pass. It reads the main source file and the files it imports,
// emits code through a CProgramBuilder and reports errors through a
// CScriptErrorReporter.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "script/compiler/compile_listing.h"
#include "script/compiler/expr_node.h"
#include "script/compiler/program_builder.h"
#include "script/compiler/script_error_reporter.h"
#include "script/compiler/script_lexer.h"
#include "script/compiler/source_encoding.h"

class CScriptCompiler {
public:
    // convertUtf8: what turns a UTF-8 source into Shift-JIS (null: such a
    // source is refused).
    CScriptCompiler(CScriptErrorReporter& reporter, CProgramBuilder& builder, CCompileListing* listing,
                    SourceConverter convertUtf8 = nullptr);
    ~CScriptCompiler();

    // One pass over path and its imports: the error count, or 1 when the
    // main file cannot be opened.
    int CompileFile(const std::string& path);

private:
    struct ImportFrame {
        std::unique_ptr<CScriptLexer> lexer;
        std::string directory;
    };
    struct LocalLabel {
        std::string name;
        LabelEntry label;
        bool used = false;
    };

    // ---- Tokens ----
    void Advance() {
        m_reporter.SetLine(m_lexer->Line());
        m_lexer->NextToken();
        ++m_tokenSerial;
    }
    int Tok() const { return m_lexer->TokenKind(); }
    const std::string& Text() const { return m_lexer->TokenText(); }
    int LexLine() const { return m_lexer->Line(); }
    // hint: what the source tried, when the caller knows it. The hint of a
    // HintScope goes first; without either, the hint noted for the current
    // token, or the one the token itself gives.
    void Report(const std::string& message, const char* hint = nullptr) {
        m_reporter.Report(message, ChooseHint(hint));
    }

    // ---- Hints (console only; see compile_hints.h) ----
    const char* ChooseHint(const char* hint);
    // hint goes with the next error reported while the current token is.
    void NoteHint(const char* hint) {
        m_notedHint = hint;
        m_notedSerial = m_tokenSerial;
    }
    // hint goes with the first error reported while it lives.
    struct HintScope {
        HintScope(CScriptCompiler& compiler, const char* hint) : compiler(compiler) { compiler.m_scopeHint = hint; }
        ~HintScope() { compiler.m_scopeHint = nullptr; }
        CScriptCompiler& compiler;
    };

    // ---- Files ----
    static std::string DirectoryOf(const std::string& path);
    enum OpenResult { kOpened, kMissing, kRefused };
    // Reads path into lexer, a UTF-8 text converted or refused (reported).
    OpenResult OpenSource(CScriptLexer& lexer, const std::string& path);
    bool PrepareText(const std::string& path, std::string* text);
    void ReportInFile(const std::string& path, int line, const std::string& message, const char* hint);
    // The file path names, whatever its spelling.
    std::string SourceKey(const std::string& path) const;
    bool LeaveFile();  // false at the end of the main file
    void ParseImport();
    void ParseImportDll();
    void LinkCheck();

    // ---- Declarations ----
    TypeInfo* ParseTypeName();
    bool IsTypeName() const;
    TypeInfo* ParseDeclarator(TypeInfo* base, std::string& name);
    int ParseArraySize();
    void ComputeSize(TypeInfo* type);
    void DeclareVariable(const std::string& name, bool global, TypeInfo* type);
    enum DeclarationPlace { PLACE_GLOBAL, PLACE_LOCAL, PLACE_MEMBER };
    void ParseDeclaratorList(TypeInfo* base, DeclarationPlace place, TypeInfo* cls);
    void AddMember(TypeInfo* cls, const std::string& name, TypeInfo* type);
    void ParseGlobalDeclaration();
    void ParseLocalDeclarations();
    int ParseParameterList();
    void ParseClassDeclaration();
    void ParseConstDeclaration();
    // What name means here: params first, then locals, then globals.
    Symbol* FindSymbol(const NameEntry& name, int* scope) const;

    // ---- Functions ----
    void ParseFunctionDefinition();
    void EmitFramePlaceholder(int opcode);
    void CheckLocalLabels();

    // ---- Expressions ----
    // A node made at the current line, every field set.
    ExprNode* NewNode(int nodeType, TypeInfo* type, ExprNode* left = nullptr, ExprNode* right = nullptr,
                      int depth = 1) {
        ExprNode* node = m_nodes.Take();
        node->nodeType = nodeType;
        node->line = LexLine();
        node->type = type;
        node->symbol = nullptr;
        node->name = nullptr;
        node->scope = SCOPE_GLOBAL;
        node->value = 0;
        node->depth = depth;
        node->left = left;
        node->right = right;
        return node;
    }
    ExprNode* MakeBinary(int nodeType, ExprNode* left, ExprNode* right, TypeInfo* type);
    ExprNode* ParseExpression();
    ExprNode* ParseBinaryLevel(int level);
    ExprNode* ParseUnary() {
        const int token = Tok();
        const bool prefix = token == TK_NOT || token == TK_SUB || token == TK_ADD || token == TK_AND || token == TK_MUL;
        return prefix ? ParsePrefix() : ParsePrimary();
    }
    ExprNode* ParsePrefix();
    ExprNode* ParsePrimary();
    // symbol and scope: what the current identifier names (null: nothing).
    ExprNode* ParsePostfix(Symbol* symbol, int scope);
    // A variable node of symbol, found in the table scope names.
    ExprNode* NewVariable(Symbol* symbol, int scope) {
        ExprNode* node = NewNode(EN_VARIABLE, symbol->type);
        node->symbol = symbol;
        node->scope = scope;
        return node;
    }
    ExprNode* MakeUndeclaredVariable(const std::string& name);
    // name: a name-table entry's text, which outlives every tree.
    ExprNode* ParseCall(const std::string& name);
    ExprNode* ParseNativeCall(const std::string& first);
    ExprNode* ParseIndex(ExprNode* base);
    ExprNode* ParseMember(ExprNode* record, const std::string& first);
    ExprNode* ParsePostIncDec(ExprNode* operand);
    ExprNode* ParseArguments(int* count);
    // True (after a message) when the parser's recursion is as deep as it
    // may go.
    bool TooDeep() { return m_nesting >= kMaxNesting && ReportTooDeep(); }
    bool ReportTooDeep();
    static constexpr int kMaxNesting = 200;

    // ---- Statements ----
    bool ParseStatement();
    void ParseGoto();
    void ParseBlock();
    bool ParseBreak();
    void ParseSuspend();
    void ParseReturn();
    bool ParseLabelOrExpressionStatement();
    bool ParseExpressionStatement();
    void ParseIf();
    void ParseLoop();
    void ParseWhile();
    void ParseFor();
    void ParseSelect();
    void PushBreak(int label);
    void PopBreak();
    void EmitJump(int label);
    void EmitJumpIfZero(int label);
    void PlaceInnerLabel(int label);
    LocalLabel& FindLocalLabel(const std::string& name);

    // ---- Code generation ----
    void Emit(int opcode);
    void Emit(int opcode, uint32_t operand);
    void EmitValue(const ExprNode* node);
    void EmitAddress(const ExprNode* node, bool wantAddress);
    void EmitIndexAddress(const ExprNode* node);
    void EmitArguments(const ExprNode* list);
    template <typename... Args>
    void List(const char* format, Args... args) {
        if (m_listing) m_listing->Line(format, args...);
    }

    CScriptErrorReporter& m_reporter;
    CProgramBuilder& m_builder;
    CCompileListing* m_listing;

    // The expression trees of the statements being compiled.
    ExprArena m_nodes;
    std::unique_ptr<CScriptLexer> m_lexer;
    std::string m_directory;
    std::vector<ImportFrame> m_importStack;
    std::vector<std::string> m_imported;  // SourceKeys of the files read, the main file's first
    std::string m_currentDir;
    SourceConverter m_convertUtf8;

    unsigned m_tokenSerial = 0;  // counts the tokens read
    const char* m_scopeHint = nullptr;
    const char* m_notedHint = nullptr;
    unsigned m_notedSerial = 0;
    const char* m_lastHint = nullptr;  // the last hint given, and at which token
    unsigned m_lastHintSerial = 0;

    bool m_parsingParams = false;
    std::vector<uint32_t> m_framePatches;
    std::vector<LocalLabel> m_localLabels;
    int m_breakStack[CProgramBuilder::kMaxLoopDepth] = {};
    int m_breakDepth = 0;
    int m_breakOverflow = 0;
    int m_nesting = 0;
};
