"""Injected file faults, in the manner of SQLite's anomaly tests: every call
of the file layer in a small full run fails in turn, with each of three
errors, and the run must end with the report for that error, exit status 2,
only bytes that the map targets changed, and a reset run that gives the
archive back. Then the faults of a real system: a read-only archive, a
read-only file system, a "play.dat" that cannot be read, a full disk, an
archive cut or replaced while the program waits at a question, and a second
writer."""

import errno
import fcntl
import os
import pwd
import shutil
import struct
import subprocess
import tempfile
import time
import unittest

import compare
import support
from pass_fixture import SpriteArchive, fatal_screen
from support import Scratch, run

MESSAGES = {errno.EIO: "Device I/O error", errno.ENOSPC: "Disk full",
            errno.EACCES: "Path/File access error"}

# The fault injection takes the system's own error codes: for a Windows
# program, the Windows code of each error (Windows has no "is a directory";
# access denied reads the same).
WINDOWS_CODES = {
    errno.EIO: 1117,  # ERROR_IO_DEVICE
    errno.ENOSPC: 112,  # ERROR_DISK_FULL
    errno.EDQUOT: 1295,  # ERROR_DISK_QUOTA_EXCEEDED
    errno.EFBIG: 223,  # ERROR_FILE_TOO_LARGE
    errno.EROFS: 19,  # ERROR_WRITE_PROTECT
    errno.EWOULDBLOCK: 33,  # ERROR_LOCK_VIOLATION
    errno.ENXIO: 21,  # ERROR_NOT_READY
    errno.ENODEV: 55,  # ERROR_DEV_NOT_EXIST
    errno.ENOTDIR: 267,  # ERROR_DIRECTORY
    errno.ENAMETOOLONG: 206,  # ERROR_FILENAME_EXCED_RANGE
    errno.ELOOP: 1921,  # ERROR_CANT_RESOLVE_FILENAME
    errno.ENOENT: 2,  # ERROR_FILE_NOT_FOUND
    errno.EACCES: 5,  # ERROR_ACCESS_DENIED
    errno.EPERM: 5,
    errno.EISDIR: 5,
    errno.EINVAL: 87,  # ERROR_INVALID_PARAMETER
    errno.EEXIST: 80,  # ERROR_FILE_EXISTS
}


def fault(n, number):
    """The HUEVOX2_FAULT value that fails call `n` with the error `number`."""
    return f"{n}:{WINDOWS_CODES[number] if support.EMULATED else number}"


def only_targets_changed(before, after, targets):
    if len(before) != len(after):
        return False
    return all(a == b or i in targets for i, (a, b) in enumerate(zip(before, after)))


# Faults are injected only in a build configured with HUEVOX2_FAULT_INJECTION
# (as scripts/test's are); CTest tells the tests which kind of build it runs.
FAULTS_BUILT = os.environ.get("HUEVOX2_BUILT_FAULT_INJECTION") == "ON"


@unittest.skipUnless(FAULTS_BUILT, "the build has no fault injection "
                     "(configure with -DHUEVOX2_FAULT_INJECTION=ON)")
