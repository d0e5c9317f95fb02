"""Scenario "startup_failures": games that cannot start, one short run each:
main.ac missing or damaged, an imported plug-in DLL that is missing, that
refuses to load, or whose registration fails. Each must show the load-error
box on the game's window, end with exit code 0 once it is answered, leave no
window behind, never run the script or hand out the plug-in manager, and
release the DLLs that did load (UninitializeScript, then release, last
loaded first)."""

from pathlib import Path

from harness import dialogs
from harness.game import Game, GameFolder

LOAD_ERROR = "スクリプトのロード中にエラーが発生しました"
DAMAGED_LINE = "CScriptEngine : main.ac : プログラムファイルが壊れています\r\n".encode("cp932")
SOURCE = Path(__file__).with_suffix(".orv").read_text(encoding="utf-8")


def damaged_program(env):
    """A real main.ac cut in half."""
    folder = GameFolder(env, "startup-damaged-source")
    folder.compile("function main() {\n    return 0;\n}\n")
    data = (folder.path / "main.ac").read_bytes()
    return data[:len(data) // 2]


class Case:
    def __init__(self, name, dlls=(), middle=None, log=(), debug_has=None, debug_lacks=None):
        self.name = name
        self.dlls = list(dlls)
        self.middle = middle          # the DLL put in the middle; None: no program compiled
        self.log = list(log)          # the whole expected probe log
        self.debug_has = debug_has    # bytes that debug.txt must hold
        self.debug_lacks = debug_lacks  # bytes that it must not hold


CASES = [
    Case("main.ac missing", debug_lacks=b"main.ac"),
    Case("main.ac damaged", debug_has=DAMAGED_LINE),
    Case("imported DLL missing", ["e2e_a.dll", "e2e_b.dll"], "e2e_missing.dll",
         ["register e2e_a.dll", "UninitializeScript e2e_a.dll", "release e2e_a.dll"]),
    Case("imported DLL refuses to load", ["e2e_a.dll", "e2e_noload.dll", "e2e_b.dll"], "e2e_noload.dll",
         ["register e2e_a.dll", "refuse-load e2e_noload.dll", "UninitializeScript e2e_a.dll", "release e2e_a.dll"]),
    Case("imported DLL fails to register", ["e2e_a.dll", "e2e_badreg.dll", "e2e_b.dll"], "e2e_badreg.dll",
         ["register e2e_a.dll", "register e2e_badreg.dll", "UninitializeScript e2e_badreg.dll",
          "UninitializeScript e2e_a.dll", "release e2e_badreg.dll", "release e2e_a.dll"]),
]


def run(env, checks):
    for number, case in enumerate(CASES, start=1):
        folder = GameFolder(env, f"startup-{number}")
        folder.add_dlls(*case.dlls)
        if case.middle is not None:
            # A plug-in that is missing or fails is the point: orvc's check
            # of the names would refuse the program.
            folder.compile(SOURCE.replace("@MIDDLE@", case.middle), check_names=False)
        if case.name == "main.ac damaged":
            folder.write("main.ac", damaged_program(env))
        run_case(env, checks, case, folder)


def run_case(env, checks, case, folder):
    name = case.name
    with Game(folder) as game:
        box = dialogs.probe(env, folder.path, press="ok", timeout=120)
        if not checks.check(box is not None, f"{name}: the load-error box is shown", game.process.text()[-2000:]):
            return
        checks.equal((box["caption"], box["text"], box["button_ids"]), ("", LOAD_ERROR, [1]),
                     f"{name}: empty caption, \"{LOAD_ERROR}\", OK only")
        checks.check(box["owned"], f"{name}: the box belongs to the game's window")
        code = game.wait_exit(120)
        checks.equal(code, 0, f"{name}: the game ends with exit code 0 after OK")
    # A DLL's own start-up code may log its release when its loading fails:
    # that is the DLL's business, not the engine's.
    log = [line for line in folder.probe_lines() if line != "release e2e_noload.dll"]
    checks.equal(log, case.log, f"{name}: no script function ran, no plug-in got the manager, "
                                "the loaded DLLs were released last first")
    debug = folder.debug_log()
    if case.debug_has is not None:
        checks.check(case.debug_has in debug, f"{name}: debug.txt says why",
                     debug.decode("cp932", "replace"))
    if case.debug_lacks is not None:
        checks.check(case.debug_lacks not in debug, f"{name}: debug.txt has nothing about it",
                     debug.decode("cp932", "replace"))
