// Tokens, byte-level rules, push-back and line counting of the lexer.
#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "script/compiler/script_lexer.h"

namespace {

using Tokens = std::vector<std::pair<int, std::string>>;

Tokens Lex(const std::string& text) {
    CScriptLexer lexer;
    lexer.OpenText("t.txt", text);
    Tokens tokens;
    for (int guard = 0; guard < 1000; ++guard) {
        lexer.NextToken();
        if (lexer.TokenKind() == TK_END) break;
        tokens.emplace_back(lexer.TokenKind(), lexer.TokenText());
        if (lexer.TokenKind() == TK_ERROR) break;
    }
    return tokens;
}

// The low 32 bits of a number token's text read in decimal ("-" first for
// the text of a hexadecimal number with the top bit set).
int32_t DecimalValue(const std::string& text) {
    size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
    uint32_t value = 0;
    for (; i < text.size(); ++i) value = value * 10u + static_cast<uint32_t>(text[i] - '0');
    return static_cast<int32_t>(text[0] == '-' ? 0u - value : value);
}

struct LexCase {
    std::string source;
    Tokens expected;
};

TEST(ScriptLexer, ProducesTheTokensOfEachText) {
    const std::vector<LexCase> cases = {
        {"a/=2", {{TK_IDENT, "a"}, {TK_DIV_ASSIGN, "/="}, {TK_NUMBER, "2"}}},
        {"a/ =2", {{TK_IDENT, "a"}, {TK_DIV, "/"}, {TK_ASSIGN, "="}, {TK_NUMBER, "2"}}},
        {"x<<=1", {{TK_IDENT, "x"}, {TK_SHL_ASSIGN, "<<="}, {TK_NUMBER, "1"}}},
        {"x>>=1", {{TK_IDENT, "x"}, {TK_SHR_ASSIGN, ">>="}, {TK_NUMBER, "1"}}},
        {"a->b", {{TK_IDENT, "a"}, {TK_ARROW, "->"}, {TK_IDENT, "b"}}},
        {"0x1f 0xFFFFFFFF 0x 007", {{TK_NUMBER, "31"}, {TK_NUMBER, "-1"}, {TK_NUMBER, "0"}, {TK_NUMBER, "007"}}},
        // Hexadecimal literals keep their low 32 bits.
        {"0x123456789", {{TK_NUMBER, "591751049"}}},
        {"12ab _a1 Int int", {{TK_NUMBER, "12"}, {TK_IDENT, "ab"}, {TK_IDENT, "_a1"}, {TK_IDENT, "Int"}, {TK_INT, "int"}}},
        {"a/*a**/b", {{TK_IDENT, "a"}, {TK_IDENT, "b"}}},
        {"a// comment\nb", {{TK_IDENT, "a"}, {TK_IDENT, "b"}}},
        {"! != % %= & && &= * *= + ++ += - -- -= : :: < <= << = == > >= >> ^ ^= | |= ||",
         {{TK_NOT, "!"}, {TK_NE, "!="}, {TK_MOD, "%"}, {TK_MOD_ASSIGN, "%="}, {TK_AND, "&"},
          {TK_LOGAND, "&&"}, {TK_AND_ASSIGN, "&="}, {TK_MUL, "*"}, {TK_MUL_ASSIGN, "*="}, {TK_ADD, "+"},
          {TK_INC, "++"}, {TK_ADD_ASSIGN, "+="}, {TK_SUB, "-"}, {TK_DEC, "--"}, {TK_SUB_ASSIGN, "-="},
          {TK_COLON, ":"}, {TK_SCOPE, "::"}, {TK_LT, "<"}, {TK_LE, "<="}, {TK_SHL, "<<"}, {TK_ASSIGN, "="},
          {TK_EQ, "=="}, {TK_GT, ">"}, {TK_GE, ">="}, {TK_SHR, ">>"}, {TK_XOR, "^"}, {TK_XOR_ASSIGN, "^="},
          {TK_OR, "|"}, {TK_OR_ASSIGN, "|="}, {TK_LOGOR, "||"}}},
        {"#$()[]{},;.\\~", {{TK_SHARP, "#"}, {TK_DOLLAR, "$"}, {TK_LPAREN, "("}, {TK_RPAREN, ")"},
                            {TK_LBRACKET, "["}, {TK_RBRACKET, "]"}, {TK_LBRACE, "{"}, {TK_RBRACE, "}"},
                            {TK_COMMA, ","}, {TK_SEMICOLON, ";"}, {TK_DOT, "."}, {TK_BACKSLASH, "\\"},
                            {TK_TILDE, "~"}}},
        {"? @", {{TK_UNKNOWN, "?"}, {TK_UNKNOWN, "@"}}},
        // Form feed is not white space.
        {"a\fb", {{TK_IDENT, "a"}, {TK_UNKNOWN, "\f"}, {TK_IDENT, "b"}}},
        // A zero byte ends the input.
        {std::string("a b\0c d", 7), {{TK_IDENT, "a"}, {TK_IDENT, "b"}}},
    };
    for (const LexCase& c : cases) {
        EXPECT_EQ(c.expected, Lex(c.source)) << c.source;
    }
}

TEST(ScriptLexer, RecognisesEveryKeywordExactly) {
    const std::vector<std::pair<const char*, int>> keywords = {
        {"loop", TK_LOOP}, {"suspend", TK_SUSPEND}, {"break", TK_BREAK}, {"case", TK_CASE},
        {"continue", TK_CONTINUE}, {"default", TK_DEFAULT}, {"do", TK_DO}, {"else", TK_ELSE},
        {"for", TK_FOR}, {"goto", TK_GOTO}, {"if", TK_IF}, {"return", TK_RETURN},
        {"while", TK_WHILE}, {"select", TK_SELECT}, {"function", TK_FUNCTION}, {"int", TK_INT},
        {"class", TK_CLASS}, {"public", TK_PUBLIC}, {"private", TK_PRIVATE}, {"new", TK_NEW},
        {"delete", TK_DELETE}, {"const", TK_CONST}, {"import", TK_IMPORT}, {"importDll", TK_IMPORTDLL},
    };
    for (const auto& k : keywords) {
        EXPECT_EQ((Tokens{{k.second, k.first}}), Lex(k.first));
        EXPECT_EQ(TK_IDENT, Lex(std::string(k.first) + "x")[0].first) << k.first;
    }
    EXPECT_EQ(TK_IDENT, Lex("importdll")[0].first);
}

TEST(ScriptLexer, KeepsStringBytesWithoutTranslatingEscapes) {
    EXPECT_EQ((Tokens{{TK_STRING, "a\\\"b"}}), Lex("\"a\\\"b\""));
    // A Shift-JIS character whose trail byte is 0x5C right before the quote
    // does not escape it ("\x95\x5c" is one character).
    EXPECT_EQ((Tokens{{TK_STRING, "\x95\x5c"}, {TK_IDENT, "x"}}), Lex("\"\x95\x5c\" x"));
    // A trail byte equal to a quote does not end the string either.
    EXPECT_EQ((Tokens{{TK_STRING, "\x81\"z"}}), Lex("\"\x81\"z\""));
    // A backslash before a line feed continues the string and keeps both.
    EXPECT_EQ((Tokens{{TK_STRING, "a\\\nb"}}), Lex("\"a\\\nb\""));
    // Bytes 0x80-0xFF inside comments are skipped with their trail byte.
    EXPECT_EQ((Tokens{{TK_IDENT, "a"}, {TK_IDENT, "b"}}), Lex("a /* \x81*/ */ b"));
}

// A number's value is the low 32 bits of its decimal text; a hexadecimal
// number's text is already the decimal of its value. Carriage returns are
// invisible inside a number too.
TEST(ScriptLexer, NumbersCarryTheValueOfTheirText) {
    const struct {
        const char* source;
        const char* text;
        int32_t value;
    } cases[] = {
        {"0", "0", 0},
        {"7;", "7", 7},
        {"42", "42", 42},
        {"007", "007", 7},
        {"4294967295", "4294967295", -1},
        {"4294967296", "4294967296", 0},
        {"2147483648", "2147483648", INT32_MIN},
        {"0x1F", "31", 31},
        {"0X80000000", "-2147483648", INT32_MIN},
        {"0x", "0", 0},
        {"1\r2", "12", 12},
        {"5\r\n", "5", 5},
        {"9x", "9", 9},
    };
    for (const auto& c : cases) {
        CScriptLexer lexer;
        lexer.OpenText("t.txt", c.source);
        lexer.NextToken();
        EXPECT_EQ(TK_NUMBER, lexer.TokenKind()) << c.source;
        EXPECT_EQ(c.text, lexer.TokenText()) << c.source;
        EXPECT_EQ(c.value, lexer.TokenValue()) << c.source;
    }
}

TEST(ScriptLexer, UnterminatedLiteralsGiveErrorTokens) {
    CScriptLexer lexer;
    lexer.OpenText("t.txt", "\n\n\n\nx \"abc\ny");
    lexer.NextToken();
    EXPECT_EQ(TK_IDENT, lexer.TokenKind());
    lexer.NextToken();
    EXPECT_EQ(TK_ERROR, lexer.TokenKind());
    EXPECT_EQ(5, lexer.Line());  // where the string's scan began
    EXPECT_EQ(TK_ERROR, Lex("a /* never closed").back().first);
    EXPECT_EQ(TK_ERROR, Lex("\"open").back().first);
}

TEST(ScriptLexer, CountsLinesIgnoringCarriageReturns) {
    CScriptLexer lexer;
    lexer.OpenText("t.txt", "a\r\nb\r\n\r\nc");
    EXPECT_EQ(1, lexer.Line());
    lexer.NextToken();  // a; the look-ahead is the line feed
    EXPECT_EQ(2, lexer.Line());
    lexer.NextToken();  // b
    EXPECT_EQ(3, lexer.Line());
    lexer.NextToken();  // c
    EXPECT_EQ("c", lexer.TokenText());
    EXPECT_EQ(4, lexer.Line());
}

TEST(ScriptLexer, PushBackMakesALabelLookAheadReadable) {
    // After "name" has been consumed and the next token read, pushing back the
    // token and then the name reads both again, lines included.
    const std::vector<const char*> sources = {"name = 1;", "name \"s\" ;", "name\n(2);", "name"};
    for (const char* source : sources) {
        CScriptLexer plain;
        plain.OpenText("t.txt", source);
        CScriptLexer lexer;
        lexer.OpenText("t.txt", source);
        lexer.NextToken();
        lexer.NextToken();
        lexer.PushBackToken();
        lexer.PushBackText("name");
        for (int i = 0; i < 4; ++i) {
            plain.NextToken();
            lexer.NextToken();
            EXPECT_EQ(plain.TokenKind(), lexer.TokenKind()) << source << " token " << i;
            EXPECT_EQ(plain.TokenText(), lexer.TokenText()) << source << " token " << i;
            EXPECT_EQ(plain.Line(), lexer.Line()) << source << " token " << i;
        }
    }
}

// A source of random pieces: names, keywords, numbers, every operator,
// blanks and line ends (with and without carriage returns), comments,
// strings (some unterminated, some with Shift-JIS and escapes), stray bytes
// and the odd zero byte.
std::string RandomSource(uint32_t& state) {
    static const char* const kPieces[] = {
        "name", "x1", "_y", "int", "loop", "importDll", "0", "007", "0x1F", "0x", "0x80000000", "42",
        "!", "!=", "%", "%=", "&", "&&", "&=", "*", "*=", "+", "++", "+=", "-", "--", "-=", "->", ":", "::",
        "<", "<=", "<<", "<<=", "=", "==", ">", ">=", ">>", ">>=", "^", "^=", "|", "|=", "||", "/", "/=",
        "#", "$", "(", ")", "[", "]", "{", "}", ",", ";", ".", "\\", "~", "?", "@", "\x81\x40",
        " ", " ", "  ", "\t", "\n", "\r\n", "\n\n", "// line comment\n", "/* block */", "/* \x81* */",
        "/**/", "\"str\"", "\"a\\\"b\"", "\"\x95\\\\\"", "\"open", "\"cont\\\nued\"", "/* open",
    };
    const size_t count = sizeof kPieces / sizeof kPieces[0];
    auto next = [&state]() {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    };
    std::string source;
    const int pieces = 1 + static_cast<int>(next() % 60);
    for (int i = 0; i < pieces; ++i) {
        const uint32_t pick = next() % (count + 2);
        if (pick == count) {
            source += static_cast<char>(next() & 0xFF);  // any byte, a zero byte included
        } else if (pick == count + 1) {
            source += "\n";
        } else {
            source += kPieces[pick];
        }
    }
    return source;
}

// After an identifier the statement parser reads one token more and, when it
// is no ":", goes back to the identifier. ReturnToIdentifier may hand an
// operator out again instead of pushing back and reading again; over many
// sources every token, its line and everything after it must be the same
// as with PushBackToken, PushBackText and NextToken.
TEST(ScriptLexer, ReturningToAnIdentifierEqualsPushingBackAndReadingAgain) {
    uint32_t state = 2024;
    int lookAheads = 0;
    for (int round = 0; round < 6000; ++round) {
        const std::string source = RandomSource(state);
        CScriptLexer plain, returning;
        plain.OpenText("t.txt", source);
        returning.OpenText("t.txt", source);
        auto same = [&](const char* step) {
            const bool equal = plain.TokenKind() == returning.TokenKind() &&
                               plain.TokenText() == returning.TokenText() && plain.Line() == returning.Line();
            EXPECT_TRUE(equal) << step << ": " << plain.TokenKind() << " \"" << plain.TokenText() << "\" line "
                               << plain.Line() << " against " << returning.TokenKind() << " \""
                               << returning.TokenText() << "\" line " << returning.Line() << " in: " << source;
            return equal;
        };
        for (int guard = 0; guard < 400; ++guard) {
            plain.NextToken();
            returning.NextToken();
            if (!same("token")) return;
            if (plain.TokenKind() == TK_END) break;
            if (plain.TokenKind() != TK_IDENT) continue;
            const std::string name = plain.TokenText();
            plain.NextToken();
            returning.NextToken();
            if (!same("look-ahead")) return;
            if (plain.TokenKind() == TK_COLON) continue;
            plain.PushBackToken();
            plain.PushBackText(name);
            plain.NextToken();
            returning.ReturnToIdentifier(name);
            if (!same("back at the identifier")) return;
            ++lookAheads;
        }
    }
    EXPECT_GT(lookAheads, 5000);
}

// Words, one-digit numbers and blank runs are read straight from the buffer
// where nothing in them needs ReadChar; a carriage return (invisible
// everywhere) sends the lexer back to reading character by character. So a source with carriage
// returns strewn anywhere must give the same tokens and lines as without.
TEST(ScriptLexer, CarriageReturnsAnywhereChangeNoTokenOrLine) {
    uint32_t state = 77;
    for (int round = 0; round < 4000; ++round) {
        const std::string source = RandomSource(state);
        std::string strewn;
        for (char ch : source) {
            state = state * 1103515245u + 12345u;
            if ((state >> 12) % 3 == 0) strewn += '\r';
            strewn += ch;
        }
        CScriptLexer plain, withReturns;
        plain.OpenText("t.txt", source);
        withReturns.OpenText("t.txt", strewn);
        for (int guard = 0; guard < 400; ++guard) {
            plain.NextToken();
            withReturns.NextToken();
            const bool same = plain.TokenKind() == withReturns.TokenKind() &&
                              plain.TokenText() == withReturns.TokenText() && plain.Line() == withReturns.Line();
            ASSERT_TRUE(same) << plain.TokenKind() << " \"" << plain.TokenText() << "\" line " << plain.Line()
                              << " against " << withReturns.TokenKind() << " \"" << withReturns.TokenText()
                              << "\" line " << withReturns.Line() << " in: " << source;
            if (plain.TokenKind() == TK_NUMBER) {
                ASSERT_EQ(plain.TokenValue(), withReturns.TokenValue()) << plain.TokenText() << " in: " << source;
                ASSERT_EQ(plain.TokenValue(), DecimalValue(plain.TokenText())) << plain.TokenText();
            }
            if (plain.TokenKind() == TK_END || plain.TokenKind() == TK_ERROR) break;
        }
    }
}

// The statement parser skips the label look-ahead after an identifier when
// MayBeFollowedByColon says no ":" can follow. Then the look-ahead would
// have found no ":" and returning to the identifier would have left the
// same token, line and everything after it.
TEST(ScriptLexer, NoColonAfterAnIdentifierMeansTheLookAheadChangesNothing) {
    uint32_t state = 4242;
    int skipped = 0;
    for (int round = 0; round < 6000; ++round) {
        const std::string source = RandomSource(state);
        CScriptLexer direct, lookingAhead;
        direct.OpenText("t.txt", source);
        lookingAhead.OpenText("t.txt", source);
        for (int guard = 0; guard < 400; ++guard) {
            direct.NextToken();
            lookingAhead.NextToken();
            if (direct.TokenKind() == TK_END || direct.TokenKind() == TK_ERROR) break;
            if (direct.TokenKind() != TK_IDENT || direct.MayBeFollowedByColon()) continue;
            const std::string name = lookingAhead.TokenText();
            lookingAhead.NextToken();
            ASSERT_NE(TK_COLON, lookingAhead.TokenKind()) << "after " << name << " in: " << source;
            lookingAhead.ReturnToIdentifier(name);
            ++skipped;
            // Both go on from the identifier with the same tokens and lines.
            for (int after = 0; after < 400; ++after) {
                ASSERT_EQ(direct.TokenKind(), lookingAhead.TokenKind()) << "in: " << source;
                ASSERT_EQ(direct.TokenText(), lookingAhead.TokenText()) << "in: " << source;
                ASSERT_EQ(direct.Line(), lookingAhead.Line()) << "in: " << source;
                if (direct.TokenKind() == TK_END || direct.TokenKind() == TK_ERROR) break;
                direct.NextToken();
                lookingAhead.NextToken();
            }
            break;
        }
    }
    EXPECT_GT(skipped, 1000);  // the random sources reach the case often
}

TEST(ScriptLexer, PushedBackUnterminatedStringStaysAnError) {
    CScriptLexer lexer;
    lexer.OpenText("t.txt", "x \";}\n");
    lexer.NextToken();
    lexer.NextToken();
    ASSERT_EQ(TK_ERROR, lexer.TokenKind());
    lexer.PushBackToken();
    lexer.PushBackText("x");
    lexer.NextToken();
    EXPECT_EQ("x", lexer.TokenText());
    lexer.NextToken();
    EXPECT_EQ(TK_ERROR, lexer.TokenKind());
}

TEST(ScriptLexer, OpenSourceReadsFilesAndRefusesMissingOnes) {
    FILE* f = fopen("lex_src.txt", "wb");
    ASSERT_NE(nullptr, f);
    fputs("int x;", f);
    fclose(f);
    CScriptLexer lexer;
    ASSERT_EQ(0, lexer.OpenSource("lex_src.txt"));
    lexer.NextToken();
    EXPECT_EQ(TK_INT, lexer.TokenKind());
    EXPECT_EQ("lex_src.txt", lexer.GetSourceName());
    CScriptLexer missing;
    EXPECT_NE(0, missing.OpenSource("no_such_source.txt"));
}

}  // namespace
