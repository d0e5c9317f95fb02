// CScriptLexer: turns the bytes of one source file into tokens.
//
// The source is read as Shift-JIS text without conversion: string literals
// keep their bytes exactly (no escape is translated), carriage returns are
// invisible and a zero byte ends the input like the end of the file. The
// lexer always holds one character of look-ahead, and characters (or a whole
// token) can be pushed back in front of the input.
#pragma once

#include <string>
#include <vector>

#include "script/compiler/script_token.h"

class CScriptLexer {
public:
    CScriptLexer() = default;
    CScriptLexer(const CScriptLexer&) = delete;
    CScriptLexer& operator=(const CScriptLexer&) = delete;

    // Opens path through the engine's file stream (archives included).
    // 0 on success, nonzero when the file cannot be opened or read.
    int OpenSource(const char* path);
    // Lexes text held in memory, under the given name.
    void OpenText(const std::string& name, const std::string& text);

    // Scans the next token into TokenKind() and TokenText().
    void NextToken();

    const std::string& GetSourceName() const { return m_name; }
    int Line() const { return m_line; }
    int TokenKind() const { return m_kind; }
    const std::string& TokenText() const { return m_text; }
    int CurrentChar() const { return m_char; }

    // Pushes the current char back and makes ch the current char.
    void PushBackChar(int ch);
    // Pushes text back so that it is read again in order.
    void PushBackText(const std::string& text);
    // Puts the current token back in front of the input.
    void PushBackToken();
    // Makes the identifier name the current token and the current token the
    // next one: the same tokens, lines and characters as PushBackToken,
    // PushBackText(name) and NextToken, without reading anything again.
    // Only for an operator token with no line end after it; false (nothing
    // done) otherwise.
    bool ReplayAfterIdentifier(const std::string& name);

private:
    int ReadChar();
    // Skips the blanks (spaces, tabs, line ends, returns) that follow in the
    // source; the current char is not touched.
    void SkipBlankRun();
    // Appends the current char and the letters and digits after it.
    void TakeIdentifierRun();
    void ScanIdentifier();
    void ScanNumber();
    bool ScanString(int startLine);
    void ScanOperator(int first);

    std::string m_name;
    std::string m_source;  // the whole file
    size_t m_pos = 0;      // next byte of m_source
    int m_line = 1;
    int m_char = 0;
    int m_kind = TK_END;
    std::string m_text;
    std::vector<int> m_pushBack;
    // A token handed out again by the next NextToken.
    bool m_replayPending = false;
    int m_replayKind = TK_END;
    std::string m_replayText;
};

// True for a lead byte of a Shift-JIS double-byte character.
inline bool IsShiftJisLeadByte(int ch) {
    return (ch >= 0x81 && ch <= 0x9F) || (ch >= 0xE0 && ch <= 0xFC);
}
