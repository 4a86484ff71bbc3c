"""The ends of a run and the terminal, seen from outside: the main
sequence's lines through a pipe, and on a real 80x25 terminal the cleared
screen, the fatal report with its key wait, the terminal given back as it
was (also after a signal), and a key wait that uses no processor time."""

import os
import re
import signal
import subprocess
import time
import unittest

import compare
import support
from support import Scratch, TerminalRun, crlf, run
from spine_fixtures import map_bytes, map_for, sprite_archive

REPORT = rb"in module HUEVOX2X at address [0-9A-F]{4}:[0-9A-F]{4}"
SEQUENCE = crlf("Bitmap PLAYA1 found in Doom.Wad", "Proceeding with update modifications",
                "", "Thanks for using HUEVOX2 by Trelkin", "")
QUESTION = "Do you want to reset colors? (Y/N)"


def prepared(scratch, with_map=True):
    archive, offsets = sprite_archive()
    scratch.write("doom.wad", archive)
    if with_map:
        scratch.write("play.dat", map_bytes(archive, map_for(offsets["PLAYA1"])))
    return archive


class ThroughAPipe(compare.Case):
    def test_success(self):
        with Scratch() as scratch:
            prepared(scratch)
            result = run(scratch, ["C", "S", "10", "20"])
            self.assertEqual(result.returncode, 0)
            self.assertEqual(result.stdout, SEQUENCE + crlf("WORKING...", "", "Done!", "", ""))
            self.assertEqual(result.stderr, b"")

    def test_no_archive(self):
        with Scratch() as scratch:
            result = run(scratch, ["10"])
            self.assertEqual((result.returncode, result.stdout),
                             (1, crlf("Cannot find Doom.Wad or Doom2.Wad", "")))

    def test_fatal_report_for_a_missing_map(self):
        with Scratch() as scratch:
            archive = prepared(scratch, with_map=False)
            result = run(scratch, ["10"])
            self.assertEqual(result.returncode, 2)
            self.assertRegex(result.stdout, re.escape(SEQUENCE + b"WORKING...\r\n") +
                             rb"File not found " + REPORT + rb"\r\n\Z")
            self.assertFalse(scratch.exists("play.dat"), "a missing file is never created")
            self.assertSameBytes(scratch.read("doom.wad"), archive)

    def test_same_report_address_on_every_run(self):
        with Scratch() as scratch:
            prepared(scratch, with_map=False)
            first = run(scratch, ["10"]).stdout
            self.assertEqual(run(scratch, ["10"]).stdout, first)


    @support.skip_if_emulated("closing a descriptor of a Windows program is no matter of the shell")
    def test_closed_standard_streams(self):
        # A standard stream closed by the caller is no file of the program's:
        # a closed input ends the run as an input at its end does, and a
        # closed output or error takes the text of a run that patches.
        def closed(scratch, redirect, args=()):
            return subprocess.run(["sh", "-c", f'exec "$0" "$@" {redirect}', support.HUEVOX2,
                                   *args], cwd=scratch.path, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, timeout=10, start_new_session=True)

        with Scratch() as scratch:
            prepared(scratch)
            at_end = run(scratch, stdin=b"")
            self.assertEqual(at_end.returncode, 1)
            result = closed(scratch, "<&-")
            self.assertEqual((result.returncode, result.stdout), (1, at_end.stdout))
        with Scratch() as scratch:
            archive = prepared(scratch)
            run(scratch, ["C", "S", "10", "20"])
            recoloured = scratch.read("doom.wad")
            for redirect in (">&- </dev/null", "2>&- </dev/null", "<&- >&- 2>&-"):
                with self.subTest(redirect=redirect):
                    scratch.write("doom.wad", archive)
                    result = closed(scratch, redirect, ["C", "S", "10", "20"])
                    self.assertEqual(result.returncode, 0, result)
                    self.assertSameBytes(scratch.read("doom.wad"), recoloured)


