"""The recolouring pass end to end: small archives and maps built here, the
program run with piped input and output, the archive's bytes compared."""

import struct
import unittest

import compare
import support
from pass_fixture import (DONE_LINES, FAREWELL_LINES, PROBE_LINES, UNTOUCHED, SpriteArchive,
                          fatal_screen, pass_run)

U = UNTOUCHED


class DecisionTable(compare.Case):
    """Which byte each pixel gets, by coverage, reset and camouflage."""

    CASES = [
        # (command tail, base indexes of the map, bytes expected)
        ("R", [10, 120, 200], [10, 120, 200]),
        ("77 A", [10, 120, 200], [77, 77, 77]),
        ("C A 5 9", [10, 120, 200], [9, 5, 9]),
        ("77 P", [109, 110, 130, 131], [77, 110, 130, 77]),
        ("C P 5 9", [109, 110, 130, 131], [9, 110, 130, 5]),
        ("77", [111, 112, 127, 128], [111, 77, 77, 128]),
        ("77 S", [111, 112, 127, 128], [111, 77, 77, 128]),
        # A base byte uses up its camouflage turn as well.
        ("C S 5 9", [50, 115, 120], [50, 5, 9]),
        # Base indexes at both ends of the palette that a map can give.
        ("R", [0, 254], [0, 254]),
        # Camouflage colours rounded to the nearest, a tie to the even.
        ("C A 2.5 3.5", [1, 1, 1, 1], [4, 2, 4, 2]),
        ("C A -0.4 254.5", [1, 1, 1], [254, 0, 254]),
        # A colour whose turn never comes is never converted.
        ("C A 1E6 5", [1], [5]),
    ]

    def test_bytes_written(self):
        for tail, bases, expected in self.CASES:
            with self.subTest(tail=tail, bases=bases), support.Scratch() as scratch:
                archive = SpriteArchive(len(bases))
                result, after = pass_run(scratch, archive,
                                         support.pixel_map(archive.records(bases)), [tail])
                self.assertEqual(result.returncode, 0, result.stdout)
                self.assertEqual(archive.written(after), expected)
                # Only the pixels changed.
                changed = [i for i, (a, b) in enumerate(zip(archive.data, after)) if a != b]
                self.assertLessEqual(set(changed), set(archive.pixels))
                self.assertEqual(len(after), len(archive.data))

    def test_sprites_at_any_place_against_the_pages(self):
        # The archive is mapped only where its sprites lie, from wherever
        # that is: at the start of a page, across the end of one, far in.
        bases = [(i * 13) % 250 for i in range(300)]
        for lead in (0, 4000, 4090, 8179, 3 * 4096 + 7, 1_000_003):
            with self.subTest(lead=lead), support.Scratch() as scratch:
                archive = SpriteArchive(len(bases), lead=bytes(lead))
                result, after = pass_run(scratch, archive,
                                         support.pixel_map(archive.records(bases)), ["C A 251 252"])
                self.assertEqual(result.returncode, 0, result.stdout)
                expected = [251 if i % 2 else 252 for i in range(len(bases))]
                self.assertEqual(archive.written(after), expected)
                changed = [i for i, (a, b) in enumerate(zip(archive.data, after)) if a != b]
                self.assertLessEqual(set(changed), set(archive.pixels))
                self.assertEqual(len(after), len(archive.data))

    def test_records_that_name_no_pixel_use_no_turn(self):
        archive = SpriteArchive(3)
        records = archive.records([10, 10, 10])
        records[1:1] = [(-5, 7), (0, 0), (-2**31, 3)]
        with support.Scratch() as scratch:
            result, after = pass_run(scratch, archive, support.pixel_map(records), ["C A 5 9"])
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertEqual(archive.written(after), [9, 5, 9])

    def test_padding_bytes_beside_a_run_may_be_written(self):
        archive = SpriteArchive(3)
        first, last = archive.pixels[0], archive.pixels[-1]
        records = [(archive.position(first - 1), 21), (archive.position(last + 1), 22)]
        with support.Scratch() as scratch:
            result, after = pass_run(scratch, archive, support.pixel_map(records), ["R"])
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertEqual((after[first - 1], after[last + 1]), (20, 21))


