"""huevox2-map's path for a user who chooses by sight: init in an empty
folder, the palette chart, a preview of a choice (show --as), a patch
archive (pwad), and the guards against losing the original colours."""

import os
import re
import shutil
import stat
import struct
import subprocess
import unittest

import compare
import support
from support import (HUEVOX2_MAP, Scratch, TerminalRun, directory, freedoom, mapper, picture,
                     pixel_map, run, wad)
from test_mapper import decode_png, player_pixels, records

DEUTEX = shutil.which("deutex") or "/usr/games/deutex"
# Debian's two archives and the names huevox2 finds them under.
FREEDOOMS = (("freedoom2.wad", "doom2.wad"), ("freedoom1.wad", "doom.wad"))


def palette_of(data):
    """The 256 colours of the first PLAYPAL."""
    _, offset, _ = next(entry for entry in directory(data) if entry[0] == "PLAYPAL")
    return [tuple(data[offset + 3 * i:offset + 3 * i + 3]) for i in range(256)]


def lumps(data):
    """{name: data} and the names in directory order."""
    entries = list(directory(data))
    return [n for n, _, _ in entries], {n: data[o:o + s] for n, o, s in entries}


def report_of(result):
    """The message of huevox2's fatal report in a run's output."""
    found = re.search(rb"([A-Z][A-Za-z/ ]+) in module HUEVOX2X", result.stdout)
    return found[1].decode() if found else None


class Folder(compare.Case):
    """A scratch folder per test, and the files in it."""

    def setUp(self):
        self.scratch = Scratch()
        self.addCleanup(self.scratch.close)

    def use(self, source, target, scratch=None):
        """Makes the test's folder (a new one unless given) a copy of the
        installed `source` named `target` and its map; keeps the archive as
        `original` and the map as `map`."""
        if scratch is None:
            scratch = Scratch()
            self.addCleanup(scratch.close)
        self.scratch = scratch
        shutil.copyfile(freedoom(source), self.scratch.file(target))
        made = mapper(self.scratch, "make")
        self.assertEqual(made.returncode, 0, made.stderr)
        self.original = self.scratch.read(target)
        self.map = self.scratch.read("play.dat")

    def on_each_freedoom(self, check):
        """Runs check(target) in a folder of each installed Freedoom archive
        (see `use`)."""
        for source, target in FREEDOOMS:
            with self.subTest(source):
                self.use(source, target)
                check(target)

    def listing(self, scratch=None):
        scratch = scratch or self.scratch
        return {n: os.stat(scratch.file(n)).st_mtime_ns for n in os.listdir(scratch.path)}


# --- init -----------------------------------------------------------------

