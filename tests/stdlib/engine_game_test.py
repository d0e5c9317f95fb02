#!/usr/bin/env python3
"""orvstd.dll inside the real engine under Wine.

A game that uses every namespace of the standard library (Math, Random,
Time, Text, Save, Debug) is made into a game folder with `orvc build`, which
must ship orvstd.dll from beside orvc.exe, and played twice with Orvane.exe:
the second run reads the save the first one wrote in the user's
application-data folder. Debug::Print lines reach standard output and
debug.txt. The same program under `orvc run` (no engine) gets a "not ready"
code from Time only, with one warning on standard error.

usage: engine_game_test.py --bin DIR --wine-run wine-run.sh --work DIR
"""
import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import unittest

ARGS = None
GAME = "OrvaneStdlibEngineTest"
NOT_READY = "Time::Millis : プラグインマネージャがまだ渡されていません".encode("cp932")

PROGRAM = r"""importDll "orvstd.dll"
import "std.orv"

int frames, runs, got, ms, t[7], line[16], num[4];

function main() {
    Save::SetGame("%s");
    got = Save::ReadNumbers("runs", &runs, 1);
    Debug::PrintNumber("read runs", got);
    runs += 1;
    Debug::PrintNumber("write", Save::WriteNumbers("runs", &runs, 1));
    Debug::PrintNumber("runs", runs);
    Debug::PrintNumber("sin", Math::Sin(MATH_RIGHT));
    Debug::PrintNumber("atan2", Math::Atan2(5, 5));
    Debug::PrintNumber("distance", Math::Distance(6, -8));
    Random::Seed(RANDOM_SHARED, 42);
    Debug::PrintNumber("random", Random::Next(RANDOM_SHARED));
    Debug::PrintNumber("dice", Random::Range(RANDOM_SHARED, 1, 6));
    Text::Copy(&line[0], 64, "score ");
    Text::FromNumber(&num[0], 16, 1200, 6, TEXT_ZERO_PAD);
    Text::Append(&line[0], 64, &num[0]);
    Debug::Print(&line[0]);
    Debug::PrintNumber("local", Time::Local(&t[0], TIME_FIELDS));
    Debug::PrintNumber("year", t[TIME_YEAR]);
    while (frames < 30) {
        frames += 1;
        suspend;
    }
    ms = Time::Millis();
    Debug::PrintNumber("millis", ms);
    Debug::PrintNumber("frame", Time::Frame());
    Debug::Assert(frames == 30, "never shown");
    return 0;
}
""" % GAME


def xoshiro_first(seed):
    """The first Random::Next of a seed, from the published algorithms:
    splitmix64 seeding, then xoshiro128** and its high 31 bits."""
    m64, m32 = (1 << 64) - 1, (1 << 32) - 1
    state, words = seed & m32, []
    for _ in range(2):
        state = (state + 0x9E3779B97F4A7C15) & m64
        z = state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & m64
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & m64
        z ^= z >> 31
        words += [z & m32, z >> 32]
    s1 = words[1]
    x = (s1 * 5) & m32
    return ((((x << 7) | (x >> 25)) & m32) * 9 & m32) >> 1


def wine(program, *args, cwd, limit=300):
    env = dict(os.environ, ORV_WINE_TIMEOUT=str(limit))
    return subprocess.run([ARGS.wine_run, program, *args], cwd=cwd, env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=limit + 120)


def lines(data):
    return [line.rstrip(b"\r") for line in data.split(b"\n") if line.rstrip(b"\r")]


def save_folders():
    prefix = os.environ["WINEPREFIX"]
    return glob.glob(os.path.join(prefix, "drive_c", "users", "*", "AppData", "Roaming", "Orvane", GAME))


class StdlibInTheEngine(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.src = os.path.join(ARGS.work, "game-src")
        shutil.rmtree(cls.src, ignore_errors=True)
        os.makedirs(cls.src)
        with open(os.path.join(cls.src, "main.orv"), "w", encoding="ascii") as f:
            f.write(PROGRAM)
        shutil.copy(os.path.join(ARGS.bin, "std.orv"), cls.src)

    def common_lines(self, got):
        self.assertEqual([b"sin 4096", b"atan2 512", b"distance 10", b"random %d" % xoshiro_first(42)], got[3:7])
        self.assertRegex(got[7], rb"^dice [1-6]$")
        self.assertEqual(b"score 001200", got[8])
        self.assertEqual(b"local 7", got[9])
        self.assertRegex(got[10], rb"^year 20\d\d$")

    def test_a_built_game_plays_twice_and_keeps_its_save(self):
        for folder in save_folders():
            shutil.rmtree(folder)
        out = os.path.join(ARGS.work, "game")
        shutil.rmtree(out, ignore_errors=True)
        built = wine(os.path.join(ARGS.bin, "orvc.exe"), "build", self.src, out, cwd=ARGS.work)
        self.assertEqual(0, built.returncode, built.stdout + built.stderr)
        self.assertEqual(["Orvane.exe", "main.ac", "main.acd", "orvstd.dll"], sorted(os.listdir(out)),
                         "orvc build ships orvstd.dll from beside orvc.exe, and not std.orv")

        for run in (1, 2):
            r = wine(os.path.join(out, "Orvane.exe"), cwd=out)
            self.assertEqual(0, r.returncode, r.stdout + r.stderr)
            got = lines(r.stdout)
            self.assertEqual(13, len(got), got)
            self.assertEqual([b"read runs %d" % (-6 if run == 1 else 1), b"write 0", b"runs %d" % run], got[:3])
            self.common_lines(got)
            ms = re.fullmatch(rb"millis (\d+)", got[11])
            frame = re.fullmatch(rb"frame (\d+)", got[12])
            self.assertTrue(ms and frame, got[11:13])
            # 30 frames at 60 a second: about half a second of game time,
            # and the frame number of that time.
            self.assertTrue(400 <= int(ms.group(1)) < 120000, got[11])
            self.assertEqual((int(ms.group(1)) * 60 + 500) // 1000, int(frame.group(1)))
            # (Wine's sound output may talk on standard error without a sound card.)
            self.assertNotIn(b"WARNING", r.stderr, "no warnings")

        with open(os.path.join(out, "debug.txt"), "rb") as f:
            log = lines(f.read())
        self.assertIn(b"runs 1", log)
        self.assertIn(b"runs 2", log)
        self.assertIn(b"score 001200", log)
        folders = save_folders()
        self.assertEqual(1, len(folders), "the save lies in the user's application data")
        self.assertEqual(["runs.sav"], os.listdir(folders[0]), "no temporary left beside it")
        with open(os.path.join(folders[0], "runs.sav"), "rb") as f:
            data = f.read()
        self.assertEqual(b"OSAV\x01\x04\x00\x00\x00\x02\x00\x00\x00", data[:13])

    def test_without_the_engine_only_time_is_not_ready(self):
        r = wine(os.path.join(ARGS.bin, "orvc.exe"), "run", "main.orv", cwd=self.src)
        self.assertEqual(0, r.returncode, r.stdout + r.stderr)
        got = lines(r.stdout)
        self.common_lines(got)
        self.assertEqual([b"millis -5", b"frame -5"], got[11:13])
        self.assertEqual([b"WARNING: " + NOT_READY], lines(r.stderr))


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    for option in ("--bin", "--wine-run", "--work"):
        parser.add_argument(option, required=True)
    ARGS, rest = parser.parse_known_args()
    ARGS.work = os.path.abspath(ARGS.work)
    unittest.main(argv=[sys.argv[0], "-v"] + rest)


if __name__ == "__main__":
    main()