class InjectedFaults(support.TerminalRunCase):
    """A full run: probe, command line "C A 10 20", the pass over a map of
    3000 records on 200 sprite pixels."""

    def setUp(self):
        self.scratch = Scratch()
        self.addCleanup(self.scratch.close)
        self.archive = SpriteArchive(200, art=[(i * 7) % 250 for i in range(200)])
        self.map = support.pixel_map(self.archive.records(
            [(i * 11) % 250 for i in range(3000)]))
        # The base indexes of the map are not the art's, so the reset run
        # writes the bytes of the map; the original is what "R" gives.
        self.targets = set(self.archive.pixels)

    def fresh(self):
        self.scratch.write("doom.wad", self.archive.data)
        self.scratch.write("play.dat", self.map)
        run(self.scratch, ["R"])
        return self.scratch.read("doom.wad")

    def test_every_call_fails_in_turn(self):
        original = self.fresh()
        count_file = self.scratch.file("calls")
        result = run(self.scratch, ["C", "A", "10", "20"], env={"HUEVOX2_FAULT_COUNT": count_file})
        self.assertEqual(result.returncode, 0, result.stdout)
        with open(count_file) as f:
            calls = int(f.read())
        self.assertGreater(calls, 5)
        tried = 0
        for n in range(1, calls + 1):
            for number, message in MESSAGES.items():
                with self.subTest(call=n, error=errno.errorcode[number]):
                    self.scratch.write("doom.wad", original)
                    result = run(self.scratch, ["C", "A", "10", "20"],
                                 env={"HUEVOX2_FAULT": fault(n, number)})
                    tried += 1
                    after = self.scratch.read("doom.wad")
                    if n == 1:
                        # The first call is the presence test's open of
                        # doom.wad: by rule a file that cannot be opened is
                        # absent, and Doom2.wad is not there either.
                        self.assertEqual(result.returncode, 1, result.stdout)
                        self.assertIn(b"Cannot find Doom.Wad or Doom2.Wad", result.stdout)
                        self.assertEqual(after, original)
                    elif n == 2:
                        # The presence test's close of a descriptor it only
                        # opened to see the file is there: the answer stands
                        # and the run goes on as without a fault.
                        self.assertEqual(result.returncode, 0, result.stdout)
                        self.assertIn(b"Done!", result.stdout)
                    else:
                        self.assertEqual(result.returncode, 2, result.stdout)
                        self.assertIn(fatal_screen(message), result.stdout)
                        self.assertNotIn(b"Done!", result.stdout)
                        self.assertTrue(only_targets_changed(original, after, self.targets),
                                        "a byte outside the map's targets changed")
                    reset = run(self.scratch, ["R"])
                    self.assertEqual(reset.returncode, 0, reset.stdout)
                    self.assertSameBytes(self.scratch.read("doom.wad"), original,
                                     "the reset run did not give the archive back")
        print(f"\n{tried} fault points tried ({calls} calls x {len(MESSAGES)} errors)")


    def test_the_message_of_each_system_error(self):
        """Call 3 is the probe's open of doom.wad, call 4 its first read: each
        error of the system reads as its message, an open's own two apart."""
        access = "Path/File access error"
        table = [  # error, at the open, at the read
            (errno.EIO, "Device I/O error", "Device I/O error"),
            (errno.ENOSPC, "Disk full", "Disk full"),
            (errno.EDQUOT, "Disk full", "Disk full"),
            (errno.EFBIG, "Disk full", "Disk full"),
            (errno.EROFS, "Permission denied", "Permission denied"),
            (errno.EWOULDBLOCK, "Permission denied", "Permission denied"),
            (errno.ENXIO, "Device unavailable", "Device unavailable"),
            (errno.ENODEV, "Device unavailable", "Device unavailable"),
            (errno.ENOTDIR, "Path not found", "Path not found"),
            (errno.ENAMETOOLONG, "Bad file name", "Bad file name"),
            (errno.ELOOP, "Bad file name", access),
            (errno.ENOENT, "File not found", access),
            (errno.EACCES, access, access),
            (errno.EPERM, access, access),
            (errno.EISDIR, access, access),
            (errno.EINVAL, access, access),
            (errno.EEXIST, access, access),
        ]
        original = self.fresh()
        for number, at_open, at_read in table:
            for call, message in ((3, at_open), (4, at_read)):
                with self.subTest(call=call, error=errno.errorcode[number]):
                    self.scratch.write("doom.wad", original)
                    result = run(self.scratch, ["C", "A", "10", "20"],
                                 env={"HUEVOX2_FAULT": fault(call, number)})
                    self.assertEqual(result.returncode, 2, result.stdout)
                    self.assertIn(fatal_screen(message), result.stdout)
                    self.assertSameBytes(self.scratch.read("doom.wad"), original)

    def test_reports_on_the_terminal_give_it_back(self):
        """A few fault points on a real terminal: the report, the closing
        key wait, then the terminal as it was, cursor shown."""
        original = self.fresh()
        for n, number, status in ((1, errno.EIO, 1), (3, errno.EACCES, 2), (12, errno.EIO, 2),
                                  (16, errno.ENOSPC, 2)):
            with self.subTest(call=n, error=errno.errorcode[number]):
                self.scratch.write("doom.wad", original)
                term = support.TerminalRun(["C", "A", "10", "20"], self.scratch.path,
                                           env={"HUEVOX2_FAULT": fault(n, number)})
                try:
                    if status == 2:
                        term.wait_text(MESSAGES[number] + " in module HUEVOX2X")
                        term.wait_text("Hit any key to return to system")
                        # Keys typed before the wait begins are dropped: press
                        # one until the run ends.
                        deadline = time.monotonic() + 10
                        while not term.dead():
                            self.assertLess(time.monotonic(), deadline, term.screen())
                            term.send("x")
                            time.sleep(0.1)
                    self.assertEqual(self.assertTerminalGivenBack(term), status)
                finally:
                    term.close()
                self.assertTrue(only_targets_changed(original, self.scratch.read("doom.wad"),
                                                     self.targets))


