"""Readers of an archive while a pass writes it: show, pwad, make, check and
init take a reader's lock, which the pass's exclusive lock excludes. Here a
stand-in for a pass holds the lock as huevox2's pass does (flock) and leaves
the archive half-written for as long as it holds it: a reader started then
waits for it and reads the whole new archive, or, when the lock is held on,
refuses with words. Either way no reader reads the torn archive: what each
gives is compared with what it gives on the archive after the pass. Last,
check beside real passes of huevox2, each of which either writes or is
refused for the reader's lock."""

import fcntl
import os
import shutil
import subprocess
import time
import unittest

import compare
import support
from support import HUEVOX2_MAP, Scratch, freedoom, mapper, run

BOUND = 30  # seconds for a reader: its wait for the lock is 3 s
CHOICE = ["C", "S", "176", "200"]

# Each reader: its words, and the files it writes (compared with those it
# writes from the archive after the pass).
READERS = [
    ("show", ["show", "-o", "s.png"], ["s.png"]),
    ("pwad", ["pwad", "-o", "m.wad"], ["m.wad"]),
    ("make", ["make", "-o", "p2.dat", "--accept-recoloured"], ["p2.dat"]),
    ("check", ["check"], []),
]


def open_entries(pid):
    """What the process's descriptors lead to, as far as /proc tells."""
    entries = []
    try:
        for fd in os.listdir(f"/proc/{pid}/fd"):
            try:
                entries.append(os.readlink(f"/proc/{pid}/fd/{fd}"))
            except OSError:
                pass
    except OSError:
        pass
    return entries


