"""The archive probe, seen from outside: which archive is used, what each
outcome prints through a pipe, and its exit status."""

import os
import re
import shutil
import unittest

import compare
from support import Scratch, crlf, freedoom, picture, raw_wad, run, wad
from spine_fixtures import COLUMNS, entry, map_bytes, map_for, sprite_archive

FOUND_DOOM = crlf("Bitmap PLAYA1 found in Doom.Wad", "Proceeding with update modifications")
FOUND_DOOM2 = crlf("Bitmap PLAYA1 found in Doom2.Wad", "Proceeding with update modifications")
NOT_IN_DOOM = crlf("Doom.Wad does not contain PLAYA1 bitmap",
                   "Huevox cannot change the colors in this file.", "")
NOT_IN_DOOM2 = crlf("Doom2.Wad does not contain PLAYA1 bitmap",
                    "Huevox cannot change the colors in this file.", "")
NEITHER = crlf("Cannot find Doom.Wad or Doom2.Wad", "")
BAD_RECORD = re.compile(
    rb"\r\nBad record number in module HUEVOX2X at address [0-9A-F]{4}:[0-9A-F]{4}\r\n")

# The help form of the command line ends the run right after the probe's
# lines, so a found archive shows as "found, then the help".
HELP = ["?"]


class Probe(compare.Case):
    def setUp(self):
        self.scratch = Scratch()
        self.addCleanup(self.scratch.close)

    def probe(self, files):
        """Writes `files` (name -> bytes, or None for a directory), runs the
        help form, and returns the result; the archives stay unchanged."""
        for name, data in files.items():
            if data is None:
                os.mkdir(self.scratch.file(name))
            else:
                self.scratch.write(name, data)
        result = run(self.scratch, HELP)
        for name, data in files.items():
            if data is not None:
                self.assertSameBytes(self.scratch.read(name), data, f"{name} changed")
        return result

    def assertFound(self, result, expected):
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertTrue(result.stdout.startswith(expected), result.stdout)
        self.assertIn(b"Command line parameters", result.stdout)

    def assertEnded(self, result, expected):
        self.assertEqual((result.returncode, result.stdout), (1, expected))
        self.assertEqual(result.stderr, b"")

    def test_found_in_each_archive(self):
        archive, _ = sprite_archive()
        self.assertFound(self.probe({"doom.wad": archive}), FOUND_DOOM)

    def test_found_in_the_second_archive(self):
        archive, _ = sprite_archive()
        self.assertFound(self.probe({"doom2.wad": archive}), FOUND_DOOM2)

    def test_names_in_capitals(self):
        archive, _ = sprite_archive()
        for name, expected in (("DOOM.WAD", FOUND_DOOM), ("Doom2.WAD", FOUND_DOOM2),
                               ("DOOM2.WAD", FOUND_DOOM2), ("Doom.Wad", FOUND_DOOM)):
            with self.subTest(name=name):
                with Scratch() as scratch:
                    scratch.write(name, archive)
                    result = run(scratch, HELP)
                    self.assertFound(result, expected)
                    self.assertEqual(sorted(os.listdir(scratch.path)), [name])

    def test_first_archive_wins_over_the_second(self):
        archive, _ = sprite_archive()
        self.assertFound(self.probe({"doom.wad": archive, "doom2.wad": archive}), FOUND_DOOM)

    def test_no_playa1_in_the_first_archive(self):
        lacking, _ = wad([("PLAYB1", picture(COLUMNS))])
        self.assertEnded(self.probe({"doom.wad": lacking}), NOT_IN_DOOM)

    def test_no_playa1_in_the_first_even_when_the_second_has_it(self):
        lacking, _ = wad([("PLAYB1", picture(COLUMNS))])
        archive, _ = sprite_archive()
        self.assertEnded(self.probe({"doom.wad": lacking, "doom2.wad": archive}), NOT_IN_DOOM)

    def test_no_playa1_in_the_second_archive(self):
        lacking, _ = wad([("PLAYB1", picture(COLUMNS))])
        self.assertEnded(self.probe({"Doom2.wad": lacking}), NOT_IN_DOOM2)

    def test_neither_archive(self):
        self.assertEnded(self.probe({"doom3.wad": b"IWAD", "doom.wa": b""}), NEITHER)
        self.assertEqual(sorted(os.listdir(self.scratch.path)), ["doom.wa", "doom3.wad"],
                         "nothing is created")

    def test_directory_named_like_the_archive_counts_as_absent(self):
        archive, _ = sprite_archive()
        self.assertFound(self.probe({"doom.wad": None, "doom2.wad": archive}), FOUND_DOOM2)

    def test_fifo_named_like_the_archive_counts_as_absent(self):
        # Opening a FIFO for reading would wait for a writer for ever.
        archive, _ = sprite_archive()
        os.mkfifo(self.scratch.file("doom.wad"))
        self.assertFound(self.probe({"doom2.wad": archive}), FOUND_DOOM2)

    def test_directories_only(self):
        self.assertEnded(self.probe({"doom.wad": None, "DOOM2.WAD": None}), NEITHER)

    def test_names_that_match_and_that_do_not(self):
        cases = [(b"PLAYA1XY", True), (b"PLAYA1\0\0", True), (b"PLAYA1\xff\x01", True),
                 (b"playa1\0\0", False), (b"PlayA1\0\0", False), (b"PLAYA\0\0\0", False),
                 (b"PLAYA2\0\0", False), (b"XPLAYA1\0", False)]
        for name, matches in cases:
            with self.subTest(name=name):
                body = entry(12, name)
                data = raw_wad(1, 12, body)
                with Scratch() as scratch:
                    scratch.write("doom.wad", data)
                    result = run(scratch, HELP)
                    if matches:
                        self.assertFound(result, FOUND_DOOM)
                    else:
                        self.assertEnded(result, NOT_IN_DOOM)

    def test_counts_of_zero_and_below_read_no_entry(self):
        body = entry(12, b"PLAYA1\0\0")
        for count in (0, -1, -2147483648):
            with self.subTest(count=count):
                with Scratch() as scratch:
                    scratch.write("doom.wad", raw_wad(count, 12, body))
                    self.assertEnded(run(scratch, HELP), NOT_IN_DOOM)

    def test_playa1_as_the_last_counted_entry_is_found_and_one_past_is_not(self):
        body = entry(0, b"PLAYB1\0\0") + entry(0, b"PLAYC1\0\0") + entry(12, b"PLAYA1\0\0")
        for count, found in ((3, True), (2, False)):
            with self.subTest(count=count):
                with Scratch() as scratch:
                    scratch.write("doom.wad", raw_wad(count, 12, body))
                    result = run(scratch, HELP)
                    if found:
                        self.assertFound(result, FOUND_DOOM)
                    else:
                        self.assertEnded(result, NOT_IN_DOOM)

    def test_short_files(self):
        for data in (b"", b"IWAD", b"IWAD\x01\x00", b"IWAD\x01\x00\x00\x00\x0c"):
            with self.subTest(length=len(data)):
                with Scratch() as scratch:
                    scratch.write("doom.wad", data)
                    self.assertEnded(run(scratch, HELP), NOT_IN_DOOM)

    def test_directory_that_ends_before_the_count(self):
        body = entry(12, b"PLAYB1\0\0") + entry(12, b"PLAY")  # the second is cut short
        self.assertEnded(self.probe({"doom.wad": raw_wad(1000, 12, body)}), NOT_IN_DOOM)

    def test_huge_count_ends_at_the_end_of_the_file(self):
        # Reading two thousand million zero entries would not finish within
        # the run's time limit.
        body = entry(12, b"PLAYB1\0\0")
        self.assertEnded(self.probe({"doom.wad": raw_wad(2147483647, 12, body)}), NOT_IN_DOOM)
        archive = raw_wad(2147483647, 12, body + entry(12, b"PLAYA1\0\0"))
        with Scratch() as scratch:
            scratch.write("doom.wad", archive)
            self.assertFound(run(scratch, HELP), FOUND_DOOM)

    def test_directory_offset_beyond_the_file(self):
        self.assertEnded(self.probe({"doom.wad": raw_wad(5, 1 << 30, b"")}), NOT_IN_DOOM)

    def test_directory_offsets_that_give_no_position_are_fatal(self):
        for offset in (-1, -2147483648, 2147483647):
            with self.subTest(offset=offset):
                with Scratch() as scratch:
                    scratch.write("doom.wad", raw_wad(1, offset, entry(12, b"PLAYA1\0\0")))
                    result = run(scratch, HELP)
                    self.assertEqual(result.returncode, 2, result.stdout)
                    self.assertRegex(result.stdout, rb"\A" + BAD_RECORD.pattern + rb"\Z")
                    self.assertNotIn(b"PLAYA1", result.stdout)
                    self.assertNotIn(b"Doom", result.stdout)

    def test_first_of_two_matching_entries_is_used(self):
        # Two copies of the sprite, both named PLAYA1. The map is recorded
        # for the first: if the second were taken, the pass would write the
        # second copy instead.
        archive, _ = wad([("PLAYA1", picture(COLUMNS)), ("PLAYA1", picture(COLUMNS))])
        first = 12
        second = first + len(picture(COLUMNS))
        self.scratch.write("doom.wad", archive)
        self.scratch.write("play.dat", map_bytes(archive, map_for(first)))
        result = run(self.scratch, ["255", "A"])
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertTrue(result.stdout.startswith(FOUND_DOOM), result.stdout)
        patched = self.scratch.read("doom.wad")
        changed = [i for i in range(len(archive)) if patched[i] != archive[i]]
        self.assertEqual(len(changed), 5, changed)  # every pixel of the first copy
        self.assertTrue(all(first <= i < second for i in changed), changed)
        self.assertEqual(patched[second:], archive[second:])

    def test_delta_shifts_the_map_to_where_playa1_lies(self):
        # The same map lands on the sprite wherever the archive keeps it.
        for lead in (b"", b"\0" * 1000):
            with self.subTest(lead=len(lead)):
                archive, offsets = wad([("PLAYA1", picture(COLUMNS))], lead=lead)
                reference, ref_offsets = wad([("PLAYA1", picture(COLUMNS))])
                with Scratch() as scratch:
                    scratch.write("doom.wad", archive)
                    records = [(p, o - ref_offsets["PLAYA1"] + offsets["PLAYA1"])
                               for p, o in map_for(ref_offsets["PLAYA1"])]
                    scratch.write("play.dat", map_bytes(archive, records))
                    result = run(scratch, ["255", "A"])
                    self.assertEqual(result.returncode, 0, result.stdout)
                    patched = scratch.read("doom.wad")
                    for _, o in records:
                        self.assertEqual(patched[o], 255)


class ProbeOnFreedoom(compare.Case):
    def check(self, installed, name, expected):
        source = freedoom(installed)
        with Scratch() as scratch:
            shutil.copyfile(source, scratch.file(name))
            result = run(scratch, HELP)
            self.assertEqual(result.returncode, 0, result.stdout)
            self.assertTrue(result.stdout.startswith(expected), result.stdout)
            with open(source, "rb") as original:
                self.assertEqual(scratch.read(name), original.read())

    def test_freedoom2_as_doom2(self):
        self.check("freedoom2.wad", "doom2.wad", FOUND_DOOM2)

    def test_freedoom1_as_doom_in_capitals(self):
        self.check("freedoom1.wad", "DOOM.WAD", FOUND_DOOM)


if __name__ == "__main__":
    unittest.main()
