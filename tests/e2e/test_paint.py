"""huevox2-map paint and explain end to end, on copies of Freedoom: the
shade-keeping paint written in place and undone by huevox2 R byte for byte,
the refusals that leave the archive as it was, and the reading of huevox2's
words checked against what a real run of huevox2 does."""

import fcntl
import re
import shlex
import shutil
import struct
import unittest

import compare
import support
from support import (REFERENCE_ANCHOR, Scratch, directory, freedoom, hue_and_chroma, mapper,
                     oklab, run)
from test_mapper import records


def paint_table(output):
    """{base: (new index, ...)} from the rows of paint --table."""
    table = {}
    for line in output.decode().splitlines()[2:]:
        numbers = [int(n) for n in re.findall(r"(?<![#\w])\d+(?![\w])", line)]
        table[numbers[0]] = tuple(numbers[1:])
    return table


# --- an independent model of how a colour reads --------------------------

def reads_as(rgb, hue):
    """Clearly coloured (a chroma of 0.03 or more, and 0.13 of the lightness
    or more) and within 30 degrees of `hue`."""
    own, chroma = hue_and_chroma(rgb)
    off = abs(own - hue) % 360
    return chroma >= 0.03 and chroma >= 0.13 * oklab(rgb)[0] and min(off, 360 - off) <= 30


def palette_of(data):
    playpal = next(data[o:o + 768] for n, o, _ in directory(data) if n == "PLAYPAL")
    return [tuple(playpal[3 * i:3 * i + 3]) for i in range(256)]


def pixel_counts(data):
    """How many pixels of the player sprites hold each index (data that
    several lumps share counted once)."""
    counts, seen = [0] * 256, set()
    for name, offset, size in directory(data):
        if not name.startswith("PLAY") or name == "PLAYPAL" or offset in seen:
            continue
        seen.add(offset)
        width = struct.unpack_from("<H", data, offset)[0]
        for column in struct.unpack_from(f"<{width}I", data, offset + 8):
            at = offset + column
            while data[at] != 0xFF:
                length = data[at + 1]
                for index in data[at + 3:at + 3 + length]:
                    counts[index] += 1
                at += length + 4
    return counts


# The words of a colour: hues by where they begin, round the circle from pink.
HUE_WORDS = [(0, "pink"), (10, "red"), (41, "orange"), (80, "yellow"), (126, "green"),
             (170, "cyan"), (230, "blue"), (287, "purple"), (340, "pink")]


def colour_name(rgb):
    """A colour in plain words, by its OKLab lightness, chroma and hue."""
    lightness = oklab(rgb)[0]
    hue, chroma = hue_and_chroma(rgb)
    if chroma < 0.03:
        return ("black" if lightness < 0.25 else "white" if lightness > 0.9 else
                "dark grey" if lightness < 0.45 else "light grey" if lightness > 0.75 else "grey")
    word = [w for start, w in HUE_WORDS if hue >= start][-1]
    if word == "red" and lightness >= 0.55 and chroma < 0.22 * lightness:
        return "salmon"  # a light red gone pale
    if lightness < 0.55 and word in ("orange", "yellow"):
        return "brown" if word == "orange" else "olive"
    if lightness < 0.4:
        return "dark " + word
    return "light " + word if lightness > 0.75 else word


def named_colours(output):
    """[(name, (r, g, b), (r, g, b) of the shade the suit shows most, its
    words)] from paint --list as a pipe gets it."""
    colours = []
    for line in output.decode().splitlines()[1:]:
        name, value, shown, words = re.match(
            r"(\S+) +#([0-9A-F]{6}) {41}#([0-9A-F]{6}) ([a-z ]+)$", line).groups()
        colours.append((name, tuple(bytes.fromhex(value)), tuple(bytes.fromhex(shown)), words))
    return colours


def help_colour_names(scratch):
    """The named colours in the order of huevox2-map's help, which lists the
    table of names ("..., gray (grey), black, or player2, player3, ...")."""
    words = " ".join(mapper(scratch, "--help").stdout.decode().split())
    listed = re.search(r"a palette index \(its colour\), or (.*?) \(the engine", words).group(1)
    return re.findall(r"[a-z0-9]+", listed.replace(", or ", ", "))


