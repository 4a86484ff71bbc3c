"""The comparisons of large data that the other tests use: what they report
and that they report at once on data the size of a whole archive."""

import unittest

import compare
from support import wad


class Reports(compare.Case):
    def failure(self, check, *args, **kwargs):
        with self.assertRaises(self.failureException) as caught:
            check(*args, **kwargs)
        return str(caught.exception)

    def test_bytes_name_sizes_count_and_first_offsets(self):
        expected = bytes(1000)
        actual = bytearray(expected)
        for at in (3, 500, 999):
            actual[at] = 0xAB
        text = self.failure(self.assertSameBytes, bytes(actual), expected, what="play.dat")
        self.assertIn("play.dat differs: 1000 bytes, expected 1000; 3 of the 1000 common", text)
        for at in (3, 500, 999):
            self.assertIn(f"offset {at}: 0xab, expected 0x00", text)

    def test_an_archive_offset_names_its_lump(self):
        archive, offsets = wad([("PLAYA1", bytes(40)), ("PLAYB1", bytes(40))])
        changed = bytearray(archive)
        changed[offsets["PLAYB1"] + 5] = 1
        changed[len(archive) - 1] = 1
        text = self.failure(self.assertSameBytes, bytes(changed), archive)
        self.assertIn(f"offset {offsets['PLAYB1'] + 5} (PLAYB1 +5): 0x01, expected 0x00", text)
        self.assertIn(f"offset {len(archive) - 1} (directory): 0x01", text)

    def test_a_shorter_file_says_how_the_longer_goes_on(self):
        text = self.failure(self.assertSameBytes, b"abc", b"abcdef")
        self.assertIn("3 bytes, expected 6; 0 of the 3 common offsets differ", text)
        self.assertIn("the expected data goes on with 64 65 66", text)

    def test_lists_name_counts_and_first_positions(self):
        expected = list(range(5000))
        actual = expected[:10] + [-1] * 20 + expected[30:]
        text = self.failure(self.assertSameItems, actual, expected)
        self.assertIn("20 of the 5000 common positions differ", text)
        self.assertIn("[10]: -1, expected 10", text)
        self.assertIn("... and 12 more", text)

    def test_assert_equal_on_long_data_reports_the_same_way(self):
        for actual, expected, words in [
                (bytes(300) + b"x", bytes(301), "offset 300: 0x78, expected 0x00"),
                (list(range(300)), list(range(1, 301)), "300 of the 300 common positions"),
                (dict.fromkeys(range(300), 0), dict.fromkeys(range(300), 1),
                 "[0]: (0, 0), expected (0, 1)")]:
            with self.subTest(type(actual).__name__):
                self.assertIn(words, self.failure(self.assertEqual, actual, expected))

    def test_a_whole_archive_of_differences(self):
        # Every byte of 28 MiB and every item of a million differ; a diff of
        # the printed forms would run for many minutes (CTest's time bound
        # ends it), the report takes a moment.
        expected = bytes(range(256)) * (28 * 4096)
        text = self.failure(self.assertSameBytes, expected[1:] + b"\0", expected)
        self.assertIn(f"{len(expected)} of the {len(expected)} common offsets differ", text)
        pixels = [(i, i % 256) for i in range(1_000_000)]
        text = self.failure(self.assertEqual, pixels[1:] + [(0, 0)], pixels)
        self.assertIn("[0]: (1, 1), expected (0, 0)", text)


if __name__ == "__main__":
    unittest.main()
