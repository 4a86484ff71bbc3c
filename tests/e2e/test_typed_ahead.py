"""Keys typed ahead on a real terminal stay with the program: what it has
not read when the run ends is discarded, so none of it reaches the shell as
a command; a redirected standard input is left as it is."""

import fcntl
import os
import shlex
import struct
import termios
import time
import unittest

import support
import test_dialogue
from support import HUEVOX2, Scratch

MARKER = "typed-after-the-end"


class TypedAhead(unittest.TestCase):
    def shell_line_after(self, scratch, run_line):
        """Runs `run_line` in a shell on a terminal, types 'yes' and Enter at
        the first question, then, once the run is over, a line of our own.
        Returns the first line that the shell reads after the run."""
        got = scratch.file("got")
        script = (f"{run_line}; echo run-ended; IFS= read -r line; "
                  f"printf '%s' \"$line\" > {shlex.quote(got)}; echo line-read; exec sleep 600")
        term = support.Terminal(f"sh -c {shlex.quote(script)}", scratch.path)
        try:
            term.wait_text("Do you want to reset colors? (Y/N)")
            term.send("yes", "Enter")
            term.wait_text("run-ended")
            term.send(MARKER, "Enter")
            term.wait_text("line-read")
        finally:
            term.close()
        with open(got) as f:
            return f.read()

    @support.skip_if_emulated("Wine's console takes keys from the terminal on its own")
    def test_keys_typed_ahead_at_a_question_never_reach_the_shell(self):
        with Scratch() as scratch:
            original, _ = test_dialogue.build_job(scratch)
            line = self.shell_line_after(scratch, shlex.quote(HUEVOX2))
            self.assertEqual(line, MARKER)
            self.assertNotEqual(scratch.read("doom.wad"), original, "the reset did not run")

    @support.skip_if_emulated("Wine's console takes keys from the terminal on its own")
    def test_keys_typed_on_the_terminal_while_input_is_redirected_stay_for_the_shell(self):
        # The answers come through a FIFO that the test holds; the line typed
        # on the terminal meanwhile was not for the program.
        with Scratch() as scratch:
            original, _ = test_dialogue.build_job(scratch)
            fifo = scratch.file("answers")
            os.mkfifo(fifo)
            got = scratch.file("got")
            script = (f"{shlex.quote(HUEVOX2)} < {shlex.quote(fifo)} > /dev/null; echo run-ended; "
                      f"IFS= read -r line; printf '%s' \"$line\" > {shlex.quote(got)}; "
                      "echo line-read; exec sleep 600")
            term = support.Terminal(f"sh -c {shlex.quote(script)}", scratch.path)
            try:
                with open(fifo, "wb") as answers:  # once the program's input is open
                    # A line feed ends the line whether the terminal is raw
                    # or not when it comes.
                    term.send(MARKER, "C-j")
                    self.wait_queued(term, len(MARKER) + 1)
                    answers.write(b"y\n")
                term.wait_text("run-ended")
                # Read instead of the first line, had that been discarded.
                term.send("a later line", "C-j")
                term.wait_text("line-read")
            finally:
                term.close()
            with open(got) as f:
                self.assertEqual(f.read(), MARKER)
            self.assertNotEqual(scratch.read("doom.wad"), original, "the reset did not run")

    def wait_queued(self, term, count, timeout=10.0):
        """Waits until the terminal holds `count` bytes of input unread."""
        tty = term._tmux("display-message", "-p", "-t", term.name, "#{pane_tty}").stdout.strip()
        deadline = time.monotonic() + timeout
        fd = os.open(tty, os.O_RDONLY | os.O_NOCTTY)
        try:
            while True:
                queued = struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0" * 4))[0]
                if queued >= count:
                    return
                if time.monotonic() > deadline:
                    raise AssertionError(f"the terminal holds {queued} bytes, not {count}")
                time.sleep(0.01)
        finally:
            os.close(fd)


if __name__ == "__main__":
    unittest.main()
