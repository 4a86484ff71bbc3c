"""Keys typed ahead on a real terminal stay with the program: those typed
before it started answer its questions in order, Enter among them, and what
it has not read when the run ends is discarded, so none of it reaches the
shell as a command. A redirected standard input is left to the next reader
just after the last byte the run used, however the run ends."""

import fcntl
import os
import shlex
import signal
import struct
import subprocess
import termios
import time
import unittest

import compare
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


# Answers typed at a terminal, each after the question it answers (None:
# at once after the key before).
TYPED_ANSWERS = {
    "keys only": [(test_dialogue.RESET_Q, "n"), (test_dialogue.CAMO_Q, "y"),
                  (test_dialogue.CHANGE_Q, "n"), ("Press A", "a")],
    "colour and coverage": [(test_dialogue.RESET_Q, "n"), (test_dialogue.CAMO_Q, "n"),
                            (test_dialogue.COLOR_Q, "7"), (None, "Enter"), ("Press A", "a")],
    "Enter at the key questions": [(test_dialogue.RESET_Q, "Enter"), (test_dialogue.CAMO_Q, "Enter"),
                                   (test_dialogue.COLOR_Q, "1"), (None, "2"), (None, "Enter"),
                                   ("Press A", "s")],
    "camouflage colours": [(test_dialogue.RESET_Q, "n"), (test_dialogue.CAMO_Q, "y"),
                           (test_dialogue.CHANGE_Q, "y"), (test_dialogue.PRIMARY_Q, "1"),
                           (None, "0"), (None, "Enter"), (test_dialogue.SECONDARY_Q, "2"),
                           (None, "Enter"), ("Press A", "p")],
}


class TypedBeforeTheStart(support.TerminalRunCase):
    """Keys typed while the program starts, before it has set the terminal's
    modes, wait in the terminal's queue, where the terminal has made each
    Enter a line feed; they answer the questions as the same keys typed one
    by one do."""

    def run_typed(self, scratch, answers, ahead):
        """Runs huevox2 on a terminal with `answers` typed ahead of its start
        or one by one; returns the archive after the run."""
        test_dialogue.build_job(scratch)
        before = ""
        if ahead:
            go = scratch.file("go")
            os.mkfifo(go)
            before = f"read go < {shlex.quote(go)};"
        term = support.TerminalRun([], scratch.path, before=before, held=ahead)
        self.addCleanup(term.close)
        if ahead:
            keys = [key for _, key in answers]
            term.send(*keys)
            # The terminal has taken each key when it has echoed it.
            echo = "".join("\n" if key == "Enter" else key for key in keys)
            term.wait_for(lambda screen: screen.rstrip() == echo, what=f"the echo {echo!r}")
            with open(go, "w") as started:
                started.write("\n")
        else:
            for question, key in answers:
                if question is not None:
                    term.wait_text(question.rstrip())
                term.send(key)
        self.assertEqual(self.assertTerminalGivenBack(term), 0, term.history())
        self.assertIn("Done!", term.history())
        term.close()
        return scratch.read("doom.wad")

    def test_answers_typed_before_the_start_are_taken_in_order(self):
        for name, answers in TYPED_ANSWERS.items():
            with self.subTest(name), Scratch() as scratch:
                if support.EMULATED and any(key == "Enter" for _, key in answers):
                    self.skipTest(f"not under {os.path.basename(support.PROGRAM_PREFIX)}: Wine's "
                                  "console reads the terminal itself, and takes the line feed "
                                  "that the terminal made of an Enter typed before as Ctrl-J")
                one_by_one = self.run_typed(scratch, answers, ahead=False)
                ahead = self.run_typed(scratch, answers, ahead=True)
                self.assertSameBytes(ahead, one_by_one)
                self.assertNotEqual(ahead, test_dialogue.build_job(scratch)[0], "nothing changed")


