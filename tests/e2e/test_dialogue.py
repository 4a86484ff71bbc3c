"""The questionnaire and its line entry, end to end: answers through a pipe
(the exact bytes of standard output and of the archive afterwards) and typed
into a real terminal (the screen after each answer, the editor's keys, the
cursor, the break)."""

import os
import signal
import time
import unittest

import compare
import support
from support import Scratch, crlf, run

# Base indexes of the sprite's pixels: both sides of the suit range (112 to
# 127) and of the range that partial coverage keeps (110 to 130).
BASES = [5, 109, 110, 111, 112, 120, 127, 128, 130, 131, 200]
COLUMNS = [[(0, [250] * 4)], [(2, [250] * 4)], [(1, [250] * 3)]]  # 11 pixels, painted 250


def build_job(scratch):
    """Writes doom.wad with PLAYA1 moved off the reference place, and a
    play.dat that lists every pixel of it. Returns the archive's bytes and
    the 0-based file offset of each listed pixel."""
    data, offsets = support.wad([("HEADER", b"x" * 40), ("PLAYA1", support.picture(COLUMNS))],
                                lead=b"\0" * 7)
    lump = offsets["PLAYA1"]
    delta = lump - support.REFERENCE_ANCHOR
    pixels = support.pixel_offsets(lump, COLUMNS)
    assert len(pixels) == len(BASES)
    scratch.write("doom.wad", data)
    scratch.write("play.dat", support.pixel_map(
        [(offset + 1 - delta, base + 1) for offset, base in zip(pixels, BASES)]))
    return data, pixels


def patched(original, pixels, coverage="A", reset=False, color=4, camouflage=None):
    """The archive after a pass with these settings (camouflage: the pair
    primary, secondary)."""
    result = bytearray(original)
    primary_next = False
    for offset, base in zip(pixels, BASES):
        if camouflage is not None:
            new = camouflage[0] if primary_next else camouflage[1]
            primary_next = not primary_next
        else:
            new = color
        result[offset] = support.byte_written(coverage, base, new, reset)
    return bytes(result)


PROBE = crlf("Bitmap PLAYA1 found in Doom.Wad", "Proceeding with update modifications", "", "")
RESET_Q = "Do you want to reset colors? (Y/N) "
CAMO_Q = "Do you want camouflage settings? (Y/N) "
CHANGE_Q = "Change camouflage colors? (Y/N) "
COLOR_Q = "What color do you want? (0-255) "
PRIMARY_Q = "What primary color do you want? (0-255) "
SECONDARY_Q = "What secondary color do you want? (0-255) "
MENU = ["Press A for enture body coverage",
        "      P for partial (legs and arms and head) coverage",
        "      S for suit coverage"]
MENU_ANSWERED = crlf(*MENU, "")
FAREWELL = crlf("", "Thanks for using HUEVOX2 by Trelkin", "") + b"WORKING..." + crlf(
    "", "", "Done!", "", "")


def entry(question):
    """A number question answered through a pipe: the typed text is not in
    the output."""
    return question.encode() + b"? \r\n"


