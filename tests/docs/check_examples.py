#!/usr/bin/env python3
"""Compiles every script example of the guides, or checks that they name
every function a script may call.

Every fenced block marked ```orv in the given Markdown files is compiled with
orvc. A block that defines a function (a line starting with "function") is a
whole program; any other block is the body of a function and is compiled as

    import "<header>"  (each --header, in order)
    function main() {
    <block>
    }

and each --dll is imported before it (importDll "<dll>"), as a game imports
the plug-ins it calls. orvc checks every Namespace::Function of a program
against what the engine and the imported DLLs register, so an example that
calls a function nobody registers fails too.

The headers (draw.orv, keys.orv, ...) are copied beside each example, as a
game maker copies them beside main.orv. A block that fails to compile fails
the check with the guide's file and line and the compiler's messages.

    check_examples.py --orvc ORVC [--runner RUNNER] --work DIR
                      [--header FILE ...] [--dll NAME ...] GUIDE.md ...

With --documented, nothing is compiled: every function that "orvc names"
lists for the engine and the plug-in DLLs given (--dll, paths) must be
written as Namespace::Function somewhere in the guides, and the check lists
the ones that are not.

    check_examples.py --documented --orvc ORVC [--runner RUNNER] --work DIR
                      [--dll PATH ...] GUIDE.md ...
"""
import argparse
import os
import re
import shutil
import subprocess
import sys

FENCE = re.compile(r"^```(\S*)\s*$")


def blocks(path):
    """(line of the block's first line, text) of every ```orv block."""
    found = []
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    i = 0
    while i < len(lines):
        m = FENCE.match(lines[i])
        if not m:
            i += 1
            continue
        lang = m.group(1)
        start = i + 1
        i += 1
        while i < len(lines) and not lines[i].startswith("```"):
            i += 1
        if i >= len(lines):
            raise SystemExit(f"{path}:{start}: a code block is never closed")
        if lang == "orv":
            found.append((start + 1, "\n".join(lines[start:i]) + "\n"))
        i += 1
    return found


def is_program(text):
    return any(line.startswith("function ") for line in text.split("\n"))


def source_of(text, headers, dlls):
    if is_program(text):
        return text
    imports = "".join(f'importDll "{d}"\n' for d in dlls)
    imports += "".join(f'import "{os.path.basename(h)}"\n' for h in headers)
    return imports + "function main() {\n" + text + "}\n"


def compile_example(args, folder, text):
    os.makedirs(folder, exist_ok=True)
    for h in args.header:
        shutil.copy(h, folder)
    main = os.path.join(folder, "main.orv")
    # The guides are UTF-8; the compiler reads Shift-JIS, as a game maker's
    # sources are.
    with open(main, "wb") as f:
        f.write(source_of(text, args.header, args.dll).encode("cp932"))
    command = args.runner + [args.orvc, "compile", main]
    result = subprocess.run(command, cwd=folder, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, timeout=300)
    out = decoded(result.stdout)
    ok = result.returncode == 0 and os.path.exists(os.path.join(folder, "main.ac"))
    return ok, out


def decoded(data):
    # The Windows tools write Shift-JIS, the host build's UTF-8.
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError:
        return data.decode("cp932", errors="replace")


def check_documented(args):
    """Every registered function is named in the guides: 0, else 1."""
    command = args.runner + [args.orvc, "names"] + args.dll
    result = subprocess.run(command, cwd=args.work, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, timeout=300)
    if result.returncode != 0:
        print(f"orvc names failed ({result.returncode}):\n{decoded(result.stderr)}")
        return 1
    names = [line.strip() for line in decoded(result.stdout).splitlines() if line.strip()]
    text = ""
    for guide in args.guides:
        with open(guide, encoding="utf-8") as f:
            text += f.read() + "\n"
    missing = [name for name in names
               if not re.search(r"(?<![A-Za-z0-9_:])" + re.escape(name) + r"(?![A-Za-z0-9_])", text)]
    for name in missing:
        print(f"{name} is registered but no guide names it")
    print(f"{len(names)} registered functions, {len(missing)} not in the guides")
    if not names:
        print("orvc names listed nothing")
        return 1
    return 1 if missing else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--orvc", required=True)
    parser.add_argument("--runner", action="append", default=[])
    parser.add_argument("--work", required=True)
    parser.add_argument("--header", action="append", default=[])
    parser.add_argument("--dll", action="append", default=[])
    parser.add_argument("--documented", action="store_true")
    parser.add_argument("guides", nargs="+")
    args = parser.parse_args()
    # The compiler runs in each example's folder.
    args.orvc = os.path.abspath(args.orvc)
    args.runner = [os.path.abspath(r) if os.path.exists(r) else r for r in args.runner]
    args.header = [os.path.abspath(h) for h in args.header]
    if args.documented:
        args.dll = [os.path.abspath(d) for d in args.dll]
        return check_documented(args)

    failures = 0
    total = 0
    for guide in args.guides:
        name = os.path.splitext(os.path.basename(guide))[0]
        found = blocks(guide)
        for line, text in found:
            total += 1
            folder = os.path.join(args.work, f"{name}-{line}")
            shutil.rmtree(folder, ignore_errors=True)
            ok, out = compile_example(args, folder, text)
            if not ok:
                failures += 1
                print(f"{guide}:{line}: the example does not compile:\n{out}")
    print(f"{total} examples compiled, {failures} failed")
    if total == 0:
        print("no ```orv examples found: the guides or the fence marking changed")
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
