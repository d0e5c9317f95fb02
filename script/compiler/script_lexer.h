// CScriptLexer: turns the bytes of one source file into tokens.
//
// The source is read as Shift-JIS text without conversion: string literals
// keep their bytes exactly (no escape is translated), carriage returns are
// invisible and a zero byte ends the input like the end of the file. The
// lexer always holds one character of look-ahead, and characters (or a whole
// token) can be pushed back in front of the input.
#pragma once

#include <stdint.h>

#include <memory>
#include <string>

#include "script/compiler/name_table.h"
#include "script/compiler/script_token.h"

class CScriptLexer {
public:
    // A lexer with a name table of its own.
    CScriptLexer();
    // A lexer whose words go to names (shared with the other lexers and the
    // symbol tables of a compile), which must outlive it.
    explicit CScriptLexer(CNameTable& names);
    CScriptLexer(const CScriptLexer&) = delete;
    CScriptLexer& operator=(const CScriptLexer&) = delete;

    // Opens path through the engine's file stream (archives included).
    // 0 on success, nonzero when the file cannot be opened or read.
    int OpenSource(const char* path);
    // The bytes of the file at path as OpenSource reads them, and the name
    // the stream gives it: 0, or nonzero when it cannot be opened.
    static int ReadSource(const char* path, std::string* name, std::string* text);
    // Lexes text held in memory, under the given name.
    void OpenText(const std::string& name, const std::string& text);

    // Scans the next token into TokenKind() and TokenText().
    void NextToken() {
        if (m_replayPending) {
            Replay();
        } else {
            Scan();
        }
    }

    const std::string& GetSourceName() const { return m_name; }
    int Line() const { return m_line; }
    int TokenKind() const { return m_kind; }
    const std::string& TokenText() const { return *m_textRef; }
    // A number's value: the low 32 bits of what its text reads as in
    // decimal (a hexadecimal number's text is already decimal).
    int32_t TokenValue() const { return m_value; }
    // The name-table entry of the current identifier or keyword (null for
    // other tokens); it stays valid as long as the name table.
    const NameEntry* TokenName() const { return m_word; }

    // Pushes the current char back and makes ch the current char.
    void PushBackChar(int ch);
    // Pushes text back so that it is read again in order.
    void PushBackText(const std::string& text);
    // Puts the current token back in front of the input.
    void PushBackToken();
    // The label look-ahead: the identifier name was the token before the
    // current one; makes it current again, with the current token next.
    // Always the tokens, lines and characters of PushBackToken,
    // PushBackText(name) and NextToken; an operator token that no line end
    // follows is simply handed out again instead of being read again.
    void ReturnToIdentifier(const std::string& name);
    // False when the next token is certainly not ":": only blanks and tabs
    // on the same line lie between the current token and a character that
    // starts no ":", no comment, no string and no hexadecimal number. The look-ahead of a label can then be
    // skipped, since reading on and returning would leave every token and
    // line as they are now.
    bool MayBeFollowedByColon() const;

private:
    // The one way characters are read: the byte at the read position
    // (pushed-back characters are written in front of it), carriage returns
    // skipped, line feeds counted, and 0 (a zero byte or the end) read
    // again forever.
    int ReadChar() {
        for (;;) {
            const unsigned char ch = static_cast<unsigned char>(m_buffer[m_pos]);
            if (ch == 0) return 0;
            ++m_pos;
            if (ch == '\r') continue;
            if (ch == '\n') ++m_line;
            return ch;
        }
    }
    // The token's text is to be gathered in m_text, empty now.
    void StartText() {
        m_text.clear();
        m_textRef = &m_text;
        m_word = nullptr;
    }
    // Writes ch in front of the read position.
    void Unread(int ch);
    bool SkipBlockComment();
    void Replay();
    void Scan();
    void SkipBlanks();
    void ScanIdentifier();
    void ScanNumber();
    bool ScanString(int startLine);
    void ScanOperator(int first);
    void SetOperatorKind(int first);

    std::string m_name;
    // The source text behind a gap for pushed-back characters; always ends
    // with a zero byte (std::string's terminator).
    std::string m_buffer;
    size_t m_pos = 0;      // read position in m_buffer
    int m_line = 1;
    int m_char = 0;
    int m_kind = TK_END;
    int32_t m_value = 0;  // the current number's value
    // The current token's text: m_text, or a word's entry in m_names.
    std::string m_text;
    const std::string* m_textRef = &m_text;
    const NameEntry* m_word = nullptr;  // the current word's entry
    std::unique_ptr<CNameTable> m_ownNames;  // when none was given
    CNameTable& m_names;
    // A token handed out again by the next NextToken.
    bool m_replayPending = false;
    int m_replayKind = TK_END;  // an operator: its text is its kind's
};
