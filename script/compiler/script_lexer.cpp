#include "script/compiler/script_lexer.h"

#include <stdint.h>
#include <stdio.h>

#include <memory>

#include "app/text_helpers.h"
#include "include/plugin/CFile.h"

namespace {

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

// The classes NextToken tells apart, one table load per character. Built
// from the predicates above, so that the table and they never disagree.
enum CharClass : unsigned char {
    kClassLetter = 1,   // starts an identifier
    kClassDigit = 2,    // starts a number
    kClassBlank = 4,    // a blank, a tab or a line feed: skipped between tokens
};

struct CharClassTable {
    unsigned char classOf[256] = {};
    CharClassTable() {
        for (int ch = 0; ch < 256; ++ch) {
            unsigned char c = 0;
            if (IsLetter(ch)) c |= kClassLetter;
            if (IsDigit(ch)) c |= kClassDigit;
            if (ch == ' ' || ch == '\t' || ch == '\n') c |= kClassBlank;
            classOf[ch] = c;
        }
    }
};

const CharClassTable kCharClasses;

// m_char is always a byte value (0-255).
inline unsigned ClassOf(int ch) { return kCharClasses.classOf[static_cast<unsigned char>(ch)]; }

// The text of every operator and punctuation kind: the token of such a kind
// always has the same characters, so none are copied when it is read.
struct OperatorTextTable {
    std::string byKind[TK_OR_ASSIGN + 1];
    OperatorTextTable() {
        static const struct {
            int kind;
            const char* text;
        } kTexts[] = {
            {TK_SHARP, "#"},       {TK_BACKSLASH, "\\"},  {TK_DOLLAR, "$"},       {TK_LPAREN, "("},
            {TK_RPAREN, ")"},      {TK_LBRACKET, "["},     {TK_RBRACKET, "]"},     {TK_LBRACE, "{"},
            {TK_RBRACE, "}"},      {TK_COMMA, ","},        {TK_SEMICOLON, ";"},    {TK_COLON, ":"},
            {TK_SCOPE, "::"},      {TK_ARROW, "->"},       {TK_DOT, "."},          {TK_NOT, "!"},
            {TK_TILDE, "~"},       {TK_INC, "++"},         {TK_DEC, "--"},         {TK_MUL, "*"},
            {TK_DIV, "/"},         {TK_MOD, "%"},          {TK_ADD, "+"},          {TK_SUB, "-"},
            {TK_SHL, "<<"},        {TK_SHR, ">>"},         {TK_LT, "<"},           {TK_LE, "<="},
            {TK_GT, ">"},          {TK_GE, ">="},          {TK_EQ, "=="},          {TK_NE, "!="},
            {TK_AND, "&"},         {TK_XOR, "^"},          {TK_OR, "|"},           {TK_LOGAND, "&&"},
            {TK_LOGOR, "||"},      {TK_ASSIGN, "="},       {TK_MUL_ASSIGN, "*="},  {TK_DIV_ASSIGN, "/="},
            {TK_MOD_ASSIGN, "%="}, {TK_ADD_ASSIGN, "+="},  {TK_SUB_ASSIGN, "-="},  {TK_SHL_ASSIGN, "<<="},
            {TK_SHR_ASSIGN, ">>="}, {TK_AND_ASSIGN, "&="}, {TK_XOR_ASSIGN, "^="},  {TK_OR_ASSIGN, "|="},
        };
        for (const auto& entry : kTexts) byKind[entry.kind] = entry.text;
    }
};

const OperatorTextTable kOperatorTexts;

// The text of each one-digit number.
struct DigitTextTable {
    std::string byDigit[10];
    DigitTextTable() {
        for (int d = 0; d < 10; ++d) byDigit[d].assign(1, static_cast<char>('0' + d));
    }
};

const DigitTextTable kDigitTexts;

}  // namespace

CScriptLexer::CScriptLexer() : m_ownNames(new CNameTable()), m_names(*m_ownNames) {}