def list_swatches(coloured):
    """{name: ([the 16 suit colours of its swatch], the colour of the shade
    shown most)} from paint --list as a terminal shows it."""
    swatches = {}
    for row in support.cell_backgrounds(coloured):
        text = "".join(c for c, _ in row)
        if re.match(r"[a-z0-9]+ +#[0-9A-F]{6}  ", text):
            swatches[text.split()[0]] = ([row[18 + 2 * k][1] for k in range(16)], row[52][1])
    return swatches


def warned_names(warning):
    """The colour words that a warning says the suit will be (or shows as)."""
    found = re.search(rb"(?:will be|shows as) ([a-z ,]+?)(?:, in \d+ shades? for its \d+)?\n?$",
                      warning)
    return set(re.split(r", | and ", found.group(1).decode())) if found else None


def anchor_delta(data):
    return next(o for n, o, _ in directory(data) if n == "PLAYA1") - REFERENCE_ANCHOR


class Folder(compare.Case):
    def setUp(self):
        self.scratch = Scratch()
        self.addCleanup(self.scratch.close)

    def use(self, source="freedoom2.wad", target="doom2.wad", scratch=None):
        scratch = scratch or self.scratch
        shutil.copyfile(freedoom(source), scratch.file(target))
        made = mapper(scratch, "make")
        self.assertEqual(made.returncode, 0, made.stderr)
        return scratch.read(target)

    def expected(self, original, map_bytes, table_of_turn):
        """The archive as a pass leaves it: each record's pixel given the byte
        of its turn's table (the first record that names a pixel takes turn
        0), by the record's base index."""
        data = bytearray(original)
        delta = anchor_delta(original)
        turn = 0
        for position, stored in records(map_bytes):
            if position <= 0:
                continue
            data[position + delta - 1] = table_of_turn[turn](stored - 1)
            turn ^= 1
        return bytes(data)