class Screen(compare.Case):
    """What a pass prints on a redirected output."""

    def screen(self, records, tail="R", play_dat=None):
        archive = SpriteArchive(10)
        if play_dat is None:
            play_dat = support.pixel_map(archive.records([1] * records))
        with support.Scratch() as scratch:
            result, _ = pass_run(scratch, archive, play_dat, [tail])
        self.assertEqual(result.returncode, 0, result.stdout)
        return result.stdout

    def test_a_dot_every_1025_passes_of_the_loop(self):
        # The pass that finds the end of the map counts as well.
        for records, dots in [(0, 0), (1023, 0), (1024, 1), (2048, 1), (2049, 2)]:
            with self.subTest(records=records):
                out = self.screen(records)
                self.assertTrue(out.endswith(b"WORKING..." + b"." * dots + support.crlf(*DONE_LINES)),
                                out[-60:])

    def test_whole_screen_of_a_pass_over_3000_records(self):
        expected = support.crlf(*PROBE_LINES, *FAREWELL_LINES) + b"WORKING....." + support.crlf(
            *DONE_LINES)
        self.assertEqual(self.screen(3000), expected)

    def test_records_that_name_no_pixel_count_towards_the_dots(self):
        archive = SpriteArchive(10)
        records = archive.records([1] * 500) + [(-1, 0)] * 524
        out = self.screen(0, play_dat=support.pixel_map(records))
        self.assertTrue(out.endswith(b"WORKING...." + support.crlf(*DONE_LINES)))


class TrailingBytes(compare.Case):
    """A map whose length is not a multiple of five."""

    def test_trailing_partial_record(self):
        cases = [
            (b"\0\0", "normal"),
            (b"\x07", "Illegal function call"),
            (struct.pack("<i", -3), "normal"),
            (struct.pack("<i", 0), "normal"),
        ]
        for tail, outcome in cases:
            with self.subTest(tail=tail), support.Scratch() as scratch:
                archive = SpriteArchive(4)
                play_dat = support.pixel_map(archive.records([30, 31, 32, 33])) + tail
                result, after = pass_run(scratch, archive, play_dat, ["R"])
                if outcome == "normal":
                    self.assertEqual(result.returncode, 0, result.stdout)
                    self.assertEqual(archive.written(after), [30, 31, 32, 33])
                    self.assertTrue(result.stdout.endswith(support.crlf(*DONE_LINES)))
                else:
                    self.assertEqual(result.returncode, 2, result.stdout)
                    self.assertIn(fatal_screen(outcome), result.stdout)
                    self.assertSameBytes(after, archive.data)


