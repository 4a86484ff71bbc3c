"""The console on a terminal as it really behaves, typed into tmux: a resize
while a question waits, a stop and a continue from outside, a terminal that
cannot move its cursor, and an entry that ends in the last column of a row
above the bottom one."""

import os
import signal
import tempfile
import time
import unittest

import support
from support import Scratch
from test_dialogue import CAMO_Q, COLOR_Q, MENU, RESET_Q, TypedCase, build_job, patched

TOP = ["Bitmap PLAYA1 found in Doom.Wad", "Proceeding with update modifications", "", ""]
QUESTIONS = TOP + [RESET_Q.rstrip(), CAMO_Q.rstrip()]
PROMPT = COLOR_Q + "? "


class TerminalCase(TypedCase):
    def resize(self, columns, rows):
        """Resizes the window and waits until its terminal has the new size
        (tmux sets it a moment later; the program's SIGWINCH comes with it)."""
        self.term._tmux("resize-window", "-t", self.term.name, "-x", str(columns), "-y", str(rows))
        deadline = time.monotonic() + 10
        while self.term.modes("size").split() != [str(rows), str(columns)]:
            self.assertLess(time.monotonic(), deadline, f"the terminal never became {columns}x{rows}")
            time.sleep(0.02)

    def wait_screen(self, rows, cursor, what):
        """Waits for the pane's first rows to be `rows` (the rest blank) and
        the cursor to be (shown, row, column)."""
        def shown(screen):
            pane = [r.rstrip() for r in screen.split("\n")]
            return (pane[:len(rows)] == rows and not any(pane[len(rows):])
                    and self.term.cursor() == cursor)
        self.term.wait_for(shown, what=what)


class Resize(TerminalCase):
    @support.skip_if_emulated("Wine's console keeps the size it started with when the terminal is resized")
    def test_at_the_coverage_menu_narrower_then_wider(self):
        t = self.reach_colour_question()
        t.send("1", "2", "Enter")
        rows = QUESTIONS + [PROMPT + "12"] + MENU
        self.wait_screen(rows, (False, 11, 1), "the coverage menu")
        # Narrower: the rows that fit, cut at the new width.
        self.resize(40, 20)
        cut = [r[:40] for r in rows]
        self.wait_screen(cut, (False, 11, 1), "the menu cut at 40 columns")
        # Wider: drawn again from the model, which holds the rows as cut.
        self.resize(100, 30)
        self.wait_screen(cut, (False, 11, 1), "the model's rows at 100 columns")
        # A key that is no coverage shows the menu again, at 100 columns whole.
        t.send("x")
        rows = cut + [""] + MENU
        self.wait_screen(rows, (False, 15, 1), "the menu again at 100 columns")
        # Narrower again: later text wraps at the new width.
        self.resize(40, 25)
        cut = [r[:40] for r in rows]
        self.wait_screen(cut, (False, 15, 1), "the rows cut at 40 columns again")
        t.send("x")
        wrapped = [MENU[0], MENU[1][:40], MENU[1][40:], MENU[2]]
        self.wait_screen(cut + [""] + wrapped, (False, 20, 1), "the menu wrapped at 40 columns")
        t.send("s")
        self.assertEqual(self.assertTerminalGivenBack(t), 0)
        self.assertArchive(patched(self.original, self.pixels, "S", color=12))

    @support.skip_if_emulated("Wine's console keeps the size it started with when the terminal is resized")
    def test_while_a_number_is_half_typed(self):
        t = self.reach_colour_question()
        t.send("1", "5")
        self.wait_screen(QUESTIONS + [PROMPT + "15"], (True, 7, 37), "the typed 15")
        self.resize(60, 20)
        self.wait_screen(QUESTIONS + [PROMPT + "15"], (True, 7, 37), "15 at 60 columns")
        t.send("Home", "2")
        self.wait_screen(QUESTIONS + [PROMPT + "25"], (True, 7, 36), "Home acts on what is shown")
        # 36 columns: the prompt and the two digits fill the row exactly.
        self.resize(36, 20)
        cut = [r[:36] for r in QUESTIONS]
        self.wait_screen(cut + [PROMPT + "25"], (True, 7, 36), "the entry at 36 columns")
        t.send("End", "0")
        self.wait_screen(cut + [PROMPT + "25", "0"], (True, 8, 2), "the entry wrapped")
        t.send("Left", "Left", "DC")
        self.wait_screen(cut + [PROMPT + "20"], (True, 7, 36), "Del across the row end")
        self.resize(100, 30)
        self.wait_screen(cut + [PROMPT + "20"], (True, 7, 36), "the entry at 100 columns")
        t.send("End", "5")
        self.wait_screen(cut + [PROMPT + "205"], (True, 7, 38), "205 typed at 100 columns")
        t.send("Enter")
        self.wait_screen(cut + [PROMPT + "205"] + MENU, (False, 11, 1), "the menu")
        t.send("s")
        self.assertEqual(self.assertTerminalGivenBack(t), 0)
        self.assertArchive(patched(self.original, self.pixels, "S", color=205))


