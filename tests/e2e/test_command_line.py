"""The command line end to end: each command tail against the bytes that the
run writes into a small archive whose map holds base indexes on both sides
of every range border; the help screens; the manual page."""

import os
import re
import shutil
import subprocess
import unittest

import compare
import support
from support import BUILD
from pass_fixture import PROBE_LINES, UNTOUCHED, SpriteArchive, fatal_screen, pass_run

BASES = [50, 109, 110, 111, 112, 115, 120, 127, 128, 130, 131]
HELP_LINES = (
    "",
    "Command line parameters",
    "",
    "R                    = Reset to original colors",
    "C [A|P|S] [nnn nnn]  = Camouflage",
    "                       [A]ll, [P]artial, or [S]uit coverage",
    "                       nnn nnn primary and secondary colors",
    "nnn [A|P|S]          = set [A]ll, [P]artial, or [S]uit to color nnn",
    "",
)
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def reset():
    return list(BASES)


def colour(value, coverage):
    return [value if support.takes_new_color(coverage, b) else b for b in BASES]


def camouflage(coverage, primary, secondary):
    # The first pixel takes the secondary colour; every pixel uses a turn.
    turns = [secondary if i % 2 == 0 else primary for i in range(len(BASES))]
    return [t if support.takes_new_color(coverage, b) else b for t, b in zip(turns, BASES)]


# (command tail, the pixel bytes afterwards, or the fatal message)
CASES = [
    ("r", reset()),
    ("R", reset()),
    ("Reset 12", reset()),
    ("c", camouflage("All", 3, 0)),
    ("C A 10 20", camouflage("All", 10, 20)),
    ("c p 12 200", camouflage("Partial", 12, 200)),
    ("C S 10 20", camouflage("Suit", 10, 20)),
    ("C 10 20", camouflage("All", 3, 0)),
    ("C 10 20 30", camouflage("All", 20, 30)),
    ("C A 2.5 7", camouflage("All", 2, 7)),
    ("C S 1 2 3", camouflage("Suit", 1, 23)),
    # Colours 0 and 1020: the second is no byte.
    ("C  A 10 20", "Illegal function call"),
    ("C A  10 20", "Illegal function call"),
    ("C  A 1 20", camouflage("All", 0, 120)),
    ("C SPARE", camouflage("Suit", 3, 0)),
    ("C PA", camouflage("Partial", 3, 0)),
    ("CAMO 1 2", camouflage("All", 3, 0)),
    ("C P", camouflage("Partial", 3, 0)),
    ("C A &HF 9", camouflage("All", 15, 9)),
    ("12", colour(12, "Suit")),
    ("12 a", colour(12, "All")),
    ("12   P", colour(12, "Partial")),
    ("12 S", colour(12, "Suit")),
    ("12 ALL", colour(12, "Suit")),
    ("12 A B", colour(12, "Suit")),
    ("1 2 A", colour(12, "Suit")),
    ("A", colour(0, "Suit")),
    ("&HFF P", colour(255, "Partial")),
    ("12.5", colour(12, "Suit")),
    ("13.5", colour(14, "Suit")),
    ("0 A", colour(0, "All")),
    ("255 A", colour(255, "All")),
    ("300", "Illegal function call"),
    ("-5", "Illegal function call"),
    ("256 P", "Illegal function call"),
    ("40000", "Overflow"),
    ("1E400", "Overflow"),
    ("C A 1 1E39", "Overflow"),
    ("1.5%", "Type mismatch"),
]