# How a run ends, with what it is given: (label, arguments, bytes the run
# uses, bytes it leaves, exit status, the archive's state). The archive
# "does not fit" holds a map whose one record lies outside the sprites.
ENDS = [
    ("Done! after the reset", [], b"y\n", b"REST\n", 0, "ok"),
    ("Done! after the questions, CR LF", [], b"n\r\nn\r\n12\r\ns\r\n", b"REST\r\n", 0, "ok"),
    ("Done! after the questions, CR", [], b"n\rn\r12\rs\r", b"REST\r", 0, "ok"),
    ("Done! after answers without line ends", [], b"nn12\rs", b"REST\n", 0, "ok"),
    ("Done! from the command line", ["12", "a"], b"", b"y\nREST\n", 0, "ok"),
    ("refusal: no archive", [], b"", b"y\nREST\n", 1, "none"),
    ("refusal: the map does not fit", [], b"y\n", b"REST\n", 1, "does not fit"),
    ("fatal report: overflow", [], b"n\nn\n40000\n", b"a\nREST\n", 2, "ok"),
    ("*Break* by Ctrl-C in an entry", [], b"n\nn\n12\x03", b"\nREST\n", 130, "ok"),
]


# The ends whose last line end follows a one-key answer: the run takes it
# only where it can look at the byte without taking it, which Wine cannot
# do in a Unix pipe (PeekNamedPipe answers ERROR_NOT_SUPPORTED there), so a
# Windows program under it leaves that line end in a pipe.
LOOKED_AT = {"Done! after the reset", "Done! after the questions, CR LF",
             "Done! after the questions, CR", "refusal: the map does not fit"}


def sources(looked_at=True):
    """The inputs to try: a file, and a pipe where the run can look into
    one."""
    return (True,) if looked_at and support.EMULATED else (True, False)


