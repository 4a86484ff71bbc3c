"""Every file that a command of huevox2-map writes is judged in one place:
the archive worked on and the pixel maps (play.dat, the --map file, any file
that reads as a map of the archive) are never written over, not even with
--force, whatever name or link leads to them."""

import os
import stat
import unittest

import compare
import support
from support import Scratch, directory, mapper, wad

# The files kept, and the names that lead to them: the name itself, a
# symbolic link and a hard link, each of the links named as a picture so
# that the commands that write only PNGs take it.
KEPT = ("doom2.wad", "play.dat", "other.dat", "copy.dat")
LINKS = {f"{kind}-{name.split('.')[0]}.png": (kind, name)
         for name in KEPT for kind in ("soft", "hard")}

# Every output of every command, with what it needs to get as far as its
# writing: {} stands for the file the output is aimed at. other.dat is the
# --map file of the commands that take one; copy.dat is a copy of play.dat
# that nothing names as a map.
OUTPUTS = [
    ["make", "-o", "{}"],
    ["palette", "-o", "{}"],
    ["show", "-o", "{}"],
    ["show", "--positions", "{}"],
    ["show", "--as", "R", "--map", "other.dat", "-o", "{}"],
    ["show", "--as", "R", "--map", "other.dat", "--positions", "{}"],
    ["show", "--in-game", "-o", "{}"],
    ["show", "--in-game", "--frames", "{}"],
    ["show", "--in-game", "--positions", "{}"],
    ["show", "--in-game", "--as", "R", "--map", "other.dat", "--frames", "{}"],
    ["pwad", "-o", "{}"],
    ["pwad", "--as", "R", "--map", "other.dat", "-o", "{}"],
    ["demo-wad", "{}"],
]
# show --in-game is not offered on Windows (test_windows.InGame).
if support.WINDOWS:
    OUTPUTS = [output for output in OUTPUTS if "--in-game" not in output]


def game_folder(case):
    """A scratch folder for `case` holding doom2.wad, the demo archive with
    an empty MAP01 (so that show --in-game gets as far as its outputs), and
    its map play.dat."""
    scratch = Scratch()
    case.addCleanup(scratch.close)
    made = mapper(scratch, "demo-wad", "demo.wad")
    case.assertEqual(made.returncode, 0, made.stderr)
    demo = scratch.read("demo.wad")
    lumps = [(name, demo[offset:offset + size]) for name, offset, size in directory(demo)]
    scratch.write("doom2.wad", wad(lumps + [("MAP01", b"")])[0])
    os.remove(scratch.file("demo.wad"))
    made = mapper(scratch, "make")
    case.assertEqual(made.returncode, 0, made.stderr)
    return scratch


class KeptFiles(compare.Case):
    def setUp(self):
        self.scratch = game_folder(self)
        for name in ("other.dat", "copy.dat"):
            self.scratch.write(name, self.scratch.read("play.dat"))
        for link, (kind, name) in LINKS.items():
            if kind == "soft":
                os.symlink(name, self.scratch.file(link))
            else:
                os.link(self.scratch.file(name), self.scratch.file(link))
        self.kept = {name: self.scratch.read(name) for name in KEPT}

    def assertAllKept(self):
        for name, data in self.kept.items():
            self.assertSameBytes(self.scratch.read(name), data, name)
        for link, (kind, name) in LINKS.items():
            if kind == "soft":
                self.assertEqual(os.readlink(self.scratch.file(link)), name, link)
            else:
                self.assertTrue(os.path.samefile(self.scratch.file(link), self.scratch.file(name)),
                                link)
        self.assertEqual(sorted(os.listdir(self.scratch.path)), sorted([*KEPT, *LINKS]))

    def test_no_output_is_written_over_the_archive_or_a_map(self):
        for output in OUTPUTS:
            for target in [*KEPT, *LINKS]:
                aimed = LINKS.get(target, (None, target))[1]
                # Writing a map over a map is what make is for (with its
                # own checks); over the archive it is refused like the rest.
                if output[0] == "make" and aimed != "doom2.wad":
                    continue
                for force in ([], ["--force"]):
                    args = [a.replace("{}", target) for a in output] + force
                    with self.subTest(" ".join(args)):
                        refused = mapper(self.scratch, *args)
                        self.assertNotEqual(refused.returncode, 0, refused.stdout)
                        if force:
                            self.assertEqual(refused.returncode, 2, refused.stderr)
                            self.assertIn(target.encode(), refused.stderr)
                        self.assertAllKept()

    def test_the_archive_here_is_kept_when_another_is_worked_on(self):
        self.scratch.write("other.wad", self.kept["doom2.wad"])
        refused = mapper(self.scratch, "pwad", "other.wad", "-o", "doom2.wad", "--force")
        self.assertEqual(refused.returncode, 2)
        self.assertEqual(refused.stderr, b"huevox2-map: doom2.wad is the archive that huevox2 "
                         b"patches here; nothing written\n")
        os.remove(self.scratch.file("other.wad"))
        self.assertAllKept()

    def test_the_refusal_says_which_file_and_why(self):
        cases = [
            (["pwad", "-o", "hard-doom2.png", "--force"],
             b"hard-doom2.png is the archive itself; nothing written\n"),
            (["demo-wad", "soft-doom2.png", "--force"],
             b"soft-doom2.png is doom2.wad, the archive that huevox2 patches here; "
             b"nothing written\n"),
            (["demo-wad", "doom2.wad", "--force"],
             b"doom2.wad is the archive that huevox2 patches here; nothing written\n"),
            (["show", "--positions", "copy.dat", "--force"],
             b"copy.dat is a pixel map, which may be the only record of the original colours; "
             b"nothing written\n"),
            (["show", "--in-game", "--frames", "soft-play.png", "--force"],
             b"soft-play.png is a pixel map, which may be the only record of the original "
             b"colours; nothing drawn\n"),
        ]
        for args, words in cases:
            if support.WINDOWS and "--in-game" in args:
                continue  # not offered on Windows
            with self.subTest(" ".join(args)):
                refused = mapper(self.scratch, *args)
                self.assertEqual(refused.returncode, 2)
                self.assertEqual(refused.stderr, b"huevox2-map: " + words)
                self.assertAllKept()

    def test_other_files_are_written_as_before(self):
        # The same outputs aimed elsewhere: the judge keeps nothing else.
        for args in (["show", "--positions", "places.txt"], ["pwad", "-o", "marine.wad"],
                     ["demo-wad", "demo.wad"], ["palette", "-o", "chart.png"]):
            with self.subTest(" ".join(args)):
                written = mapper(self.scratch, *args)
                self.assertEqual(written.returncode, 0, written.stderr)
                self.assertTrue(self.scratch.exists(args[-1]))
                os.remove(self.scratch.file(args[-1]))
                if self.scratch.exists("sprites.png"):
                    os.remove(self.scratch.file("sprites.png"))
                self.assertAllKept()