def as_nobody():
    """The command prefix that runs a program as an unprivileged user, or
    None when this process is no root (mode bits then stop it already)."""
    if os.geteuid() != 0:
        return []
    if shutil.which("setpriv") is None:
        raise unittest.SkipTest("running as root without setpriv: cannot drop privileges; skipping")
    try:
        user = pwd.getpwnam("nobody")
    except KeyError:
        raise unittest.SkipTest("running as root, and this system has no user nobody to be; "
                                "skipping") from None
    prefix = ["setpriv", f"--reuid={user.pw_uid}", f"--regid={user.pw_gid}", "--clear-groups"]
    if subprocess.run([*prefix, "true"], stdout=subprocess.DEVNULL,
                      stderr=subprocess.DEVNULL).returncode != 0:
        raise unittest.SkipTest("cannot drop privileges here (no real root?); skipping")
    return prefix


def run_as(prefix, scratch, args=(), stdin=b""):
    return subprocess.run([*prefix, support.HUEVOX2, *args], cwd=scratch.path, input=stdin,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60,
                          start_new_session=True)


@unittest.skipUnless(FAULTS_BUILT, "the build has no fault injection "
                     "(configure with -DHUEVOX2_FAULT_INJECTION=ON)")
class UnmappableMap(compare.Case):
    """A map that cannot be mapped (the system says no such device, as for
    a file on a device without mappings) is read in blocks instead, to the
    same end as a mapped one: its last, partial record included."""

    def runs(self, scratch, archive, play_dat, env=None):
        scratch.write("doom.wad", archive.data)
        scratch.write("play.dat", play_dat)
        result = run(scratch, ["R"], env=env)
        return result.returncode, result.stdout, scratch.read("doom.wad")

    def test_read_in_blocks_to_the_same_end(self):
        archive = SpriteArchive(4)
        records = support.pixel_map(archive.records([30, 31, 32, 33]))
        for tail in (b"", b"\0\0", b"\x07", struct.pack("<i", -3)):
            with self.subTest(tail=tail), Scratch() as scratch:
                play_dat = records + tail
                mapped = self.runs(scratch, archive, play_dat)
                count_file = scratch.file("calls")
                self.runs(scratch, archive, play_dat, {"HUEVOX2_FAULT_COUNT": count_file})
                with open(count_file) as f:
                    calls = int(f.read())
                # Each call from the probe's open on fails in turn: the run
                # reports the failure, or it ends as with no fault at all
                # (the map's mapping, and closes whose failure changes
                # nothing).
                unchanged = []
                for n in range(3, calls + 1):
                    status, out, after = self.runs(scratch, archive, play_dat,
                                                   {"HUEVOX2_FAULT": fault(n, errno.ENODEV)})
                    if (status, out, after) == mapped:
                        unchanged.append(n)
                    else:
                        self.assertEqual(status, 2, f"call {n}: {out[-200:]}")
                        self.assertIn(fatal_screen("Device unavailable"), out, f"call {n}")
                self.assertTrue(unchanged, "the map's mapping never failed")

