"""huevox2-map end to end: maps made for real and generated archives, the
recolouring that they guide, the check, the pictures, and the demo command."""

import fcntl
import os
import re
import shutil
import struct
import subprocess
import unittest
import zlib

import compare
import support
from support import (BUILD, FREEDOOM_DIR, HUEVOX2_MAP, Scratch, directory, freedoom, mapper,
                     picture, pixel_map, pixel_offsets, run, takes_new_color, wad)

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


# --- an independent reading of the archive and of PNG files ---------------

def player_pixels(data):
    """0-based offsets of the pixel bytes of the player sprites, each once,
    in directory and file order."""
    seen = set()
    result = []
    for name, offset, size in directory(data):
        if not name.startswith("PLAY") or name == "PLAYPAL":
            continue
        width = struct.unpack_from("<H", data, offset)[0]
        lump_pixels = []
        for column in set(struct.unpack_from("<%dI" % width, data, offset + 8)):
            at = offset + column
            while data[at] != 0xFF:
                length = data[at + 1]
                lump_pixels.extend(range(at + 3, at + 3 + length))
                at += 4 + length
        for pixel in sorted(lump_pixels):
            if pixel not in seen:
                seen.add(pixel)
                result.append(pixel)
    return result


def decode_png(data):
    """(width, height, rows of RGBA tuples) of an 8-bit RGBA or indexed PNG
    (its colours in PLTE, their alpha in tRNS where there is one)."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at = 8
    idat = b""
    palette, alpha = [], b""
    while at < len(data):
        length, kind = struct.unpack_from(">I4s", data, at)
        body = data[at + 8:at + 8 + length]
        assert zlib.crc32(data[at + 4:at + 8 + length]) == struct.unpack_from(
            ">I", data, at + 8 + length)[0], f"the CRC of {kind}"
        if kind == b"IHDR":
            width, height, depth, color = struct.unpack_from(">IIBB", body)
            assert (depth, color) in ((8, 6), (8, 3)), "not 8-bit RGBA or indexed"
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"tRNS":
            alpha = body
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    step = 4 if color == 6 else 1
    stride = width * step
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - step] if x >= step else 0
            b = previous[x]
            c = previous[x - step] if x >= step else 0
            if kind == 1:
                line[x] = (line[x] + a) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + b) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        if color == 6:
            rows.append([tuple(line[i:i + 4]) for i in range(0, stride, 4)])
        else:
            rows.append([palette[i] + (alpha[i] if i < len(alpha) else 255,) for i in line])
        previous = line
    return width, height, rows


def sheet_layout(stdout, positions):
    """Size and frames from the one line 'show' prints and the tab-separated
    positions it wrote."""
    text = stdout.decode()
    size = re.fullmatch(r"\S+: (\d+) x (\d+) pixels, (\d+) frames?\b[^\n]*\n", text)
    lines = positions.decode().splitlines()
    assert lines[0] == "name\tx\ty\twidth\theight", lines[0]
    frames = {name: tuple(map(int, rest)) for name, *rest in (l.split("\t") for l in lines[1:])}
    return int(size[1]), int(size[2]), int(size[3]), frames


def records(data):
    return [struct.unpack_from("<iB", data, at) for at in range(0, len(data) - 4, 5)]


# --- on Freedoom ----------------------------------------------------------

class OnFreedoom(compare.Case):
    def scratch_with(self, name):
        """A scratch folder holding a copy of an installed Freedoom archive as
        doom2.wad, and its map."""
        source = freedoom(name)
        scratch = Scratch()
        self.addCleanup(scratch.close)
        shutil.copyfile(source, scratch.file("doom2.wad"))
        made = mapper(scratch, "make")
        self.assertEqual(made.returncode, 0, made.stderr)
        return scratch, made

    def test_map_recolour_reset_and_deutex(self):
        for name in ("freedoom1.wad", "freedoom2.wad"):
            with self.subTest(name):
                scratch, made = self.scratch_with(name)
                original = scratch.read("doom2.wad")
                pixels = player_pixels(original)
                play = scratch.read("play.dat")
                print(f"\n{name}: {len(play) // 5} records", end="")
                self.assertEqual(len(play) // 5, len(pixels))
                self.assertIn(f"Pixels: {len(pixels)} records".encode(), made.stdout)
                anchor = next(o for n, o, _ in directory(original) if n.startswith("PLAYA1"))
                delta = anchor - 5699524
                self.assertSameItems([p + delta - 1 for p, _ in records(play)], pixels)
                self.assertSameItems([c - 1 for _, c in records(play)], [original[p] for p in pixels])

                checked = mapper(scratch, "check")
                self.assertEqual(checked.returncode, 0, checked.stdout)
                self.assertIn(b"Pixels not in their original colour: 0\n", checked.stdout)

                result = run(scratch, ["C", "S", "176", "200"])
                self.assertEqual(result.returncode, 0, result.stdout)
                patched = scratch.read("doom2.wad")
                changed = [i for i in range(len(original)) if original[i] != patched[i]] \
                    if len(patched) == len(original) else None
                # Camouflage takes turns over every record, 200 first.
                expected = {p: (200 if k % 2 == 0 else 176)
                            for k, p in enumerate(pixels) if takes_new_color("S", original[p])}
                self.assertSameItems(changed, sorted(expected))
                self.assertSameItems([(p, patched[p]) for p in changed], sorted(expected.items()))
                checked = mapper(scratch, "check")
                self.assertIn(f"Pixels not in their original colour: {len(expected)}\n".encode(),
                              checked.stdout)

                deutex_dir = os.path.join(scratch.path, "deutex")
                os.mkdir(deutex_dir)
                shutil.copyfile(scratch.file("doom2.wad"), os.path.join(deutex_dir, "doom2.wad"))
                self.assert_deutex_extracts(deutex_dir, original)

                result = run(scratch, ["R"])
                self.assertEqual(result.returncode, 0, result.stdout)
                self.assertTrue(scratch.read("doom2.wad") == original, "reset is not byte-identical")

    def assert_deutex_extracts(self, folder, original):
        deutex = shutil.which("deutex") or "/usr/games/deutex"
        if not os.path.exists(deutex):
            self.skipTest("deutex is not installed (apt-get install deutex); skipping")
        out = subprocess.run([deutex, "-doom2", folder, "-sprites", "-xtract"], cwd=folder,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        self.assertEqual(out.returncode, 0, out.stdout)
        lines = out.stdout.decode("latin-1").splitlines()
        self.assertEqual([l for l in lines if l.strip() and not l.startswith("i ")], [],
                         "deutex warned")
        extracted = set(os.listdir(os.path.join(folder, "sprites")))
        wanted = {n.lower() + ".png" for n, _, _ in directory(original)
                  if n.startswith("PLAY") and n != "PLAYPAL"}
        self.assertEqual(wanted - extracted, set())

    def test_a_map_of_freedoom1_fits_freedoom2(self):
        first, _ = self.scratch_with("freedoom1.wad")
        second, _ = self.scratch_with("freedoom2.wad")
        shutil.copyfile(second.file("doom2.wad"), second.file("own.wad"))
        self.assertEqual(run(second, ["C", "S", "176", "200"]).returncode, 0)
        with_own_map = second.read("doom2.wad")
        shutil.copyfile(second.file("own.wad"), second.file("doom2.wad"))
        shutil.copyfile(first.file("play.dat"), second.file("play.dat"))
        checked = mapper(second, "check")
        self.assertEqual(checked.returncode, 0, checked.stdout)
        self.assertEqual(run(second, ["C", "S", "176", "200"]).returncode, 0)
        self.assertTrue(second.read("doom2.wad") == with_own_map)

    def test_maps_that_do_not_fit_are_refused(self):
        scratch, _ = self.scratch_with("freedoom2.wad")
        original = scratch.read("doom2.wad")
        own = scratch.read("play.dat")
        generated = Scratch()
        self.addCleanup(generated.close)
        self.assertEqual(mapper(generated, "demo-wad", "doom2.wad").returncode, 0)
        self.assertEqual(mapper(generated, "make").returncode, 0)
        maps = {
            "shifted by three bytes": pixel_map((p + 3, c) for p, c in records(own)),
            "made for the demo archive": generated.read("play.dat"),
        }
        for what, data in maps.items():
            with self.subTest(what):
                scratch.write("play.dat", data)
                checked = mapper(scratch, "check")
                self.assertEqual(checked.returncode, 1, checked.stdout)
                self.assertRegex(checked.stdout, rb"does not fit doom2\.wad: record \d+ targets byte")
                result = run(scratch, ["C", "S", "176", "200"])
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(b"does not fit", result.stdout)
                self.assertTrue(scratch.read("doom2.wad") == original)


# --- on archives made here ------------------------------------------------

PALETTE = bytes(v for i in range(256) for v in (i, 255 - i, (i * 7) % 256))
FIGURE = [[(0, [112, 113, 40])], [(1, [255, 127]), (4, [10])], [(0, [128])]]


def figure_wad(lead=b"", columns=FIGURE):
    return wad([("PLAYPAL", PALETTE), ("PLAYA1", picture(columns)),
                ("PLAYB1", picture([[(0, [120])]]))], lead=lead)


class Commands(compare.Case):
    def setUp(self):
        self.scratch = Scratch()

    def tearDown(self):
        self.scratch.close()

    def test_make_writes_the_records_and_tells_what_it_left_out(self):
        data, offsets = figure_wad(lead=bytes(50))
        self.scratch.write("DOOM2.WAD", data)  # found ignoring case
        made = mapper(self.scratch, "make")
        self.assertEqual(made.returncode, 0, made.stderr)
        self.assertEqual(made.stderr, b"")  # no progress line where no one watches
        delta = offsets["PLAYA1"] - 5699524
        pixels = [p for p in pixel_offsets(offsets["PLAYA1"], FIGURE) if data[p] != 255]
        pixels.append(pixel_offsets(offsets["PLAYB1"], [[(0, [120])]])[0])
        self.assertSameItems(records(self.scratch.read("play.dat")),
                         [(p + 1 - delta, data[p] + 1) for p in pixels])
        for line in (b"Pixels: 7 records", b"suit 112-127 (Suit recolours them): 4",
                     b"partial-kept 110-130 (Partial keeps them): 5",
                     b"other (outside 110-130): 2", b"Left out (index 255, which a record cannot hold): 1"):
            self.assertIn(line, made.stdout)
        self.assertEqual(run(self.scratch, ["40", "S"]).returncode, 0)

    def test_make_refuses_without_writing(self):
        playa1_far = wad([("PLAYB1", picture([[(0, [5])]])), ("FILL", bytes(5699600)),
                          ("PLAYA1", picture([[(0, [5])]]))])[0]
        cases = {
            "no archive": (None, (), 1, b"no doom.wad or doom2.wad"),
            "no PLAYA1": (wad([("PLAYB1", picture([[(0, [5])]]))])[0], (), 1, b"PLAYA1"),
            "a position below 1": (playa1_far, (), 1, b"cannot be stored"),
            "a missing archive named": (None, ("other.wad",), 2, b"cannot read other.wad"),
        }
        for what, (data, args, status, message) in cases.items():
            with self.subTest(what):
                for name in os.listdir(self.scratch.path):
                    os.remove(self.scratch.file(name))
                if data is not None:
                    self.scratch.write("doom.wad", data)
                made = mapper(self.scratch, "make", *args)
                self.assertEqual(made.returncode, status, made.stderr)
                self.assertIn(message, made.stderr)
                self.assertFalse(self.scratch.exists("play.dat"))
                self.assertEqual([n for n in os.listdir(self.scratch.path) if n.startswith(".")], [])

    def test_an_existing_map_is_replaced_only_with_force(self):
        self.scratch.write("doom.wad", figure_wad()[0])
        self.scratch.write("doom2.wad", b"not looked at")
        self.scratch.write("play.dat", b"old")
        refused = mapper(self.scratch, "make")
        self.assertEqual(refused.returncode, 1)
        self.assertIn(b"--force", refused.stderr)
        self.assertEqual(self.scratch.read("play.dat"), b"old")
        # A map that cannot tell whether the archive is in its original
        # colours may be their only record: --force alone keeps it.
        kept = mapper(self.scratch, "make", "--force")
        self.assertEqual(kept.returncode, 1)
        self.assertIn(b"cannot tell whether doom.wad is recoloured", kept.stderr)
        self.assertEqual(self.scratch.read("play.dat"), b"old")
        accepted = mapper(self.scratch, "make", "--force", "--accept-recoloured")
        self.assertEqual(accepted.returncode, 0, accepted.stderr)
        self.assertEqual(len(self.scratch.read("play.dat")), 7 * 5)
        # A map that records the colours that are there is replaced.
        forced = mapper(self.scratch, "make", "--force")
        self.assertEqual(forced.returncode, 0, forced.stderr)
        self.assertEqual(len(self.scratch.read("play.dat")), 7 * 5)
        other = mapper(self.scratch, "make", "doom.wad", "-o", "sub.dat")
        self.assertEqual(other.returncode, 0, other.stderr)
        self.assertSameBytes(self.scratch.read("sub.dat"), self.scratch.read("play.dat"))
        self.assertEqual(oct(os.stat(self.scratch.file("sub.dat")).st_mode & 0o777),
                         oct(0o666 & ~current_umask()))

    @support.skip_if_emulated("a Windows file name holds no control byte")
    def test_names_and_outside_text_reach_the_terminal_with_no_control_byte(self):
        # Clear, set the title, ring; CSI as a UTF-8 terminal reads it, and
        # as a byte of no UTF-8.
        name = b"\x1b[2J\x1b]2;OWNED\x07\xc2\x9b\x9b.dat"
        shown = b"?[2J?]2;OWNED???.dat"
        data, _ = figure_wad()
        sprite = data.replace(b"PLAYB1\0\0", b"PLAY\x1b[5m")  # a lump name from the archive
        self.scratch.write("doom.wad", data)
        control = re.compile(rb"[\x00-\x09\x0b-\x1f\x7f]|\xc2[\x80-\x9f]")

        def plain(result):
            for out in (result.stdout, result.stderr):
                self.assertIsNone(control.search(out), out)
                cat = subprocess.run(["cat", "-v"], input=out, stdout=subprocess.PIPE).stdout
                self.assertNotIn(b"^", cat)
                self.assertNotIn(b"M-", cat)
            return result.stdout + result.stderr

        made = mapper(self.scratch, "make", "-o", name)
        self.assertEqual(made.returncode, 0, made.stderr)
        self.assertIn(b"records written to " + shown, plain(made))
        path = os.path.join(os.fsencode(self.scratch.path), name)
        self.assertTrue(os.path.exists(path), "the file has the name as given")
        again = mapper(self.scratch, "make", "-o", name)
        self.assertEqual(again.returncode, 1)
        self.assertIn(shown + b" exists", plain(again))
        far = mapper(self.scratch, "init", env=support.game_places(
            self.scratch.file("places"), HUEVOX2_FREEDOOM_DIR="/no\x1b]2;X\x07where"))
        self.assertIn(b"in $HUEVOX2_FREEDOOM_DIR (/no?]2;X?where)", plain(far))
        self.scratch.write("doom.wad", sprite)
        for places, shown_there in (("sheet.tsv", b"PLAY?[5m\t"),
                                  ("sheet.json", b'"PLAY\\u001b[5m"')):
            listed = mapper(self.scratch, "show", "-o", "sheet.png", "--positions", places)
            self.assertEqual(listed.returncode, 0, listed.stderr)
            plain(listed)
            self.assertIn(shown_there, self.scratch.read(places))
            self.assertIsNone(re.search(rb"[\x00-\x08\x0b-\x1f\x7f]|\xc2[\x80-\x9f]",
                                        self.scratch.read(places)))
        # UTF-8 of other letters is left as it is (cat -v would show its bytes).
        letters = mapper(self.scratch, "make", "-o", "é.dat")
        self.assertIsNone(control.search(letters.stdout))
        self.assertIn("written to é.dat".encode(), letters.stdout)

        # On a terminal: the summary before the name is still on the screen,
        # so the clear never came, and the name is shown as on a pipe.
        self.scratch.write("doom.wad", data)
        os.remove(path)
        term = support.TerminalRun(["make", "-o", os.fsdecode(name)], self.scratch.path,
                                   program=HUEVOX2_MAP)
        self.addCleanup(term.close)
        self.assertEqual(term.exit_status(), 0)
        screen = term.screen()
        self.assertIn("records written to " + shown.decode(), screen.replace("\n", ""))
        self.assertIn("the map fits this archive", screen)
        self.assertNotEqual(term._tmux("display-message", "-p", "#{pane_title}").stdout.strip(),
                            "OWNED")

    @support.skip_if_emulated("the temporary files of Windows are named and removed its own way")
    def test_temporary_files_are_short_named_and_those_left_by_a_killed_writer_go(self):
        self.scratch.write("doom.wad", figure_wad()[0])
        longest = "m" * 251 + ".dat"  # the longest name a folder holds
        made = mapper(self.scratch, "make", "-o", longest)
        self.assertEqual(made.returncode, 0, made.stderr)
        self.assertEqual(sorted(os.listdir(self.scratch.path)), sorted(["doom.wad", longest]))

        # A writer killed while it writes leaves its temporary file, named by
        # its process and locked while it lives; as such a writer would.
        writer = ("import fcntl, os, sys, time; "
                  "f = open(f'.huevox2-{os.getpid()}-{sys.argv[1]}', 'wb'); "
                  "fcntl.flock(f, fcntl.LOCK_EX); f.write(b'part'); f.flush(); "
                  "print(os.getpid(), flush=True); time.sleep(600)")

        def left_by_killed_writer(unique):
            process = subprocess.Popen(["python3", "-c", writer, unique], cwd=self.scratch.path,
                                       stdout=subprocess.PIPE)
            pid = int(process.stdout.readline())
            process.kill()
            process.wait()
            process.stdout.close()
            return f".huevox2-{pid}-{unique}"

        left = left_by_killed_writer("aB3xYz")
        living = f".huevox2-{os.getpid()}-livING"  # this process lives
        held = left_by_killed_writer("heLD00")  # its lock is held by another
        kept = [living, held, ".huevox2-1x-abcdef", ".huevox2--abcdef", ".play.dat.abcdef",
                "huevox2-999999999-abcdef", f"{left}0", ".huevox2-999999999-abcdefg"]
        for name in kept + [left]:
            if not self.scratch.exists(name):
                self.scratch.write(name, b"part")
        os.mkdir(self.scratch.file(".huevox2-999999998-folder"))
        kept.append(".huevox2-999999998-folder")
        with open(self.scratch.file(held), "rb") as holder:
            fcntl.flock(holder, fcntl.LOCK_EX)
            again = mapper(self.scratch, "make", "-o", longest, "--force")
        self.assertEqual(again.returncode, 0, again.stderr)
        self.assertEqual(sorted(os.listdir(self.scratch.path)),
                         sorted(["doom.wad", longest, *kept]))

    def test_check_tells_whether_a_map_fits(self):
        data, offsets = figure_wad()
        self.scratch.write("doom.wad", data)
        self.assertEqual(mapper(self.scratch, "make").returncode, 0)
        good = self.scratch.read("play.dat")
        checked = mapper(self.scratch, "check", "doom.wad", "play.dat")
        self.assertEqual(checked.returncode, 0, checked.stdout)
        self.assertIn(b"play.dat fits doom.wad: 7 records on 2 player sprites", checked.stdout)
        delta = offsets["PLAYA1"] - 5699524
        bad = good[:10] + struct.pack("<iB", 12 - delta, 5) + good[15:]  # the header
        self.scratch.write("bad.dat", bad)
        checked = mapper(self.scratch, "check", "doom.wad", "bad.dat")
        self.assertEqual(checked.returncode, 1)
        self.assertIn(b"record 3 targets byte 12, which is not a player sprite pixel",
                      checked.stdout)
        missing = mapper(self.scratch, "check", "doom.wad", "none.dat")
        self.assertEqual(missing.returncode, 2)

    def test_show_draws_with_the_archives_palette(self):
        data, offsets = figure_wad()
        self.scratch.write("doom.wad", data)
        self.assertEqual(mapper(self.scratch, "make").returncode, 0)
        colours = []
        for args in ([], ["112", "S"]):
            if args:
                self.assertEqual(run(self.scratch, args).returncode, 0)
            shown = mapper(self.scratch, "show", "-o", "sheet.png", "--force",
                           "--positions", "sheet.tsv")
            self.assertEqual(shown.returncode, 0, shown.stderr)
            self.assertEqual(shown.stderr, b"")
            width, height, count, frames = sheet_layout(shown.stdout,
                                                        self.scratch.read("sheet.tsv"))
            self.assertEqual(count, 2)
            self.assertEqual(frames["PLAYA1"][2:], (3, 5))
            png_width, png_height, rows = decode_png(self.scratch.read("sheet.png"))
            self.assertEqual((png_width, png_height), (width, height))
            x, y = frames["PLAYA1"][:2]
            colours.append(rows[y + 1][x + 0])   # column 0, row 1: index 113
            self.assertEqual(rows[y + 3][x + 1][3], 0)  # between the posts: nothing drawn
        def rgba(i):
            return tuple(PALETTE[3 * i:3 * i + 3]) + (255,)
        self.assertEqual(colours, [rgba(113), rgba(112)])

        terminal = mapper(self.scratch, "show", "--terminal")
        self.assertEqual(terminal.returncode, 0)
        self.assertNotIn(b"\x1b", terminal.stdout)  # a pipe gets the text alone
        self.assertIn("\u2580".encode(), terminal.stdout)
        self.assertEqual(terminal.stdout.count(b"\n"), 3)  # five rows, two to a line
        if support.have_tmux() and not support.EMULATED:  # Wine's console: its 16 colours
            shown = support.TerminalRun(["show", "--terminal"], self.scratch.path,
                                        program=support.HUEVOX2_MAP)
            self.addCleanup(shown.close)
            self.assertEqual(shown.wait_exit(), 0)
            self.assertIn("\x1b[38;2;{};{};{}m".format(*PALETTE[3 * 112:3 * 113]),
                          shown.coloured_screen())

        one = mapper(self.scratch, "show", "--sprite", "playb1", "-o", "one.png",
                     "--positions", "one.tsv")
        self.assertEqual(sheet_layout(one.stdout, self.scratch.read("one.tsv"))[2], 1)
        missing = mapper(self.scratch, "show", "--sprite", "PLAYZ9")
        self.assertEqual(missing.returncode, 1)

        # --scale N: each pixel of the one sprite an N x N square of it.
        _, _, plain_rows = decode_png(self.scratch.read("one.png"))
        (px, py, pw, ph), = sheet_layout(one.stdout, self.scratch.read("one.tsv"))[3].values()
        for scale in (1, 3, 16):
            with self.subTest(scale=scale):
                big = mapper(self.scratch, "show", "--sprite", "playb1", "--scale", str(scale),
                             "-o", "big.png", "--positions", "big.tsv", "--force")
                self.assertEqual(big.returncode, 0, big.stderr)
                _, _, rows = decode_png(self.scratch.read("big.png"))
                (x, y, w, h), = sheet_layout(big.stdout, self.scratch.read("big.tsv"))[3].values()
                self.assertEqual((w, h), (pw * scale, ph * scale))
                for row in range(h):
                    self.assertEqual(rows[y + row][x:x + w],
                                     [plain_rows[py + row // scale][px + column // scale]
                                      for column in range(w)], f"row {row}")
        for args, words in ((("--scale", "2"), b"--scale goes with --sprite NAME"),
                            (("--sprite", "PLAYA1", "--scale", "0"), b"from 1 to 16, not '0'"),
                            (("--sprite", "PLAYA1", "--scale", "17"), b"from 1 to 16, not '17'"),
                            (("--sprite", "PLAYA1", "--scale", "x"), b"from 1 to 16, not 'x'"),
                            (("--sprite", "PLAYA1", "--scale", "2", "--terminal"),
                             b"--scale goes with --sprite NAME, drawn to a picture")):
            with self.subTest(args):
                refused = mapper(self.scratch, "show", *args, "-o", "refused.png")
                self.assertEqual(refused.returncode, 2)
                self.assertIn(words, refused.stderr)
                self.assertFalse(self.scratch.exists("refused.png"))
        no_palette = Scratch()
        try:
            no_palette.write("doom.wad", wad([("PLAYA1", picture(FIGURE))])[0])
            self.assertEqual(mapper(no_palette, "show").returncode, 1)
        finally:
            no_palette.close()

    def test_demo_wad_replaces_an_archive_only_with_force(self):
        self.scratch.write("doom2.wad", b"mine")
        refused = mapper(self.scratch, "demo-wad", "doom2.wad")
        self.assertEqual(refused.returncode, 1)
        self.assertEqual(self.scratch.read("doom2.wad"), b"mine")
        forced = mapper(self.scratch, "demo-wad", "doom2.wad", "--force")
        self.assertEqual(forced.returncode, 0, forced.stderr)
        self.assertEqual(self.scratch.read("doom2.wad")[:4], b"IWAD")

    def test_command_line(self):
        cases = [
            (["--help"], 0, b"Usage: huevox2-map", b""),
            (["make", "--help"], 0, b"Usage: huevox2-map", b""),
            (["--version"], 0, b"huevox2-map 2.", b""),
            ([], 2, b"", b"no command"),
            (["recolour"], 2, b"", b"unknown command"),
            (["make", "--colour"], 2, b"", b"unknown option"),
            (["check", "--force"], 2, b"", b"takes no option"),
            (["make", "-o"], 2, b"", b"needs a value"),
            (["make", "a", "b"], 2, b"", b"too many"),
            (["demo-wad"], 2, b"", b"demo-wad needs"),
        ]
        for args, status, out, err in cases:
            with self.subTest(args):
                result = mapper(self.scratch, *args)
                self.assertEqual(result.returncode, status)
                self.assertIn(out, result.stdout)
                self.assertIn(err, result.stderr)

        # Standard output that cannot take what was written: said so, status 2.
        if support.EMULATED:
            with self.subTest("/dev/full"):
                self.skipTest("not under wine-run: Wine's writes to /dev/full succeed")
        elif os.path.exists("/dev/full"):
            with open("/dev/full", "wb") as full:
                result = subprocess.run([HUEVOX2_MAP, "--help"], cwd=self.scratch.path,
                                        stdout=full, stderr=subprocess.PIPE, timeout=60)
            self.assertEqual(result.returncode, 2)
            self.assertEqual(result.stderr,
                             b"huevox2-map: cannot write the output: No space left on device\n")


def current_umask():
    mask = os.umask(0)
    os.umask(mask)
    return mask


# --- the demo command -----------------------------------------------------

@support.skip_if_emulated("scripts/demo builds and runs the programs of this system")
class Demo(compare.Case):
    def run_demo(self, freedoom_dir):
        env = dict(os.environ, HUEVOX2_BUILD=BUILD, HUEVOX2_FREEDOOM_DIR=freedoom_dir)
        result = subprocess.run([os.path.join(REPO, "scripts", "demo")], stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, env=env, timeout=300)
        self.assertEqual(result.returncode, 0, result.stderr)
        before = re.search(rb"before the run: (\S+)", result.stdout)[1].decode()
        after = re.search(rb"after the run: +(\S+)", result.stdout)[1].decode()
        folder = os.path.dirname(before)
        self.addCleanup(shutil.rmtree, folder, True)
        self.assertTrue(folder.startswith("/tmp") or folder.startswith(os.environ.get("TMPDIR", "/tmp")))
        with open(before, "rb") as f:
            first = decode_png(f.read())
        with open(after, "rb") as f:
            second = decode_png(f.read())
        self.assertEqual(first[:2], second[:2])
        self.assertNotEqual(first[2], second[2])
        self.assertIn(b"Done!", result.stdout)
        self.assertRegex(result.stdout, rb"play\.dat fits doom2\.wad")
        self.assertIn(b"palette.png: 640 x ", result.stdout)
        # Each picture's own line, the preview's after how huevox2 reads the words.
        for picture in (b"before", b"preview", b"after"):
            self.assertRegex(result.stdout, rb"\n%s\.png: \d+ x \d+ pixels, " % picture)
        self.assertIn(b"The preview and the picture after the run are the same", result.stdout)
        preview = re.search(rb"preview of the run: +(\S+)", result.stdout)[1].decode()
        with open(preview, "rb") as f:
            self.assertSameItems(decode_png(f.read()), second)
        return result.stdout

    def test_without_freedoom(self):
        out = self.run_demo("/nonexistent/freedoom")
        self.assertIn(b"the demo archive of huevox2-map", out)

    def test_with_freedoom(self):
        freedoom("freedoom2.wad")
        out = self.run_demo(FREEDOOM_DIR)
        self.assertIn(b"a copy of " + FREEDOOM_DIR.encode() + b"/freedoom2.wad", out)
        with open(os.path.join(FREEDOOM_DIR, "freedoom2.wad"), "rb") as f:
            pixels = len(player_pixels(f.read()))
        self.assertIn(f"Made play.dat: {pixels} pixels".encode(), out)


if __name__ == "__main__":
    unittest.main()
