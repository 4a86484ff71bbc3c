"""Files that huevox2-map looks into without having made them, of a kind it
cannot read: a FIFO, a socket or a device named like a temporary file left
by a killed writer, an archive, a map, a picture to replace or a search's
find. None may hang a run (each run here has a bound on its time); a left
candidate of that kind is passed over, the others are refused with words,
and nothing is written."""

import os
import shutil
import signal
import socket
import stat
import subprocess
import tempfile
import time
import types
import unittest

import compare
import support
from support import HUEVOX2, Scratch, freedoom, mapper, run

BOUND = 20  # seconds: a run that waits on a FIFO never ends
CHOICE = "C S 176 200"


def make_special(path, kind):
    """Makes a file of `kind` at `path`: "fifo", "socket" or "device" (a
    character device as the null device where this process may make one,
    else a link to /dev/null, which leads to the same)."""
    if kind == "fifo":
        os.mkfifo(path)
    elif kind == "socket":
        # A socket's name is bound from its folder, for the short limit on
        # the length of its path.
        here = os.getcwd()
        os.chdir(os.path.dirname(path))
        try:
            server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            server.bind(os.path.basename(path))
            server.close()
        finally:
            os.chdir(here)
    else:
        try:
            os.mknod(path, 0o666 | stat.S_IFCHR, os.makedev(1, 3))
        except PermissionError:
            os.symlink("/dev/null", path)


KINDS = ("fifo", "socket", "device")


def kind_of(path):
    mode = os.lstat(path).st_mode
    if stat.S_ISFIFO(mode):
        return "fifo"
    if stat.S_ISSOCK(mode):
        return "socket"
    if stat.S_ISCHR(mode) or stat.S_ISLNK(mode):
        return "device"
    return "other"