class Mounted:
    """A small tmpfs mounted by the test (root only), or skip."""

    def __init__(self, size="2m"):
        if os.geteuid() != 0 or shutil.which("mount") is None:
            raise unittest.SkipTest("mounting a tmpfs needs root; skipping")
        self.path = tempfile.mkdtemp(prefix="huevox2-mount-")
        result = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size}", "tmpfs",
                                 self.path], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if result.returncode != 0:
            os.rmdir(self.path)
            raise unittest.SkipTest("cannot mount a tmpfs here (" +
                                    result.stderr.decode().strip() + "); skipping")

    def remount(self, options):
        subprocess.run(["mount", "-o", f"remount,{options}", self.path], check=True)

    def close(self):
        subprocess.run(["umount", "-l", self.path], stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE)
        os.rmdir(self.path)


class InFolder(Scratch):
    """A Scratch in a given folder (a mount point)."""

    def __init__(self, path):
        self.path = path

    def close(self):
        pass


class SystemFaults(compare.Case):
    def setUp(self):
        self.scratch = Scratch()
        self.addCleanup(self.scratch.close)
        self.archive = SpriteArchive(120, art=[(i * 3) % 200 for i in range(120)])
        self.map = support.pixel_map(self.archive.records([9] * 500))

    def place(self, scratch):
        scratch.write("doom.wad", self.archive.data)
        scratch.write("play.dat", self.map)

    @support.skip_if_emulated("the Wine prefix belongs to this user; another user cannot run it")
    def test_archive_read_only_for_the_user(self):
        prefix = as_nobody()
        self.place(self.scratch)
        os.chmod(self.scratch.path, 0o755)
        os.chmod(self.scratch.file("doom.wad"), 0o444)
        os.chmod(self.scratch.file("play.dat"), 0o444)
        result = run_as(prefix, self.scratch, ["100"])
        self.assertEqual(result.returncode, 2, result.stdout)
        self.assertIn(b"WORKING...", result.stdout)
        self.assertIn(fatal_screen("Path/File access error"), result.stdout)
        self.assertSameBytes(self.scratch.read("doom.wad"), self.archive.data)

    @support.skip_if_emulated("Wine reports a write to a read-only mount as access denied, "
                              "where Windows reports a write-protected medium")
    def test_read_only_file_system(self):
        mount = Mounted()
        self.addCleanup(mount.close)
        folder = InFolder(mount.path)
        self.place(folder)
        mount.remount("ro")
        result = run(folder, ["100"])
        self.assertEqual(result.returncode, 2, result.stdout)
        self.assertIn(fatal_screen("Permission denied"), result.stdout)
        self.assertSameBytes(folder.read("doom.wad"), self.archive.data)

    @support.skip_if_emulated("the Wine prefix belongs to this user; another user cannot run it")
    def test_map_that_cannot_be_read(self):
        cases = [("a directory", None), ("unreadable", 0o000)]
        for what, mode in cases:
            with self.subTest(play_dat=what):
                scratch = Scratch()
                self.addCleanup(scratch.close)
                self.place(scratch)
                prefix = []
                if mode is None:
                    os.remove(scratch.file("play.dat"))
                    os.mkdir(scratch.file("play.dat"))
                else:
                    prefix = as_nobody()
                    os.chmod(scratch.path, 0o777)
                    os.chmod(scratch.file("doom.wad"), 0o666)
                    os.chmod(scratch.file("play.dat"), mode)
                result = run_as(prefix, scratch, ["100"])
                self.assertEqual(result.returncode, 2, result.stdout)
                self.assertIn(b"WORKING...", result.stdout)
                self.assertIn(fatal_screen("Path/File access error"), result.stdout)
                self.assertSameBytes(scratch.read("doom.wad"), self.archive.data)

    def test_full_disk(self):
        # The pass writes in place through a shared mapping of pages that the
        # file already has, so a full disk may show only when the pages are
        # made durable, or not at all. Whatever happens, "Done!" stands only
        # over an archive that holds every byte of the pass.
        expected_scratch = Scratch()
        self.addCleanup(expected_scratch.close)
        self.place(expected_scratch)
        self.assertEqual(run(expected_scratch, ["100"]).returncode, 0)
        expected = expected_scratch.read("doom.wad")

        mount = Mounted(size="1m")
        self.addCleanup(mount.close)
        folder = InFolder(mount.path)
        self.place(folder)
        with open(os.path.join(mount.path, "filler"), "wb") as filler:
            try:
                while True:
                    filler.write(b"\xAA" * 65536)
                    filler.flush()
            except OSError as e:
                self.assertEqual(e.errno, errno.ENOSPC)
        result = run(folder, ["100"])
        after = folder.read("doom.wad")
        if b"Done!" in result.stdout:
            self.assertEqual(result.returncode, 0)
            self.assertEqual(after, expected, '"Done!" although a byte was not stored')
        else:
            self.assertEqual(result.returncode, 2, result.stdout)
            self.assertIn(fatal_screen("Disk full"), result.stdout)
            targets = set(self.archive.pixels)
            self.assertTrue(only_targets_changed(self.archive.data, after, targets))

    def test_archive_changed_while_a_question_waits(self):
        other = SpriteArchive(120, lead=b"\x00" * 333)
        cases = [("cut to 100 bytes", lambda path: os.truncate(path, 100)),
                 ("cut to nothing", lambda path: os.truncate(path, 0)),
                 ("replaced by another edition", lambda path: replace(path, other.data))]
        # The same archive with its lumps moved on by a few bytes: at a shift
        # of one, every record still lands on a sprite pixel or its padding.
        for shift in (1, 2, 3, 16):
            moved = SpriteArchive(120, art=[(i * 3) % 200 for i in range(120)],
                                  lead=b"\x00" * shift).data
            cases.append((f"replaced by a copy shifted by {shift}",
                          lambda path, moved=moved: replace(path, moved)))
        for what, change in cases:
            with self.subTest(archive=what):
                scratch = Scratch()
                self.addCleanup(scratch.close)
                self.place(scratch)
                process = subprocess.Popen([support.HUEVOX2], cwd=scratch.path,
                                           stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                           stderr=subprocess.PIPE, start_new_session=True)
                seen = b""
                deadline = time.monotonic() + 20
                while b"reset colors?" not in seen:
                    self.assertLess(time.monotonic(), deadline, seen)
                    chunk = os.read(process.stdout.fileno(), 4096)
                    self.assertTrue(chunk, seen)
                    seen += chunk
                # The program waits at the first question; change the archive.
                change(scratch.file("doom.wad"))
                changed = scratch.read("doom.wad")
                out, _ = process.communicate(b"y", timeout=30)
                out = seen + out
                self.assertGreater(process.returncode, 0, "ended by a signal: " + repr(out))
                self.assertNotIn(b"Done!", out)
                self.assertIn(b"does not fit Doom.Wad", out)
                self.assertEqual(process.returncode, 1)
                self.assertSameBytes(scratch.read("doom.wad"), changed)

    @support.skip_if_emulated("Wine's LockFileEx is a POSIX record lock, which the test's "
                              "flock does not meet")
    def test_second_writer_is_refused(self):
        # Programs lock a file in one of two ways that do not see each other.
        holders = [("flock", lambda f: fcntl.flock(f, fcntl.LOCK_EX),
                    lambda f: fcntl.flock(f, fcntl.LOCK_UN)),
                   ("fcntl record lock", lambda f: fcntl.lockf(f, fcntl.LOCK_EX),
                    lambda f: fcntl.lockf(f, fcntl.LOCK_UN))]
        for what, hold, give_back in holders:
            with self.subTest(holder=what):
                self.place(self.scratch)
                with open(self.scratch.file("doom.wad"), "r+b") as held:
                    hold(held)
                    result = run(self.scratch, ["100"])
                    give_back(held)
                    self.assertEqual(result.returncode, 2, result.stdout)
                    self.assertIn(b"WORKING...", result.stdout)
                    self.assertIn(fatal_screen("Permission denied"), result.stdout)
                    self.assertSameBytes(self.scratch.read("doom.wad"), self.archive.data)
                    # With the lock given back, the same run writes.
                    self.assertEqual(run(self.scratch, ["100"]).returncode, 0)


def replace(path, data):
    """Puts a new file in the archive's place, as a copy tool would."""
    new = path + ".new"
    with open(new, "wb") as f:
        f.write(data)
    os.replace(new, path)


if __name__ == "__main__":
    unittest.main()