CScriptLexer::CScriptLexer(CNameTable& names) : m_names(names) {}

int CScriptLexer::ReadSource(const char* path, std::string* name, std::string* text) {
    std::unique_ptr<CFile> file(new CFile());
    if (file->OpenRead(path, true) != CFile::kOk) return 1;
    text->clear();
    const OrvDword size = file->GetSize();
    if (size > 0) {
        text->resize(size);
        OrvDword got = 0;
        while (got < size) {
            const int n = file->Read(&(*text)[got], size - got);
            if (n <= 0) break;
            got += static_cast<OrvDword>(n);
        }
        text->resize(got);
    }
    const char* opened = file->GetName();
    *name = opened ? opened : path;
    return 0;
}

int CScriptLexer::OpenSource(const char* path) {
    std::string name, text;
    if (ReadSource(path, &name, &text) != 0) return 1;
    OpenText(name, text);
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
    m_textRef = &m_text;
    m_word = nullptr;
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
        PushBackText(TokenText());
        PushBackChar('"');
    } else if (m_kind == TK_ERROR) {
        // Read again as the same unterminated literal, never as plain text.
        PushBackText(TokenText());
        PushBackChar('"');
    } else if (m_kind == TK_END) {
        PushBackChar(' ');
    } else {
        PushBackText(TokenText());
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
        m_word = &m_names.Intern(name.data(), name.size());
        m_textRef = &m_word->text;
        m_kind = TK_IDENT;
        return;
    }
    PushBackToken();
    PushBackText(name);
    NextToken();
}

void CScriptLexer::Replay() {
    m_replayPending = false;
    m_kind = m_replayKind;
    m_textRef = &kOperatorTexts.byKind[m_kind];
    m_word = nullptr;  // the replayed token is an operator
}