# A copy of the map, damaged so that it cannot say whether the archive is
# in its original colours: make would not replace it (it may still be the
# only record of them), and no other output may either, --force or not.
DAMAGES = {
    "cut by one byte": lambda good: good[:-1],
    "grown by one byte": lambda good: good + b"\7",
    "one record's colour zeroed": lambda good: good[:504] + b"\0" + good[505:],
    "unreadable": None,  # a FIFO: no regular file, so it is not read
}


class DamagedMaps(compare.Case):
    def setUp(self):
        self.scratch = game_folder(self)
        self.scratch.write("other.dat", self.scratch.read("play.dat"))
        os.mkdir(self.scratch.file("o"))  # outside the game folder

    def damage(self, name, how):
        path = self.scratch.file(name)
        if os.path.lexists(path):
            os.remove(path)
        if DAMAGES[how] is None:
            os.mkfifo(path)
            return None
        data = DAMAGES[how](self.scratch.read("play.dat"))
        self.scratch.write(name, data)
        return data

    def test_every_output_refuses_a_damaged_map_in_makes_words(self):
        for how in DAMAGES:
            if DAMAGES[how] is None and (support.EMULATED or support.WINDOWS):
                continue  # no FIFO there
            for output in OUTPUTS[1:]:
                picture = output[output.index("{}") - 1] == "-o" and output[0] != "pwad"
                target = "o/bak.png" if picture else "o/bak.dat"
                args = [a.replace("{}", target) for a in output] + ["--force"]
                with self.subTest(" ".join(args), damage=how):
                    data = self.damage(target, how)
                    refused = mapper(self.scratch, *args)
                    kept = self.scratch.read(target) if data is not None else None
                    self.assertEqual(refused.returncode, 2, refused.stderr)
                    reason, _, rest = refused.stderr.partition(
                        b"; it may still be the only record of the original colours; ")
                    self.assertIn(rest, (b"nothing written\n", b"nothing drawn\n"),
                                  refused.stderr)
                    if data is None:
                        self.assertTrue(stat.S_ISFIFO(os.stat(self.scratch.file(target)).st_mode))
                    else:
                        self.assertSameBytes(kept, data, target)
                    # make's own refusal of the same file, in the same words.
                    make = mapper(self.scratch, "make", "-o", target, "--force")
                    self.assertNotEqual(make.returncode, 0, make.stderr)
                    self.assertEqual(make.stderr, reason + b"; nothing written (--accept-recoloured "
                                     b"takes the present colours as the original ones)\n")
                    self.assertEqual(os.listdir(self.scratch.file("o")), [os.path.basename(target)])
                    os.remove(self.scratch.file(target))

    def test_a_file_of_another_kind_is_still_replaced_with_force(self):
        # What reads as no map of the archive (a picture, a PWAD, a text)
        # is replaced as before.
        for output, name in ((["pwad", "-o", "o/bak.dat"], "o/bak.dat"),
                             (["show", "--positions", "o/bak.dat"], "o/bak.dat"),
                             (["palette", "-o", "o/bak.png"], "o/bak.png")):
            with self.subTest(" ".join(output)):
                self.scratch.write(name, bytes(range(256)) * 64)
                written = mapper(self.scratch, *output, "--force")
                self.assertEqual(written.returncode, 0, written.stderr)
                self.assertNotEqual(self.scratch.read(name), bytes(range(256)) * 64)


if __name__ == "__main__":
    unittest.main()
