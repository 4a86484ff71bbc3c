"""The words that huevox2-map tells a user to type, typed: each piece of
advice is taken from the program's own text, in this system's quotes, run as
the system's shell takes a typed line (sh on POSIX systems, cmd on
Windows), and gives what the advice promises."""

import os
import re
import shutil
import subprocess
import unittest

import support
from support import Scratch

WINDOWS = support.PROGRAM_SUFFIX == ".exe"
QUOTE = '"' if WINDOWS else "'"
QUOTED = re.compile(re.escape(QUOTE) + "([^" + re.escape(QUOTE) + "]*)" + re.escape(QUOTE))


def windows_name(path):
    """A Linux name as a program under Wine names it (on Wine's Z: drive)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def shell(scratch, line, env=None):
    """Runs `line` in the scratch folder as the system's shell takes it
    typed, with the built programs first on the PATH; the CompletedProcess
    (output as text, standard error after standard output)."""
    full_env = dict(os.environ)
    full_env.update(env or {})
    build = os.path.abspath(support.BUILD)
    if WINDOWS:
        # A batch of that one line: cmd reads it by the rules of a typed one
        # (quotes, blanks, carets), and it ends with its status.
        batch = scratch.file("advice.bat")
        with open(batch, "w", newline="") as f:
            f.write(f"@echo off\r\nset PATH={windows_name(build)};%PATH%\r\n{line}\r\n"
                    "exit /b %errorlevel%\r\n")
        command = [support.PROGRAM_PREFIX, "cmd", "/c", windows_name(batch)]
    else:
        full_env["PATH"] = build + os.pathsep + full_env.get("PATH", "/usr/bin:/bin")
        command = ["sh", "-c", line]
    result = subprocess.run(command, cwd=scratch.path, env=full_env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    result.stdout = result.stdout.decode("utf-8", "replace").replace("\r\n", "\n")
    if WINDOWS:
        os.remove(batch)
    return result


def advice(text, before):
    """The quoted words in `text` right after `before`."""
    found = re.search(re.escape(before) + QUOTED.pattern, text)
    if found is None:
        raise AssertionError(f"no advice after {before!r} in:\n{text}")
    return found[1]


class Advice(unittest.TestCase):
    def setUp(self):
        self.scratch = Scratch()
        self.addCleanup(self.scratch.close)
        self.original = support.freedoom("freedoom2.wad")
        with open(self.original, "rb") as f:
            self.original_bytes = f.read()

    def folder(self, name, archive=True, mapped=True):
        """A folder of the scratch, with a copy of Freedoom 2 and its map."""
        here = Scratch.__new__(Scratch)
        here.path = self.scratch.file(name)
        os.mkdir(here.path)
        if archive:
            shutil.copyfile(self.original, here.file("doom2.wad"))
        if mapped:
            made = support.mapper(here, "make")
            self.assertEqual(made.returncode, 0, made.stderr)
        return here

    def say(self, here, *args, env=None):
        result = support.mapper(here, *args, env=env)
        return (result.stdout + result.stderr).decode("utf-8").replace("\r\n", "\n")

    def assertRuns(self, here, line, env=None):
        result = shell(here, line, env)
        self.assertEqual(result.returncode, 0, f"{line}\n{result.stdout}")
        return result.stdout

    def test_words_for_huevox2_read_as_the_advice_says(self):
        here = self.folder("words", archive=False, mapped=False)
        cases = (
            (["C", "176", "200"], "; type ", "camouflage", "colour 176 and colour 200"),
            (["S", "176"], "the number comes first: type ", "one colour", "in colour 176"),
            (["red"], "takes colours by number (", "one colour", "in colour 176"),
            (["R", "S"], "for a reset ", "a reset", None),
        )
        for words, before, reading, colours in cases:
            with self.subTest(" ".join(words)):
                typed = advice(self.say(here, "explain", *words), before)
                read = self.assertRuns(here, f"huevox2-map explain {QUOTE}{typed}{QUOTE}")
                self.assertNotIn("Warning", read)
                self.assertIn(reading, read)
                if colours:
                    self.assertIn(colours, read)
                # The reading names the words as they are typed, too.
                header = read.split("\n")[0]
                self.assertEqual(header, f"huevox2 {QUOTE}{typed}{QUOTE} reads:")

    def test_commands_for_help_run_as_the_advice_says(self):
        here = self.folder("help")
        said = self.say(here, "explain", "--", "--hlep")
        for before in ("; type ", " or "):
            with self.subTest(before):
                self.assertIn("Command line parameters",
                              self.assertRuns(here, advice(said, before)))
        refused = self.say(here, "show", "--no-such-option")
        self.assertIn("Usage: huevox2-map", self.assertRuns(here, advice(refused, "Try ")))

    def test_the_help_quotes_its_words_to_type_by_the_systems_rule(self):
        here = self.folder("usage", archive=False, mapped=False)
        text = self.say(here, "--help")
        for form in ("--as QWORDSQ", "--paint QCOLOURSQ", "explain QWORDSQ", "Qhuevox2 RQ",
                     "as Qhuevox2 WORDSQ", "QC S 176 200Q"):
            with self.subTest(form):
                self.assertIn(form.replace("Q", QUOTE), text)
        other = "'" if WINDOWS else '"'
        for line in text.split("\n"):
            self.assertNotRegex(line, r"(^|[^A-Za-z])" + re.escape(other) + r"[A-Za-z-]",
                                "a quote of the other system's")

    def test_a_run_left_as_shown_is_the_run_the_advice_names(self):
        here = self.folder("shown")
        said = self.say(here, "show", "--as", "C S 176 200")
        self.assertTrue(here.exists("sprites.png"), said)
        run = advice(said, ", as ")
        self.assertIn("Done!", self.assertRuns(here, run))
        after = support.mapper(here, "show", "-o", "after.png")
        self.assertEqual(after.returncode, 0, after.stderr)
        self.assertEqual(here.read("after.png"), here.read("sprites.png"))
        # pwad's note names the same run, and the DOS engine's way.
        pwad = self.say(here, "pwad", "-o", "m.wad", "--as", "C S 176 200", "--force")
        self.assertEqual(advice(pwad, ", as "), run)
        self.assertIn(f"merge them into the archive, {QUOTE}deutex -merge m.wad{QUOTE} (on a copy)",
                      pwad)

    def test_paint_names_its_undoing_and_what_it_needs(self):
        # The undoing.
        here = self.folder("painted")
        said = self.say(here, "paint", "red")
        self.assertNotEqual(here.read("doom2.wad"), self.original_bytes, said)
        self.assertRuns(here, advice(said, "; "))
        self.assertEqual(here.read("doom2.wad"), self.original_bytes)
        # No map: make it.
        unmapped = self.folder("unmapped", mapped=False)
        self.assertRuns(unmapped, advice(self.say(unmapped, "paint", "red"), "make it with "))
        self.assertTrue(unmapped.exists("play.dat"))
        # No archive: init takes one.
        games = self.folder("games", mapped=False)
        empty = self.folder("empty", archive=False, mapped=False)
        env = support.game_places(self.scratch.file("places"), HUEVOX2_FREEDOOM_DIR=(
            windows_name(games.path) if WINDOWS else games.path))
        self.assertRuns(empty, advice(self.say(empty, "paint", "red"), "(try "), env=env)
        self.assertEqual(empty.read("doom2.wad"), self.original_bytes)

    def test_init_names_how_to_take_another_archive(self):
        games = self.folder("games", mapped=False)
        shutil.copyfile(support.freedoom("freedoom1.wad"), games.file("freedoom1.wad"))
        env = support.game_places(self.scratch.file("places"), HUEVOX2_FREEDOOM_DIR=(
            windows_name(games.path) if WINDOWS else games.path))
        empty = self.folder("empty", archive=False, mapped=False)
        listed = self.say(empty, "init", "--list", env=env)
        second = re.search(r"^  2\. (.*)$", listed, re.M)[1]
        take = advice(listed, "init takes the first; ")
        self.assertIn("ARCHIVE", take)
        self.assertRuns(empty, take.replace("ARCHIVE", second), env=env)
        self.assertTrue(empty.exists("doom.wad"))
        # init without a name says both ways.
        other = self.folder("other", archive=False, mapped=False)
        taken = self.say(other, "init", env=env)
        self.assertIn("Found 2 game archives", taken)
        self.assertIn(second, self.assertRuns(other, advice(taken, ".\n"), env=env))


if __name__ == "__main__":
    unittest.main()