class Paint(Folder):
    def test_paint_writes_the_table_in_place_and_R_undoes_it_byte_for_byte(self):
        original = self.use()
        listed = mapper(self.scratch, "paint", "red", "--table")
        self.assertEqual(listed.returncode, 0, listed.stderr)
        self.assertIn(b"paint red on the suit (base colours 112-127)", listed.stdout)
        table = paint_table(listed.stdout)
        self.assertEqual(sorted(table), list(range(112, 128)))
        self.assertTrue(self.scratch.read("doom2.wad") == original, "--table wrote")

        painted = mapper(self.scratch, "paint", "red")
        self.assertEqual(painted.returncode, 0, painted.stderr)
        self.assertIn(b"doom2.wad: red on the suit", painted.stdout)
        self.assertIn(b"through play.dat.\nUndo it: huevox2 R\n", painted.stdout)
        self.assertSameBytes(
            self.scratch.read("doom2.wad"),
            self.expected(original, self.scratch.read("play.dat"),
                          [lambda b: table.get(b, (b,))[0]] * 2))
        checked = mapper(self.scratch, "check")
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        self.assertIn(b"play.dat fits doom2.wad", checked.stdout)
        reset = run(self.scratch, ["R"])
        self.assertEqual(reset.returncode, 0, reset.stdout)
        self.assertSameBytes(self.scratch.read("doom2.wad"), original)

    def test_two_colours_alternate_as_camouflage_does_on_any_coverage(self):
        original = self.use()
        for coverage, kept in (("A", lambda b: False), ("P", lambda b: 110 <= b <= 130),
                               ("s", lambda b: not 112 <= b <= 127)):
            with self.subTest(coverage):
                listed = mapper(self.scratch, "paint", "player3", "#2040FF", "--coverage",
                                coverage, "--table")
                self.assertEqual(listed.returncode, 0, listed.stderr)
                table = paint_table(listed.stdout)
                for base in range(256):
                    self.assertEqual(base not in table, kept(base), base)
                if coverage != "P":
                    self.assertEqual([table[112 + k][0] for k in range(16)],
                                     list(range(64, 80)))
                painted = mapper(self.scratch, "paint", "player3", "#2040FF", "--coverage",
                                 coverage)
                self.assertEqual(painted.returncode, 0, painted.stderr)
                # The first pixel takes the second colour, as in 'C S 176 200'.
                self.assertSameBytes(
                    self.scratch.read("doom2.wad"),
                    self.expected(original, self.scratch.read("play.dat"),
                                  [lambda b: table.get(b, (b, b))[1],
                                   lambda b: table.get(b, (b, b))[0]]))
        self.assertEqual(run(self.scratch, ["R"]).returncode, 0)
        self.assertSameBytes(self.scratch.read("doom2.wad"), original)

    def test_a_refused_paint_leaves_the_archive_byte_identical(self):
        original = self.use()
        # The map of an archive with other sprites (Freedoom 1 has the same
        # ones as Freedoom 2, so its map would fit).
        other = Scratch()
        self.addCleanup(other.close)
        self.assertEqual(mapper(other, "demo-wad", "doom.wad").returncode, 0)
        self.assertEqual(mapper(other, "make").returncode, 0)
        cases = [
            ("a map of another archive", lambda: shutil.copyfile(other.file("play.dat"),
                                                                  self.scratch.file("play.dat")),
             1, b"play.dat does not fit doom2.wad"),
            ("no map", lambda: self.scratch.exists("play.dat") and
             __import__("os").remove(self.scratch.file("play.dat")), 1, b"no play.dat here"),
            ("a colour that is none", None, 2, b"'mauve' is no colour"),
            ("a coverage that is none", None, 2, b"--coverage takes A"),
        ]
        for label, prepare, status, message in cases:
            with self.subTest(label):
                if prepare:
                    prepare()
                args = {"a colour that is none": ["mauve"],
                        "a coverage that is none": ["red", "--coverage", "X"]}.get(label, ["red"])
                result = mapper(self.scratch, "paint", *args)
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertIn(message, result.stderr)
                self.assertIn(b"nothing written", result.stderr)
                self.assertSameBytes(self.scratch.read("doom2.wad"), original)
        self.assertFalse(self.scratch.exists("play.dat"), "a missing map was created")

    def test_a_long_word_is_shortened_in_its_refusal_with_its_length_said(self):
        original = self.use()
        # Long, but within the longest command line Windows takes (32,767).
        long_word = "f" * 20000
        shown = b"'" + b"f" * 40 + b"...' (20000 bytes)"
        for args, words in [
            (["paint", long_word], shown + b" is no colour"),
            (["paint", "red", "--coverage", long_word], b"not " + shown),
            (["show", "--paint", long_word, "-o", "p.png"], shown + b" is no colour"),
            (["show", "--as", "C S 176 " + "9" * 20000, "-o", "p.png"],
             b"'C S 176 " + b"9" * 32 + b"...' (20008 bytes): Overflow"),
            (["make", "--" + long_word], b"unknown option '--" + b"f" * 38 + b"...'"),
        ]:
            with self.subTest(args[0]):
                result = mapper(self.scratch, *args)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(words, result.stderr)
                self.assertLess(len(result.stderr) + len(result.stdout), 2000,
                                "the word was echoed whole")
                self.assertSameBytes(self.scratch.read("doom2.wad"), original)
                self.assertFalse(self.scratch.exists("p.png"))

    @support.skip_if_emulated("Wine's LockFileEx is a POSIX record lock, which the test's "
                              "flock does not meet")
    def test_a_held_lock_refuses_the_paint(self):
        original = self.use()
        with open(self.scratch.file("doom2.wad"), "rb") as held:
            fcntl.flock(held, fcntl.LOCK_EX)
            result = mapper(self.scratch, "paint", "red")
            fcntl.flock(held, fcntl.LOCK_UN)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn(b"is open for writing elsewhere", result.stderr)
        self.assertIn(b"nothing written", result.stderr)
        self.assertSameBytes(self.scratch.read("doom2.wad"), original)
        self.assertEqual(mapper(self.scratch, "paint", "red").returncode, 0)

    def test_the_preview_of_a_paint_is_what_paint_writes(self):
        original = self.use()
        for words in ("red", "blue white"):
            with self.subTest(words):
                pwad = mapper(self.scratch, "pwad", "-o", "marine.wad", "--force", "--paint",
                              words, "--coverage", "A")
                self.assertEqual(pwad.returncode, 0, pwad.stderr)
                self.assertIn(b"-file marine.wad", pwad.stdout)
                self.assertIn(b"-merge marine.wad", pwad.stdout)
                self.assertIn(b"deutex -merge marine.wad", pwad.stdout)
                self.assertTrue(self.scratch.read("doom2.wad") == original, "pwad wrote")
                painted = mapper(self.scratch, "paint", *words.split(), "--coverage", "A")
                self.assertEqual(painted.returncode, 0, painted.stderr)
                after = mapper(self.scratch, "pwad", "-o", "after.wad", "--force")
                self.assertEqual(after.returncode, 0, after.stderr)
                self.assertSameBytes(self.scratch.read("after.wad"),
                                     self.scratch.read("marine.wad"))
                self.assertEqual(run(self.scratch, ["R"]).returncode, 0)