class PipedDialogue(compare.Case):
    """Answers written to standard input; output to a pipe."""

    def setUp(self):
        self.scratch = Scratch()
        self.addCleanup(self.scratch.close)
        self.original, self.pixels = build_job(self.scratch)

    def answer(self, stdin):
        return run(self.scratch, stdin=stdin)

    def assertArchive(self, expected):
        self.assertSameBytes(self.scratch.read("doom.wad"), expected)

    def test_no_no_12_s_in_every_line_end_style(self):
        expected = (PROBE + crlf(RESET_Q, CAMO_Q) + entry(COLOR_Q) + MENU_ANSWERED + FAREWELL)
        styles = {"LF": b"n\nn\n12\ns\n", "CR LF": b"n\r\nn\r\n12\r\ns\r\n", "CR": b"nn12\rs",
                  "empty lines answer no": b"\n\n12\ns\n",
                  "empty CR LF lines answer no": b"\r\n\r\n12\r\ns\r\n"}
        for name, stdin in styles.items():
            with self.subTest(name):
                build_job(self.scratch)
                result = self.answer(stdin)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout, expected)
                self.assertArchive(patched(self.original, self.pixels, "S", color=12))

    def test_reset_yes_asks_nothing_more(self):
        for key in (b"y", b"Y"):
            with self.subTest(key):
                build_job(self.scratch)
                result = self.answer(key + b"\n")
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout, PROBE + crlf(RESET_Q) + FAREWELL)
                self.assertArchive(patched(self.original, self.pixels, "A", reset=True))

    def test_camouflage_with_its_own_colours(self):
        result = self.answer(b"n\ny\nn\na\n")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout,
                         PROBE + crlf(RESET_Q, CAMO_Q, CHANGE_Q) + MENU_ANSWERED + FAREWELL)
        self.assertArchive(patched(self.original, self.pixels, "A", camouflage=(3, 0)))

    def test_camouflage_with_colours_asked_for(self):
        result = self.answer(b"n\ny\ny\n10\n20\np\n")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout,
                         PROBE + crlf(RESET_Q, CAMO_Q, CHANGE_Q) + entry(PRIMARY_Q)
                         + entry(SECONDARY_Q) + MENU_ANSWERED + FAREWELL)
        self.assertArchive(patched(self.original, self.pixels, "P", camouflage=(10, 20)))

    def test_number_answers(self):
        cases = [
            # (typed lines, times the question is asked, colour stored)
            (["256", "-1", "255.9"], 3, 255),
            (["-0.5", "0"], 2, 0),
            (["12.7"], 1, 12),
            (["abc"], 1, 0),
            ([""], 1, 0),
            (["  7  "], 1, 7),
        ]
        for lines, asked, color in cases:
            with self.subTest(lines):
                build_job(self.scratch)
                stdin = b"n\nn\n" + b"".join(line.encode() + b"\n" for line in lines) + b"a\n"
                result = self.answer(stdin)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout, PROBE + crlf(RESET_Q, CAMO_Q)
                                 + entry(COLOR_Q) * asked + MENU_ANSWERED + FAREWELL)
                self.assertArchive(patched(self.original, self.pixels, "A", color=color))

    def test_comma_is_answered_with_redo_from_start(self):
        result = self.answer(b'n\nn\n1,2\n"9"x\n"9"\na\n')
        self.assertEqual(result.returncode, 0, result.stderr)
        redo = crlf("", "Redo from start") + b"? \r\n"
        self.assertEqual(result.stdout, PROBE + crlf(RESET_Q, CAMO_Q) + entry(COLOR_Q)
                         + redo + redo + MENU_ANSWERED + FAREWELL)
        self.assertArchive(patched(self.original, self.pixels, "A", color=9))

    def test_other_key_at_the_menu_shows_it_again(self):
        result = self.answer(b"n\nn\n5\nx\n\ns\n")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, PROBE + crlf(RESET_Q, CAMO_Q) + entry(COLOR_Q)
                         + MENU_ANSWERED * 3 + FAREWELL)
        self.assertArchive(patched(self.original, self.pixels, "S", color=5))

    def test_colour_too_large_for_16_bits_is_overflow(self):
        result = self.answer(b"n\nn\n40000\na\n")
        self.assertEqual(result.returncode, 2)
        head = PROBE + crlf(RESET_Q, CAMO_Q) + entry(COLOR_Q) + b"\r\n"
        self.assertEqual(result.stdout[:len(head)], head)
        self.assertRegex(result.stdout[len(head):],
                         rb"^Overflow in module HUEVOX2X at address [0-9A-F]{4}:[0-9A-F]{4}\r\n$")
        self.assertArchive(self.original)

    def test_input_running_out(self):
        cases = [
            # (input, exit status, what ends standard output)
            (b"n\nn\n12", 2, None),  # during an entry: fatal
            (b"n\n", 1, crlf(RESET_Q, CAMO_Q)),  # at a key wait: ends quietly
            (b"n\nn\n12\n", 1, entry(COLOR_Q) + crlf(*MENU)),
        ]
        for stdin, status, tail in cases:
            with self.subTest(stdin):
                result = self.answer(stdin)
                self.assertEqual(result.returncode, status)
                if tail is None:
                    self.assertRegex(result.stdout, rb"\? \r\nInput past end of file in module "
                                     rb"HUEVOX2X at address [0-9A-F]{4}:[0-9A-F]{4}\r\n$")
                else:
                    self.assertTrue(result.stdout.endswith(tail), result.stdout)
                self.assertArchive(self.original)

    def test_beeps_go_into_the_output(self):
        # Ctrl-G, Ctrl-L and a 256th character each beep: the bell goes to
        # standard output, after the "? " and before the entry's line end.
        line = b"7\x07\x0c" + b" " * 254 + b"x"
        result = self.answer(b"n\nn\n" + line + b"\na\n")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, PROBE + crlf(RESET_Q, CAMO_Q) + COLOR_Q.encode()
                         + b"? \a\a\a\r\n" + MENU_ANSWERED + FAREWELL)
        self.assertArchive(patched(self.original, self.pixels, "A", color=7))

    def test_ctrl_c_byte_in_an_entry_breaks(self):
        result = self.answer(b"n\nn\n12\x03\n")
        self.assertEqual(result.returncode, 130)
        self.assertTrue(result.stdout.endswith(entry(COLOR_Q)[:-2] + b"*Break*"), result.stdout)
        self.assertArchive(self.original)


