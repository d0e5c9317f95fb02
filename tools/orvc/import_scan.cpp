#include "tools/orvc/import_scan.h"

#include "app/text_helpers.h"
#include "script/compiler/script_lexer.h"
#include "script/compiler/script_token.h"

namespace {

// The compiler's rule: an import is relative to the importing file's
// directory.
std::string DirectoryOf(const std::string& path) {
    const size_t cut = textutil::LastPathSeparator(path);
    return cut == std::string::npos ? std::string() : path.substr(0, cut) + "/";
}

bool Contains(const std::vector<std::string>& list, const std::string& item) {
    for (const std::string& x : list) {
        if (x == item) return true;
    }
    return false;
}

}  // namespace

std::vector<std::string> ImportedSources(const std::string& mainPath) {
    std::vector<std::string> imported;
    std::vector<std::string> pending = {mainPath};
    while (!pending.empty()) {
        const std::string file = pending.back();
        pending.pop_back();
        CScriptLexer lexer;
        if (lexer.OpenSource(file.c_str()) != 0) continue;
        // "import" is a keyword, so in a program that compiled it only ever
        // starts an import statement.
        for (lexer.NextToken(); lexer.TokenKind() != TK_END && lexer.TokenKind() != TK_ERROR; lexer.NextToken()) {
            if (lexer.TokenKind() != TK_IMPORT) continue;
            lexer.NextToken();
            if (lexer.TokenKind() != TK_STRING) continue;
            const std::string path = DirectoryOf(file) + lexer.TokenText();
            if (path == mainPath || Contains(imported, path)) continue;
            imported.push_back(path);
            pending.push_back(path);
        }
    }
    return imported;
}
