// Prints the tokens the compiler's lexer makes of each source file named on
// the command line, one per line: "<file> <kind> <line> <text as hex>",
// ending each file with its TK_END or TK_ERROR token. The grammar checker
// (check_grammar.py) compares an editor grammar's tokens with these.
#include <stdio.h>

#include "script/compiler/script_lexer.h"
#include "script/compiler/script_token.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        CScriptLexer lexer;
        if (lexer.OpenSource(argv[i]) != 0) {
            fprintf(stderr, "lex_dump: cannot read %s\n", argv[i]);
            return 2;
        }
        for (;;) {
            lexer.NextToken();
            const int kind = lexer.TokenKind();
            printf("%s %d %d ", argv[i], kind, lexer.Line());
            for (unsigned char c : lexer.TokenText()) printf("%02x", c);
            printf("\n");
            if (kind == TK_END || kind == TK_ERROR) break;
        }
    }
    return 0;
}