class Refusals(compare.Case):
    """Runs that end before writing: the archive stays byte-identical."""

    def refuse(self, archive, records, tail, status, text, play_dat=None):
        if play_dat is None:
            play_dat = support.pixel_map(records)
        with support.Scratch() as scratch:
            result, after = pass_run(scratch, archive, play_dat, [tail])
        self.assertEqual(result.returncode, status, result.stdout)
        self.assertIn(text, result.stdout)
        self.assertNotIn(b"Done!", result.stdout)
        self.assertSameBytes(after, archive.data)
        return result.stdout

    def test_failures_the_writing_would_meet_are_found_before_any_write(self):
        archive = SpriteArchive(6)
        good = archive.records([40] * 5)
        cases = [
            ("last record stored colour 0", good + [(archive.position(archive.pixels[5]), 0)], "R",
             "Illegal function call"),
            ("colour 256", [(-4, 9)] + good, "256", "Illegal function call"),
            ("colour -5", good, "-5", "Illegal function call"),
            ("camouflage 255.5 at its first turn", good, "C A 255.5 1", "Illegal function call"),
            ("camouflage 300 at the second record", good, "C A 300 5", "Illegal function call"),
            ("camouflage 40000 at its turn", good, "C A 40000 5", "Overflow"),
            ("target 0", good + [(-archive.delta, 40)], "R", "Bad record number"),
        ]
        for what, records, tail, message in cases:
            with self.subTest(what):
                self.refuse(archive, records, tail, 2, fatal_screen(message))

    def test_a_target_beyond_32_bits_is_an_overflow(self):
        # A lead of 6 MB puts PLAYA1 after the reference position: delta > 0.
        archive = SpriteArchive(2, lead=bytes(6_000_000))
        self.assertGreater(archive.delta, 0)
        records = archive.records([40, 40]) + [(2**31 - 1, 40)]
        self.refuse(archive, records, "R", 2, fatal_screen("Overflow"))

    def test_a_map_that_leaves_the_player_sprites(self):
        archive = SpriteArchive(6)
        directory = struct.unpack_from("<i", archive.data, 8)[0]
        post_header = archive.pixels[0] - 3
        targets = [
            ("post header", post_header),
            ("column offset table", archive.playa1 + 8),
            ("palette", 20),
            ("lump that is no sprite", archive.stbar + 3),
            ("directory", directory + 8),
            ("past the end", len(archive.data) + 100),
        ]
        for what, offset in targets:
            with self.subTest(what):
                records = archive.records([40] * 4) + [(archive.position(offset), 40)]
                out = self.refuse(archive, records, "77 A", 1, b"cannot change")
                self.assertTrue(out.endswith(support.crlf(
                    "play.dat does not fit Doom.Wad:",
                    f"record 5 targets byte {offset + 1}, which is not a player sprite pixel.",
                    "Huevox cannot change the colors in this file.", "")), out)

    def test_a_refused_map_shows_no_dots(self):
        # 6,000 good records would earn five dots if they were written before
        # the check met the last one.
        archive = SpriteArchive(6)
        good = archive.records([40] * 6000)
        cases = [
            ("does not fit", good + [(archive.position(20), 40)], 1,
             b"\r\nplay.dat does not fit Doom.Wad:\r\n"),
            ("fatal", good + [(-archive.delta, 40)], 2, fatal_screen("Bad record number")),
        ]
        for what, records, status, text in cases:
            with self.subTest(what):
                out = self.refuse(archive, records, "R", status, text)
                self.assertIn(b"WORKING..." + text, out)

    def test_missing_map_is_not_created(self):
        archive = SpriteArchive(3)
        with support.Scratch() as scratch:
            result, after = pass_run(scratch, archive, None, ["R"])
            self.assertFalse(scratch.exists("play.dat"))
        self.assertEqual(result.returncode, 2, result.stdout)
        self.assertIn(b"WORKING..." + fatal_screen("File not found"), result.stdout)
        self.assertSameBytes(after, archive.data)


class Archives(compare.Case):

    def test_doom2_wad_is_the_archive_when_doom_wad_is_absent(self):
        archive = SpriteArchive(3)
        with support.Scratch() as scratch:
            result, after = pass_run(scratch, archive,
                                     support.pixel_map(archive.records([60, 61, 62])), ["R"],
                                     name="doom2.wad")
            self.assertFalse(scratch.exists("doom.wad"))
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertIn(b"Bitmap PLAYA1 found in Doom2.Wad", result.stdout)
        self.assertEqual(archive.written(after), [60, 61, 62])

    def test_twice_is_once_and_reset_undoes(self):
        bases = [50, 109, 110, 111, 112, 115, 120, 127, 128, 130, 131, 3, 200]
        # The art holds the base indexes, as in a real archive.
        archive = SpriteArchive(len(bases), art=bases)
        play_dat = support.pixel_map(archive.records(bases))
        for tail in ["C P 5 9", "C S 5 9", "77 P", "C A 5 9"]:
            with self.subTest(tail=tail), support.Scratch() as scratch:
                once, after_once = pass_run(scratch, archive, play_dat, [tail])
                self.assertEqual(once.returncode, 0, once.stdout)
                self.assertNotEqual(after_once, archive.data)
                twice = support.run(scratch, [tail])
                self.assertEqual(twice.returncode, 0, twice.stdout)
                self.assertSameBytes(scratch.read("doom.wad"), after_once)
                reset = support.run(scratch, ["R"])
                self.assertEqual(reset.returncode, 0, reset.stdout)
                self.assertSameBytes(scratch.read("doom.wad"), archive.data)


if __name__ == "__main__":
    unittest.main()