class Init(Folder):
    def test_init_prepares_a_folder_that_huevox2_recolours_and_resets(self):
        cases = [("freedoom2.wad", "doom2.wad", True), ("freedoom1.wad", "doom.wad", False)]
        for source_name, target, default_dir in cases:
            with self.subTest(source_name):
                source = freedoom(source_name)
                scratch = Scratch()
                self.addCleanup(scratch.close)
                if default_dir and not support.WINDOWS:
                    # The usual place, with nothing in the places before it.
                    env = support.game_places(scratch.file("places"), HUEVOX2_FREEDOOM_DIR="")
                elif default_dir:
                    # Windows has no usual place but the variables.
                    env = support.game_places(scratch.file("places"),
                                              HUEVOX2_FREEDOOM_DIR=os.path.dirname(source))
                else:
                    # A folder holding only Freedoom 1: init falls back to it.
                    only = Scratch()
                    self.addCleanup(only.close)
                    shutil.copyfile(source, only.file(source_name))
                    env = support.game_places(only.path, HUEVOX2_FREEDOOM_DIR=only.path)
                with open(source, "rb") as f:
                    original = f.read()

                first = mapper(scratch, "init", env=env)
                self.assertEqual(first.returncode, 0, first.stderr)
                self.assertEqual(sorted(os.listdir(scratch.path)), sorted([target, "play.dat"]))
                self.assertTrue(scratch.read(target) == original, "the copy differs")
                self.assertEqual(len(scratch.read("play.dat")) // 5, len(player_pixels(original)))
                self.assertIn(f"to {target}".encode(), first.stdout)
                self.assertIn(b"huevox2 C S 176 200", first.stdout)  # what to run next
                # Quoted as the user's shell quotes: cmd knows only double quotes.
                self.assertIn(f"--as {support.typed('C S 176 200')}".encode(), first.stdout)

                before = self.listing(scratch)
                again = mapper(scratch, "init", env=env)
                self.assertEqual(again.returncode, 0, again.stderr)
                self.assertIn(b"Nothing to do", again.stdout)
                self.assertEqual(self.listing(scratch), before)

                recoloured = run(scratch, ["C", "S", "176", "200"])
                self.assertEqual(recoloured.returncode, 0, recoloured.stdout)
                self.assertFalse(scratch.read(target) == original)
                # A second init tells the recoloured copy for what it is.
                before = self.listing(scratch)
                again = mapper(scratch, "init", env=env)
                self.assertEqual(again.returncode, 0, again.stderr)
                taken = support.shown_name(source if default_dir else only.file(source_name))
                self.assertIn(f"{target} here is the copy of {taken}, recoloured. Nothing to "
                              "do; to bring back the original: huevox2 R\n".encode(),
                              again.stdout)
                self.assertEqual(again.stderr, b"")
                self.assertEqual(self.listing(scratch), before)
                reset = run(scratch, ["R"])
                self.assertEqual(reset.returncode, 0, reset.stdout)
                self.assertTrue(scratch.read(target) == original, "reset is not byte-identical")

    def test_a_second_bare_init_judges_the_copy_by_the_game_it_came_from(self):
        # Every game of the usual place at once: Freedoom 2 is found first,
        # yet a folder of Freedoom 1 or FreeDM is a copy of its own game.
        for source_name, target in (("freedoom1.wad", "doom.wad"), ("freedm.wad", "doom2.wad"),
                                    ("freedoom2.wad", "doom2.wad")):
            with self.subTest(source_name):
                source = freedoom(source_name)
                scratch = Scratch()
                self.addCleanup(scratch.close)
                if support.WINDOWS:
                    env = support.game_places(scratch.file("places"),
                                              HUEVOX2_FREEDOOM_DIR=os.path.dirname(source))
                else:
                    env = support.game_places(scratch.file("places"), HUEVOX2_FREEDOOM_DIR="")
                made = mapper(scratch, "init", source, env=env)
                self.assertEqual(made.returncode, 0, made.stderr)
                shown = support.shown_name(source)
                for colours, said in ((None, f"{target} here is the copy of {shown}, in its "
                                             "original colours. Nothing to do"),
                                      (["C", "S", "176", "200"], f"{target} here is the copy of "
                                       f"{shown}, recoloured.")):
                    if colours:
                        self.assertEqual(run(scratch, colours).returncode, 0)
                    before = self.listing(scratch)
                    again = mapper(scratch, "init", env=env)
                    self.assertEqual(again.returncode, 0, again.stderr)
                    self.assertIn(said.encode(), again.stdout)
                    self.assertEqual(again.stderr, b"")
                    self.assertEqual(self.listing(scratch), before)

    def test_init_refuses_and_writes_nothing(self):
        source = freedoom("freedoom2.wad")
        here = Scratch()
        self.addCleanup(here.close)
        shutil.copyfile(source, here.file("freedoom2.wad"))
        here.write("game.wad", wad([("PLAYPAL", bytes(768))])[0])
        here.write("level.wad", wad([("PLAYPAL", bytes(768)), ("MAP01", b"")])[0])
        cases = {
            "another archive here": ({"doom2.wad": b"mine"}, (), b"is not a copy"),
            # huevox2 would take doom.wad before the doom2.wad init makes.
            "a doom.wad here": ({"doom.wad": b"mine"}, (), b"doom.wad is already here"),
            "no game in the archive": ({}, (here.file("game.wad"),), b"neither MAP01 nor E1M1"),
            "no sprites in the archive": ({}, (here.file("level.wad"),), b"no PLAYA1"),
        }
        for what, (files, args, message) in cases.items():
            with self.subTest(what):
                for name in os.listdir(self.scratch.path):
                    os.remove(self.scratch.file(name))
                for name, data in files.items():
                    self.scratch.write(name, data)
                before = self.listing()
                result = mapper(self.scratch, "init", *args, env=support.game_places(
                    here.path, HUEVOX2_FREEDOOM_DIR=os.path.dirname(source)))
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(message, result.stderr)
                self.assertEqual(self.listing(), before)

        # Never under the folder the archive comes from.
        before = self.listing(here)
        result = mapper(here, "init",
                        env=support.game_places(here.path, HUEVOX2_FREEDOOM_DIR=here.path))
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn(b"where the archive comes from", result.stderr)
        self.assertEqual(self.listing(here), before)

        empty = Scratch()
        self.addCleanup(empty.close)
        result = mapper(self.scratch, "init",
                        env=support.game_places(empty.path, HUEVOX2_FREEDOOM_DIR=empty.path))
        self.assertEqual(result.returncode, 1)
        label = support.place_label("HUEVOX2_FREEDOOM_DIR")
        self.assertIn(f"no game archive found in {label} ".encode()
                      + b"(" + support.shown_name(empty.path).encode(),
                      result.stderr)
        self.assertIn(b"unpack Freedoom's zip" if support.EMULATED else b"freedoom package",
                      result.stderr)

    @support.skip_if_emulated("the test names folders by their POSIX paths, which a Windows "
                              "program names as Z:\\...")
    def test_init_tells_where_a_folder_lies_as_it_resolves(self):
        source = freedoom("freedoom2.wad")
        here = Scratch()
        self.addCleanup(here.close)
        shutil.copyfile(source, here.file("freedoom2.wad"))
        env = support.game_places(here.path, HUEVOX2_FREEDOOM_DIR=here.path)
        os.makedirs(here.file("sub/deeper"))
        beside = Scratch()
        self.addCleanup(beside.close)
        os.symlink(here.file("sub"), beside.file("into"))
        longer = here.path + "-longer"  # a name that begins with the folder's
        os.mkdir(longer)
        self.addCleanup(shutil.rmtree, longer, True)
        refusal = (b"huevox2-map: this folder lies in " + here.path.encode() +
                   b", where the archive comes from; run init in a folder of its own"
                   b" (nothing written)\n")
        for what, folder in [("a folder inside it", here.file("sub/deeper")),
                             ("a link that leads inside it", beside.file("into"))]:
            with self.subTest(what):
                before = sorted(os.listdir(folder))
                result = subprocess.run([HUEVOX2_MAP, "init"], cwd=folder, env={**os.environ, **env},
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertEqual(result.stderr, refusal)
                self.assertEqual(sorted(os.listdir(folder)), before)
        # The source folder named with a "." part: the message names it so.
        result = subprocess.run([HUEVOX2_MAP, "init", "./freedoom2.wad"], cwd=here.path,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn(b"this folder lies in " + here.path.encode() + b"/., where", result.stderr)
        result = subprocess.run([HUEVOX2_MAP, "init"], cwd=longer, env={**os.environ, **env},
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(sorted(os.listdir(longer)), ["doom2.wad", "play.dat"])

    @support.skip_if_emulated("Windows keeps a folder that is a program's current one from being removed; Wine does not")
    def test_init_in_a_removed_folder_is_a_failure(self):
        source = freedoom("freedoom2.wad")
        gone = Scratch()
        self.addCleanup(gone.close)
        result = subprocess.run(
            ["/bin/sh", "-c", 'cd "$1" && rmdir "$1" && exec "$2" init "$3"', "sh", gone.path,
             HUEVOX2_MAP, source], stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        self.assertEqual(result.returncode, 2, result.stderr)
        self.assertEqual(result.stderr, b"huevox2-map: filesystem error: cannot get current path: "
                         b"No such file or directory\n")

    def test_an_existing_map_is_kept(self):
        source = freedoom("freedoom2.wad")
        self.scratch.write("play.dat", b"mine!")
        result = mapper(self.scratch, "init", env=support.game_places(
            self.scratch.file("places"), HUEVOX2_FREEDOOM_DIR=os.path.dirname(source)))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(b"play.dat is already here", result.stdout)
        self.assertEqual(self.scratch.read("play.dat"), b"mine!")
        self.assertTrue(self.scratch.exists("doom2.wad"))


# --- palette --------------------------------------------------------------

class Palette(Folder):
    def test_the_chart_shows_each_colour_in_its_cell(self):
        self.on_each_freedoom(self.check_chart)

    def check_chart(self, target):
        colours = palette_of(self.scratch.read(target))
        result = mapper(self.scratch, "palette")
        self.assertEqual(result.returncode, 0, result.stderr)
        size = re.search(rb"palette\.png: (\d+) x (\d+) pixels", result.stdout)
        cell = re.search(rb"column N % 16, row N / 16 \((\d+) x (\d+) pixels each\)",
                         result.stdout)
        width, height, rows = decode_png(self.scratch.read("palette.png"))
        self.assertEqual((width, height), (int(size[1]), int(size[2])))
        cell_width, cell_height = int(cell[1]), int(cell[2])
        self.assertGreaterEqual(height, 16 * cell_height)
        self.assertEqual(width, 16 * cell_width)
        for index in range(256):
            x = index % 16 * cell_width
            y = index // 16 * cell_height
            # The right half of a cell holds nothing but its colour.
            self.assertEqual(rows[y + cell_height // 2][x + cell_width * 3 // 4],
                             colours[index] + (255,), index)
        # The number is written in the cell: the cell holds a second colour.
        x, y = 176 % 16 * cell_width, 176 // 16 * cell_height
        inks = {rows[y + dy][x + dx] for dy in range(cell_height // 2) for dx in range(cell_width // 2)}
        self.assertGreater(len(inks), 1)
        self.assertIn(b"S: Suit recolours 112-127.  S and P: Partial keeps 110-130.", result.stdout)

        # A picture of ours is replaced; any other file only with --force.
        self.assertEqual(mapper(self.scratch, "palette").returncode, 0)
        self.scratch.write("palette.png", b"mine")
        refused = mapper(self.scratch, "palette")
        self.assertEqual(refused.returncode, 1)
        self.assertIn(b"--force", refused.stderr)
        self.assertEqual(self.scratch.read("palette.png"), b"mine")
        self.assertEqual(mapper(self.scratch, "palette", "--force").returncode, 0)

    def test_the_chart_in_a_terminal(self):
        palette = bytes(v for i in range(256) for v in (i, 255 - i, (i * 7) % 256))
        self.scratch.write("doom.wad", wad([("PLAYPAL", palette), ("PLAYA1", picture([[(0, [5])]]))])[0])
        result = mapper(self.scratch, "palette", "--terminal")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertNotIn(b"\x1b", result.stdout)  # a pipe gets the text alone
        plain = result.stdout.decode().split("\n")
        self.assertEqual(len(plain), 18)  # 16 rows, the legend, the end
        self.assertEqual(plain[7], "".join(f"S{i:3d}" for i in range(112, 128)))
        self.assertEqual(plain[6][-8:], "P110P111")
        self.assertEqual(plain[8][:16], "P128P129P130 131")
        self.assertEqual(plain[11][:8], " 176 177")
        for line in plain:
            self.assertEqual(line, line.rstrip(" "), "a trailing blank")

        if support.EMULATED:
            with self.subTest(on="a terminal"):
                self.skipTest("not under wine-run: Wine's console shows a terminal's colour "
                              "sequences as text (Windows 10 and later read them)")
            return
        terminal = TerminalRun(["palette", "--terminal"], self.scratch.path, program=HUEVOX2_MAP)
        self.addCleanup(terminal.close)
        self.assertEqual(terminal.wait_exit(), 0)
        shown = terminal.rows()
        self.assertIn("".join(f"{i:4d}" for i in range(176, 192)), shown)
        self.assertIn(plain[7], shown)
        self.assertIn("\x1b[48;2;176;79;208m 176", terminal.coloured_screen())  # in its colour

    def test_refusals(self):
        self.scratch.write("doom.wad", wad([("PLAYA1", picture([[(0, [5])]]))])[0])
        cases = [
            (["palette"], 1, b"has no PLAYPAL"),
            (["palette", "-o", "colours.gif"], 2, b"does not end in .png"),
            (["palette", "-o", "a.png", "--terminal"], 2, b"not both"),
        ]
        for args, status, message in cases:
            with self.subTest(args):
                result = mapper(self.scratch, *args)
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertIn(message, result.stderr)
                self.assertEqual(os.listdir(self.scratch.path), ["doom.wad"])


# --- show --as and pwad on Freedoom ---------------------------------------

class AsRun(Folder):
    def setUp(self):
        super().setUp()
        self.use("freedoom2.wad", "doom2.wad", self.scratch)

    def show(self, *args):
        result = mapper(self.scratch, "show", "--force", *args)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result

    def test_a_preview_draws_what_the_run_leaves(self):
        self.on_each_freedoom(self.check_previews)

    def check_previews(self, target):
        choices = ["C S 176 200", "112", "112 A", "c p 12 200", "40 S"]
        previews = {}
        for words in choices:
            self.show("--as", words, "-o", "preview.png")
            self.assertTrue(self.scratch.read(target) == self.original, "the archive changed")
            previews[words] = decode_png(self.scratch.read("preview.png"))
            terminal = mapper(self.scratch, "show", "--terminal", "--as", words).stdout
            # The reading of the words comes first, then the picture.
            reading, terminal = terminal.split(b"\n", 1)
            self.assertTrue(reading.startswith(b"huevox2 reads " + support.typed(words).encode() +
                                               b" as "),
                            reading)
            previews[words + " terminal"] = terminal
            for line in re.sub(rb"\x1b\[[0-9;]*m", b"", terminal).split(b"\n"):
                self.assertEqual(line, line.rstrip(b" "), "a trailing blank")
        self.assertEqual(sorted(os.listdir(self.scratch.path)),
                         [target, "play.dat", "preview.png"])
        for words in choices:
            with self.subTest(words):
                self.assertEqual(run(self.scratch, words.split()).returncode, 0)
                self.show("-o", "after.png")
                self.assertSameItems(decode_png(self.scratch.read("after.png")), previews[words])
                self.assertEqual(mapper(self.scratch, "show", "--terminal").stdout,
                                 previews[words + " terminal"])
                # And back: R, previewed on the recoloured archive, is the original.
                self.show("--as", "R", "-o", "reset.png")
                self.assertEqual(run(self.scratch, ["R"]).returncode, 0)
                self.show("-o", "original.png")
                self.assertSameItems(decode_png(self.scratch.read("reset.png")),
                                 decode_png(self.scratch.read("original.png")))
        self.assertNotEqual(previews["C S 176 200"], previews["112"])

    def test_a_choice_huevox2_refuses_is_refused_with_its_words(self):
        for words in ["40000", "C S 176 300", "256", "1.5%", "C A 1E39 2"]:
            with self.subTest(words):
                copy = Scratch()
                self.addCleanup(copy.close)
                shutil.copyfile(self.scratch.file("doom2.wad"), copy.file("doom2.wad"))
                shutil.copyfile(self.scratch.file("play.dat"), copy.file("play.dat"))
                refused = run(copy, words.split())
                self.assertEqual(refused.returncode, 2, refused.stdout)
                self.assertTrue(copy.read("doom2.wad") == self.original)
                message = report_of(refused)
                self.assertIsNotNone(message, refused.stdout)
                preview = mapper(self.scratch, "show", "--as", words, "-o", "no.png")
                self.assertEqual(preview.returncode, 1)
                self.assertIn(f": {message} (huevox2 stops".encode(), preview.stderr)
                self.assertFalse(self.scratch.exists("no.png"))
        for words, message in [("?", b"help screen"), ("  ", b"asks its questions")]:
            preview = mapper(self.scratch, "show", "--as", words)
            self.assertEqual(preview.returncode, 1)
            self.assertIn(message, preview.stderr)
        # A map that the pass refuses, the preview refuses too, at the same record.
        shifted = pixel_map((p + 3, c) for p, c in records(self.scratch.read("play.dat")))
        self.scratch.write("shifted.dat", shifted)
        copy = Scratch()
        self.addCleanup(copy.close)
        shutil.copyfile(self.scratch.file("doom2.wad"), copy.file("doom2.wad"))
        copy.write("play.dat", shifted)
        refused = run(copy, ["112"])
        self.assertEqual(refused.returncode, 1, refused.stdout)
        misfit = re.search(rb"record \d+ targets byte \d+", refused.stdout)[0]
        preview = mapper(self.scratch, "show", "--as", "112", "--map", "shifted.dat")
        self.assertEqual(preview.returncode, 1)
        self.assertIn(b"does not fit this archive: " + misfit + b",", preview.stderr)
        self.assertFalse(self.scratch.exists("sprites.png"))

    def test_without_a_map_the_preview_uses_the_one_make_would_write(self):
        self.show("--as", "C S 176 200", "-o", "with.png")
        os.remove(self.scratch.file("play.dat"))
        self.show("--as", "C S 176 200", "-o", "without.png")
        self.assertFalse(self.scratch.exists("play.dat"))
        self.assertSameBytes(self.scratch.read("with.png"), self.scratch.read("without.png"))

    def test_pwad_holds_the_sprites_a_run_would_leave(self):
        result = mapper(self.scratch, "pwad", "-o", "marine.wad", "--as", "C S 176 200")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(self.scratch.read("doom2.wad") == self.original)
        self.assertIn(b"-file marine.wad", result.stdout)
        plain = mapper(self.scratch, "pwad", "-o", "plain.wad")
        self.assertEqual(plain.returncode, 0, plain.stderr)

        self.assertEqual(run(self.scratch, ["C", "S", "176", "200"]).returncode, 0)
        names, recoloured = lumps(self.scratch.read("doom2.wad"))
        _, original = lumps(self.original)
        sprites = [n for n in names if n.startswith("PLAY") and n != "PLAYPAL"]
        for pwad, source in (("marine.wad", recoloured), ("plain.wad", original)):
            data = self.scratch.read(pwad)
            self.assertEqual(data[:4], b"PWAD")
            pwad_names, pwad_lumps = lumps(data)
            self.assertEqual(pwad_names, ["S_START"] + sprites + ["S_END"])
            for name in sprites:
                self.assertTrue(pwad_lumps[name] == source[name], f"{pwad} {name}")

        if not os.path.exists(DEUTEX):
            self.skipTest("deutex is not installed (apt-get install deutex); skipping")
        folder = os.path.join(self.scratch.path, "iwad")
        os.mkdir(folder)
        shutil.copyfile(freedoom("freedoom2.wad"), os.path.join(folder, "doom2.wad"))
        listed = subprocess.run([DEUTEX, "-doom2", folder, "-wadir", "marine.wad"],
                                cwd=self.scratch.path, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, timeout=120)
        self.assertEqual(listed.returncode, 0, listed.stdout)
        text = listed.stdout.decode("latin-1").splitlines()
        self.assertEqual([l for l in text if re.match(r"^[A-Z] [A-Z]{2}\d\d", l)
                          and not l.startswith("i ")], [], "deutex warned")
        listed_sprites = [l.split()[0] for l in text if "\tSprite PLAY" in l]
        self.assertEqual(listed_sprites, sprites)

    def test_pwad_never_replaces_without_force(self):
        self.scratch.write("marine.wad", b"mine")
        refused = mapper(self.scratch, "pwad", "-o", "marine.wad")
        self.assertEqual(refused.returncode, 1)
        self.assertIn(b"--force", refused.stderr)
        self.assertEqual(self.scratch.read("marine.wad"), b"mine")
        over_archive = mapper(self.scratch, "pwad", "-o", "Doom2.Wad", "--force")
        self.assertEqual(over_archive.returncode, 2)
        self.assertTrue(self.scratch.read("doom2.wad") == self.original)
        self.assertEqual(mapper(self.scratch, "pwad").returncode, 2)
        self.assertEqual(mapper(self.scratch, "pwad", "-o", "x.wad", "--map", "play.dat")
                         .returncode, 2)  # a map with no --as to use it
        forced = mapper(self.scratch, "pwad", "-o", "marine.wad", "--force")
        self.assertEqual(forced.returncode, 0, forced.stderr)
        self.assertEqual(self.scratch.read("marine.wad")[:4], b"PWAD")
        self.assertEqual(sorted(os.listdir(self.scratch.path)),
                         ["doom2.wad", "marine.wad", "play.dat"])  # no temporary left


# --- no silent loss -------------------------------------------------------

class NoSilentLoss(Folder):
    def setUp(self):
        super().setUp()
        self.use("freedoom2.wad", "doom2.wad", self.scratch)

    def test_make_force_refuses_on_a_recoloured_archive(self):
        self.on_each_freedoom(self.check_make_force_refuses)

    def check_make_force_refuses(self, target):
        self.assertEqual(run(self.scratch, ["C", "S", "176", "200"]).returncode, 0)
        recoloured = self.scratch.read(target)
        before = self.listing()
        refused = mapper(self.scratch, "make", "--force")
        self.assertEqual(refused.returncode, 1, refused.stderr)
        self.assertRegex(refused.stderr, re.escape(target).encode()
                         + rb" is recoloured: \d+ player sprite pixels differ .*"
                             rb"; put them back first: huevox2 R")
        self.assertEqual(self.listing(), before)
        self.assertTrue(self.scratch.read("play.dat") == self.map)

        # After the reset, the map is made again as it was.
        self.assertEqual(run(self.scratch, ["R"]).returncode, 0)
        again = mapper(self.scratch, "make", "--force")
        self.assertEqual(again.returncode, 0, again.stderr)
        self.assertTrue(self.scratch.read("play.dat") == self.map)

        # A user who has lost the map asks for the present colours by name.
        self.scratch.write(target, recoloured)
        accepted = mapper(self.scratch, "make", "--force", "--accept-recoloured")
        self.assertEqual(accepted.returncode, 0, accepted.stderr)
        self.assertFalse(self.scratch.read("play.dat") == self.map)
        self.assertEqual(mapper(self.scratch, "make", "--accept-recoloured").returncode, 1)

    def test_make_force_keeps_a_map_that_cannot_say_the_archive_is_as_it_records(self):
        # Over a recoloured archive, the map that is there is the only record
        # of the original colours, whatever state it is in.
        self.assertEqual(run(self.scratch, ["C", "S", "176", "200"]).returncode, 0)
        good = self.map
        flips = [(i * 7919 % len(good), i % 8) for i in range(40)]

        def flipped(at, bit):
            return good[:at] + bytes([good[at] ^ 1 << bit]) + good[at + 1:]

        cases = [("good", good, rb"is recoloured: 10227 player sprite pixels differ"),
                 ("one bad record", good + b"\1\0\0\0\5", rb"cannot tell .* does not fit"),
                 ("cut mid-record", good[:len(good) // 10 * 5 + 3],
                  rb"cannot tell .* ends inside a record"),
                 ("cut at a record", good[:len(good) // 10 * 5], rb"is recoloured|cannot tell"),
                 ("mode 000", good, rb"is recoloured|cannot read"),
                 *([] if support.EMULATED else  # Wine takes a pipe for no file
                   [("unreadable (a pipe)", None, rb"cannot read play\.dat to tell")]),
                 *((f"bit {bit} of byte {at} flipped", flipped(at, bit),
                    rb"is recoloured|cannot tell") for at, bit in flips)]
        name = self.scratch.file("play.dat")
        for what, data, words in cases:
            with self.subTest(what):
                os.remove(name)
                if data is None:
                    os.mkfifo(name)
                else:
                    self.scratch.write("play.dat", data)
                    if what == "mode 000":
                        os.chmod(name, 0)
                refused = mapper(self.scratch, "make", "--force")
                self.assertEqual(refused.returncode, 2 if b"cannot read" in refused.stderr else 1,
                                 refused.stderr)
                self.assertRegex(refused.stderr, words)
                self.assertIn(b"nothing written (--accept-recoloured", refused.stderr)
                if data is None:
                    self.assertTrue(stat.S_ISFIFO(os.stat(name).st_mode))
                else:
                    self.assertSameBytes(self.scratch.read("play.dat"), data)
        # Asked for by name, the map of the present colours replaces each.
        accepted = mapper(self.scratch, "make", "--force", "--accept-recoloured")
        self.assertEqual(accepted.returncode, 0, accepted.stderr)
        present = self.scratch.read("play.dat")
        for what, data, _ in cases[:-len(flips)]:
            with self.subTest(what, accept=True):
                os.remove(name)
                if data is None:
                    os.mkfifo(name)
                else:
                    self.scratch.write("play.dat", data)
                accepted = mapper(self.scratch, "make", "--force", "--accept-recoloured")
                self.assertEqual(accepted.returncode, 0, accepted.stderr)
                self.assertSameBytes(self.scratch.read("play.dat"), present)

    def test_nothing_but_a_map_is_written_over_a_map(self):
        self.scratch.write("other.dat", self.map)
        for args in (["pwad", "-o", "play.dat", "--force"], ["pwad", "-o", "PLAY.DAT", "--force"],
                     ["pwad", "-o", "other.dat", "--map", "other.dat", "--as", "R", "--force"],
                     ["demo-wad", "play.dat", "--force"]):
            with self.subTest(args=" ".join(args)):
                refused = mapper(self.scratch, *args)
                self.assertEqual(refused.returncode, 2, refused.stderr)
                self.assertIn(b"is a pixel map", refused.stderr)
                self.assertSameBytes(self.scratch.read("play.dat"), self.map)
                self.assertSameBytes(self.scratch.read("other.dat"), self.map)

    def test_make_never_writes_over_the_archive(self):
        original = self.scratch.read("doom2.wad")
        refused = mapper(self.scratch, "make", "-o", "DOOM2.WAD", "--force")
        self.assertEqual(refused.returncode, 2, refused.stderr)
        self.assertIn(b"is the archive itself", refused.stderr)
        self.assertTrue(self.scratch.read("doom2.wad") == original)

    def test_check_warns_about_a_map_cut_short(self):
        self.on_each_freedoom(self.check_cut_short)

    def check_cut_short(self, target):
        checked = mapper(self.scratch, "check")
        self.assertEqual(checked.returncode, 0, checked.stdout)
        pixels = len(self.map) // 5
        self.assertIn(f"covers {pixels} of the archive's {pixels} player sprite pixels\n".encode(),
                      checked.stdout)
        self.scratch.write("play.dat", self.map[:20000 * 5])
        checked = mapper(self.scratch, "check")
        self.assertEqual(checked.returncode, 1, checked.stdout)
        self.assertIn(f"covers 20000 of the archive's {pixels} player sprite pixels".encode(),
                      checked.stdout)
        self.assertIn(f"Warning: player sprite pixels that play.dat leaves out: {pixels - 20000}"
                      .encode(), checked.stdout)


# --- small things ---------------------------------------------------------

class Show(Folder):
    def test_show_writes_only_pngs_and_replaces_only_with_force(self):
        self.scratch.write("doom.wad", wad([("PLAYPAL", bytes(768)),
                                            ("PLAYA1", picture([[(0, [5])]]))])[0])
        one = mapper(self.scratch, "show")
        self.assertEqual(one.returncode, 0, one.stderr)
        self.assertIn(b"sprites.png: 3 x 3 pixels, 1 frame of doom.wad in 1 column\n", one.stdout)
        self.assertEqual(one.stdout.count(b"\n"), 1, "show prints one line")
        picture_bytes = self.scratch.read("sprites.png")
        # Marked as ours in a text chunk after the header, and so replaced
        # without --force.
        self.assertEqual(picture_bytes[33:33 + 32][4:28], b"tEXtSoftware\0huevox2-map")
        first = os.stat(self.scratch.file("sprites.png")).st_ino
        again = mapper(self.scratch, "show")
        self.assertEqual(again.returncode, 0, again.stderr)
        self.assertNotEqual(os.stat(self.scratch.file("sprites.png")).st_ino, first, "not replaced")
        # Any other file, a PNG of another program too, only with --force.
        other_png = picture_bytes[:33] + picture_bytes[33 + 32:]
        for theirs in (b"mine", other_png):
            self.scratch.write("sprites.png", theirs)
            refused = mapper(self.scratch, "show")
            self.assertEqual(refused.returncode, 1)
            self.assertIn(b"sprites.png exists; use --force", refused.stderr)
            self.assertEqual(self.scratch.read("sprites.png"), theirs)
        self.assertEqual(mapper(self.scratch, "show", "--force").returncode, 0)
        self.assertSameBytes(self.scratch.read("sprites.png"), picture_bytes)
        named = mapper(self.scratch, "show", "-o", "sheet")
        self.assertEqual(named.returncode, 2)
        self.assertIn(b"does not end in .png", named.stderr)
        self.assertFalse(self.scratch.exists("sheet"))

    def test_show_writes_the_positions_only_when_asked(self):
        self.scratch.write("doom.wad", wad([("PLAYPAL", bytes(768)),
                                            ("PLAYA1", picture([[(0, [5])]])),
                                            ("PLAYB1", picture([[(0, [5, 6])], [(1, [7])]]))])[0])
        plain = mapper(self.scratch, "show")
        self.assertEqual(plain.returncode, 0, plain.stderr)
        self.assertEqual(sorted(os.listdir(self.scratch.path)), ["doom.wad", "sprites.png"])
        for name, text in (
                ("places.tsv", "name\tx\ty\twidth\theight\nPLAYA1\t1\t1\t1\t1\n"
                               "PLAYB1\t5\t1\t2\t2\n"),
                ("places.JSON", '[\n  {"name": "PLAYA1", "x": 1, "y": 1, "width": 1, "height": 1},\n'
                                '  {"name": "PLAYB1", "x": 5, "y": 1, "width": 2, "height": 2}\n]\n')):
            with self.subTest(name):
                result = mapper(self.scratch, "show", "--positions", name)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout, b"sprites.png: 8 x 4 pixels, 2 frames of doom.wad"
                                 b" in 2 columns; their places in " + name.encode() + b"\n")
                self.assertEqual(self.scratch.read(name).decode(), text)
                # Not ours to replace without --force, and refused before the
                # picture is written.
                os.remove(self.scratch.file("sprites.png"))
                refused = mapper(self.scratch, "show", "--positions", name)
                self.assertEqual(refused.returncode, 1)
                self.assertIn(name.encode() + b" exists; use --force", refused.stderr)
                self.assertFalse(self.scratch.exists("sprites.png"))
                self.assertEqual(mapper(self.scratch, "show", "--positions", name,
                                        "--force").returncode, 0)
        same = mapper(self.scratch, "show", "--positions", "sprites.png", "--force")
        self.assertEqual(same.returncode, 2)
        terminal = mapper(self.scratch, "show", "--terminal", "--positions", "p.tsv")
        self.assertEqual(terminal.returncode, 2)
        self.assertFalse(self.scratch.exists("p.tsv"))


if __name__ == "__main__":
    unittest.main()