class TypedCase(support.TerminalRunCase):
    """huevox2 typed into a terminal of 80 by 25 (TerminalRun's options
    otherwise) in a scratch folder holding the dialogue's archive and map."""

    def setUp(self):
        self.scratch = Scratch()
        self.addCleanup(self.scratch.close)
        self.original, self.pixels = build_job(self.scratch)

    def start(self, **options):
        self.term = support.TerminalRun(cwd=self.scratch.path, **options)
        self.addCleanup(self.term.close)
        return self.term

    def reach_colour_question(self, **options):
        t = self.start(**options)
        t.wait_text(RESET_Q.rstrip())
        t.send("n")
        t.wait_text(CAMO_Q.rstrip())
        t.send("n")
        t.wait_text(COLOR_Q + "?")
        return t

    def assertArchive(self, expected):
        self.assertSameBytes(self.scratch.read("doom.wad"), expected)


class TypedDialogue(TypedCase):
    """The same dialogue typed into a terminal of 80 by 25."""

    def wait_rows(self, expected, what):
        """Waits until the top rows of the screen are `expected`."""
        n = len(expected)
        self.term.wait_for(lambda s: [r.rstrip() for r in s.split("\n")][:n] == expected,
                           what=what)

    def wait_cursor(self, visible, row, column):
        self.term.wait_for(lambda s: self.term.cursor() == (visible, row, column),
                           what=f"the cursor {'shown' if visible else 'hidden'} at {row},{column}")

    def test_no_no_12_s_screen_after_each_answer(self):
        t = self.start()
        top = ["Bitmap PLAYA1 found in Doom.Wad", "Proceeding with update modifications", "", ""]
        rows = top + [RESET_Q.rstrip()]
        self.wait_rows(rows, "the reset question")
        self.wait_cursor(False, 6, 1)
        t.send("n")
        rows = rows + [CAMO_Q.rstrip()]
        self.wait_rows(rows, "the camouflage question")
        self.wait_cursor(False, 7, 1)
        t.send("n")
        self.wait_rows(rows + [COLOR_Q + "?"], "the colour question")
        self.wait_cursor(True, 7, len(COLOR_Q) + 3)
        t.send("1", "2")
        self.wait_rows(rows + [COLOR_Q + "? 12"], "the typed 12")
        self.wait_cursor(True, 7, len(COLOR_Q) + 5)
        t.send("Enter")
        rows = rows + [COLOR_Q + "? 12"] + MENU
        self.wait_rows(rows, "the coverage menu")
        self.wait_cursor(False, 11, 1)
        t.send("s")
        self.assertEqual(t.wait_exit(), 0)
        expected = rows + ["", "", "Thanks for using HUEVOX2 by Trelkin", "", "WORKING...", "",
                           "Done!", "", "", ""]
        self.assertEqual(t.rows()[:len(expected)], expected)
        self.assertArchive(patched(self.original, self.pixels, "S", color=12))

    def colour_row(self):
        return self.term.rows()[6]

    def test_editing_keys_as_typed(self):
        t = self.reach_colour_question()
        steps = [
            # (keys, literal, the colour row afterwards, cursor column in the text)
            (["1234"], True, "1234", 4),
            (["Left", "Left", "BSpace"], False, "134", 1),
            (["Home", "DC"], False, "34", 0),
            (["IC", "2"], False, "234", 1),  # insert mode
            (["End", "BSpace", "Left"], False, "23", 1),
            (["9", "Right"], False, "29", 2),  # overwrite again after End
            (["\x1b[H", "\x1b[1;5C"], True, "29", 2),  # Home, then Ctrl-Right
            (["\x1bOH", "0", "\x1bOF"], True, "09", 2),  # Home and End, the other form
            (["\x0b", "\x12", "1", "\x0e"], True, "109", 3),  # Ctrl-K, Ctrl-R, Ctrl-N
            (["\t"], True, "109     ", 8),
            (["\x1d"] * 6 + ["\x1c", "\x05"], True, "109", 3),  # Ctrl-], Ctrl-\, Ctrl-E
            (["\x02", "\x06", "\x02", "\x1b[1;5D"], True, "109", 0),  # word moves
            (["Escape"], False, "", 0),
            (["7", "8", "C-g", "Up", "F1", "PPage", "BSpace"], False, "7", 1),  # beep, silent
        ]
        prompt = COLOR_Q + "? "
        for keys, literal, text, cursor in steps:
            if support.EMULATED and "\x1c" in keys:
                # Wine leaves the terminal's ISIG on: Ctrl-\ is SIGQUIT to it.
                # Right moves the cursor as Ctrl-\ does, so the steps go on.
                with self.subTest(key="Ctrl-\\"):
                    self.skipTest("not under wine-run: Ctrl-\\ is the terminal's SIGQUIT, "
                                  "which ends Wine (typed as Right instead)")
                keys = ["\x1b[C" if k == "\x1c" else k for k in keys]
            if literal:
                for key in keys:
                    t.send(key, literal=True)
            else:
                t.send(*keys)
            t.wait_for(lambda s: s.split("\n")[6].rstrip() == (prompt + text).rstrip()
                       and t.cursor() == (True, 7, len(prompt) + cursor + 1),
                       what=f"{text!r} after {keys}")
        t.send("Enter")
        t.wait_text(MENU[2])
        t.send("a")
        self.assertEqual(t.wait_exit(), 0)
        self.assertArchive(patched(self.original, self.pixels, "A", color=7))

    def test_long_entry_wraps_and_redo_from_start(self):
        t = self.reach_colour_question()
        prompt = COLOR_Q + "? "
        text = "1," + "5" * 60  # past column 80
        t.send(text, literal=True)
        first = 80 - len(prompt)
        t.wait_for(lambda s: s.split("\n")[6] == prompt + text[:first]
                   and s.split("\n")[7].rstrip() == text[first:], what="the wrapped entry")
        t.send("Home", "DC")
        t.wait_for(lambda s: s.split("\n")[6] == prompt + text[1:first + 1]
                   and s.split("\n")[7].rstrip() == text[first + 1:], what="the redrawn entry")
        t.send("Enter")
        t.wait_text("Redo from start")
        rows = t.rows()
        self.assertEqual(rows[8:11], ["", "Redo from start", "?"])
        t.send("3", "Enter")
        t.wait_text(MENU[2])
        rows = t.rows()
        self.assertEqual(rows[10], "? 3")
        t.send("s")
        self.assertEqual(t.wait_exit(), 0)
        self.assertArchive(patched(self.original, self.pixels, "S", color=3))

    @support.skip_if_emulated("the bell that the program writes to Wine's console never "
                              "reaches the terminal")
    def test_beep_on_the_terminal(self):
        t = self.reach_colour_question()
        self.assertFalse(t.bell_rung())
        t.send("4", "C-g", "2")
        t.wait_for(lambda s: s.split("\n")[6].rstrip() == COLOR_Q + "? 42", what="the typed 42")
        t.wait_for(lambda s: t.bell_rung(), what="the bell")
        t.send("Enter")
        t.wait_text(MENU[2])
        t.send("a")
        self.assertEqual(t.wait_exit(), 0)
        self.assertArchive(patched(self.original, self.pixels, "A", color=42))

    def hit_key_until_exit(self):
        """Presses a key until the program ends: the closing step drops keys
        that come during its short pause."""
        deadline = time.monotonic() + 10
        while True:
            self.term.send("q")
            try:
                return self.term.wait_exit(timeout=1.0)
            except AssertionError:
                if time.monotonic() > deadline:
                    raise

    def check_break(self, interrupt):
        t = self.reach_colour_question()
        t.send("1", "2", "Left")
        t.wait_for(lambda s: t.cursor() == (True, 7, len(COLOR_Q) + 4), what="the cursor on 2")
        interrupt(t)
        t.wait_text("Hit any key to return to system")
        rows = t.rows()
        self.assertEqual(rows[6], COLOR_Q + "? 12*Break*")
        self.assertEqual(rows[7], "Hit any key to return to system")
        self.assertFalse(t.dead())
        self.assertEqual(self.hit_key_until_exit(), 130)
        self.assertArchive(self.original)

    def test_ctrl_c_during_an_entry(self):
        self.check_break(lambda t: t.send("C-c"))

    def test_sigint_from_outside_during_an_entry(self):
        def interrupt(t):
            if support.EMULATED:
                # The program shares its console with the shell that
                # started it; a break reaches every process of the console.
                os.killpg(os.getpgid(t.pid()), signal.SIGINT)
            else:
                os.kill(t.pid(), signal.SIGINT)
        self.check_break(interrupt)

    @support.skip_if_emulated("a typed Ctrl-C reaches the program as a control event (the "
                              "break), not as the key that a Windows console gives")
    def test_ctrl_c_at_a_key_wait_answers_no(self):
        t = self.start()
        t.wait_text(RESET_Q.rstrip())
        t.send("C-c")
        t.wait_text(CAMO_Q.rstrip())
        self.assertFalse(t.dead())

    def test_redirected_output_shows_typing_on_the_screen_only(self):
        t = self.start(redirect=" > out.txt")
        t.send("n", "n")
        t.wait_for(lambda s: t.cursor()[0], what="the entry's cursor")
        t.send("4", "C-g", "2")  # the beep goes into the output too
        t.wait_for(lambda s: s.split("\n")[0].rstrip() == "42", what="the typed 42")
        t.send("Enter")
        t.wait_for(lambda s: t.cursor() == (False, 2, 1), what="the screen's new line")
        t.send("a")
        self.assertEqual(t.wait_exit(), 0)
        out = self.scratch.read("out.txt")
        self.assertEqual(out, PROBE + crlf(RESET_Q, CAMO_Q) + COLOR_Q.encode() + b"? \a\r\n"
                         + MENU_ANSWERED + FAREWELL)
        self.assertFalse(t.bell_rung())
        self.assertArchive(patched(self.original, self.pixels, "A", color=42))


