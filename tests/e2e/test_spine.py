"""The ends of a run and the terminal, seen from outside: the main
sequence's lines through a pipe, and on a real 80x25 terminal the cleared
screen, the fatal report with its key wait, the terminal given back as it
was (also after a signal), and a key wait that uses no processor time."""

import os
import re
import shlex
import signal
import subprocess
import time
import unittest

from support import HUEVOX2, Scratch, Terminal, crlf, run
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


class ThroughAPipe(unittest.TestCase):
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
            self.assertEqual(scratch.read("doom.wad"), archive)

    def test_same_report_address_on_every_run(self):
        with Scratch() as scratch:
            prepared(scratch, with_map=False)
            first = run(scratch, ["10"]).stdout
            self.assertEqual(run(scratch, ["10"]).stdout, first)


class OnTheTerminal(unittest.TestCase):
    """Runs under tmux at 80x25. The shell command saves `stty -a` before
    and after the run and the exit status, so the terminal can be compared."""

    def setUp(self):
        self.scratch = Scratch()
        self.addCleanup(self.scratch.close)

    def start(self, args=(), before="", via_child=False):
        program = shlex.quote(HUEVOX2) + "".join(" " + shlex.quote(a) for a in args)
        if via_child:
            # The program's own PID in "pid", for signals and /proc.
            program = "sh -c " + shlex.quote("echo $$ > pid; exec " + program)
        command = (f"ulimit -c 0; {before} stty -a > before; {program}; echo $? > status; "
                   "stty -a > after; echo END-OF-RUN; exec cat")
        self.term = Terminal(f"sh -c {shlex.quote(command)}", self.scratch.path)
        self.addCleanup(self.term.close)

    def pid(self):
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if self.scratch.exists("pid"):
                text = self.scratch.read("pid").strip()
                if text:
                    return int(text)
            time.sleep(0.02)
        self.fail("the program's PID never showed")

    def finished(self):
        """Waits for the shell command to end; returns the program's exit
        status, having checked the terminal is as it was."""
        self.term.wait_text("END-OF-RUN")
        status = int(self.scratch.read("status"))
        self.assertEqual(self.scratch.read("after").decode(), self.scratch.read("before").decode(),
                         "stty -a differs after the run")
        visible, _, _ = self.term.cursor()
        self.assertTrue(visible, "the cursor is hidden after the run")
        return status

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
        self.start(["10"], via_child=True)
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
        self.assertNotIn("END-OF-RUN", self.term.screen())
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
        self.start([], via_child=True)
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

    def test_stop_from_outside_gives_the_terminal_back_until_continued(self):
        # As a shell with job control runs it: in a process group of its
        # own, in the foreground. (Started straight from the pane's shell its
        # group would be orphaned, and the kernel would never stop it.)
        foreground = ("import os, signal, sys; os.setpgid(0, 0); "
                      "open('pid', 'w').write(str(os.getpid())); "
                      "signal.signal(signal.SIGTTOU, signal.SIG_IGN); "
                      "os.tcsetpgrp(os.open('/dev/tty', os.O_RDWR), os.getpgrp()); "
                      "signal.signal(signal.SIGTTOU, signal.SIG_DFL); "
                      "os.execv(sys.argv[1], sys.argv[1:])")
        prepared(self.scratch)
        program = f"python3 -c {shlex.quote(foreground)} {shlex.quote(HUEVOX2)}"
        command = (f"stty -a > before; {program}; s=$?; stty -a > after; echo $s > status; "
                   "exec sleep 600")
        self.term = Terminal(f"sh -c {shlex.quote(command)}", self.scratch.path)
        self.addCleanup(self.term.close)
        pid = self.pid()
        self.term.wait_text(QUESTION)
        tty = os.readlink(f"/proc/{pid}/fd/0")

        def modes():
            with open(tty) as terminal:
                return subprocess.run(["stty", "-a"], stdin=terminal, stdout=subprocess.PIPE,
                                      text=True, check=True).stdout

        raw = modes()
        self.assertIn("-icanon", raw)
        os.kill(pid, signal.SIGTSTP)
        deadline = time.monotonic() + 10
        while "-icanon" in modes():
            self.assertLess(time.monotonic(), deadline, "stopped with the terminal still raw")
            time.sleep(0.02)
        self.assertEqual(modes(), self.scratch.read("before").decode())
        os.kill(pid, signal.SIGCONT)
        deadline = time.monotonic() + 10
        while "-icanon" not in modes():
            self.assertLess(time.monotonic(), deadline, "not raw again after SIGCONT")
            time.sleep(0.02)
        self.term.send("y")
        self.term.wait_text("Done!")
        deadline = time.monotonic() + 10
        while not self.scratch.exists("status") or not self.scratch.read("status").strip():
            self.assertLess(time.monotonic(), deadline, "the program did not end")
            time.sleep(0.02)
        self.assertEqual(int(self.scratch.read("status")), 0)
        self.assertEqual(self.scratch.read("after"), self.scratch.read("before"))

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