@support.skip_if_emulated("FIFOs, sockets and devices are POSIX files")
class UntrustedFiles(compare.Case):
    def setUp(self):
        self.scratch = Scratch()
        self.addCleanup(self.scratch.close)
        shutil.copyfile(freedoom("freedoom2.wad"), self.scratch.file("doom2.wad"))
        made = mapper(self.scratch, "make", timeout=BOUND)
        self.assertEqual(made.returncode, 0, made.stderr)
        self.archive = self.scratch.read("doom2.wad")
        self.map = self.scratch.read("play.dat")

    def assertUntouched(self):
        self.assertSameBytes(self.scratch.read("doom2.wad"), self.archive)
        self.assertSameBytes(self.scratch.read("play.dat"), self.map)

    def test_left_temporaries_of_other_kinds_are_passed_over_by_every_writer(self):
        # As anyone may leave in a shared folder: FIFOs, sockets and devices
        # named like the temporary files of killed writers, and one such
        # file that is a killed writer's (regular, no lock), which goes.
        games = self.scratch.file("games")
        os.mkdir(games)
        shutil.copyfile(self.scratch.file("doom2.wad"), os.path.join(games, "doom2.wad"))
        os.mkdir(self.scratch.file("here"))
        commands = [
            ("make -o", ["make", "-o", "p2.dat"], "p2.dat"),
            ("make --force", ["make", "-o", "p2.dat", "--force"], "p2.dat"),
            ("show -o", ["show", "-o", "s.png", "--force"], "s.png"),
            ("pwad", ["pwad", "-o", "m.wad", "--force", "--as", CHOICE], "m.wad"),
            ("palette", ["palette", "-o", "pal.png", "--force"], "pal.png"),
            ("init ARCHIVE", ["init", os.path.join(games, "doom2.wad")], "here/doom2.wad"),
        ]
        for label, args, output in commands:
            with self.subTest(label):
                folder = os.path.dirname(self.scratch.file(output))
                specials = {}
                for number, kind in enumerate(KINDS):
                    name = f".huevox2-99999999{number}-{kind[:4]}00"
                    make_special(os.path.join(folder, name), kind)
                    specials[name] = kind
                left = ".huevox2-999999998-left00"
                with open(os.path.join(folder, left), "wb") as f:
                    f.write(b"part")
                result = mapper(types.SimpleNamespace(path=folder), *args, timeout=BOUND)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertTrue(os.path.exists(self.scratch.file(output)))
                for name, kind in specials.items():
                    self.assertEqual(kind_of(os.path.join(folder, name)), kind, name)
                    os.remove(os.path.join(folder, name))
                self.assertFalse(os.path.exists(os.path.join(folder, left)),
                                 "a killed writer's file stayed")
                os.remove(self.scratch.file(output))
                if label == "init ARCHIVE":
                    os.remove(self.scratch.file("here/play.dat"))

    def test_an_archive_a_map_or_a_picture_of_another_kind_is_refused_with_words(self):
        for kind in KINDS:
            for role, name, args, status, words in [
                ("archive", "x.wad", ["show", "x.wad", "-o", "a.png"], 2, b"cannot read x.wad: "),
                ("archive", "x.wad", ["pwad", "x.wad", "-o", "a.wad", "--as", CHOICE], 2,
                 b"cannot read x.wad: "),
                ("archive", "x.wad", ["make", "x.wad", "-o", "a.dat"], 2, b"cannot read x.wad: "),
                ("archive", "x.wad", ["check", "x.wad"], 2, b"cannot read x.wad: "),
                ("archive", "x.wad", ["init", "x.wad"], 2, b"cannot read x.wad: "),
                ("map", "x.dat", ["check", "doom2.wad", "x.dat"], 2, b"cannot read x.dat: "),
                ("map", "x.dat", ["show", "--map", "x.dat", "--as", CHOICE, "-o", "a.png"], 2,
                 b"cannot read x.dat: "),
                ("picture", "x.png", ["show", "-o", "x.png"], 1,
                 b"x.png exists; use --force to replace it"),
                ("picture", "x.png", ["palette", "-o", "x.png"], 1,
                 b"x.png exists; use --force to replace it"),
            ]:
                with self.subTest(kind=kind, role=role, command=args[0]):
                    path = self.scratch.file(name)
                    make_special(path, kind)
                    try:
                        before = sorted(os.listdir(self.scratch.path))
                        result = mapper(self.scratch, *args, timeout=BOUND)
                        self.assertEqual(result.returncode, status, result.stderr)
                        self.assertIn(words, result.stderr)
                        if words.startswith(b"cannot read"):
                            self.assertIn(words + b"it is no regular file (a FIFO, a socket or a "
                                          b"device), which is not read", result.stderr)
                        self.assertEqual(sorted(os.listdir(self.scratch.path)), before,
                                         "something was written")
                        self.assertEqual(kind_of(path), kind)
                        self.assertUntouched()
                    finally:
                        os.remove(path)

    def test_huevox2_takes_an_archive_of_another_kind_for_none(self):
        os.rename(self.scratch.file("doom2.wad"), self.scratch.file("real.wad"))
        for kind in KINDS:
            with self.subTest(kind):
                make_special(self.scratch.file("doom2.wad"), kind)
                try:
                    result = run(self.scratch, ["C", "S", "176", "200"], timeout=BOUND)
                    self.assertEqual(result.returncode, 1, result.stdout)
                    self.assertEqual(kind_of(self.scratch.file("doom2.wad")), kind)
                finally:
                    os.remove(self.scratch.file("doom2.wad"))

    def test_a_search_passes_over_finds_of_another_kind(self):
        games = self.scratch.file("games")
        os.mkdir(games)
        shutil.copyfile(self.scratch.file("doom2.wad"), os.path.join(games, "real.wad"))
        for kind in KINDS:
            make_special(os.path.join(games, f"a-{kind}.wad"), kind)
        env = support.game_places(self.scratch.path, DOOMWADDIR=games,
                                  HUEVOX2_FREEDOOM_DIR=self.scratch.file("games"))
        result = mapper(self.scratch, "init", "--list", env=env, timeout=BOUND)
        self.assertEqual(result.returncode, 0, result.stderr)
        listed = [line for line in result.stdout.decode().splitlines() if line[:3].strip()
                  and line[:3].strip().rstrip(".").isdigit()]
        self.assertEqual(listed, [f"  1. {os.path.join(games, 'real.wad')}"], result.stdout)

    def measured(self, *args):
        """Runs huevox2-map in the scratch folder within the bound: its exit
        status, its standard error and its peak memory in bytes."""
        with tempfile.TemporaryFile() as err:
            process = subprocess.Popen([support.HUEVOX2_MAP, *args], cwd=self.scratch.path,
                                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                       stderr=err, start_new_session=True)
            deadline = time.monotonic() + BOUND
            while True:
                pid, status, usage = os.wait4(process.pid, os.WNOHANG)
                if pid != 0:
                    break
                if time.monotonic() > deadline:
                    os.killpg(process.pid, signal.SIGKILL)
                    os.wait4(process.pid, 0)
                    self.fail(f"huevox2-map {' '.join(args)} did not end within {BOUND} s")
                time.sleep(0.01)
            process.returncode = os.waitstatus_to_exitcode(status)
            err.seek(0)
            # ru_maxrss is in KiB on Linux.
            return process.returncode, err.read(), usage.ru_maxrss * 1024

    def test_a_huge_picture_of_the_name_is_told_by_its_first_chunks(self):
        huge = 6 << 30
        picture = self.scratch.file("x.png")
        for ours in (False, True):
            with self.subTest(ours=ours):
                if ours:
                    made = mapper(self.scratch, "show", "-o", "x.png", "--force", timeout=BOUND)
                    self.assertEqual(made.returncode, 0, made.stderr)
                with open(picture, "ab") as f:
                    try:
                        f.truncate(huge)  # sparse: no disk space taken
                    except OSError as error:
                        raise unittest.SkipTest(f"no sparse file of 6 GB here: {error}")
                status, err, peak = self.measured("show", "-o", "x.png")
                if ours:
                    self.assertEqual(status, 0, err)
                    self.assertLess(os.path.getsize(picture), 1 << 20, "it was not replaced")
                else:
                    self.assertEqual(status, 1, err)
                    self.assertIn(b"x.png exists; use --force to replace it", err)
                    self.assertEqual(os.path.getsize(picture), huge)
                self.assertLess(peak, 1 << 30, "the picture of the name was read whole")
                os.remove(picture)

if __name__ == "__main__":
    unittest.main()