# The locale of a terminal that sends UTF-8, and of one that sends a byte a
# character; LC_ALL overrides whatever the tests run with.
UTF8 = {"LC_ALL": "C.UTF-8"}
SINGLE_BYTES = {"LC_ALL": "C"}


class TypedCharacters(TypedCase):
    """A character of several bytes typed on a UTF-8 terminal is one key."""

    def test_character_at_the_first_question_answers_only_it(self):
        t = self.start(env=UTF8)
        t.wait_text(RESET_Q.rstrip())
        t.send("\u00e9", literal=True)
        t.wait_text(CAMO_Q.rstrip())
        t.send("n")
        t.wait_text(COLOR_Q + "?")
        t.send("7")
        # Had the character been two keys, its second byte would have
        # answered the camouflage question and the n gone into the entry.
        t.wait_for(lambda s: s.split("\n")[6].rstrip() == COLOR_Q + "? 7",
                   what="the colour question with only the 7 typed")
        self.assertEqual(t.rows()[4:6], [RESET_Q.rstrip(), CAMO_Q.rstrip()])
        t.send("Enter")
        t.wait_text(MENU[2])
        t.send("a")
        self.assertEqual(t.wait_exit(), 0)
        self.assertArchive(patched(self.original, self.pixels, "A", color=7))

    def test_other_locales_take_a_key_a_byte(self):
        t = self.start(env=SINGLE_BYTES)
        t.wait_text(RESET_Q.rstrip())
        t.send("\u00e9", literal=True)  # two bytes: two answers
        t.wait_text(COLOR_Q + "?")
        self.assertEqual(t.rows()[4:7], [RESET_Q.rstrip(), CAMO_Q.rstrip(), COLOR_Q + "?"])
        t.send("7", "Enter")
        t.wait_text(MENU[2])
        t.send("a")
        self.assertEqual(t.wait_exit(), 0)

    def test_character_in_an_entry_is_one_cell(self):
        t = self.reach_colour_question(env=UTF8)
        prompt = COLOR_Q + "? "
        t.send("1\u00e92", literal=True)
        t.wait_for(lambda s: s.split("\n")[6].rstrip() == prompt + "1?2"
                   and t.cursor() == (True, 7, len(prompt) + 4), what="one cell for the character")
        t.send("Left", "BSpace")
        t.wait_for(lambda s: s.split("\n")[6].rstrip() == prompt + "12"
                   and t.cursor() == (True, 7, len(prompt) + 2), what="one Backspace removing it")
        t.send("Enter")
        t.wait_text(MENU[2])
        t.send("s")
        self.assertEqual(t.wait_exit(), 0)
        self.assertArchive(patched(self.original, self.pixels, "S", color=12))

    def test_character_at_the_menu_draws_it_again_once(self):
        t = self.reach_colour_question(env=UTF8)
        t.send("5", "Enter")
        t.wait_text(MENU[2])
        t.send("\u20ac", literal=True)  # three bytes, and no character of the code page
        t.wait_for(lambda s: s.count(MENU[0]) == 2, what="the menu a second time")
        t.send("p")
        self.assertEqual(t.wait_exit(), 0)
        self.assertEqual(t.history().count(MENU[0]), 2)
        self.assertArchive(patched(self.original, self.pixels, "P", color=5))


if __name__ == "__main__":
    unittest.main()