class NamedColours(Folder):
    SUIT = range(112, 128)
    MUST_READ = {"red", "green", "blue", "brown"}
    # What Freedoom's palette lacks: no cyan at all; yellow and purple only
    # light, so the suit moves into them and loses depth, as said; pink only
    # as purple and salmon, two hues; orange only in the dark shades that are
    # brown's too, and grey in black's.
    MUST_WARN = {"yellow": b"palette has no dark yellow;", "cyan": b"palette has no cyan;",
                 "purple": b"palette has few shades of purple;", "pink": b"palette has no pink;",
                 "orange": b"palette gives orange mostly brown's colours;",
                 "gray": b"palette gives gray mostly black's colours;",
                 "white": b"the suit's shading keeps it dark: white shows as "}
    PLAYERS = {"player2": 96, "player3": 64, "player4": 32}
    WARNING = re.compile(rb"huevox2-map: warning: (this palette (has (no|few shades of) [a-z ]+|"
                         rb"gives [a-z]+ mostly [a-z0-9]+'s colours); the suit will be [a-z ,]+"
                         rb"[a-z0-9 ]*|the suit's shading keeps it dark: \S+ shows as [a-z ,]+)\n$")

    def suit_of(self, colour, palette, counts):
        """paint --table's new index of each suit shade, and by new index
        how many of the suit's pixels take it."""
        result = mapper(self.scratch, "paint", colour, "--table")
        self.assertEqual(result.returncode, 0, result.stderr)
        table = paint_table(result.stdout)
        new = [table[base][0] for base in self.SUIT]
        pixels = {}
        for base, index in zip(self.SUIT, new):
            pixels[index] = pixels.get(index, 0) + counts[base]
        return result, new, pixels

    def assertWarningNamesTheSuit(self, warning, pixels, palette):
        """Every warning is of one of paint's forms and names each colour on
        1% of the suit's pixels or more, and no other."""
        if not warning:
            return
        self.assertRegex(warning, self.WARNING)
        total = sum(pixels.values())
        seen = {colour_name(palette[i]) for i, n in pixels.items() if n >= 0.01 * total}
        self.assertEqual(warned_names(warning), seen, warning)

    def terminal_swatches(self):
        """paint --list's swatches as a terminal shows them; None where no
        terminal shows the list's own colours."""
        if support.EMULATED or not support.have_tmux():
            return None  # Wine's console shows the 16 colours of its own
        term = support.TerminalRun(["paint", "--list"], self.scratch.path,
                                   program=support.HUEVOX2_MAP)
        self.addCleanup(term.close)
        self.assertEqual(term.wait_exit(30), 0)
        return list_swatches(term.coloured_screen())

    def test_each_named_colour_reads_as_itself_or_is_warned_of(self):
        data = self.use()
        palette, counts = palette_of(data), pixel_counts(data)
        listed = mapper(self.scratch, "paint", "--list")
        self.assertEqual(listed.returncode, 0, listed.stderr)
        self.assertNotIn(b"\x1b", listed.stdout)  # a pipe gets the text alone
        colours = named_colours(listed.stdout)
        # Every name, in the table's order (the help's list is made from it).
        self.assertEqual([name for name, _, _, _ in colours], help_colour_names(self.scratch))
        self.assertIn("grey", help_colour_names(self.scratch))
        swatches = self.terminal_swatches()
        suit_pixels = sum(counts[base] for base in self.SUIT)
        for name, rgb, shown, shown_words in colours:
            with self.subTest(name):
                result, new, pixels = self.suit_of(name, palette, counts)
                most = max(pixels, key=pixels.get)
                self.assertEqual((shown, shown_words), (palette[most], colour_name(palette[most])),
                                 "the shade the list says the suit shows most")
                if swatches is not None:
                    self.assertEqual(swatches[name], ([palette[i] for i in new], palette[most]),
                                     "the list's swatches")
                self.assertWarningNamesTheSuit(result.stderr, pixels, palette)
                if name in self.PLAYERS:  # the engine's own ramp, shade for shade
                    self.assertEqual(new, [self.PLAYERS[name] + k for k in range(16)])
                    self.assertEqual(result.stderr, b"")
                    continue
                lightness = [oklab(palette[index])[0] for index in new]
                self.assertEqual(lightness, sorted(lightness, reverse=True), "lightness order")
                if name in self.MUST_WARN:
                    self.assertIn(self.MUST_WARN[name], result.stderr)
                hue, chroma = hue_and_chroma(rgb)
                if chroma < 0.03:  # white, grey, black: no hue to keep
                    continue
                share = sum(counts[base] for base, index in zip(self.SUIT, new)
                            if reads_as(palette[index], hue)) / suit_pixels
                if name in self.MUST_READ:
                    self.assertGreater(share, 0.5, f"{name}: {share:.0%} of the suit in its hue")
                    self.assertEqual(result.stderr, b"")
                elif name not in self.MUST_WARN:
                    self.assertTrue(share > 0.5 or result.stderr,
                                    f"{name}: {share:.0%} of the suit in its hue, and no warning")

    def test_a_colour_the_palette_shows_otherwise_is_warned_of_as_it_will_look(self):
        data = self.use()
        palette, counts = palette_of(data), pixel_counts(data)
        suit_pixels = sum(counts[base] for base in self.SUIT)
        theirs = set()
        for other in ("purple", "red"):
            theirs |= set(self.suit_of(other, palette, counts)[1])
        for colour in ("pink", "#FFC0CB"):
            with self.subTest(colour):
                # Most of the suit on purple's or red's colours is said.
                result, new, pixels = self.suit_of(colour, palette, counts)
                shared = sum(n for index, n in pixels.items() if index in theirs) / suit_pixels
                self.assertTrue(shared <= 0.25 or result.stderr,
                                f"{shared:.0%} on purple's and red's colours, unsaid")
                self.assertTrue(result.stderr, "pink in two hues, pale pink as dark red, unsaid")
                self.assertWarningNamesTheSuit(result.stderr, pixels, palette)
        for colour in ("white", "#F0F0F0"):
            with self.subTest(colour):
                # A suit far darker than its colour is said to be.
                result, new, pixels = self.suit_of(colour, palette, counts)
                lightness = sum(oklab(palette[i])[0] * n for i, n in pixels.items()) / suit_pixels
                self.assertTrue(lightness >= 1 - 0.15 or b"shading keeps it dark" in result.stderr,
                                f"lightness {lightness:.2f}, unsaid")
                self.assertWarningNamesTheSuit(result.stderr, pixels, palette)
        # A warning names the colour asked for: #5C3A1E is dark brown.
        result, new, pixels = self.suit_of("#5C3A1E", palette, counts)
        self.assertNotIn(b"orange", result.stderr)
        self.assertIn(b"palette has no dark brown;", result.stderr)
        self.assertWarningNamesTheSuit(result.stderr, pixels, palette)

    def test_where_the_palette_cannot_give_a_colour_every_paint_says_so_first(self):
        original = self.use()
        warning = b"huevox2-map: warning: this palette has no cyan; the suit will be "
        for args in (("paint", "cyan", "--table"), ("show", "--paint", "cyan"),
                     ("palette", "--paint", "cyan"), ("pwad", "-o", "m.wad", "--paint", "cyan"),
                     ("paint", "#00FFFF", "--coverage", "A", "--table")):
            with self.subTest(args):
                result = mapper(self.scratch, *args)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertTrue(result.stderr.startswith(warning), result.stderr)
                self.assertEqual(result.stderr.count(b"\n"), 1)
                self.assertTrue(self.scratch.read("doom2.wad") == original, f"{args} wrote")
        # paint goes on as it said, and says how to play what it wrote.
        result = mapper(self.scratch, "paint", "cyan")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(result.stderr.startswith(warning), result.stderr)
        self.assertNotEqual(self.scratch.read("doom2.wad"), original)
        self.assertRegex(result.stdout.decode().splitlines()[-1],
                         r"shows them\. Play it: \S*dsda-doom(\.exe)? -iwad doom2.wad$")
        two = mapper(self.scratch, "paint", "red", "cyan", "--table")
        self.assertTrue(two.stderr.startswith(b"huevox2-map: warning: cyan: this palette has no "
                                              b"cyan"), two.stderr)

    def test_a_recoloured_archive_is_warned_of_by_its_original_colours(self):
        # The suit's pixels now hold red, so the warning weighs the base
        # colours that play.dat records, not the archive's bytes.
        self.use()
        self.assertEqual(mapper(self.scratch, "paint", "red").returncode, 0)
        warning = (b"huevox2-map: warning: this palette has no cyan; the suit will be dark grey, "
                   b"grey, black and dark green\n")
        for args in (("paint", "cyan", "--table"), ("show", "--paint", "cyan"),
                     ("palette", "--paint", "cyan"), ("pwad", "-o", "m.wad", "--paint", "cyan"),
                     ("pwad", "-o", "m.wad", "--force", "--map", "play.dat", "--paint", "cyan"),
                     ("paint", "cyan")):
            with self.subTest(args):
                result = mapper(self.scratch, *args)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertTrue(result.stderr.startswith(warning), result.stderr)

    def test_an_unquoted_hex_colour_is_told_to_be_quoted(self):
        self.use()
        result = mapper(self.scratch, "paint")  # what a shell leaves of: paint #FF8000
        self.assertEqual(result.returncode, 2)
        # Quoted as the system's shell quotes: '#FF8000', or "#FF8000" on Windows,
        # where only PowerShell takes a # for a comment.
        if support.WINDOWS:
            self.assertIn(b'paint needs a colour (in PowerShell a colour in #RRGGBB needs quotes, '
                          b'"#FF8000": unquoted, PowerShell takes the # for a comment; cmd takes '
                          b'it as it stands)', result.stderr)
        else:
            self.assertIn(b"paint needs a colour (a colour in #RRGGBB needs quotes, '#FF8000': "
                          b"unquoted, a shell takes the # for a comment)", result.stderr)
        self.assertEqual(mapper(self.scratch, "paint", "--list", "red").returncode, 2)