@support.skip_if_emulated("the stand-in's flock, which Wine's LockFileEx does not meet")
class ReadersDuringAPass(compare.Case):
    def setUp(self):
        self.scratch = Scratch()
        self.addCleanup(self.scratch.close)
        shutil.copyfile(freedoom("freedoom2.wad"), self.scratch.file("doom2.wad"))
        self.assertEqual(mapper(self.scratch, "make").returncode, 0)
        self.before = self.scratch.read("doom2.wad")
        # The archive after the pass, and what each reader gives from it.
        self.reference = Scratch()
        self.addCleanup(self.reference.close)
        for name in ("doom2.wad", "play.dat"):
            shutil.copyfile(self.scratch.file(name), self.reference.file(name))
        self.assertEqual(run(self.reference, CHOICE).returncode, 0)
        self.after = self.reference.read("doom2.wad")
        changed = [i for i in range(len(self.before)) if self.before[i] != self.after[i]]
        self.assertGreater(len(changed), 100)
        torn = bytearray(self.before)
        for i in changed[:len(changed) // 2]:
            torn[i] = self.after[i]
        self.torn = bytes(torn)
        self.expected = {}
        for label, args, outputs in READERS:
            result = mapper(self.reference, *args, timeout=BOUND)
            self.expected[label] = (result.returncode, result.stdout,
                                    [self.reference.read(name) for name in outputs])
            for name in outputs:
                os.remove(self.reference.file(name))

    def hold_as_a_pass(self):
        """Opens the archive and takes its lock as the pass does; the archive
        is then left half-written."""
        held = open(self.scratch.file("doom2.wad"), "r+b")
        self.addCleanup(held.close)
        fcntl.flock(held, fcntl.LOCK_EX)
        held.seek(0)
        held.write(self.torn)
        held.flush()
        return held

    def finish_the_pass(self, held):
        held.seek(0)
        held.write(self.after)
        held.flush()
        os.fsync(held.fileno())
        held.close()

    def start(self, args, cwd=None):
        return subprocess.Popen([HUEVOX2_MAP, *args], cwd=cwd or self.scratch.path,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                start_new_session=True)

    def wait_until_it_has_the_archive_open(self, process, archive):
        deadline = time.monotonic() + 10
        while archive not in open_entries(process.pid):
            self.assertIsNone(process.poll(), "it ended before it waited for the lock")
            self.assertLess(time.monotonic(), deadline, "it never opened the archive")
            time.sleep(0.005)

    def test_a_reader_started_during_a_pass_waits_and_reads_the_whole_new_archive(self):
        archive = self.scratch.file("doom2.wad")
        for label, args, outputs in READERS:
            with self.subTest(label):
                held = self.hold_as_a_pass()
                process = self.start(args)
                self.wait_until_it_has_the_archive_open(process, archive)
                self.finish_the_pass(held)
                out, err = process.communicate(timeout=BOUND)
                status, stdout, files = self.expected[label]
                self.assertEqual((process.returncode, out), (status, stdout), err)
                for name, expected in zip(outputs, files):
                    self.assertSameBytes(self.scratch.read(name), expected, what=name)
                    os.remove(self.scratch.file(name))
                self.scratch.write("doom2.wad", self.before)

    def test_init_started_during_a_pass_copies_the_whole_new_archive(self):
        here = Scratch()
        self.addCleanup(here.close)
        archive = self.scratch.file("doom2.wad")
        held = self.hold_as_a_pass()
        process = self.start(["init", archive], cwd=here.path)
        self.wait_until_it_has_the_archive_open(process, archive)
        self.finish_the_pass(held)
        out, err = process.communicate(timeout=BOUND)
        self.assertEqual(process.returncode, 0, err)
        self.assertSameBytes(here.read("doom2.wad"), self.after)

    def test_a_reader_refuses_with_words_while_the_pass_holds_on(self):
        here = Scratch()
        self.addCleanup(here.close)
        archive = self.scratch.file("doom2.wad")
        readers = [(label, args, outputs, self.scratch) for label, args, outputs in READERS]
        readers.append(("init", ["init", archive], ["doom2.wad", "play.dat"], here))
        held = self.hold_as_a_pass()
        for label, args, outputs, folder in readers:
            with self.subTest(label):
                process = self.start(args, cwd=folder.path)
                out, err = process.communicate(timeout=BOUND)
                self.assertNotEqual(process.returncode, 0, out)
                self.assertIn(b"cannot read ", err)
                self.assertIn(b"another program is writing it (it holds its lock)", err)
                for name in outputs:
                    self.assertFalse(folder.exists(name), f"{name} was written")
        self.finish_the_pass(held)
        self.assertSameBytes(self.scratch.read("doom2.wad"), self.after)

    def test_check_beside_real_passes_reads_the_archive_before_or_after_each(self):
        # huevox2 recolours and restores the archive over and over while
        # check reads it: each reading is of the archive before a pass or
        # after one, never of one half-written. A pass that meets a reader's
        # lock waits for it; one refused after all writes nothing.
        readings = {}
        for label, data in (("before", self.before), ("after", self.after)):
            self.reference.write("doom2.wad", data)
            result = mapper(self.reference, "check", timeout=BOUND)
            self.assertEqual(result.returncode, 0, result.stderr)
            readings[result.stdout] = label
        self.assertEqual(len(readings), 2)
        for turn in range(30):
            words = CHOICE if turn % 2 == 0 else ["R"]
            recolour = subprocess.Popen([support.HUEVOX2, *words], cwd=self.scratch.path,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, start_new_session=True)
            checked = mapper(self.scratch, "check", timeout=BOUND)
            out, _ = recolour.communicate(timeout=BOUND)
            self.assertIn(recolour.returncode, (0, 2), out)
            if recolour.returncode == 2:
                self.assertIn(b"Permission denied", out)
            if checked.returncode != 0:
                self.assertIn(b"another program is writing it", checked.stderr)
                continue
            self.assertIn(checked.stdout, readings, "check read a half-written archive")
        self.assertIn(self.scratch.read("doom2.wad"), (self.before, self.after))


# A holder of the archive's lock beside a writer (`huevox2 R`, paint red on
# a recoloured archive): (label, flock's switch, seconds it holds, the
# writer, whether the writer gets its turn, the words of a refusal).
HOLDS = [
    ("reader for 1 s, pass", "-s", 1, "huevox2", True, None),
    ("reader for 1 s, paint", "-s", 1, "paint", True, None),
    ("reader for 10 s, pass", "-s", 10, "huevox2", False, b"Another program is reading doom2.wad"),
    ("reader for 10 s, paint", "-s", 10, "paint", False,
     b"another program is reading doom2.wad (it holds a reader's lock)"),
    ("writer for 10 s, pass", "-x", 10, "huevox2", False, b"Another program is writing doom2.wad"),
    ("writer for 10 s, paint", "-x", 10, "paint", False, b"is open for writing elsewhere"),
]


@support.skip_if_emulated("flock(1)'s lock, which Wine's LockFileEx does not meet")
@unittest.skipUnless(shutil.which("flock"), "flock(1) is not installed (util-linux)")
class WritersWaitForReaders(compare.Case):
    """`flock -s doom2.wad sleep 1 & huevox2 R`: a writer (the pass, paint)
    waits for the holder of the archive's lock as long as a reader waits
    for a writer (3 s), then is refused with words that say who holds it."""

    def test_a_writer_waits_for_the_holder_then_says_who_holds_it(self):
        for label, switch, seconds, writer, written, words in HOLDS:
            with self.subTest(label), Scratch() as scratch:
                shutil.copyfile(freedoom("freedoom2.wad"), scratch.file("doom2.wad"))
                self.assertEqual(mapper(scratch, "make").returncode, 0)
                self.assertEqual(run(scratch, CHOICE).returncode, 0)
                before = scratch.read("doom2.wad")
                holder = subprocess.Popen(["flock", switch, "doom2.wad", "sleep", str(seconds)],
                                          cwd=scratch.path)
                self.addCleanup(holder.kill)
                self.wait_until_held(scratch.file("doom2.wad"))
                started = time.monotonic()
                if writer == "huevox2":
                    result = run(scratch, ["R"])
                    out = result.stdout
                else:
                    result = mapper(scratch, "paint", "red")
                    out = result.stderr
                took = time.monotonic() - started
                holder.kill()
                holder.wait()
                if written:
                    self.assertEqual(result.returncode, 0, out)
                    self.assertLess(took, 3, "it waited past the holder's end")
                    if writer == "huevox2":
                        self.assertIn(b"Done!", out)
                    self.assertNotEqual(scratch.read("doom2.wad"), before, "nothing written")
                    continue
                self.assertEqual(result.returncode, 2 if writer == "huevox2" else 1, out)
                self.assertIn(words, out)
                if writer == "huevox2":
                    self.assertIn(b"Permission denied in module HUEVOX2X", out)
                self.assertGreaterEqual(took, 3 - 0.1, "it did not wait for the holder")
                self.assertLess(took, 3 + 2 * support.WAIT_SCALE, "it waited past its bound")
                self.assertSameBytes(scratch.read("doom2.wad"), before)

    def wait_until_held(self, archive):
        deadline = time.monotonic() + 10 * support.WAIT_SCALE
        with open(archive, "rb") as probe:
            while True:
                try:
                    fcntl.flock(probe, fcntl.LOCK_EX | fcntl.LOCK_NB)
                except BlockingIOError:
                    return
                fcntl.flock(probe, fcntl.LOCK_UN)
                self.assertLess(time.monotonic(), deadline, "flock never took the lock")
                time.sleep(0.005)


if __name__ == "__main__":
    unittest.main()
