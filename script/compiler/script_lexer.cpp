#include "script/compiler/script_lexer.h"

#include <stdint.h>
#include <stdio.h>

#include <memory>

#include "app/text_helpers.h"
#include "include/plugin/CFile.h"

namespace {

struct Keyword {
    const char* text;
    int kind;
};

const Keyword kKeywords[] = {
    {"loop", TK_LOOP},         {"suspend", TK_SUSPEND},   {"break", TK_BREAK},
    {"case", TK_CASE},         {"continue", TK_CONTINUE}, {"default", TK_DEFAULT},
    {"do", TK_DO},             {"else", TK_ELSE},         {"for", TK_FOR},
    {"goto", TK_GOTO},         {"if", TK_IF},             {"return", TK_RETURN},
    {"while", TK_WHILE},       {"select", TK_SELECT},     {"function", TK_FUNCTION},
    {"int", TK_INT},           {"class", TK_CLASS},       {"public", TK_PUBLIC},
    {"private", TK_PRIVATE},   {"new", TK_NEW},           {"delete", TK_DELETE},
    {"const", TK_CONST},       {"import", TK_IMPORT},     {"importDll", TK_IMPORTDLL},
};

bool IsLetter(int ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '_'; }
bool IsDigit(int ch) { return ch >= '0' && ch <= '9'; }
bool IsHexDigit(int ch) {
    return IsDigit(ch) || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}
int HexValue(int ch) {
    if (IsDigit(ch)) return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    return ch - 'A' + 10;
}

bool IsIdentifierChar(int ch) { return IsLetter(ch) || IsDigit(ch); }

int KeywordKind(const std::string& text) {
    // Keywords are 2 to 9 lower-case letters; most identifiers fail here.
    if (text.size() < 2 || text.size() > 9 || text[0] < 'b' || text[0] > 'w') return TK_IDENT;
    for (const Keyword& k : kKeywords) {
        if (text[0] == k.text[0] && text == k.text) return k.kind;
    }
    return TK_IDENT;
}

}  // namespace

int CScriptLexer::OpenSource(const char* path) {
    std::unique_ptr<CFile> file(new CFile());
    if (file->OpenRead(path, true) != CFile::kOk) return 1;
    std::string text;
    const OrvDword size = file->GetSize();
    if (size > 0) {
        text.resize(size);
        OrvDword got = 0;
        while (got < size) {
            const int n = file->Read(&text[got], size - got);
            if (n <= 0) break;
            got += static_cast<OrvDword>(n);
        }
        text.resize(got);
    }
    const char* name = file->GetName();
    OpenText(name ? name : path, text);
    return 0;
}

namespace {

// Room in front of the source for pushed-back characters: a label look-ahead
// pushes back a token, a blank and a name.
constexpr size_t kPushBackGap = 64;

}  // namespace

void CScriptLexer::OpenText(const std::string& name, const std::string& text) {
    m_name = name;
    m_buffer.assign(kPushBackGap, ' ');
    m_buffer += text;
    m_pos = kPushBackGap;
    m_line = 1;
    m_char = 0;
    m_kind = TK_END;
    m_text.clear();
    m_replayPending = false;
    m_char = ReadChar();
}

void CScriptLexer::Unread(int ch) {
    if (m_pos == 0) {
        m_buffer.insert(0, kPushBackGap, ' ');
        m_pos = kPushBackGap;
    }
    m_buffer[--m_pos] = static_cast<char>(ch);
}

void CScriptLexer::PushBackChar(int ch) {
    if (m_char == '\n') --m_line;
    Unread(m_char);
    m_char = ch;
}

void CScriptLexer::PushBackText(const std::string& text) {
    for (size_t i = text.size(); i-- > 0;) PushBackChar(static_cast<unsigned char>(text[i]));
}

