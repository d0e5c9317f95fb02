#!/usr/bin/env python3
"""The plug-in template, from a game maker's side.

Copies examples/plugin-template into the scratch folder, configures and
builds it as its own CMake project with the engine's toolchain file (the
steps of docs/plugin-sdk.md), and then:
  - looks at the DLL: the three exports under their plain names, no runtime
    DLL needed beside it; and the template's own export check refuses DLLs
    with the usual mistakes (stdcall, C++ names, a misspelt export);
  - runs the template's main.orv and a program of mistakes with orvc.exe
    under Wine and checks every printed line and warning;
  - makes a game folder with `orvc build` and runs it in Orvane.exe, where the
    plug-in gets the engine's manager (a file from the .pak, the timer);
  - checks that configuring goes wrong loudly with the wrong headers or the
    wrong compiler.

usage: plugin_template_test.py --repo DIR --orvc orvc.exe --wine-run wine-run.sh
                               --objdump OBJDUMP --cxx G++ --work DIR
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import unittest

ARGS = None

# Texts of the plug-in's warnings, as the Shift-JIS bytes it prints.
ARG_COUNT = "の引数の数がおかしい".encode("cp932")
NO_STRING = " : 文字列がありません".encode("cp932")
NOT_READY = " : プラグインマネージャがまだ渡されていません".encode("cp932")

EXPORTS = ["RegisterScriptNamespace", "SetPlugInManager", "UninitializeScript"]


def run(command, cwd=None, timeout=600):
    return subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)


def wine(program, *args, cwd, limit=600):
    """Runs a Windows program; after limit seconds wine-run.sh stops it (exit 124)."""
    env = dict(os.environ, ORV_WINE_TIMEOUT=str(limit))
    return subprocess.run([ARGS.wine_run, program, *args], cwd=cwd, env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=limit + 120)


def lines(data):
    """The lines of a program's output; Windows text mode ends them with CRLF."""
    return [line.rstrip(b"\r") for line in data.split(b"\n") if line.rstrip(b"\r")]


def configure(source, build, *options):
    shutil.rmtree(build, ignore_errors=True)
    return run(["cmake", "-S", source, "-B", build, *options])


def toolchain():
    return "-DCMAKE_TOOLCHAIN_FILE=" + os.path.join(ARGS.repo, "cmake", "toolchain-i686-mingw.cmake")


def exports_and_imports(dll):
    dump = run([ARGS.objdump, "-p", dll]).stdout.decode("latin-1")
    table = dump.split("[Ordinal/Name Pointer] Table", 1)
    names = re.findall(r"^\s*\[\s*\d+\] (\S+)", table[1].split("\n\n", 1)[0], re.M) if len(table) == 2 else []
    imports = re.findall(r"DLL Name: (\S+)", dump)
    return names, [name.lower() for name in imports]


