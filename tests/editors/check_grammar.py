#!/usr/bin/env python3
"""Checks the editor grammar of the script language against the compiler.

Each sample source is tokenized twice with the TextMate grammar, the way an
editor does it (line by line, the line end included, begin/end rules kept
across lines, the earliest match winning and the first listed rule winning a
tie, an end pattern before the rule's own patterns):
  - as Shift-JIS text, which is how a source reads in an editor set to it;
  - byte for byte (each byte one character), which is how it reads in an
    editor set to a single-byte encoding, where a Shift-JIS second byte 0x5C
    looks like a backslash.
The scopes are grouped into tokens (comments and blanks dropped, a string
from its opening to its closing quote) and compared with the tokens the
compiler's own lexer makes of the same bytes (lex_dump): kinds and texts
must be the same, one for one.

The grammar's regular expressions are written for Oniguruma; they are run
here with Python's re after \\x{HHHH} is turned into \\uHHHH, so they must keep
to what both understand.

Sample files named *.utf8.orv are kept as UTF-8 in the repository and
converted to Shift-JIS before the check; other samples are used as they are.

--drop RULE replaces a repository rule of the grammar by one that never
matches; with --expect-mismatch the check passes only when the samples then
disagree with the lexer, which proves that the samples exercise that rule.
"""
import argparse
import json
import os
import re
import subprocess
import sys

# ---- The grammar -----------------------------------------------------------


def to_python_regex(pattern):
    return re.sub(r"\\x\{([0-9A-Fa-f]+)\}", lambda m: "\\u%04X" % int(m.group(1), 16), pattern)


class Rule:
    def __init__(self):
        self.name = None
        self.match = None
        self.begin = None
        self.end = None
        self.captures = {}
        self.begin_captures = {}
        self.end_captures = {}
        self.patterns = []  # of Rule, includes resolved


def load_grammar(path, dropped):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    repository = data.get("repository", {})
    for name in dropped:
        if name not in repository:
            raise SystemExit("check_grammar: no repository rule named %s" % name)
        repository[name] = {"match": "(?!)"}
    built = {}

    def build(node):
        key = id(node)
        if key in built:
            return built[key]
        rule = Rule()
        built[key] = rule
        rule.name = node.get("name")
        if "match" in node:
            rule.match = re.compile(to_python_regex(node["match"]))
            rule.captures = node.get("captures", {})
        if "begin" in node:
            rule.begin = re.compile(to_python_regex(node["begin"]))
            rule.end = re.compile(to_python_regex(node["end"]))
            rule.begin_captures = node.get("beginCaptures", node.get("captures", {}))
            rule.end_captures = node.get("endCaptures", node.get("captures", {}))
        rule.patterns = [child for p in node.get("patterns", []) for child in expand(p)]
        return rule

    def expand(node):
        include = node.get("include")
        if include is None:
            return [build(node)]
        if include == "$self":
            return expand_list(data.get("patterns", []))
        if not include.startswith("#") or include[1:] not in repository:
            raise SystemExit("check_grammar: cannot include %s" % include)
        target = repository[include[1:]]
        if "match" in target or "begin" in target:
            return [build(target)]
        return expand_list(target.get("patterns", []))

    def expand_list(nodes):
        return [child for p in nodes for child in expand(p)]

    root = Rule()
    root.name = data["scopeName"]
    root.patterns = expand_list(data["patterns"])
    return root


# ---- Tokenizing with it -------------------------------------------------------


def emit_match(spans, m, base, captures):
    """Spans of one match: captured groups get their names, the rest base."""
    if m.end() == m.start():
        return
    whole = base + ((captures["0"]["name"],) if "0" in captures and "name" in captures["0"] else ())
    cuts = []
    for index, capture in captures.items():
        index = int(index)
        if index == 0 or "name" not in capture or m.start(index) < 0 or m.end(index) == m.start(index):
            continue
        cuts.append((m.start(index), m.end(index), capture["name"]))
    cuts.sort()
    pos = m.start()
    for start, end, name in cuts:
        if start > pos:
            spans.append((pos, start, whole))
        spans.append((start, end, whole + (name,)))
        pos = end
    if pos < m.end():
        spans.append((pos, m.end(), whole))


