// One compile pass: the file-scope items of the main file and its imports,
// function definitions with their frames, and the final link check.
#include "app/text_helpers.h"
#include "script/compiler/compiler_messages.h"
#include "script/compiler/script_compiler.h"
#include "script/runtime/instruction_set.h"

namespace msg = orv_compiler_msg;

CScriptCompiler::CScriptCompiler(CScriptErrorReporter& reporter, CProgramBuilder& builder, CCompileListing* listing)
    : m_reporter(reporter), m_builder(builder), m_listing(listing && listing->Enabled() ? listing : nullptr) {}

CScriptCompiler::~CScriptCompiler() = default;

std::string CScriptCompiler::DirectoryOf(const std::string& path) {
    const size_t cut = textutil::LastPathSeparator(path);
    if (cut == std::string::npos) return std::string();
    return path.substr(0, cut) + "/";
}

int CScriptCompiler::CompileFile(const std::string& path) {
    m_builder.intType = m_builder.types.NewType(TYPE_INT, 4, 0, nullptr);
    m_directory = DirectoryOf(path);
    m_reporter.SetFile(path);
    m_reporter.SetLine(0);

    m_lexer.reset(new CScriptLexer(m_builder.names));
    if (m_lexer->OpenSource(path.c_str()) != 0) {
        m_reporter.Report(path + msg::kFileNotFound);
        m_lexer.reset();
        return 1;
    }

    // Every program starts with a jump to "main".
    Emit(SC_JMP);
    m_builder.EmitFunctionReference("main", 0, 0);

    Advance();
    bool running = true;
    while (running) {
        switch (Tok()) {
        case TK_CONST:
            Advance();
            ParseConstDeclaration();
            break;
        case TK_IMPORTDLL:
            Advance();
            ParseImportDll();
            break;
        case TK_IMPORT:
            Advance();
            ParseImport();
            break;
        case TK_FUNCTION:
            Advance();
            ParseFunctionDefinition();
            break;
        case TK_CLASS:
            Advance();
            ParseClassDeclaration();
            break;
        case TK_END:
            running = LeaveFile();
            break;
        default:
            if (IsTypeName()) {
                ParseGlobalDeclaration();
            } else {
                Report(msg::kFileScopeGarbage);
                running = false;
            }
            break;
        }
    }

    LinkCheck();
    if (m_builder.Overflowed()) Report(msg::kProgramTooLarge);

    m_lexer.reset();
    m_importStack.clear();
    return m_reporter.ErrorCount();
}

bool CScriptCompiler::LeaveFile() {
    if (m_importStack.empty()) return false;
    m_lexer = std::move(m_importStack.back().lexer);
    m_directory = m_importStack.back().directory;
    m_importStack.pop_back();
    Advance();  // the import's string token
    m_reporter.SetFile(m_lexer->GetSourceName());
    return true;
}

void CScriptCompiler::ParseImport() {
    if (Tok() != TK_STRING) {
        Report(msg::kImportNotString);
        return;
    }
    const std::string path = m_directory + Text();
    for (const std::string& done : m_imported) {
        if (done == path) {
            Advance();
            return;
        }
    }
    std::unique_ptr<CScriptLexer> lexer(new CScriptLexer(m_builder.names));
    if (lexer->OpenSource(path.c_str()) != 0) {
        Report(msg::kImportPrefix + Text() + msg::kImportFileNotFound);
        return;
    }
    m_importStack.push_back(ImportFrame{std::move(m_lexer), m_directory});
    m_imported.push_back(path);
    m_lexer = std::move(lexer);
    m_directory = DirectoryOf(path);
    m_reporter.SetFile(path);
    Advance();
}

void CScriptCompiler::ParseImportDll() {
    if (Tok() != TK_STRING) {
        Report(msg::kImportDllNotString);
        return;
    }
    const std::string name = textutil::AsciiLowerCopy(Text());
    std::vector<std::string>& dlls = m_builder.output.symbols.dlls;
    bool present = false;
    for (const std::string& dll : dlls) present = present || dll == name;
    if (!present) dlls.push_back(name);
    Advance();
}

void CScriptCompiler::EmitFramePlaceholder(int opcode) {
    Emit(opcode);
    m_framePatches.push_back(m_builder.CodeOffset());
    m_builder.EmitWord(0);
    List(opcode == SC_AddFP ? "%d : SC_AddFP" : "%d : SC_SUBFP", LexLine());
}

void CScriptCompiler::CheckLocalLabels() {
    for (const LocalLabel& label : m_localLabels) {
        if (!label.label.defined) Report(msg::kLocalLabelPrefix + label.name + msg::kLocalLabelUnresolved);
    }
    m_localLabels.clear();
}

void CScriptCompiler::ParseFunctionDefinition() {
    if (Tok() != TK_IDENT) Report(msg::kFunctionNameExpected);
    const std::string name = Text();
    Advance();
    if (Tok() != TK_LPAREN) Report(msg::kFunctionNoOpenParen);
    Advance();

    m_builder.params.Clear();
    m_builder.locals.Clear();
    m_localLabels.clear();
    m_framePatches.clear();
    m_parsingParams = true;
    const int count = ParseParameterList();
    if (m_builder.DefineFunction(name, count) != 0) Report(name + msg::kFunctionExists);
    List("%d : function %s", LexLine(), name.c_str());
    m_parsingParams = false;

    if (Tok() == TK_RPAREN) {
        Advance();
    } else {
        Report(msg::kFunctionNoCloseParen);
    }
    if (Tok() != TK_LBRACE) Report(msg::kFunctionNoOpenBrace);
    Advance();

    EmitFramePlaceholder(SC_AddFP);
    while (ParseStatement()) {
    }
    if (Tok() != TK_RBRACE) {
        Report(msg::kFunctionNoCloseBrace);
        CheckLocalLabels();
        return;
    }
    const int frameSize = m_builder.locals.Size();
    EmitFramePlaceholder(SC_SUBFP);
    Emit(SC_RET);
    List("%d : SC_RET", LexLine());
    for (uint32_t offset : m_framePatches) m_builder.PatchWord(offset, static_cast<uint32_t>(frameSize));
    m_framePatches.clear();
    CheckLocalLabels();
    Advance();
    List("%d : end function(fp size %d)", LexLine(), frameSize);
    if (m_listing) m_listing->Blank();
}

void CScriptCompiler::LinkCheck() {
    for (const FunctionEntry& entry : m_builder.Functions()) {
        if (entry.target.defined) {
            for (const CallSite& site : entry.callSites) {
                if (site.argumentCount != entry.parameterCount) {
                    m_reporter.ReportAt(site.line, msg::kFunctionPrefix + entry.name + msg::kArgumentCountDiffers);
                }
            }
        } else {
            Report(msg::kFunctionQuotePrefix + entry.name + msg::kFunctionUnresolved);
        }
    }
}