class PluginTemplate(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The template copied elsewhere, as a game maker starts: ORVANE_SDK
        # names the headers, the DLL lands in the copy's game/ folder.
        cls.plugin = os.path.join(ARGS.work, "myplugin")
        cls.build = os.path.join(cls.plugin, "build")
        cls.game = os.path.join(cls.plugin, "game")
        shutil.rmtree(cls.plugin, ignore_errors=True)
        shutil.copytree(os.path.join(ARGS.repo, "examples", "plugin-template"), cls.plugin,
                        ignore=shutil.ignore_patterns("build", "*.dll", "*.ac", "debug.txt", "script_error.txt"))
        configured = configure(cls.plugin, cls.build, toolchain(),
                               "-DORVANE_SDK=" + os.path.join(ARGS.repo, "include", "plugin"))
        if configured.returncode != 0:
            raise AssertionError("configure failed:\n" + configured.stdout.decode() + configured.stderr.decode())
        built = run(["cmake", "--build", cls.build])
        if built.returncode != 0:
            raise AssertionError("build failed:\n" + built.stdout.decode() + built.stderr.decode())
        cls.build_output = built.stdout + built.stderr
        cls.dll = os.path.join(cls.build, "sample.dll")

    def test_dll_exports_plain_names_and_needs_no_runtime_dll(self):
        names, imports = exports_and_imports(self.dll)
        self.assertEqual(EXPORTS, sorted(names))
        # The C++ runtime is linked in: only system DLLs are imported.
        self.assertEqual([], [d for d in imports if d not in ("kernel32.dll", "msvcrt.dll", "user32.dll")])
        with open(self.dll, "rb") as built, open(os.path.join(self.game, "sample.dll"), "rb") as copied:
            self.assertEqual(built.read(), copied.read(), "the build puts the DLL beside main.orv")

    def test_template_compiles_without_warnings(self):
        # A newcomer's starting point builds cleanly with -Wall -Wextra.
        self.assertNotIn(b"warning:", self.build_output, self.build_output.decode(errors="replace"))

    def test_main_runs_under_orvc_without_the_engine(self):
        r = wine(ARGS.orvc, "run", "main.orv", cwd=self.game)
        self.assertEqual(0, r.returncode, r.stderr)
        self.assertEqual([
            b"Hello from sample.dll: 42",
            b"LoadNumber needs the engine; result -5",
            b"milliseconds since the start, after 30 frames: -5",
            b"-5",  # main's result, printed by orvc
        ], lines(r.stdout))
        # No manager under orvc: reported once, by the first function that needs it.
        self.assertEqual([b"WARNING: Sample::LoadNumber" + NOT_READY], lines(r.stderr))

    def test_mistakes_give_codes_and_warnings(self):
        # (call, its result, the warning it prints or None)
        cases = [
            ('Sample::Print("one argument")', -1, b"Sample::Print" + ARG_COUNT),
            ("Sample::Print(0, 1)", -3, b"Sample::Print" + NO_STRING),
            ('Sample::Print("a", 1, 2)', -1, b"Sample::Print" + ARG_COUNT),
            ("Sample::LoadNumber(0, 5)", -3, b"Sample::LoadNumber" + NO_STRING),
            ('Sample::LoadNumber("data/best.txt")', -1, b"Sample::LoadNumber" + ARG_COUNT),
            ("Sample::Elapsed(1)", -1, b"Sample::Elapsed" + ARG_COUNT),
            ("Sample::Elapsed()", -5, b"Sample::Elapsed" + NOT_READY),
            ('Sample::LoadNumber("data/best.txt", 5)', -5, None),  # reported once only
            ('Sample::Print("\x93\xfa\x96\x7b\x8c\xea", 7)', 0, None),  # Shift-JIS text
        ]
        body = "".join('    r = %s;\n    Sample::Print("case %d:", r);\n' % (call, i)
                       for i, (call, _, _) in enumerate(cases))
        source = ('importDll "sample.dll"\nfunction main() {\n    int r;\n%s    return 0;\n}\n' % body)
        with open(os.path.join(self.game, "mistakes.orv"), "wb") as f:
            f.write(source.encode("latin-1"))
        r = wine(ARGS.orvc, "run", "mistakes.orv", cwd=self.game)
        self.assertEqual(0, r.returncode, r.stderr)
        expected_out = []
        for i, (call, result, _) in enumerate(cases):
            if "Print(\"\x93" in call:
                expected_out.append(b"\x93\xfa\x96\x7b\x8c\xea 7")
            expected_out.append(b"case %d: %d" % (i, result))
        self.assertEqual(expected_out + [b"0"], lines(r.stdout))
        self.assertEqual([b"WARNING: " + w for _, _, w in cases if w], lines(r.stderr))

    def test_built_game_runs_in_the_engine(self):
        out = os.path.join(ARGS.work, "game-out")
        shutil.rmtree(out, ignore_errors=True)
        built = wine(ARGS.orvc, "build", self.game, out, cwd=ARGS.work)
        self.assertEqual(0, built.returncode, built.stderr)
        self.assertTrue(os.path.isfile(os.path.join(out, "sample.dll")), "orvc build ships the imported DLL")
        self.assertTrue(os.path.isfile(os.path.join(out, "data.pak")))
        self.assertFalse(os.path.exists(os.path.join(out, "data")), "best.txt is read from data.pak")

        # A warning would be a message box nobody answers: the game would not
        # end by itself and be stopped.
        r = wine(os.path.join(out, "Orvane.exe"), cwd=out, limit=240)
        debug = b""
        if os.path.exists(os.path.join(out, "debug.txt")):
            with open(os.path.join(out, "debug.txt"), "rb") as f:
                debug = f.read()
        self.assertEqual(0, r.returncode, r.stderr + debug)
        got = lines(r.stdout)
        self.assertEqual([b"Hello from sample.dll: 42", b"best score: 1200"], got[:2], got)
        self.assertEqual(3, len(got), got)
        m = re.fullmatch(rb"milliseconds since the start, after 30 frames: (-?\d+)", got[2])
        self.assertIsNotNone(m, got)
        # 30 frames at 60 a second: at least about half a second of frame clock.
        self.assertTrue(400 <= int(m.group(1)) < 120000, got[2])

    def test_export_check_refuses_what_the_engine_would_not_find(self):
        # The template's check_exports.cmake on small DLLs with one mistake each.
        plain = 'extern "C" __declspec(dllexport) int __cdecl RegisterScriptNamespace(void*) { return 0; }\n'
        cases = [
            ("correct", plain + 'extern "C" __declspec(dllexport) void __cdecl UninitializeScript() {}\n', None),
            ("__stdcall", 'extern "C" __declspec(dllexport) int __stdcall RegisterScriptNamespace(void*) '
             '{ return 0; }\n', "exports the decorated name RegisterScriptNamespace@4"),
            ("no extern C", plain + '__declspec(dllexport) void UninitializeScript() {}\n',
             "exports the decorated name _Z18UninitializeScriptv"),
            ("case typo", plain + 'extern "C" __declspec(dllexport) void SetPluginManager(void*) {}\n',
             "exports SetPluginManager: the engine looks for SetPlugInManager"),
            ("no registration", 'extern "C" __declspec(dllexport) void UninitializeScript() {}\n',
             "does not export RegisterScriptNamespace"),
        ]
        check = os.path.join(self.plugin, "check_exports.cmake")
        for name, source, says in cases:
            with self.subTest(name):
                cpp = os.path.join(ARGS.work, "exports.cpp")
                dll = os.path.join(ARGS.work, "exports.dll")
                with open(cpp, "w") as f:
                    f.write(source)
                compiled = run([ARGS.cxx, "-shared", "-o", dll, cpp])
                self.assertEqual(0, compiled.returncode, compiled.stderr)
                r = run(["cmake", "-DOBJDUMP=" + ARGS.objdump, "-DDLL=" + dll, "-P", check])
                if says is None:
                    self.assertEqual(0, r.returncode, r.stderr)
                else:
                    self.assertNotEqual(0, r.returncode)
                    self.assertIn(says, " ".join(r.stderr.decode(errors="replace").split()))

    def test_in_place_build_finds_the_repository_headers(self):
        # Built from the repository without ORVANE_SDK; GAME_DIR empty keeps
        # the source folder clean.
        build = os.path.join(ARGS.work, "inplace-build")
        configured = configure(os.path.join(ARGS.repo, "examples", "plugin-template"), build, toolchain(),
                               "-DGAME_DIR=")
        self.assertEqual(0, configured.returncode, configured.stderr)
        built = run(["cmake", "--build", build])
        self.assertEqual(0, built.returncode, built.stdout + built.stderr)
        self.assertEqual(EXPORTS, sorted(exports_and_imports(os.path.join(build, "sample.dll"))[0]))

    def test_configure_refuses_wrong_headers_and_compilers(self):
        win32_threads = os.path.join(ARGS.work, "win32-threads.cmake")
        with open(win32_threads, "w") as f:
            f.write("set(CMAKE_SYSTEM_NAME Windows)\nset(CMAKE_SYSTEM_PROCESSOR x86)\n"
                    "set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-win32)\n")
        cases = [
            ("no headers there", [toolchain(), "-DORVANE_SDK=" + os.path.join(ARGS.work, "nowhere")],
             "does not hold the plug-in headers"),
            ("the machine's own compiler", ["-DORVANE_SDK=" + os.path.join(ARGS.repo, "include", "plugin")],
             "toolchain-i686-mingw.cmake"),
            ("MinGW with win32 threads", ["-DCMAKE_TOOLCHAIN_FILE=" + win32_threads,
                                          "-DORVANE_SDK=" + os.path.join(ARGS.repo, "include", "plugin")],
             "not the posix-threads MinGW-w64 compiler"),
        ]
        for name, options, says in cases:
            with self.subTest(name):
                r = configure(self.plugin, os.path.join(ARGS.work, "refused-build"), *options)
                self.assertNotEqual(0, r.returncode)
                # CMake wraps its messages: compare with the line breaks undone.
                self.assertIn(says, " ".join(r.stderr.decode(errors="replace").split()))


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    for option in ("--repo", "--orvc", "--wine-run", "--objdump", "--cxx", "--work"):
        parser.add_argument(option, required=True)
    ARGS, rest = parser.parse_known_args()
    ARGS.work = os.path.abspath(ARGS.work)
    unittest.main(argv=[sys.argv[0], "-v"] + rest)


if __name__ == "__main__":
    main()