def tokenize_scopes(root, text):
    """(start, end, scopes) for the whole text."""
    spans = []
    stack = [(root, (root.name,))]
    offset = 0
    for line in text.splitlines(keepends=True):
        local = []
        pos = 0
        while pos < len(line):
            rule, scopes = stack[-1]
            best = None
            if rule.end is not None:
                m = rule.end.search(line, pos)
                if m:
                    best = (m.start(), -1, None, m)
            for order, candidate in enumerate(rule.patterns):
                regex = candidate.match if candidate.match is not None else candidate.begin
                m = regex.search(line, pos)
                if m and (best is None or (m.start(), order) < best[:2]):
                    best = (m.start(), order, candidate, m)
            if best is None:
                local.append((pos, len(line), scopes))
                break
            start, _, candidate, m = best
            if start > pos:
                local.append((pos, start, scopes))
            if candidate is None:  # the end of the open rule
                emit_match(local, m, scopes, rule.end_captures)
                stack.pop()
            elif candidate.match is not None:
                named = scopes + ((candidate.name,) if candidate.name else ())
                emit_match(local, m, named, candidate.captures)
            else:
                named = scopes + ((candidate.name,) if candidate.name else ())
                emit_match(local, m, named, candidate.begin_captures)
                stack.append((candidate, named))
            if m.end() == pos and candidate is not None and candidate.match is not None:
                local.append((pos, pos + 1, scopes))  # an empty match: step over one character
                pos += 1
            else:
                pos = m.end()
        spans.extend((offset + s, offset + e, sc) for s, e, sc in local)
        offset += len(line)
    return spans


# ---- Tokens -------------------------------------------------------------------

KEYWORD_SCOPES = {
    "import": "keyword.control.import", "importDll": "keyword.control.import",
    "continue": "invalid.illegal.reserved", "do": "invalid.illegal.reserved",
    "public": "invalid.illegal.reserved", "private": "invalid.illegal.reserved",
    "new": "invalid.illegal.reserved", "delete": "invalid.illegal.reserved",
    "int": "storage.type", "class": "storage.type", "function": "storage.type", "const": "storage.modifier",
}
for word in ("loop", "suspend", "break", "case", "default", "else", "for", "goto", "if", "return", "while",
             "select"):
    KEYWORD_SCOPES[word] = "keyword.control"


def hex_text(text):
    value = int(text[2:] or "0", 16) & 0xFFFFFFFF
    return str(value - (1 << 32) if value >= 1 << 31 else value)


def grammar_tokens(spans, text, encode):
    """(kind, bytes, scope) per token."""
    tokens = []
    string = None  # bytes of the open string token
    for start, end, scopes in spans:
        piece = text[start:end]
        if any(s.startswith("comment.") for s in scopes):
            continue
        if any(s.startswith("string.") for s in scopes):
            if "punctuation.definition.string.begin.orvane" in scopes:
                string = ""
                continue
            if "punctuation.definition.string.end.orvane" in scopes:
                tokens.append(("string", encode(string), "string"))
                string = None
                continue
            if any(s.startswith("invalid.illegal.unterminated") for s in scopes):
                tokens.append(("error", b"", "string"))
                string = None
                continue
            string += piece
            continue
        leaf = scopes[-1]
        if len(scopes) == 1:
            if piece.strip(" \t\n") == "":
                continue
            tokens.append(("unscoped", encode(piece), leaf))
        elif leaf.startswith(("keyword.control", "storage.", "invalid.illegal.reserved")):
            tokens.append(("keyword", encode(piece), leaf))
        elif leaf.startswith("constant.numeric.hex"):
            tokens.append(("number", hex_text(piece).encode("ascii"), leaf))
        elif leaf.startswith("constant.numeric"):
            tokens.append(("number", encode(piece), leaf))
        elif leaf.startswith(("entity.name", "variable.")):
            tokens.append(("ident", encode(piece), leaf))
        elif leaf.startswith(("punctuation.", "keyword.operator")):
            tokens.append(("operator", encode(piece), leaf))
        elif leaf.startswith("invalid.illegal.character"):
            tokens.append(("unknown", encode(piece), leaf))
        else:
            tokens.append(("unscoped", encode(piece), leaf))
    return merge_unknown(tokens)


def merge_unknown(tokens):
    """Neighbouring unknown characters as one token: the lexer sees a
    double-byte character as two, an editor reading Shift-JIS as one."""
    merged = []
    for token in tokens:
        if merged and token[0] == "unknown" and merged[-1][0] == "unknown":
            merged[-1] = ("unknown", merged[-1][1] + token[1], token[2])
        else:
            merged.append(token)
    return merged


def lexer_kind(kind):
    if kind == 2:
        return "ident"
    if kind == 3:
        return "number"
    if kind == 4:
        return "string"
    if 6 <= kind <= 53:
        return "operator"
    if 54 <= kind <= 77:
        return "keyword"
    if kind == 78:
        return "unknown"
    if kind == -1:
        return "error"
    return "kind %d" % kind