class RedirectedInputLeftForTheNextReader(compare.Case):
    """`( huevox2; cat ) < file` and `... | ( huevox2; cat )`: cat gets every
    byte after the last one the run used, for each way of ending a run."""

    def place(self, scratch, archive):
        original, _ = test_dialogue.build_job(scratch)
        if archive == "none":
            os.remove(scratch.file("doom.wad"))
        elif archive == "does not fit":
            lumps = {name: offset for name, offset, _ in support.directory(original)}
            delta = lumps["PLAYA1"] - support.REFERENCE_ANCHOR
            scratch.write("play.dat", support.pixel_map([(lumps["HEADER"] + 1 - delta, 5)]))
        return original

    def run_then_cat(self, scratch, args, data, from_file):
        """Runs `( huevox2 ARGS; cat )` on `data` from a file or a pipe;
        returns huevox2's exit status, its output and what cat read."""
        script = ('"$0" "$@" > out; echo $? > status; exec cat > rest')
        command = ["sh", "-c", script, HUEVOX2, *args]
        if from_file:
            scratch.write("in.txt", data)
            with open(scratch.file("in.txt"), "rb") as source:
                subprocess.run(command, cwd=scratch.path, stdin=source, check=True, timeout=60)
        else:
            subprocess.run(command, cwd=scratch.path, input=data, check=True, timeout=60)
        return (int(scratch.read("status")), scratch.read("out"), scratch.read("rest"))

    def test_every_byte_after_the_last_one_used_is_left(self):
        for label, args, used, left, status, archive in ENDS:
            for from_file in sources(label in LOOKED_AT):
                with self.subTest(label, source="file" if from_file else "pipe"), \
                        Scratch() as scratch:
                    original = self.place(scratch, archive)
                    got, out, rest = self.run_then_cat(scratch, args, used + left, from_file)
                    self.assertEqual(got, status, out)
                    self.assertEqual(rest, left)
                    if status == 0:
                        self.assertIn(b"Done!", out)
                    elif archive != "none":
                        self.assertSameBytes(scratch.read("doom.wad"), original)

    def test_nothing_is_read_ahead_from_a_pipe_while_a_question_waits(self):
        # The rest is written only once the run has ended: a run that read
        # ahead would have to wait for it, or would take it.
        ends = [("*Break* by an interrupt", signal.SIGINT, 130),
                ("a terminate", signal.SIGTERM, -signal.SIGTERM)]
        for label, number, status in ends:
            with self.subTest(label), Scratch() as scratch:
                test_dialogue.build_job(scratch)
                read_end, write_end = os.pipe()
                with open(scratch.file("out"), "wb") as out:
                    process = subprocess.Popen([HUEVOX2], cwd=scratch.path, stdin=read_end,
                                               stdout=out, start_new_session=True)
                self.addCleanup(process.kill)
                # The line end after the second answer is not there yet, so
                # it is not taken with it: the entry waits for the next byte,
                # to skip it when it comes.
                os.write(write_end, b"n\nn")
                self.wait_output(scratch, test_dialogue.COLOR_Q.encode())
                process.send_signal(number)
                self.assertEqual(process.wait(timeout=30), status)
                os.write(write_end, b"\n12\nREST\n")
                os.close(write_end)
                rest = subprocess.run(["cat"], stdin=read_end, stdout=subprocess.PIPE,
                                      check=True, timeout=30).stdout
                os.close(read_end)
                self.assertEqual(rest, b"\n12\nREST\n")

    @support.skip_if_emulated("a signal from outside ends Wine itself, not the program")
    def test_a_file_is_left_after_the_last_byte_used_however_the_process_is_ended(self):
        # Every line asks again ("Redo from start"); the output goes to a
        # pipe that no one reads, so the run stops half-way through the file
        # once the pipe is full, and is ended there: by a signal it handles,
        # and by one that no program can.
        for number in (signal.SIGTERM, signal.SIGKILL):
            with self.subTest(signal.Signals(number).name):
                asked, used = self.end_half_way(number)
                # Each "Redo from start" follows a line taken whole; the run
                # may have taken a line or a part of one beyond the last
                # shown, and nothing further.
                self.assertLess(asked, 10000, "the pipe held more than the test thought")
                self.assertIn(used, range(4 + 4 * asked, 4 + 4 * asked + 8), (asked, used))

    def end_half_way(self, number):
        """Runs the questionnaire on a file of 20,000 wrong answers, ends it
        by the signal `number` half-way; returns how many times it asked
        again and how many bytes of the file the next reader finds used."""
        data = b"n\nn\n" + b"1,2\n" * 20000 + b"5\na\n"
        with Scratch() as scratch:
            test_dialogue.build_job(scratch)
            scratch.write("in.txt", data)
            read_end, write_end = os.pipe()
            fcntl.fcntl(write_end, fcntl.F_SETPIPE_SZ, 4096)
            with open(scratch.file("in.txt"), "rb") as source:
                process = subprocess.Popen([HUEVOX2], cwd=scratch.path, stdin=source,
                                           stdout=write_end, start_new_session=True)
                os.close(write_end)
                self.addCleanup(process.kill)
                # Half full: the run is under way, and can go no further
                # than the pipe lets it.
                self.wait_holding(read_end, 2048)
                process.send_signal(number)
                out = b""
                while chunk := os.read(read_end, 65536):
                    out += chunk
                os.close(read_end)
                self.assertEqual(process.wait(timeout=30), -number)
                rest = subprocess.run(["cat"], stdin=source, stdout=subprocess.PIPE,
                                      check=True, timeout=30).stdout
        used = len(data) - len(rest)
        self.assertEqual(rest, data[used:])
        return out.count(b"Redo from start"), used

    def wait_output(self, scratch, text, timeout=10.0):
        deadline = time.monotonic() + timeout * support.WAIT_SCALE
        while text not in scratch.read("out"):
            if time.monotonic() > deadline:
                raise AssertionError(f"{text!r} never came; output: {scratch.read('out')!r}")
            time.sleep(0.01)

    def wait_holding(self, fd, size, timeout=10.0):
        """Waits until the pipe whose reading end is `fd` holds `size` bytes."""
        deadline = time.monotonic() + timeout * support.WAIT_SCALE
        while struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0" * 4))[0] < size:
            if time.monotonic() > deadline:
                raise AssertionError("the run's output never came")
            time.sleep(0.01)