class Summaries(Folder):
    """Every "as ... would leave them" names commands that, typed on a fresh
    copy, leave the sprites as the picture or the patch archive showed them:
    the coverage, the second colour and the map included."""
    CASES = [
        ("show", ["--paint", "red", "--coverage", "A"], True),
        ("show", ["--paint", "red blue", "--coverage", "p"], True),
        ("show", ["--paint", "pink"], True),
        ("show", ["--as", "C S 176 200"], True),
        ("pwad", ["--paint", "red", "--coverage", "A"], True),
        ("pwad", ["--paint", "white black", "--coverage", "P"], True),
        ("pwad", ["--as", "176 A"], True),
        ("pwad", ["--paint", "green", "--map", "other.dat"], True),
        ("show", ["--paint", "blue", "--coverage", "A"], False),  # no map here: make's
    ]
    SUMMARY = re.compile(r"as this run would leave them(?: with (\S+) for play\.dat)?: (.+)$",
                         re.M)

    def folder(self, mapped):
        scratch = Scratch()
        self.addCleanup(scratch.close)
        shutil.copyfile(freedoom("freedoom2.wad"), scratch.file("doom2.wad"))
        if mapped:
            self.assertEqual(mapper(scratch, "make").returncode, 0)
            shutil.copyfile(scratch.file("play.dat"), scratch.file("other.dat"))
        return scratch

    def typed(self, scratch, command):
        """Runs a command as the summary names it, its words as a shell
        parts them."""
        words = shlex.split(command)
        program = {"huevox2": run, "huevox2-map": lambda s, a: mapper(s, *a)}[words[0]]
        result = program(scratch, words[1:])
        self.assertEqual(result.returncode, 0, (command, result.stdout, result.stderr))

    def check(self, command, options, mapped, out, plain):
        shown = mapper(self.folder_for_case, command, *options, "-o", out)
        self.assertEqual(shown.returncode, 0, shown.stderr)
        summary = self.SUMMARY.search(shown.stdout.decode())
        self.assertTrue(summary, shown.stdout)
        fresh = self.folder(mapped)
        if summary.group(1):
            shutil.copyfile(fresh.file(summary.group(1)), fresh.file("play.dat"))
        for typed in summary.group(2).split(" && "):
            self.typed(fresh, typed)
        again = mapper(fresh, *plain, "-o", out)
        self.assertEqual(again.returncode, 0, again.stderr)
        self.assertSameBytes(fresh.read(out), self.folder_for_case.read(out))

    def test_each_summary_typed_on_a_fresh_copy_gives_the_same_bytes(self):
        for command, options, mapped in self.CASES:
            with self.subTest(command=command, options=options, mapped=mapped):
                self.folder_for_case = self.folder(mapped)
                out = "a.png" if command == "show" else "a.wad"
                self.check(command, options, mapped, out, [command])

    @unittest.skipIf(support.WINDOWS, "show --in-game is not offered on Windows")
    def test_the_in_game_summary_typed_gives_the_same_frames(self):
        from test_in_game import need_engine
        need_engine()
        self.folder_for_case = self.folder(True)
        self.check("show", ["--in-game", "--paint", "black", "--coverage", "A"], True,
                   "in-game.png", ["show", "--in-game"])