class CommandTails(compare.Case):

    def test_bytes_written_by_each_command_tail(self):
        archive = SpriteArchive(len(BASES))
        play_dat = support.pixel_map(archive.records(BASES))
        for tail, expected in CASES:
            with self.subTest(tail=tail), support.Scratch() as scratch:
                result, after = pass_run(scratch, archive, play_dat, [tail])
                if isinstance(expected, list):
                    self.assertEqual(result.returncode, 0, result.stdout)
                    self.assertEqual(archive.written(after), expected)
                    self.assertIn(b"Done!", result.stdout)
                else:
                    self.assertEqual(result.returncode, 2, result.stdout)
                    self.assertIn(fatal_screen(expected), result.stdout)
                    self.assertSameBytes(after, archive.data)

    def test_number_failures_end_the_run_before_the_farewell(self):
        archive = SpriteArchive(len(BASES))
        for tail in ["40000", "1E400", "1.5%", "C A 1 1E39"]:
            with self.subTest(tail=tail), support.Scratch() as scratch:
                result, _ = pass_run(scratch, archive, b"", [tail])
                self.assertNotIn(b"Thanks for using", result.stdout)
                self.assertNotIn(b"WORKING", result.stdout)

    def test_words_of_the_shell_are_joined_by_one_blank(self):
        archive = SpriteArchive(len(BASES))
        play_dat = support.pixel_map(archive.records(BASES))
        with support.Scratch() as scratch:
            result, after = pass_run(scratch, archive, play_dat, ["C", "S", "10", "20"])
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertEqual(archive.written(after), camouflage("Suit", 10, 20))


class Help(compare.Case):

    def test_help_form(self):
        archive = SpriteArchive(len(BASES))
        play_dat = support.pixel_map(archive.records(BASES))
        for tail in ["?", "?anything", "? R"]:
            with self.subTest(tail=tail), support.Scratch() as scratch:
                result, after = pass_run(scratch, archive, play_dat, [tail])
                self.assertEqual(result.returncode, 0, result.stdout)
                self.assertEqual(result.stdout, support.crlf(*PROBE_LINES, *HELP_LINES))
                self.assertSameBytes(after, archive.data)
                self.assertEqual(archive.written(after), [UNTOUCHED] * len(BASES))

    def test_help_form_without_an_archive_gives_the_probe_lines(self):
        with support.Scratch() as scratch:
            result = support.run(scratch, ["?"])
            self.assertEqual(os.listdir(scratch.path), [])
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertEqual(result.stdout, support.crlf("Cannot find Doom.Wad or Doom2.Wad", ""))

    def test_unix_options_answer_at_once(self):
        help_text = "".join(line + "\n" for line in HELP_LINES).encode()
        cases = [(["--help"], help_text), (["-h"], help_text),
                 (["--version"], b"huevox2 2.0.0\n")]
        archive = SpriteArchive(len(BASES))
        for args, expected in cases:
            with self.subTest(args=args), support.Scratch() as scratch:
                # No probe: the same answer with and without an archive.
                result = support.run(scratch, args)
                self.assertEqual((result.returncode, result.stdout), (0, expected))
                result, after = pass_run(scratch, archive, b"", args)
                self.assertEqual((result.returncode, result.stdout), (0, expected))
                self.assertSameBytes(after, archive.data)

    def test_an_option_among_other_words_is_part_of_the_tail(self):
        # Only a lone --help is the option; otherwise the tail is a colour form.
        archive = SpriteArchive(len(BASES))
        play_dat = support.pixel_map(archive.records(BASES))
        with support.Scratch() as scratch:
            result, after = pass_run(scratch, archive, play_dat, ["12", "--help"])
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertEqual(archive.written(after), colour(12, "Suit"))


class ManualPage(compare.Case):

    def test_the_built_pages_are_dated_from_the_changelog(self):
        with open(os.path.join(ROOT, "debian", "changelog")) as f:
            trailer = next(line for line in f if line.startswith(" -- "))
        day, month, year = re.search(r"(\d+) ([A-Z][a-z]{2}) (\d{4})", trailer).groups()
        months = "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec".split()
        date = f"{year}-{months.index(month) + 1:02d}-{int(day):02d}"
        for page in ("huevox2.6", "huevox2-map.6"):
            with open(os.path.join(BUILD, "man", page)) as f:
                self.assertRegex(f.readline(), rf'^\.TH \S+ 6 "{date}" ')

    def test_groff_finds_nothing_to_warn_about(self):
        if shutil.which("groff") is None:
            self.skipTest("groff is not installed; skipping")
        page = os.path.join(ROOT, "docs", "huevox2.6")
        result = subprocess.run(["groff", "-man", "-ww", "-z", page], stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, b"")
        self.assertEqual(result.stdout, b"")


if __name__ == "__main__":
    unittest.main()
