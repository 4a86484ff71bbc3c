"""huevox2-map reads of an archive what its commands use (the directory,
PLAYPAL, the player sprites): on a copy of Freedoom 2 grown by a lump of a
gigabyte that no command reads, each command gives what it gives on the
archive itself, writes the same files, and takes no more memory. The lump is
a hole in the copy, so the test writes nothing of it; a command that read
the whole archive would hold a gigabyte."""

import os
import shutil
import struct
import subprocess
import sys
import unittest

import compare
import support
from support import HUEVOX2_MAP, Scratch, freedoom

PADDING = 1 << 30
# A sanitized build's shadow memory follows what the program allocates,
# touched or not (a gigabyte's image costs 128 MiB of it): its peak says
# nothing of what the program reads.
MEASURED = os.environ.get("HUEVOX2_BUILT_SANITIZED") != "ON"
# A little room for the allocator's and the system's own variations.
MEMORY_SLACK_KIB = 4 * 1024

# Each command: its words and the files it writes, which are there already
# when it is measured, so that its guard of what it replaces reads the
# archive too.
COMMANDS = [
    ("check", ["check"], []),
    ("make", ["make", "-o", "made.dat", "--force"], ["made.dat"]),
    ("show", ["show", "-o", "s.png", "--force"], ["s.png"]),
    ("show --as", ["show", "-o", "a.png", "--force", "--as", "C S 176 200"], ["a.png"]),
    ("palette", ["palette", "-o", "p.png", "--force"], ["p.png"]),
    ("pwad", ["pwad", "-o", "m.wad", "--force"], ["m.wad"]),
    ("paint --table", ["paint", "red", "--table"], []),
]

# Runs the command after it and prints the peak memory of that one child
# (KiB): the test's own peak does not count.
PEAK = ("import resource, subprocess, sys\n"
        "done = subprocess.run(sys.argv[1:], stdin=subprocess.DEVNULL,"
        " stdout=subprocess.PIPE, stderr=subprocess.STDOUT)\n"
        "sys.stdout.buffer.write(done.stdout)\n"
        "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)\n"
        "sys.exit(done.returncode)\n")


def padded(original, path, padding):
    """`original` with one more lump, PADDING, of `padding` zero bytes after
    the other lumps' data and before the directory, left a hole."""
    with open(original, "rb") as f:
        data = f.read()
    kind, count, directory_at = struct.unpack_from("<4sii", data)
    directory = data[directory_at:directory_at + 16 * count]
    with open(path, "wb") as f:
        f.write(struct.pack("<4sii", kind, count + 1, directory_at + padding))
        f.write(data[12:directory_at])
        f.seek(directory_at + padding)
        f.write(directory + struct.pack("<ii8s", directory_at, padding, b"PADDING"))


def peak_run(folder, words):
    """The output, exit status and peak memory (KiB) of huevox2-map `words`
    run in `folder`."""
    done = subprocess.run([sys.executable, "-c", PEAK, HUEVOX2_MAP, *words], cwd=folder,
                          stdout=subprocess.PIPE, timeout=120)
    lines = done.stdout.rsplit(b"\n", 2)
    return lines[0], done.returncode, int(lines[1])


@support.skip_if_emulated("the peak memory of a Windows program, which Wine does not report")
class ArchiveSize(compare.Case):
    def setUp(self):
        self.plain = Scratch()
        self.addCleanup(self.plain.close)
        self.padded = Scratch()
        self.addCleanup(self.padded.close)
        shutil.copyfile(freedoom("freedoom2.wad"), self.plain.file("doom2.wad"))
        padded(self.plain.file("doom2.wad"), self.padded.file("doom2.wad"), PADDING)
        self.assertEqual(support.mapper(self.plain, "make").returncode, 0)
        shutil.copyfile(self.plain.file("play.dat"), self.padded.file("play.dat"))

    def test_each_command_gives_the_same_in_the_same_memory(self):
        if not MEASURED:
            print("\npeak memory not compared: a sanitized build's shadow follows what is "
                  "allocated")
        for name, words, outputs in COMMANDS:
            with self.subTest(command=name):
                for scratch in (self.plain, self.padded):
                    support.mapper(scratch, *words)
                plain_out, plain_status, plain_peak = peak_run(self.plain.path, words)
                padded_out, padded_status, padded_peak = peak_run(self.padded.path, words)
                self.assertEqual(plain_status, 0, plain_out)
                self.assertEqual(padded_status, 0, padded_out)
                self.assertEqual(padded_out, plain_out)
                for output in outputs:
                    self.assertSameBytes(self.padded.read(output), self.plain.read(output),
                                         output)
                if not MEASURED:
                    continue
                self.assertLessEqual(padded_peak, plain_peak + MEMORY_SLACK_KIB,
                                     f"{name}: {padded_peak:,} KiB on the padded copy against "
                                     f"{plain_peak:,} KiB")

    def test_huevox2_patches_the_padded_copy_as_the_archive(self):
        for scratch in (self.plain, self.padded):
            done = support.run(scratch, ["C", "S", "176", "200"])
            self.assertEqual(done.returncode, 0, done.stdout)
        plain = self.plain.read("doom2.wad")
        directory_at = struct.unpack_from("<i", plain, 8)[0]
        with open(self.padded.file("doom2.wad"), "rb") as f:
            lumps = f.read(directory_at)
        self.assertSameBytes(lumps[12:], plain[12:directory_at], "the lumps after the pass")


if __name__ == "__main__":
    unittest.main()