void CScriptLexer::PushBackToken() {
    if (m_kind == TK_STRING) {
        PushBackChar('"');
        PushBackText(m_text);
        PushBackChar('"');
    } else if (m_kind == TK_ERROR) {
        // Read again as the same unterminated literal, never as plain text.
        PushBackText(m_text);
        PushBackChar('"');
    } else if (m_kind == TK_END) {
        PushBackChar(' ');
    } else {
        PushBackText(m_text);
        PushBackChar(' ');
    }
}

void CScriptLexer::ReturnToIdentifier(const std::string& name) {
    // Read again after the pushed-back blank, an operator is the same
    // operator (the longest match already ended before the char after it),
    // and without a line end after it no line count moves.
    if (!m_replayPending && m_kind >= TK_SHARP && m_kind <= TK_OR_ASSIGN && m_char != '\n') {
        m_replayPending = true;
        m_replayKind = m_kind;
        m_replayText.swap(m_text);
        m_text = name;
        m_kind = TK_IDENT;
        return;
    }
    PushBackToken();
    PushBackText(name);
    NextToken();
}

void CScriptLexer::NextToken() {
    if (m_replayPending) {
        m_replayPending = false;
        m_kind = m_replayKind;
        m_text.swap(m_replayText);
        return;
    }
    m_text.clear();
    const int startLine = m_line;
    for (;;) {
        const int ch = m_char;
        if (IsLetter(ch)) {
            ScanIdentifier();
            return;
        }
        if (IsDigit(ch)) {
            ScanNumber();
            return;
        }
        if (ch == '"') {
            m_kind = ScanString(startLine) ? TK_STRING : TK_ERROR;
            return;
        }
        if (ch == 0) {
            m_text.assign(1, '\0');
            m_kind = TK_END;
            return;
        }
        m_char = ReadChar();
        if (ch == ' ' || ch == '\t' || ch == '\n') continue;
        if (ch == '/') {
            if (m_char == '*') {
                m_char = ReadChar();
                if (!SkipBlockComment()) {
                    m_kind = TK_ERROR;
                    return;
                }
                continue;
            }
            if (m_char == '/') {
                while (m_char != '\n' && m_char != 0) m_char = ReadChar();
                continue;
            }
        }
        m_text.assign(1, static_cast<char>(ch));
        ScanOperator(ch);
        return;
    }
}

// After "/*": reads up to and including "*/"; a lead byte hides the byte
// after it. False when the input ends first.
bool CScriptLexer::SkipBlockComment() {
    for (;;) {
        if (m_char == 0) return false;
        if (textutil::IsShiftJisLeadByte(static_cast<unsigned char>(m_char))) {
            m_char = ReadChar();
            if (m_char != 0) m_char = ReadChar();
            continue;
        }
        if (m_char == '*') {
            m_char = ReadChar();
            if (m_char == '/') {
                m_char = ReadChar();
                return true;
            }
            continue;
        }
        m_char = ReadChar();
    }
}

void CScriptLexer::ScanIdentifier() {
    while (IsIdentifierChar(m_char)) {
        m_text.push_back(static_cast<char>(m_char));
        m_char = ReadChar();
    }
    m_kind = KeywordKind(m_text);
}

void CScriptLexer::ScanNumber() {
    const int first = m_char;
    m_text.push_back(static_cast<char>(first));
    m_char = ReadChar();
    m_kind = TK_NUMBER;
    if (first == '0' && (m_char == 'x' || m_char == 'X')) {
        m_char = ReadChar();
        uint32_t value = 0;  // the low 32 bits of the literal
        while (IsHexDigit(m_char)) {
            value = (value << 4) | static_cast<uint32_t>(HexValue(m_char));
            m_char = ReadChar();
        }
        char buffer[16];
        snprintf(buffer, sizeof buffer, "%d", static_cast<int32_t>(value));
        m_text = buffer;
        return;
    }
    while (IsDigit(m_char)) {
        m_text.push_back(static_cast<char>(m_char));
        m_char = ReadChar();
    }
}