class StopAndContinue(TerminalCase):
    def raw(self):
        return "-icanon" in self.term.modes("-a")

    def wait_raw(self, raw, what):
        deadline = time.monotonic() + 10
        while self.raw() != raw:
            self.assertLess(time.monotonic(), deadline, what)
            time.sleep(0.02)

    def stop_scribble_continue(self, pid):
        """Stops the job as Ctrl-Z at a shell would, lets "the shell" write
        on the terminal meanwhile, and continues it as `fg` does."""
        os.killpg(pid, signal.SIGTSTP)
        self.wait_raw(False, "stopped with the terminal still raw")
        self.assertEqual(self.term.modes(), self.term.modes_before())
        self.assertTrue(self.term.cursor()[0], "the cursor hidden while stopped")
        with open(self.term.tty(), "w") as tty:
            tty.write("\x1b[2J\x1b[H$ jobs\r\n[1]+  Stopped  huevox2\r\n$ fg\r\n")
        self.term.wait_text("$ fg")
        os.killpg(pid, signal.SIGCONT)
        self.wait_raw(True, "not raw again after SIGCONT")

    @support.skip_if_emulated('no SIGTSTP on Windows (Wine stops as a whole and keeps the terminal)')
    def test_the_screen_is_drawn_again_at_a_key_wait_and_in_an_entry(self):
        t = self.start(foreground=True)
        pid = t.pid()
        rows = TOP + [RESET_Q.rstrip()]
        self.wait_screen(rows, (False, 6, 1), "the reset question")
        self.stop_scribble_continue(pid)
        self.wait_screen(rows, (False, 6, 1), "the reset question again, the cursor hidden")
        t.send("n")
        t.wait_text(CAMO_Q.rstrip())
        t.send("n")
        t.wait_text(PROMPT.rstrip())
        t.send("1", "2")
        rows = QUESTIONS + [PROMPT + "12"]
        self.wait_screen(rows, (True, 7, 37), "the typed 12")
        self.stop_scribble_continue(pid)
        self.wait_screen(rows, (True, 7, 37), "the entry again, the cursor shown")
        t.send("3", "Enter")
        self.wait_screen(QUESTIONS + [PROMPT + "123"] + MENU, (False, 11, 1), "the menu")
        t.send("a")
        self.assertEqual(self.assertTerminalGivenBack(t), 0)
        self.assertArchive(patched(self.original, self.pixels, "A", color=123))