class OnTheTerminal(support.TerminalRunCase):
    """Runs under tmux at 80x25, with the terminal's modes written down
    before and after the run, so the terminal can be compared."""

    def setUp(self):
        self.scratch = Scratch()
        self.addCleanup(self.scratch.close)

    def start(self, args=(), before="", foreground=False):
        self.term = TerminalRun(args, self.scratch.path, before=before, foreground=foreground)
        self.addCleanup(self.term.close)

    def pid(self):
        return self.term.pid()

    def finished(self):
        """Waits for the run to end; returns the program's exit status,
        having checked the terminal is as it was."""
        return self.assertTerminalGivenBack(self.term)

    def stays_alive(self, pid, seconds):
        """True when the process is still there after `seconds`."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if not os.path.exists(f"/proc/{pid}"):
                return False
            time.sleep(0.05)
        return True

    def test_screen_is_cleared_and_the_run_starts_at_the_top(self):
        prepared(self.scratch)
        self.start(["10", "A"], before="seq 1 60;")
        self.assertEqual(self.finished(), 0)
        rows = self.term.rows()
        self.assertEqual(rows[:9], ["Bitmap PLAYA1 found in Doom.Wad",
                                    "Proceeding with update modifications", "",
                                    "Thanks for using HUEVOX2 by Trelkin", "", "WORKING...", "",
                                    "Done!", ""])
        self.assertFalse(any(re.fullmatch(r"\d+", r) for r in rows), rows)

    def test_fatal_report_waits_for_a_key_then_exits_with_status_two(self):
        prepared(self.scratch, with_map=False)
        self.start(["10"])
        pid = self.pid()
        screen = self.term.wait_text("Hit any key to return to system")
        rows = [r.rstrip() for r in screen.split("\n")]
        at = rows.index("Hit any key to return to system")
        # The report starts on a new line after "WORKING..."; the closing
        # step leaves an empty line under it.
        self.assertEqual(rows[at - 1], "")
        self.assertRegex(rows[at - 2].encode(), rb"\AFile not found " + REPORT + rb"\Z")
        self.assertEqual(rows[at - 3], "WORKING...")
        self.assertTrue(self.stays_alive(pid, 0.5), "the program did not wait for a key")
        self.assertIsNone(self.term.ended(), "the run ended without a key")
        os.kill(pid, signal.SIGINT)  # no key either
        self.assertTrue(self.stays_alive(pid, 0.5), "SIGINT ended the closing wait")
        self.term.send("x")
        self.assertEqual(self.finished(), 2)

    def test_orderly_end_does_not_wait(self):
        self.start(["10"])  # no archive
        self.assertEqual(self.finished(), 1)
        rows = self.term.rows()
        self.assertEqual(rows[:2], ["Cannot find Doom.Wad or Doom2.Wad", ""])
        self.assertNotIn("Hit any key", self.term.screen())

    def wait_for_question(self):
        prepared(self.scratch)
        self.start([])
        pid = self.pid()
        self.term.wait_text(QUESTION)
        return pid

    def test_key_wait_uses_no_processor_time(self):
        pid = self.wait_for_question()

        def cpu_ticks():
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            return int(fields[11]) + int(fields[12])  # utime, stime

        ticks_per_second = os.sysconf("SC_CLK_TCK")
        start_ticks, start = cpu_ticks(), time.monotonic()
        self.assertTrue(self.stays_alive(pid, 2.0))
        used = (cpu_ticks() - start_ticks) / ticks_per_second
        elapsed = time.monotonic() - start
        self.assertLess(used / elapsed, 0.01,
                        f"{used:.3f} s of processor time in {elapsed:.2f} s of waiting")
        self.term.send("y")
        self.term.wait_text("Done!")
        self.assertEqual(self.finished(), 0)

    def test_interrupt_at_a_key_wait_gives_no_key(self):
        pid = self.wait_for_question()
        before = self.term.screen()
        os.kill(pid, signal.SIGINT)
        self.assertTrue(self.stays_alive(pid, 0.5), "SIGINT ended the key wait")
        self.assertEqual(self.term.screen(), before)
        self.term.send("y")
        self.term.wait_text("Done!")
        self.assertEqual(self.finished(), 0)

    @support.skip_if_emulated("no SIGTSTP on Windows (Wine stops as a whole and keeps the terminal)")
    def test_stop_from_outside_gives_the_terminal_back_until_continued(self):
        # As a shell with job control runs it: in a process group of its
        # own, in the foreground.
        prepared(self.scratch)
        self.start([], foreground=True)
        pid = self.pid()
        self.term.wait_text(QUESTION)

        def raw():
            return "-icanon" in self.term.modes("-a")

        self.assertTrue(raw())
        os.kill(pid, signal.SIGTSTP)
        deadline = time.monotonic() + 10
        while raw():
            self.assertLess(time.monotonic(), deadline, "stopped with the terminal still raw")
            time.sleep(0.02)
        self.assertEqual(self.term.modes(), self.term.modes_before())
        os.kill(pid, signal.SIGCONT)
        deadline = time.monotonic() + 10
        while not raw():
            self.assertLess(time.monotonic(), deadline, "not raw again after SIGCONT")
            time.sleep(0.02)
        self.term.send("y")
        self.term.wait_text("Done!")
        self.assertEqual(self.finished(), 0)

    @support.skip_if_emulated("no SIGTERM, SIGHUP or SIGQUIT on Windows (under Wine they end Wine itself)")
    def test_signals_give_the_terminal_back(self):
        for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT):
            with self.subTest(signal=number.name):
                self.scratch.close()
                self.scratch = Scratch()
                pid = self.wait_for_question()
                os.kill(pid, number)
                status = self.finished()
                self.assertNotEqual(status, 0)
                self.assertEqual(status, 128 + number)
                self.term.close()


if __name__ == "__main__":
    unittest.main()
