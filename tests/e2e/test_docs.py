"""What the README and the manual pages say that the programs print and how
they end, checked against the programs: each case quotes the words of a
document as a reader sees them (markup taken away) and makes the run that
they describe, so that a text and the program cannot part ways unnoticed."""

import os
import re
import subprocess
import time
import unittest

import compare
import support
from support import Scratch, run

ROOT = os.path.join(os.path.dirname(__file__), "..", "..")
COLUMNS = [[(0, [250] * 4)], [(2, [250] * 4)], [(1, [250] * 3)]]


def plain(name):
    """A document's text as it reads: troff requests and font changes
    dropped from a manual page, every run of blanks and line ends one blank."""
    with open(os.path.join(ROOT, name), encoding="utf-8") as f:
        text = f.read()
    if name.endswith(".6"):
        lines = []
        for line in text.split("\n"):
            if line.startswith('.\\"'):
                continue
            if line.startswith("."):
                line = line.split(" ", 1)[1].replace('"', "") if " " in line else ""
            lines.append(line)
        text = "\n".join(lines)
        for escape, character in ((r"\-", "-"), (r"\(aq", "'"), (r"\(em", "\u2014"),
                                  (r"\('e", "\u00e9")):
            text = text.replace(escape, character)
        text = re.sub(r"\\f[BIRP]", "", text)
    # The markers of the lists that scripts/generate-docs writes.
    text = re.sub(r"<!-- (?:generated: [a-z -]+|end generated) -->", "", text)
    return re.sub(r"\s+", " ", text)


def job(scratch, records=None):
    """doom.wad with a player sprite of 11 pixels (no palette), and a
    play.dat of its first `records` pixels (all of them by default)."""
    data, offsets = support.wad([("PLAYA1", support.picture(COLUMNS))], lead=b"\0" * 7)
    delta = offsets["PLAYA1"] - support.REFERENCE_ANCHOR
    pixels = support.pixel_offsets(offsets["PLAYA1"], COLUMNS)[:records]
    scratch.write("doom.wad", data)
    scratch.write("play.dat", support.pixel_map([(p + 1 - delta, 1) for p in pixels]))
    return data


def fatal(message):
    return re.compile(re.escape(message).encode() + rb" in module HUEVOX2X at address ")


class Documents(compare.Case):
    def setUp(self):
        self.scratch = Scratch()
        self.addCleanup(self.scratch.close)

    def assertSays(self, document, words):
        self.assertIn(words, plain(document), f"{document} no longer says this")

    def assertEnds(self, result, status, said):
        out = result.stdout + result.stderr
        self.assertEqual(result.returncode, status, out)
        if isinstance(said, re.Pattern):
            self.assertRegex(out, said)
        else:
            self.assertIn(said.encode(), out)

    def test_command_line_colours_out_of_range(self):
        self.assertSays("docs/huevox2.6", "one that, rounded, lies outside that range ends the "
                        "run before anything is written: with Overflow when it lies beyond "
                        "-32768 to 32767 (such as 40000), else with Illegal function call "
                        "(such as 300).")
        for words, message in (("40000", "Overflow"), ("300", "Illegal function call")):
            with self.subTest(words):
                original = job(self.scratch)
                self.assertEnds(run(self.scratch, [words]), 2, fatal(message))
                self.assertSameBytes(self.scratch.read("doom.wad"), original)

    def test_colour_answer_too_large(self):
        self.assertSays("docs/huevox2.6", "An answer too large to be held ends the run with "
                        "Overflow instead: beyond -32768 to 32767 at the colour question (such "
                        "as 40000)")
        job(self.scratch)
        self.assertEnds(run(self.scratch, stdin=b"n\nn\n40000\n"), 2, fatal("Overflow"))

    def test_no_archive(self):
        self.assertSays("docs/huevox2.6", "The run ended without patching for a reason it "
                        "printed: no archive,")
        self.assertEnds(run(self.scratch), 1, "Cannot find Doom.Wad or Doom2.Wad")

    def test_archive_cut_short_while_a_question_waits(self):
        self.assertSays("README.md", "Where an archive cut short or replaced while the "
                        "program waits at a question no longer fits the map, the run says "
                        "\"play.dat does not fit \u2026\" (and which record, where one is to "
                        "blame), writes nothing and ends with exit status 1.")
        job(self.scratch)
        process = subprocess.Popen([support.HUEVOX2], cwd=self.scratch.path,
                                   stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, start_new_session=True)
        seen = b""
        deadline = time.monotonic() + 20 * support.WAIT_SCALE
        while b"reset colors?" not in seen:
            self.assertLess(time.monotonic(), deadline, seen)
            chunk = os.read(process.stdout.fileno(), 4096)
            self.assertTrue(chunk, seen)
            seen += chunk
        os.truncate(self.scratch.file("doom.wad"), 20)  # inside the sprite
        out, err = process.communicate(b"y", timeout=30)
        result = subprocess.CompletedProcess(process.args, process.returncode, seen + out, err)
        self.assertEnds(result, 1, "play.dat does not fit Doom.Wad:")
        self.assertNotIn(b"Done!", result.stdout)
        self.assertEqual(len(self.scratch.read("doom.wad")), 20)

    def test_palette_without_a_palette(self):
        self.assertSays("docs/huevox2-map.6",
                        "An archive without a whole PLAYPAL is refused with exit status 1.")
        job(self.scratch)
        self.assertEnds(support.mapper(self.scratch, "palette"), 1, "no PLAYPAL")
        self.assertFalse(self.scratch.exists("palette.png"))

    def test_check_of_a_map_cut_short(self):
        self.assertSays("docs/huevox2-map.6", "A map that fits but leaves out player sprite "
                        "pixels that a record could name (a map cut short, say) gets a warning "
                        "and exit status 1")
        job(self.scratch, records=10)
        self.assertEnds(support.mapper(self.scratch, "check"), 1, "Warning: player sprite pixels")
        job(self.scratch)
        self.assertEqual(support.mapper(self.scratch, "check").returncode, 0)

    def test_file_not_found_is_a_missing_map_that_init_or_make_mends(self):
        self.assertSays("README.md", "`File not found in module HUEVOX2X at address \u2026` (exit "
                        "status 2) means that `huevox2` found the archive but no `play.dat` "
                        "beside it")
        job(self.scratch)
        os.remove(self.scratch.file("play.dat"))
        self.assertEnds(run(self.scratch, ["C", "S", "176", "200"]), 2, fatal("File not found"))
        self.assertSays("README.md", "in a folder that already has the archive, `huevox2-map "
                        "make` writes the map.")
        self.assertEqual(support.mapper(self.scratch, "make").returncode, 0)
        self.assertEnds(run(self.scratch, ["C", "S", "1", "2"]), 0, "Done!")

    def test_the_warning_of_a_colour_the_palette_cannot_give(self):
        self.assertSays("README.md", "(\"warning: this palette has no cyan; the suit will be "
                        "dark grey, grey, black and dark green\")")
        freedoom = support.freedoom("freedoom2.wad")
        with open(freedoom, "rb") as f:
            self.scratch.write("doom2.wad", f.read())
        self.assertEnds(support.mapper(self.scratch, "paint", "cyan", "--table"), 0,
                        "warning: this palette has no cyan; the suit will be dark grey, grey, "
                        "black and dark green\n")

if __name__ == "__main__":
    unittest.main()