void CScriptLexer::Scan() {
    // Each kind of token sets its text (and m_word) itself: StartText for
    // text gathered in m_text.
    const int startLine = m_line;
    for (;;) {
        const int ch = m_char;
        const unsigned cls = ClassOf(ch);
        if (cls & kClassBlank) {
            SkipBlanks();
            continue;
        }
        if (cls & kClassLetter) {
            ScanIdentifier();
            return;
        }
        if (cls & kClassDigit) {
            ScanNumber();
            return;
        }
        if (ch == '"') {
            StartText();
            m_kind = ScanString(startLine) ? TK_STRING : TK_ERROR;
            return;
        }
        if (ch == 0) {
            StartText();
            m_text.assign(1, '\0');
            m_kind = TK_END;
            return;
        }
        m_char = ReadChar();
        if (ch == '/') {
            if (m_char == '*') {
                m_char = ReadChar();
                if (!SkipBlockComment()) {
                    StartText();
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
        ScanOperator(ch);
        return;
    }
}

// m_char is a blank: reads on past it and the blanks, tabs and line feeds
// that follow it in the buffer (each counted as ReadChar counts it); a
// carriage return or anything else ends the run and is read by ReadChar.
void CScriptLexer::SkipBlanks() {
    const char* data = m_buffer.data();
    size_t pos = m_pos;
    for (;;) {
        const char ch = data[pos];
        if (ch == ' ' || ch == '\t') {
            ++pos;
        } else if (ch == '\n') {
            ++m_line;
            ++pos;
        } else {
            break;
        }
    }
    m_pos = pos;
    m_char = ReadChar();
}

bool CScriptLexer::MayBeFollowedByColon() const {
    if (m_replayPending) return true;
    const char* p = m_buffer.data() + m_pos;
    int ch = m_char;
    while (ch == ' ' || ch == '\t') ch = static_cast<unsigned char>(*p++);
    // A colon (perhaps the first of "::"), a line end, a comment, a string
    // (which may run on over an escaped line end), a hexadecimal number
    // (pushed back as its decimal value, which may read as "-" and a
    // number) or a carriage return (hiding what follows it): the look-ahead
    // is left to take its course.
    return ch == ':' || ch == '\n' || ch == '\r' || ch == '/' || ch == '"' || ch == '0' || ch == 0;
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

// A word is looked up in the name table, which gives its text and tells a
// keyword from an identifier. Its characters are found in the buffer
// where possible: m_char is then the byte before the read position, and
// the word runs on up to the first byte that is no letter or digit. Such a
// run holds no carriage return, line feed or zero byte, so ReadChar would
// have returned each of its bytes unchanged. A word that is interrupted by
// a carriage return (invisible) or starts with a pushed-back character is
// gathered character by character instead.
void CScriptLexer::ScanIdentifier() {
    const char* data = m_buffer.data();
    const char* end = data + m_pos;
    while (ClassOf(static_cast<unsigned char>(*end)) & (kClassLetter | kClassDigit)) ++end;
    const NameEntry* name;
    if (m_pos > 0 && static_cast<unsigned char>(data[m_pos - 1]) == m_char && *end != '\r') {
        const char* start = data + m_pos - 1;
        m_pos = static_cast<size_t>(end - data);
        m_char = ReadChar();
        name = &m_names.Intern(start, static_cast<size_t>(end - start));
    } else {
        m_text.clear();
        while (ClassOf(m_char) & (kClassLetter | kClassDigit)) {
            m_text.push_back(static_cast<char>(m_char));
            m_char = ReadChar();
        }
        name = &m_names.Intern(m_text.data(), m_text.size());
    }
    m_word = name;
    m_textRef = &name->text;
    m_kind = name->kind;
}

// A decimal number's text is its digits; a hexadecimal one's is the decimal
// text of the low 32 bits of its value, taken as signed. m_value is the
// low 32 bits of the value the text reads as, either way.
void CScriptLexer::ScanNumber() {
    m_kind = TK_NUMBER;
    // The common number of one digit: what follows it in the buffer (the
    // input after m_char) is no digit, no "x" of a hexadecimal number and
    // no carriage return that could hide a digit.
    const unsigned char next = static_cast<unsigned char>(m_buffer[m_pos]);
    if (!(ClassOf(next) & kClassDigit) && next != 'x' && next != 'X' && next != '\r') {
        m_value = m_char - '0';
        m_textRef = &kDigitTexts.byDigit[m_value];
        m_word = nullptr;
        m_char = ReadChar();
        return;
    }
    StartText();
    uint32_t value = 0;
    if (m_char == '0') {
        m_text.push_back('0');
        m_char = ReadChar();
        if (m_char == 'x' || m_char == 'X') {
            m_char = ReadChar();
            while (IsHexDigit(m_char)) {
                value = (value << 4) | static_cast<uint32_t>(HexValue(m_char));
                m_char = ReadChar();
            }
            char buffer[16];
            snprintf(buffer, sizeof buffer, "%d", static_cast<int32_t>(value));
            m_text = buffer;
            m_value = static_cast<int32_t>(value);
            return;
        }
    }
    while (ClassOf(m_char) & kClassDigit) {
        value = value * 10u + static_cast<uint32_t>(m_char - '0');
        m_text.push_back(static_cast<char>(m_char));
        m_char = ReadChar();
    }
    m_value = static_cast<int32_t>(value);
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

// first has been read; m_char is the character after it. The token's text
// is its kind's (an unknown character's is that character).
void CScriptLexer::ScanOperator(int first) {
    SetOperatorKind(first);
    m_word = nullptr;
    if (m_kind == TK_UNKNOWN) {
        StartText();
        m_text.assign(1, static_cast<char>(first));
    } else {
        m_textRef = &kOperatorTexts.byKind[m_kind];
    }
}

inline void CScriptLexer::SetOperatorKind(int first) {
    // The current char belongs to the token: reads on.
    auto take = [this]() { m_char = ReadChar(); };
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