# Runs chained on one input: (label, each run's answers and the command
# line that asks for the same). The last question of a run is the reset's
# or the coverage menu; the camouflage's yes/no questions and the colour
# entries stand before it.
CHAINS = [
    ("two runs, colour then colour", [(["n", "n", "12", "a"], ["12", "A"]),
                                      (["n", "n", "34", "s"], ["34", "S"])]),
    ("two runs, colour then reset", [(["n", "n", "12", "a"], ["12", "A"]),
                                     (["y"], ["R"])]),
    ("two runs, reset then camouflage", [(["y"], ["R"]),
                                         (["n", "y", "y", "7", "9", "p"], ["C", "P", "7", "9"])]),
    ("three runs, the camouflage's own colours", [
        (["n", "y", "n", "s"], ["C", "S", "3", "0"]),
        (["n", "n", "200", "p"], ["200", "P"]),
        (["y"], ["R"])]),
    ("three runs, no then a colour asked again", [
        (["n", "n", "300", "40", "A"], ["40", "A"]),
        (["n", "Y", "Y", "1", "2", "S"], ["C", "S", "1", "2"]),
        (["n", "n", "5", "p"], ["5", "P"])]),
]


def chained_expected(case, scratch, runs):
    """The archive that `runs` give one after another on the command line
    (each checked by `case` to end with 0), built in `scratch`."""
    test_dialogue.build_job(scratch)
    for _, args in runs:
        case.assertEqual(support.run(scratch, args).returncode, 0, args)
    return scratch.read("doom.wad")


def chained_input(runs, end):
    """The answers of `runs`, each line ended by `end`, then a rest that no
    run takes: "REST", `end`, "more"."""
    return b"".join(answer.encode() + end for answers, _ in runs
                    for answer in answers) + b"REST" + end + b"more"


class ChainedRuns(compare.Case):
    """`( huevox2; huevox2; cat ) < answers`: each run takes its own lines,
    the line end after a one-key answer with it, so each archive is the one
    that the same runs give on the command line, and cat gets the rest."""

    def chain(self, scratch, runs, data, from_file):
        """Runs huevox2 once per run, then cat, on `data` from a file or a
        pipe that holds it all; returns each run's exit status and what cat
        read."""
        script = ('for n in $(seq "$1"); do "$0" > "out$n"; echo $? >> status; done; '
                  'exec cat > rest')
        command = ["sh", "-c", script, HUEVOX2, str(len(runs))]
        if from_file:
            scratch.write("in.txt", data)
            with open(scratch.file("in.txt"), "rb") as source:
                subprocess.run(command, cwd=scratch.path, stdin=source, check=True, timeout=60)
        else:
            read_end, write_end = os.pipe()
            os.write(write_end, data)
            os.close(write_end)
            try:
                subprocess.run(command, cwd=scratch.path, stdin=read_end, check=True, timeout=60)
            finally:
                os.close(read_end)
        return scratch.read("status").split(), scratch.read("rest")

    def test_each_run_takes_its_own_lines(self):
        for label, runs in CHAINS:
            with Scratch() as scratch:
                expected = chained_expected(self, scratch, runs)
            for end in (b"\n", b"\r\n"):
                data = chained_input(runs, end)
                for from_file in sources():
                    with self.subTest(label, line_end=end, source="file" if from_file else "pipe"), \
                            Scratch() as scratch:
                        test_dialogue.build_job(scratch)
                        statuses, rest = self.chain(scratch, runs, data, from_file)
                        self.assertEqual(statuses, [b"0"] * len(runs))
                        self.assertSameBytes(scratch.read("doom.wad"), expected)
                        self.assertEqual(rest, b"REST" + end + b"more")


if __name__ == "__main__":
    unittest.main()