class TerminalWithoutCursorMotion(TerminalCase):
    @support.skip_if_emulated('TERM means nothing to a Windows console, which always moves its cursor')
    def test_plain_text_and_the_questions_work(self):
        # TERM dumb, empty, and not set at all.
        for env, unset in (({"TERM": "dumb"}, ""), ({"TERM": ""}, ""), (None, "unset TERM;")):
            with self.subTest(env=env, unset=unset):
                self.original, self.pixels = build_job(self.scratch)
                records = tempfile.mkdtemp(prefix="huevox2-dumb-")
                self.addCleanup(support.shutil.rmtree, records, True)
                go = os.path.join(records, "go")
                capture = os.path.join(records, "capture")
                # The program starts once everything it writes is captured.
                t = self.start(env=env,
                               before=f"{unset} while [ ! -e {go} ]; do sleep 0.01; done;")
                t._tmux("pipe-pane", "-o", "-t", t.name, f"cat >> {capture}")
                open(go, "w").close()
                t.wait_text(RESET_Q.rstrip())
                t.send("n")
                t.wait_text(CAMO_Q.rstrip())
                t.send("n")
                t.wait_text(PROMPT.rstrip())
                t.send("1", "3", "BSpace", "2", "Home", "DC", "End", "Left", "1")
                t.wait_for(lambda s: s.split("\n")[6].rstrip() == PROMPT + "1",
                           what="the echoed entry after its edits")
                t.send("End", "2", "Enter")
                t.wait_text(MENU[2])
                t.send("s")
                self.assertEqual(self.assertTerminalGivenBack(t), 0)
                self.assertArchive(patched(self.original, self.pixels, "S", color=12))
                t.wait_for(lambda s: "Done!" in s, what="Done!")
                # Less the shell's title at the end; the terminal's own output
                # processing turns each LF into CR LF.
                with open(capture, "rb") as f:
                    written = f.read().replace(b"\x1b]2;" + support._END_TITLE.encode() +
                                               b"\x1b\\", b"").replace(b"\r\r\n", b"\r\n")
                self.assertNotIn(b"\x1b", written)
                self.assertIn(b"\r\n" + COLOR_Q.encode() + b"? ", written)
                self.assertIn(b"\r\nDone!\r\n", written)
                rows = t.rows()
                self.assertEqual(rows[:6], QUESTIONS)
                self.assertEqual(rows[6], PROMPT + "12")
                self.assertEqual(rows[7:10], MENU)


class EntryEndingInTheLastColumn(TerminalCase):
    """With "? " after the colour question, 46 characters end in column 80 of
    row 7: one line end follows, as on the bottom row."""

    def test_entry(self):
        t = self.reach_colour_question()
        typed = " " * 45 + "7"
        t.send(typed, literal=True)
        self.wait_screen(QUESTIONS + [PROMPT + typed], (True, 7, 80), "the full row")
        t.send("Enter")
        self.wait_screen(QUESTIONS + [PROMPT + typed] + MENU, (False, 11, 1),
                         "the menu on the next row")
        t.send("a")
        self.assertEqual(self.assertTerminalGivenBack(t), 0)
        self.assertArchive(patched(self.original, self.pixels, "A", color=7))

    def test_redo_from_start(self):
        t = self.reach_colour_question()
        typed = "1" * 44 + ",2"
        t.send(typed, literal=True)
        t.send("Enter")
        rows = QUESTIONS + [PROMPT + typed, "", "Redo from start", "?"]
        self.wait_screen(rows, (True, 10, 3), "Redo from start after one empty row")
        t.send("9", "Enter")
        t.wait_text(MENU[2])
        t.send("p")
        self.assertEqual(self.assertTerminalGivenBack(t), 0)
        self.assertArchive(patched(self.original, self.pixels, "P", color=9))

    def test_fatal_report(self):
        t = self.reach_colour_question()
        typed = "9" * 46
        t.send(typed, literal=True)
        t.send("Enter")
        t.wait_text("Hit any key to return to system")
        rows = t.rows()
        self.assertEqual(rows[:7], QUESTIONS + [PROMPT + typed])
        self.assertEqual(rows[7], "")
        self.assertTrue(rows[8].startswith("Overflow in module HUEVOX2X at address "), rows[8])
        deadline = time.monotonic() + 10
        while True:
            t.send("q")
            try:
                status = t.wait_exit(timeout=1.0)
                break
            except AssertionError:
                self.assertLess(time.monotonic(), deadline)
        self.assertEqual(status, 2)
        self.assertArchive(self.original)


if __name__ == "__main__":
    unittest.main()