bool CScriptLexer::ScanString(int startLine) {
    m_char = ReadChar();  // skip the opening quote
    while (m_char != '"') {
        if (m_char == 0 || m_char == '\n') {
            m_line = startLine;
            return false;
        }
        if (textutil::IsShiftJisLeadByte(static_cast<unsigned char>(m_char)) || m_char == '\\') {
            m_text.push_back(static_cast<char>(m_char));
            m_char = ReadChar();
            if (m_char == 0) {
                m_line = startLine;
                return false;
            }
        }
        m_text.push_back(static_cast<char>(m_char));
        m_char = ReadChar();
    }
    m_char = ReadChar();  // skip the closing quote
    return true;
}

void CScriptLexer::ScanOperator(int first) {
    // Appends the current char to the token and reads on.
    auto take = [this]() {
        m_text.push_back(static_cast<char>(m_char));
        m_char = ReadChar();
    };
    switch (first) {
    case '!':
        if (m_char == '=') { take(); m_kind = TK_NE; } else m_kind = TK_NOT;
        return;
    case '%':
        if (m_char == '=') { take(); m_kind = TK_MOD_ASSIGN; } else m_kind = TK_MOD;
        return;
    case '/':
        if (m_char == '=') { take(); m_kind = TK_DIV_ASSIGN; } else m_kind = TK_DIV;
        return;
    case '&':
        if (m_char == '&') { take(); m_kind = TK_LOGAND; }
        else if (m_char == '=') { take(); m_kind = TK_AND_ASSIGN; }
        else m_kind = TK_AND;
        return;
    case '*':
        if (m_char == '=') { take(); m_kind = TK_MUL_ASSIGN; } else m_kind = TK_MUL;
        return;
    case '+':
        if (m_char == '+') { take(); m_kind = TK_INC; }
        else if (m_char == '=') { take(); m_kind = TK_ADD_ASSIGN; }
        else m_kind = TK_ADD;
        return;
    case '-':
        if (m_char == '-') { take(); m_kind = TK_DEC; }
        else if (m_char == '=') { take(); m_kind = TK_SUB_ASSIGN; }
        else if (m_char == '>') { take(); m_kind = TK_ARROW; }
        else m_kind = TK_SUB;
        return;
    case ':':
        if (m_char == ':') { take(); m_kind = TK_SCOPE; } else m_kind = TK_COLON;
        return;
    case '<':
        if (m_char == '<') {
            take();
            if (m_char == '=') { take(); m_kind = TK_SHL_ASSIGN; } else m_kind = TK_SHL;
        } else if (m_char == '=') { take(); m_kind = TK_LE; }
        else m_kind = TK_LT;
        return;
    case '=':
        if (m_char == '=') { take(); m_kind = TK_EQ; } else m_kind = TK_ASSIGN;
        return;
    case '>':
        if (m_char == '=') { take(); m_kind = TK_GE; }
        else if (m_char == '>') {
            take();
            if (m_char == '=') { take(); m_kind = TK_SHR_ASSIGN; } else m_kind = TK_SHR;
        } else m_kind = TK_GT;
        return;
    case '^':
        if (m_char == '=') { take(); m_kind = TK_XOR_ASSIGN; } else m_kind = TK_XOR;
        return;
    case '|':
        if (m_char == '=') { take(); m_kind = TK_OR_ASSIGN; }
        else if (m_char == '|') { take(); m_kind = TK_LOGOR; }
        else m_kind = TK_OR;
        return;
    case '#': m_kind = TK_SHARP; return;
    case '$': m_kind = TK_DOLLAR; return;
    case '(': m_kind = TK_LPAREN; return;
    case ')': m_kind = TK_RPAREN; return;
    case ',': m_kind = TK_COMMA; return;
    case '.': m_kind = TK_DOT; return;
    case ';': m_kind = TK_SEMICOLON; return;
    case '[': m_kind = TK_LBRACKET; return;
    case '\\': m_kind = TK_BACKSLASH; return;
    case ']': m_kind = TK_RBRACKET; return;
    case '{': m_kind = TK_LBRACE; return;
    case '}': m_kind = TK_RBRACE; return;
    case '~': m_kind = TK_TILDE; return;
    default: m_kind = TK_UNKNOWN; return;
    }
}
