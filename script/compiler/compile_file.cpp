// One compile pass: the file-scope items of the main file and its imports,
// function definitions with their frames, and the final link check.
#include "app/text_helpers.h"
#include "platform/os_text.h"
#include "script/compiler/compile_hints.h"
#include "script/compiler/compiler_messages.h"
#include "script/compiler/script_compiler.h"
#include "script/runtime/instruction_set.h"

namespace msg = orv_compiler_msg;
namespace hint = orv_compile_hint;

namespace {

#if defined(_WIN32)
const bool kWindowsNames = true;
#else
const bool kWindowsNames = false;
#endif

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool IsAbsolute(const std::string& path) {
    if (!path.empty() && IsSeparator(path[0])) return true;
    return kWindowsNames && path.size() >= 2 && path[1] == ':';
}

// The parts of path between separators. On Windows a backslash that is
// the second byte of a double-byte character separates nothing, and the
// names are folded to lower case (ASCII letters only, never a second byte),
// as Windows compares file names; on POSIX the file layer turns every
// backslash into a slash, so every one separates.
std::vector<std::string> PathParts(const std::string& path) {
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        if (kWindowsNames && textutil::IsShiftJisLeadByte(static_cast<unsigned char>(c)) && i + 1 < path.size()) {
            parts.back() += c;
            parts.back() += path[++i];
        } else if (IsSeparator(c)) {
            parts.emplace_back();
        } else {
            parts.back() += kWindowsNames ? textutil::AsciiLower(c) : c;
        }
    }
    return parts;
}

}  // namespace

CScriptCompiler::CScriptCompiler(CScriptErrorReporter& reporter, CProgramBuilder& builder, CCompileListing* listing,
                                 SourceConverter convertUtf8)
    : m_reporter(reporter),
      m_builder(builder),
      m_listing(listing && listing->Enabled() ? listing : nullptr),
      m_convertUtf8(convertUtf8) {}

CScriptCompiler::~CScriptCompiler() = default;

std::string CScriptCompiler::DirectoryOf(const std::string& path) {
    const size_t cut = textutil::LastPathSeparator(path);
    if (cut == std::string::npos) return std::string();
    return path.substr(0, cut) + "/";
}

// An absolute path with "/" between its parts, "." and ".." resolved and,
// on Windows, in lower case: two spellings of one file ("./u.orv", "U.ORV"
// on Windows, "sub/../u.orv") give one key. Links are not followed.
std::string CScriptCompiler::SourceKey(const std::string& path) const {
    const std::string full = IsAbsolute(path) ? path : m_currentDir + "/" + path;
    std::vector<std::string> kept;
    for (const std::string& part : PathParts(full)) {
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!kept.empty()) kept.pop_back();
            continue;
        }
        kept.push_back(part);
    }
    std::string key;
    for (const std::string& part : kept) key += "/" + part;
    return key;
}

void CScriptCompiler::ReportInFile(const std::string& path, int line, const std::string& message, const char* hint) {
    const std::string current = m_reporter.File();
    m_reporter.SetFile(path);
    m_reporter.ReportAt(line, message, hint);
    m_reporter.SetFile(current);
}

// A UTF-8 text becomes Shift-JIS when there is a converter, else it is
// refused at the line of its first multibyte character; read as it is,
// its text would reach the screen garbled.
bool CScriptCompiler::PrepareText(const std::string& path, std::string* text) {
    const SourceEncoding encoding = DetectSourceEncoding(*text);
    if (!encoding.utf8) return true;
    if (!m_convertUtf8) {
        ReportInFile(path, LineAtOffset(*text, encoding.offset), msg::kSourceIsUtf8, hint::kUtf8Source);
        return false;
    }
    const std::string utf8 = encoding.bom ? text->substr(3) : *text;
    std::string sjis;
    size_t bad = 0;
    if (!m_convertUtf8(utf8, &sjis, &bad)) {
        ReportInFile(path, LineAtOffset(utf8, bad), msg::kSourceNotConvertible, hint::kNotConvertible);
        return false;
    }
    text->swap(sjis);
    return true;
}

CScriptCompiler::OpenResult CScriptCompiler::OpenSource(CScriptLexer& lexer, const std::string& path) {
    std::string name, text;
    if (CScriptLexer::ReadSource(path.c_str(), &name, &text) != 0) return kMissing;
    if (!PrepareText(path, &text)) return kRefused;
    lexer.OpenText(name, text);
    return kOpened;
}

int CScriptCompiler::CompileFile(const std::string& path) {
    m_builder.intType = m_builder.types.NewType(TYPE_INT, 4, 0, nullptr);
    m_directory = DirectoryOf(path);
    m_reporter.SetFile(path);
    m_reporter.SetLine(0);
    m_currentDir = os::CurrentDir();

    m_lexer.reset(new CScriptLexer(m_builder.names));
    const OpenResult opened = OpenSource(*m_lexer, path);
    if (opened != kOpened) {
        if (opened == kMissing) m_reporter.Report(path + msg::kFileNotFound);
        m_lexer.reset();
        return m_reporter.ErrorCount();
    }
    // Importing the main file reads nothing more.
    m_imported.push_back(SourceKey(path));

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
    // Every file is read once, however its path is spelled.
    const std::string path = m_directory + Text();
    const std::string key = SourceKey(path);
    for (const std::string& done : m_imported) {
        if (done == key) {
            Advance();
            return;
        }
    }
    // A file that cannot be read (missing, or refused for its encoding)
    // leaves the string current: the file-scope loop stops there.
    std::unique_ptr<CScriptLexer> lexer(new CScriptLexer(m_builder.names));
    const OpenResult opened = OpenSource(*lexer, path);
    if (opened != kOpened) {
        if (opened == kMissing) Report(msg::kImportPrefix + Text() + msg::kImportFileNotFound);
        return;
    }
    m_importStack.push_back(ImportFrame{std::move(m_lexer), m_directory});
    m_imported.push_back(key);
    m_lexer = std::move(lexer);
    m_directory = DirectoryOf(path);
    m_reporter.SetFile(path);
    Advance();
}

const char* CScriptCompiler::ChooseHint(const char* given) {
    // A scope's hint names the construct around the error and goes first.
    const char* chosen = m_scopeHint ? m_scopeHint : given;
    m_scopeHint = nullptr;
    if (!chosen && m_notedHint && m_notedSerial == m_tokenSerial) chosen = m_notedHint;
    if (!chosen && m_lexer) chosen = hint::ForToken(Tok(), m_lexer->TokenName());
    if (!chosen) return nullptr;
    // The errors that follow from the same token do not repeat it.
    if (chosen == m_lastHint && m_lastHintSerial == m_tokenSerial) return nullptr;
    m_lastHint = chosen;
    m_lastHintSerial = m_tokenSerial;
    return chosen;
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
    NoteDllImport(m_builder.output.references, name, Text(), SourcePlace{m_reporter.File(), m_reporter.Line()});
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
    DebugLineScope place(m_builder, LexLine(), m_lexer->GetSourceName());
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