# --- explain --------------------------------------------------------------

TRAPS = [
    ("S 176", b"do not begin with a number", b"type " + support.typed("176 S").encode()),
    ("red", b"the first letter is R", b"huevox2-map paint red"),
    ("Reset 12", b"the first letter is R", support.typed("R").encode() + b" alone"),
    ("C 176 200", b"keeps colours 3 and 0", b"type " + support.typed("C A 176 200").encode()),
    ("CAMO 1 2", b"keeps colours 3 and 0", b"type " + support.typed("C A 1 2").encode()),
    ("112 all", b"only the single letter A or P chooses", b"type " + support.typed("112 A").encode()),
    ("C SPA 1 2", b"the letters A, P and S", b"type " + support.typed("C S 1 2").encode()),
    ("C  A 10 20", b"reads colour 0 and colour 1020", b"type " + support.typed("C A 10 20").encode()),
    ("300", b"outside 0-255", b"Illegal function call"),
    ("C S 176 999", b"outside 0-255", b"from 0 to 255"),
    ("40000", b"\"Overflow\"", b"from 0 to 255"),
    ("--hlep", b"no options but --help", b"For its help, type: huevox2 --help"),
]


class Explain(Folder):
    def explain(self, words):
        result = mapper(self.scratch, "explain", "--", words)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout

    def test_every_trap_is_warned_of_with_what_to_type(self):
        for words, trap, instead in TRAPS:
            with self.subTest(words):
                out = self.explain(words)
                self.assertIn(f"huevox2 {support.typed(words)} reads:".encode(), out)
                warnings = b"\n".join(l for l in out.splitlines() if l.startswith(b"Warning: "))
                self.assertIn(trap, warnings)
                self.assertIn(instead, warnings)
        for words in ("R", "176 S", "C S 176 200", "c p 12 200", "12 A", "?", ""):
            with self.subTest(words):
                self.assertNotIn(b"Warning", self.explain(words))

    def test_show_and_pwad_say_the_reading_in_one_line(self):
        self.use()
        shown = mapper(self.scratch, "show", "--as", "S 176", "-o", "s.png")
        self.assertEqual(shown.returncode, 0, shown.stderr)
        self.assertIn(b"huevox2 reads " + support.typed("S 176").encode() +
                      b" as one colour: the pixels of base colours 112-127 (the suit) in colour 0\n",
                      shown.stdout)
        self.assertIn(b"warning: the words do not begin with a number", shown.stderr)
        written = mapper(self.scratch, "pwad", "-o", "m.wad", "--as", "red")
        self.assertEqual(written.returncode, 0, written.stderr)
        self.assertIn(b"huevox2 reads " + support.typed("red").encode() + b" as a reset",
                      written.stdout)
        self.assertIn(b"huevox2-map paint red", written.stderr)

    def test_the_reading_is_what_a_run_of_huevox2_does(self):
        original = self.use()
        map_bytes = self.scratch.read("play.dat")
        coverages = {"every pixel that the map names": "A",
                     "the pixels of base colours 112-127 (the suit)": "S",
                     "every pixel but those of base colours 110-130 (partial)": "P"}
        cases = ["176 S", "S 176", "112 all", "40 A", "12 P", "C 176 200", "C S 176 200",
                 "c p 12 200", "C SPA 1 2", "CAMO", "C A 2.5 7", "red", "300", "C S 1 999"]
        for words in cases:
            with self.subTest(words):
                # Start from a recoloured archive, so that a reset shows.
                self.assertEqual(run(self.scratch, ["100", "A"]).returncode, 0)
                before = self.scratch.read("doom2.wad")
                reading = self.explain(words).splitlines()[1].decode().strip()
                preview = mapper(self.scratch, "pwad", "-o", "preview.wad", "--force", "--as",
                                 words)
                self.assertIn(b"huevox2 reads " + support.typed(words).encode() + b" as " + reading.encode(),
                              preview.stdout)
                result = run(self.scratch, words.split())
                out = result.stdout + result.stderr
                if "outside 0-255" in self.explain(words).decode():
                    self.assertEqual(result.returncode, 2, out)
                    self.assertIn(b"Illegal function call", out)
                    self.assertEqual(preview.returncode, 1, preview.stderr)
                    self.assertIn(b"Illegal function call", preview.stderr)
                    self.assertSameBytes(self.scratch.read("doom2.wad"), before)
                    continue
                self.assertEqual(result.returncode, 0, out)
                # The preview is the run, pixel for pixel.
                self.assertEqual(preview.returncode, 0, preview.stderr)
                after = mapper(self.scratch, "pwad", "-o", "after.wad", "--force")
                self.assertEqual(after.returncode, 0, after.stderr)
                self.assertSameBytes(self.scratch.read("after.wad"),
                                     self.scratch.read("preview.wad"))
                if reading.startswith("a reset"):
                    self.assertSameBytes(self.scratch.read("doom2.wad"), original)
                    continue
                single = re.fullmatch(r"one colour: (.*) in colour (\d+)", reading)
                camo = re.fullmatch(r"camouflage: (.*) in colour (\d+)(?: \([\d.]+ rounded\))? "
                                    r"and colour (\d+).* by turns, .*", reading)
                self.assertTrue(single or camo, reading)
                found = single or camo
                coverage = coverages[found[1]]
                colours = [int(found[2])] * 2 if single else [int(found[3]), int(found[2])]
                tables = [lambda b, c=c: c if support.takes_new_color(coverage, b) else b
                          for c in colours]
                self.assertSameBytes(self.scratch.read("doom2.wad"),
                                     self.expected(original, map_bytes, tables))


if __name__ == "__main__":
    unittest.main()
