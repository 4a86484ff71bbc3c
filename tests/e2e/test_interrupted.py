"""Interrupted runs: a pass over a map of 5,000,000 records killed with
SIGKILL at random moments leaves only bytes that the map targets changed,
and a reset run then gives the archive back byte for byte; SIGTERM and
SIGHUP at a question and during a pass end the run with the terminal as it
was and a status that is not 0."""

import fcntl
import os
import random
import signal
import subprocess
import time
import unittest

import compare
import support
from reliability_fixture import LargeMap
from support import Scratch, run

KILLS = 20


def open_for_writing(pid, name):
    """True when process `pid` has `name` open for reading and writing."""
    try:
        for fd in os.listdir(f"/proc/{pid}/fd"):
            try:
                if os.readlink(f"/proc/{pid}/fd/{fd}").endswith("/" + name):
                    with open(f"/proc/{pid}/fdinfo/{fd}") as info:
                        for line in info:
                            if line.startswith("flags:") and int(line.split()[1], 8) & 3 == 2:
                                return True
            except OSError:
                pass
    except OSError:
        pass
    return False


def stop(pid, timeout=10.0):
    """Stops process `pid` and waits until it has stopped; False when it
    ended first."""
    try:
        os.kill(pid, signal.SIGSTOP)
    except ProcessLookupError:
        return False
    deadline = time.monotonic() + timeout
    while True:
        try:
            with open(f"/proc/{pid}/stat") as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
        except (OSError, IndexError):
            return False
        if state in ("T", "t"):
            return True
        if state in ("Z", "X"):
            return False
        if time.monotonic() > deadline:
            raise AssertionError(f"process {pid} did not stop (state {state})")
        time.sleep(0.001)


def resume(pid):
    try:
        os.kill(pid, signal.SIGCONT)
    except ProcessLookupError:
        pass


def start_pass(scratch, args):
    """Starts a run and waits until its pass has the archive open for
    writing (the probe opens it for reading only). Returns the process, or
    None when it ended first."""
    process = subprocess.Popen([support.HUEVOX2, *args], cwd=scratch.path,
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, start_new_session=True)
    while process.poll() is None:
        if open_for_writing(process.pid, "doom.wad"):
            return process
    return process


class KilledPass(compare.Case):
    def setUp(self):
        self.scratch = Scratch()
        self.addCleanup(self.scratch.close)
        self.big = LargeMap(self.scratch)

    def test_sigkill_at_random_moments(self):
        args = ["C", "A", "10", "20"]
        # How long a pass takes, from the archive's opening for writing to
        # the end of the process; the kills are spread over that time.
        durations = []
        for _ in range(3):
            process = start_pass(self.scratch, args)
            began = time.monotonic()
            process.communicate(timeout=120)
            durations.append(time.monotonic() - began)
            self.assertEqual(process.returncode, 0)
            self.assertEqual(run(self.scratch, ["R"]).returncode, 0)
        self.assertSameBytes(self.scratch.read("doom.wad"), self.big.original)
        duration = sorted(durations)[1]

        rng = random.Random(8)
        mid_pass = partial = 0
        for kill in range(KILLS):
            with self.subTest(kill=kill):
                delay = rng.uniform(0, duration)
                process = start_pass(self.scratch, args)
                time.sleep(delay)
                if process.poll() is None:
                    process.send_signal(signal.SIGKILL)
                out, _ = process.communicate(timeout=120)
                if process.returncode == -signal.SIGKILL:
                    mid_pass += 1
                else:
                    self.assertEqual(process.returncode, 0, out[-200:])
                data = self.scratch.read("doom.wad")
                self.assertEqual(self.big.changed_outside_targets(data), [],
                                 "bytes outside the map's targets changed")
                changed = self.big.changed_targets(data)
                if 0 < changed < len(self.big.targets):
                    partial += 1
                reset = run(self.scratch, ["R"])
                self.assertEqual(reset.returncode, 0, reset.stdout[-200:])
                self.assertSameBytes(self.scratch.read("doom.wad"), self.big.original,
                                 "the reset run did not give the archive back")
        print(f"\n{KILLS} kills over a pass of {duration * 1000:.0f} ms on {self.big.source}"
              f" ({self.big.records} records): {mid_pass} killed during the pass, "
              f"{partial} left it partly written")
        self.assertGreater(mid_pass, 0, "no kill landed during a pass")


class SignalsOnTheTerminal(support.TerminalRunCase):
    """SIGTERM and SIGHUP end a run at a question and during a pass with the
    terminal as it was: its modes the same before and after, the cursor
    shown, and a status that is not 0."""

    def setUp(self):
        self.scratch = Scratch()
        self.addCleanup(self.scratch.close)

    def start(self, args):
        term = support.TerminalRun(args, self.scratch.path)
        self.addCleanup(term.close)
        return term, term.pid()

    def ended(self, term, number):
        self.assertEqual(self.assertTerminalGivenBack(term), 128 + number)

    @support.skip_if_emulated("no SIGTERM or SIGHUP on Windows (under Wine they end Wine "
                              "itself)")
    def test_at_a_question(self):
        big = LargeMap(self.scratch, records=1000)
        for number in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=number.name):
                term, pid = self.start([])
                term.wait_text("Do you want to reset colors? (Y/N)")
                os.kill(pid, number)
                self.ended(term, number)
                self.assertSameBytes(self.scratch.read("doom.wad"), big.original)
                term.close()

    @support.skip_if_emulated("no SIGTERM or SIGHUP on Windows (under Wine they end Wine "
                              "itself)")
    def test_during_a_pass(self):
        big = LargeMap(self.scratch, records=1000)
        for number in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=number.name):
                # The pass itself is over in milliseconds, before a stop
                # from here could land in it on a loaded machine. A reader's
                # lock holds the begun pass (WORKING... shown, the archive
                # open for writing) in its wait for the lock, which lasts
                # seconds: the run is stopped there, and the signal is
                # handled the moment it goes on.
                with open(self.scratch.file("doom.wad"), "rb") as reader:
                    fcntl.flock(reader, fcntl.LOCK_SH)
                    term, pid = self.start(["100"])
                    deadline = time.monotonic() + 10 * support.WAIT_SCALE
                    while not open_for_writing(pid, "doom.wad"):
                        self.assertIsNone(term.ended(), "the run ended before its pass")
                        self.assertLess(time.monotonic(), deadline, "the pass never began")
                        time.sleep(0.001)
                    self.assertTrue(stop(pid), "the run ended before the stop")
                    # Continued while the process id is surely the run's.
                    try:
                        waiting = open_for_writing(pid, "doom.wad")
                        if waiting:
                            os.kill(pid, number)
                    finally:
                        resume(pid)
                    self.assertTrue(waiting,
                                    "the pass's wait for the reader ran out before the stop")
                    self.ended(term, number)
                shown = term.history()
                self.assertNotIn("Done!", shown)
                self.assertNotIn("Another program is reading", shown)
                self.assertIn("WORKING...", shown)
                self.assertSameBytes(self.scratch.read("doom.wad"), big.original)
                term.close()


if __name__ == "__main__":
    unittest.main()