def lexer_tokens(lexer, paths):
    out = subprocess.run([lexer] + paths, stdout=subprocess.PIPE, check=True).stdout.decode("ascii")
    tokens = {path: [] for path in paths}
    for line in out.splitlines():
        path, kind, number, text = line.rsplit(" ", 3)
        kind = int(kind)
        if kind == 0:
            continue
        tokens[path].append((lexer_kind(kind), bytes.fromhex(text), int(number)))
    return {path: merge_unknown([(k, t, n) for k, t, n in found]) for path, found in tokens.items()}


# ---- The check ----------------------------------------------------------------


def check_manifest(manifest, grammar, scope):
    """Problems of a Visual Studio Code manifest that should load grammar."""
    folder = os.path.dirname(os.path.abspath(manifest))
    with open(manifest, encoding="utf-8") as f:
        data = json.load(f)
    contributes = data.get("contributes", {})
    problems = []
    languages = {language["id"]: language for language in contributes.get("languages", [])}
    loaded = False
    for entry in contributes.get("grammars", []):
        path = os.path.normpath(os.path.join(folder, entry["path"]))
        if path == os.path.normpath(os.path.abspath(grammar)) and entry.get("scopeName") == scope:
            loaded = entry.get("language") in languages
    if not loaded:
        problems.append("%s: no language loads %s with scope %s" % (manifest, grammar, scope))
    for language in languages.values():
        configuration = language.get("configuration")
        if configuration and not os.path.exists(os.path.join(folder, configuration)):
            problems.append("%s: %s is missing" % (manifest, configuration))
        elif configuration:
            with open(os.path.join(folder, configuration), encoding="utf-8") as f:
                json.load(f)
        if ".orv" not in language.get("extensions", []):
            problems.append("%s: .orv files are not the language's" % manifest)
    return problems



def compare(name, view, expected, got):
    """Problems found, as lines of text."""
    problems = []
    for i in range(max(len(expected), len(got))):
        want = expected[i] if i < len(expected) else None
        have = got[i] if i < len(got) else None
        if want is None or have is None or want[0] != have[0] or want[1] != have[1]:
            context = ", ".join("%s %r" % (k, t) for k, t, _ in expected[max(0, i - 3):i])
            problems.append("%s (%s): token %d: lexer %s, grammar %s; after: %s" % (
                name, view, i, want[:2] if want else "nothing", have[:2] if have else "nothing", context))
            break
        if want[0] == "keyword":
            family = KEYWORD_SCOPES.get(want[1].decode("ascii"), "?")
            if not have[2].startswith(family):
                problems.append("%s (%s): keyword %r has scope %s, not %s" % (name, view, want[1], have[2], family))
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--lexer", required=True, help="the lex_dump program")
    parser.add_argument("--grammar", required=True)
    parser.add_argument("--work", default=".", help="folder for the converted samples")
    parser.add_argument("--drop", action="append", default=[], help="a repository rule to disable")
    parser.add_argument("--expect-mismatch", action="store_true")
    parser.add_argument("--manifest", help="an editor extension manifest that must load the grammar")
    parser.add_argument("samples", nargs="+")
    args = parser.parse_args()

    root = load_grammar(args.grammar, args.drop)
    if args.manifest:
        problems = check_manifest(args.manifest, args.grammar, root.name)
        if problems:
            print("\n".join(problems))
            return 1
    paths = []
    for sample in args.samples:
        if sample.endswith(".utf8.orv"):
            with open(sample, encoding="utf-8") as f:
                data = f.read().encode("cp932")
            converted = os.path.join(args.work, os.path.basename(sample).replace(".utf8.orv", ".orv"))
            with open(converted, "wb") as f:
                f.write(data)
            paths.append(converted)
        else:
            paths.append(sample)
    expected = lexer_tokens(args.lexer, paths)

    problems = []
    for path in paths:
        with open(path, "rb") as f:
            data = f.read().replace(b"\r", b"")
        for view, codec in (("Shift-JIS", "cp932"), ("byte for byte", "latin-1")):
            text = data.decode(codec)
            got = grammar_tokens(tokenize_scopes(root, text), text, lambda s, c=codec: s.encode(c))
            found = compare(os.path.basename(path), view, expected[path], got)
            problems.extend(found)
            if not found:
                print("%s (%s): %d tokens agree" % (os.path.basename(path), view, len(got)))

    for line in problems:
        print(line)
    if args.expect_mismatch:
        if problems:
            print("the samples catch the grammar without %s" % ", ".join(args.drop))
            return 0
        print("check_grammar: the samples do not notice the grammar without %s" % ", ".join(args.drop))
        return 1
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
