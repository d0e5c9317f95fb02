#!/usr/bin/env python3
"""The Wine runner shows the Windows tools' Shift-JIS messages in the
terminal's encoding, and leaves redirected output byte for byte.

    terminal_encoding_test.py WINE_RUN ORVC_EXE WORK_DIR

orvc.exe compiles a source with a mistake at file scope; its message is
Japanese. Run on a pseudo-terminal in a UTF-8 locale, the runner must show
the message in UTF-8; redirected to files, the same run must give the exact
Shift-JIS bytes the tool wrote.
"""
import os
import pty
import subprocess
import sys

MESSAGE = "ファイルスコープに意味不明の文字がある"


def run_on_terminal(command, env):
    """Everything the command writes to its terminal (stdout and stderr)."""
    pid, fd = pty.fork()
    if pid == 0:
        os.execvpe(command[0], command, env)
    chunks = []
    while True:
        try:
            data = os.read(fd, 65536)
        except OSError:
            break
        if not data:
            break
        chunks.append(data)
    os.waitpid(pid, 0)
    os.close(fd)
    return b"".join(chunks)


def main():
    wine_run, orvc, work = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    source = os.path.join(work, "bad.orv")
    with open(source, "wb") as f:
        f.write(b"@\nfunction main() { return 0; }\n")
    env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
    command = [wine_run, orvc, "compile", source]

    sjis = MESSAGE.encode("cp932")
    utf8 = MESSAGE.encode("utf-8")
    failures = []

    shown = run_on_terminal(command, env)
    if utf8 not in shown:
        failures.append("on a terminal the message is not shown in UTF-8:\n%r" % shown)
    if sjis in shown:
        failures.append("on a terminal the Shift-JIS bytes reached the terminal as they are")

    redirected = subprocess.run(command, env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)
    both = redirected.stdout + redirected.stderr
    if sjis not in both:
        failures.append("redirected, the output lost the tool's Shift-JIS bytes:\n%r" % both)
    if utf8 in both:
        failures.append("redirected, the output was converted")
    if redirected.returncode == 0:
        failures.append("orvc compile of a wrong source exited with 0")

    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
