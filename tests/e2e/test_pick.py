"""huevox2-map pick in a real terminal (tmux): the marine drawn in the
colours that paint would give it, in 24-bit colour and in the nearest of
256; a key that changes them and the command shown; Enter, which leaves the
archive as the shown paint command leaves a fresh copy; the ways out that
write nothing and give the terminal back as it was; a resize, a stop and a
continue; and the terminals it refuses. Under Wine, whose console parses no
virtual-terminal sequences, the refusal of such a console."""

import os
import re
import shlex
import shutil
import signal
import subprocess
import time
import unittest

import support
from support import (EMULATED, HUEVOX2_MAP, Scratch, TerminalRun, freedoom, hue_and_chroma,
                     mapper, oklab)

# The panel of words on the right of the marine, as wide as this.
PANEL = 38
FULL = {"COLORTERM": "truecolor"}
OF_256 = {"COLORTERM": ""}
RED_AT_HUE_15 = "'#FF4000'"

_SGR = re.compile(r"\x1b\[([0-9;]*)m")
_CUBE = (0, 95, 135, 175, 215, 255)


def colour_of_256(index):
    """The colour of index 16 to 255 of xterm's palette: its 6 x 6 x 6 cube,
    then its 24 greys (8, 18, ..., 238)."""
    if index >= 232:
        return (8 + 10 * (index - 232),) * 3
    cube = index - 16
    return (_CUBE[cube // 36], _CUBE[cube // 6 % 6], _CUBE[cube % 6])


def hue_apart(x, y):
    off = abs(x - y) % 360
    return min(off, 360 - off)


def nearest_of_256(rgb):
    """The xterm 256-colour index nearest `rgb` in OKLab; a clearly coloured
    `rgb` (chroma 0.03 or more) takes the nearest colour that is no grey and
    within 30 degrees of its hue, where there is one."""
    wanted = oklab(rgb)
    hue, chroma = hue_and_chroma(rgb)
    def distance(index):
        return sum((x - y) ** 2 for x, y in zip(oklab(colour_of_256(index)), wanted))
    everyone = range(16, 256)
    coloured = [i for i in everyone if hue_and_chroma(colour_of_256(i))[1] >= 0.03]
    in_hue = [i for i in coloured if hue_apart(hue_and_chroma(colour_of_256(i))[0], hue) <= 30]
    for choices in ((in_hue, coloured) if chroma >= 0.03 else ()) + (everyone,):
        if choices:
            return min(choices, key=distance)


def colour_of(params, at):
    """The colour that SGR parameters give from `at` (after 38 or 48), and
    the place after it: an (r, g, b) tuple or an index of 256."""
    if params[at] == 2:
        return tuple(params[at + 1:at + 4]), at + 4
    return params[at + 1], at + 2


def cells(coloured):
    """The rows of `capture-pane -e` text as lists of (character,
    foreground, background); None is the terminal's own colour."""
    rows = []
    for line in coloured.split("\n"):
        row, fg, bg, at = [], None, None, 0
        for match in _SGR.finditer(line):
            row += [(c, fg, bg) for c in line[at:match.start()]]
            at = match.end()
            params = [int(p) if p else 0 for p in match.group(1).split(";")]
            i = 0
            while i < len(params):
                p = params[i]
                if p in (38, 48):
                    colour, i = colour_of(params, i + 1)
                    fg, bg = (colour, bg) if p == 38 else (fg, colour)
                    continue
                if p == 0:
                    fg = bg = None
                elif p == 39:
                    fg = None
                elif p == 49:
                    bg = None
                i += 1
        row += [(c, fg, bg) for c in line[at:]]
        rows.append(row)
    return rows


def sequence_colours(text):
    """Every colour that 24-bit sequences in `text` set."""
    return {tuple(int(v) for v in m) for m in re.findall(r"\x1b\[[34]8;2;(\d+);(\d+);(\d+)m", text)}


class PickCase(support.TerminalRunCase):
    def setUp(self):
        self.scratch = Scratch()
        self.addCleanup(self.scratch.close)
        shutil.copy(freedoom("freedoom2.wad"), self.scratch.file("doom2.wad"))
        self.assertEqual(mapper(self.scratch, "make").returncode, 0)
        self.original = self.scratch.read("doom2.wad")

    def pick(self, *args, env=FULL, width=80, height=25, **kwargs):
        term = TerminalRun(("pick", *args), cwd=self.scratch.path, program=HUEVOX2_MAP,
                           env=env, width=width, height=height, **kwargs)
        self.addCleanup(term.close)
        return term

    def wait_ended(self, pid, seconds, what):
        """Waits until process `pid` has ended (gone, or a zombie), failing
        with `what` after `seconds`."""
        deadline = time.monotonic() + seconds
        while True:
            try:
                with open(f"/proc/{pid}/stat") as f:
                    if f.read().rsplit(")", 1)[1].split()[0] == "Z":
                        return
            except FileNotFoundError:
                return
            self.assertLess(time.monotonic(), deadline, what)
            time.sleep(0.02)

    def wait_drawn(self, term, text="huevox2-map paint "):
        return term.wait_for(lambda s: text in s and "Esc q quit" in s,
                             timeout=20, what=f"the picker showing {text!r}")

    def command_shown(self, term):
        """The paint command on the screen."""
        lines = [r for r in term.rows() if r.startswith("huevox2-map paint ")]
        self.assertEqual(len(lines), 1, term.screen())
        return lines[0]

    def coloured(self, term):
        return term._tmux("capture-pane", "-p", "-e", "-t", term.name).stdout

    def marine_colours(self, term, width):
        """The colours of the half blocks left of the panel."""
        found = set()
        for row in cells(self.coloured(term)):
            for c, fg, bg in row[:width - PANEL - 1]:
                if c in "\u2580\u2584":
                    found |= {fg} | ({bg} if bg is not None else set())
        return found

    def painted_colours(self, *colours):
        """The colours of PLAYA1 as paint COLOURS would leave it, read from
        show --terminal (which draws it at its own size) on a terminal: a
        pipe gets no colour."""
        term = TerminalRun(["show", "--terminal", "--paint", " ".join(colours)], self.scratch.path,
                           program=HUEVOX2_MAP, width=200, height=60)
        self.addCleanup(term.close)
        self.assertEqual(term.wait_exit(30), 0)
        return sequence_colours(term.coloured_screen())


@support.skip_if_emulated("Wine's console parses no virtual-terminal sequences (see Wine below)")
class Drawn(PickCase):
    def check_marine(self, width, height, env, depth):
        term = self.pick("red", env=env, width=width, height=height)
        self.wait_drawn(term)
        shown = self.marine_colours(term, width)
        painted = self.painted_colours("red")
        original = self.painted_colours("gray") & self.painted_colours("blue")
        if depth == 256:
            painted = {nearest_of_256(c) for c in painted}
            original = {nearest_of_256(c) for c in original}
        self.assertTrue(shown, self.coloured(term))
        self.assertLessEqual(shown, painted, "a colour that paint red does not give")
        self.assertTrue(shown - original, "none of the suit's new colours is drawn")
        # The alternate screen: nothing of the picker stays after it.
        term.send("q")
        self.assertEqual(self.assertTerminalGivenBack(term), 1)
        self.assertNotIn("huevox2-map pick", term.screen())
        self.assertIn("Nothing written. Your choice was: huevox2-map paint red --coverage S",
                      term.screen())

    def test_the_marine_in_the_painted_colours(self):
        for width, height in ((80, 25), (200, 60)):
            for env, depth in ((FULL, 24), (OF_256, 256)):
                with self.subTest(size=f"{width}x{height}", colours=depth):
                    self.check_marine(width, height, env, depth)

    def hue_kept(self, colour, width=120, height=40):
        """The marine's cells in 24-bit colour and in 256 colours, compared:
        (cells of chroma 0.05 or more, those among them drawn as a grey or
        more than 30 degrees off their hue)."""
        drawn = []
        for env, args in ((FULL, ()), (OF_256, ())):
            term = self.pick(colour, *args, env=env, width=width, height=height)
            self.wait_drawn(term)
            drawn.append(cells(self.coloured(term)))
            term.send("q")
            self.assertTerminalGivenBack(term)
        checked = off = 0
        for full_row, row_256 in zip(*drawn):
            for (c, fg, bg), (_, fg256, bg256) in zip(full_row[:width - PANEL - 1],
                                                        row_256[:width - PANEL - 1]):
                if c not in "\u2580\u2584":
                    continue
                for full, index in ((fg, fg256), (bg, bg256)):
                    if full is None:
                        continue
                    hue, chroma = hue_and_chroma(full)
                    if chroma < 0.05:
                        continue
                    checked += 1
                    own, own_chroma = hue_and_chroma(colour_of_256(index))
                    if own_chroma < 0.03 or hue_apart(own, hue) > 30:
                        off += 1
        return checked, off

    def test_without_24_bit_colour_the_suit_keeps_its_hue(self):
        # The suits whose dark shades the nearest by distance alone drew as
        # greys: every clearly coloured cell keeps its hue.
        for colour in ("green", "brown", "player3"):
            with self.subTest(colour=colour):
                checked, off = self.hue_kept(colour)
                self.assertGreater(checked, 200)
                self.assertEqual(off, 0, f"{off} of {checked} cells off their hue")

    def test_a_key_changes_the_colours_and_the_command(self):
        term = self.pick("red")
        self.wait_drawn(term)
        self.assertEqual(self.command_shown(term), "huevox2-map paint red --coverage S")
        before = self.marine_colours(term, 80)
        term.send("Right")
        self.wait_drawn(term, "huevox2-map paint " + RED_AT_HUE_15)
        after = self.marine_colours(term, 80)
        self.assertNotEqual(before, after)
        self.assertLessEqual(after, self.painted_colours("#FF4000"))
        term.send("q")
        self.assertTerminalGivenBack(term)

    def test_paints_warnings_stand_on_the_screen(self):
        said = mapper(self.scratch, "paint", "--table", "cyan").stderr.decode()
        warnings = [line.split(": ", 1)[1] for line in said.splitlines() if ": warning: " in line]
        self.assertTrue(warnings, said)
        term = self.pick("red")
        self.wait_drawn(term)
        term.send("n", "n", "n", "n")
        self.wait_drawn(term, "huevox2-map paint cyan ")
        shown = " ".join(" ".join(term.rows()).split())
        for warning in warnings:
            self.assertIn(" ".join(warning.split()), shown)
        term.send("N")
        term.wait_for(lambda s: "warning:" not in s, what="the warning gone with green")
        term.send("q")
        self.assertTerminalGivenBack(term)

    def test_a_colour_the_palette_cannot_give_shows_paints_warning(self):
        # On a recoloured archive too: the warning weighs the colours that
        # play.dat records, which the suit's pixels no longer hold.
        for painted in (None, "red"):
            with self.subTest(painted=painted):
                self.scratch.write("doom2.wad", self.original)
                if painted:
                    self.assertEqual(mapper(self.scratch, "paint", painted).returncode, 0)
                term = self.pick("red")
                self.wait_drawn(term)
                self.assertNotIn("this palette has no", term.screen())
                # The # key opens an empty line: cyan's digits, without their #.
                for key in ("=#", "=00ffff", "Enter"):
                    term.send(key[1:], literal=True) if key.startswith("=") else term.send(key)
                term.wait_for(lambda s: "this palette has no cyan" in s, timeout=20,
                              what="paint's warning on the screen")
                term.send("q")
                self.assertEqual(self.assertTerminalGivenBack(term), 1)

    def test_enter_paints_as_the_command_shown(self):
        # tmux's names of keys; "=TEXT" is typed as it stands. Each ends with
        # ",", which turns the marine to rotation 8: once that shows, the
        # keys before it have been taken.
        keys = (("Right", "Up", "+"), ("n", "n", "Tab", "N"), ("c", "c", "w", "f"),
                ("=#", "=00c0ff", "Enter"), ("Tab", "Tab", "BSpace"), ("Tab", "Down", "c"))
        for typed in keys:
            with self.subTest(keys=" ".join(typed)):
                self.scratch.write("doom2.wad", self.original)
                term = self.pick("red")
                self.wait_drawn(term)
                for key in (*typed, ","):
                    if key.startswith("="):
                        term.send(key[1:], literal=True)
                    else:
                        term.send(key)
                term.wait_for(lambda s: "rotation 8" in s, what="the keys taken")
                shown = self.command_shown(term)
                self.assertNotEqual(shown, "huevox2-map paint red --coverage S")
                term.send("Enter")
                self.assertEqual(self.assertTerminalGivenBack(term), 0)
                self.assertIn("Painted: " + shown, term.history())
                self.assertIn("Undo:    huevox2 R", term.history())
                written = self.scratch.read("doom2.wad")
                self.assertNotEqual(written, self.original)
                with Scratch() as fresh:
                    fresh.write("doom2.wad", self.original)
                    shutil.copy(self.scratch.file("play.dat"), fresh.file("play.dat"))
                    words = shlex.split(shown)
                    self.assertEqual(words[0], "huevox2-map")
                    self.assertEqual(mapper(fresh, *words[1:]).returncode, 0)
                    self.assertSameBytes(written, fresh.read("doom2.wad"))


@support.skip_if_emulated("Wine's console parses no virtual-terminal sequences (see Wine below)")
class Starts(PickCase):
    def test_from_the_colours_given_it_shows_and_writes_what_paint_does(self):
        term = self.pick("red", "blue", "--coverage", "A")
        self.wait_drawn(term)
        self.assertEqual(self.command_shown(term), "huevox2-map paint red blue --coverage A")
        term.send("Enter")
        self.assertEqual(self.assertTerminalGivenBack(term), 0)
        with Scratch() as fresh:
            fresh.write("doom2.wad", self.original)
            shutil.copy(self.scratch.file("play.dat"), fresh.file("play.dat"))
            self.assertEqual(mapper(fresh, "paint", "red", "blue", "--coverage", "A").returncode, 0)
            self.assertSameBytes(self.scratch.read("doom2.wad"), fresh.read("doom2.wad"))

    def test_from_the_colours_the_archive_has_now(self):
        cases = ((None, "huevox2-map paint 112 --coverage S"),
                 (("blue",), "huevox2-map paint blue --coverage S"),
                 (("player3", "--coverage", "P"), "huevox2-map paint player3 --coverage P"),
                 (("red", "yellow"), "huevox2-map paint red yellow --coverage S"))
        for painted, shown in cases:
            with self.subTest(painted=painted):
                self.scratch.write("doom2.wad", self.original)
                if painted:
                    self.assertEqual(mapper(self.scratch, "paint", *painted).returncode, 0)
                term = self.pick()
                self.wait_drawn(term)
                self.assertEqual(self.command_shown(term), shown)
                # o shows the original colours, and says so, the choice kept.
                term.send("o")
                term.wait_for(lambda s: "The original colours" in s, what="o's line")
                self.assertEqual(self.command_shown(term), shown)
                term.send("q")
                self.assertEqual(self.assertTerminalGivenBack(term), 1)

    def test_a_colour_that_is_none_is_refused_as_paint_refuses_it(self):
        bad = mapper(self.scratch, "pick", "mauve")
        self.assertEqual(bad.returncode, 2)
        self.assertIn(b"'mauve' is no colour", bad.stderr)
        self.assertEqual(self.scratch.read("doom2.wad"), self.original)
        bad = mapper(self.scratch, "pick", "--colours", "16")
        self.assertEqual(bad.returncode, 2)
        self.assertIn(b"--colours takes 256 or 24bit", bad.stderr)


@support.skip_if_emulated("Wine's console parses no virtual-terminal sequences (see Wine below)")
class Keys(PickCase):
    def test_sequences_that_are_no_key_of_the_pickers_change_nothing(self):
        # SS3 forms with a modifier (Shift-F2, Ctrl with the keypad's .),
        # CSI forms with one, and Alt with [ alone: none ends the picker or
        # turns the choice.
        term = self.pick("red")
        self.wait_drawn(term)
        pid = term.pid()
        for sequence in ("\x1bO2Q", "\x1bO5n", "\x1b[1;5A", "\x1b[27;5;113~", "\x1bO5q"):
            term.send(sequence, literal=True)
        term.send(",")
        term.wait_for(lambda s: "rotation 8" in s, what="the keys taken")
        # Alt with [, and then a pause longer than a sequence may take.
        read = self.bytes_read(pid)
        term.send("\x1b[", literal=True)
        deadline = time.monotonic() + 10
        while self.bytes_read(pid) < read + 2:
            self.assertLess(time.monotonic(), deadline, "the picker never read ESC [")
            time.sleep(0.01)
        self.pause(0.2)
        term.send(".")
        term.wait_for(lambda s: "rotation 1" in s, what="the key after the pause")
        self.assertIsNone(term.ended())
        self.assertEqual(self.command_shown(term), "huevox2-map paint red --coverage S")
        term.send("q")
        self.assertEqual(self.assertTerminalGivenBack(term), 1)

    @staticmethod
    def bytes_read(pid):
        with open(f"/proc/{pid}/io") as f:
            return int(next(line for line in f if line.startswith("rchar:")).split()[1])

    @staticmethod
    def pause(seconds):
        """The user's pause after a key, which is what is tested here."""
        began = time.monotonic()
        while time.monotonic() - began < seconds:
            time.sleep(0.01)

    def test_fine_steps_and_the_ways_out_print_the_choice(self):
        term = self.pick("red")
        self.wait_drawn(term)
        term.send("Right", "Right")
        self.wait_drawn(term, "huevox2-map paint '#FF8000' ")
        term.send("S-Right", ">", ">", "<")
        self.wait_drawn(term, "huevox2-map paint '#FF8800' ")
        term.send("S-Up")
        self.wait_drawn(term, "huevox2-map paint '#FF8A05' ")
        term.send("q")
        self.assertEqual(self.assertTerminalGivenBack(term), 1)
        self.assertIn("Nothing written. Your choice was: huevox2-map paint '#FF8A05' --coverage S",
                      term.rows())

    def test_the_marine_turns_by_itself_until_t_again(self):
        term = self.pick("red")
        self.wait_drawn(term)
        term.send("t")
        for rotation in (2, 3, 4):
            term.wait_for(lambda s: f"rotation {rotation}, turning" in s,
                          what=f"rotation {rotation} by itself")
        term.send("t")
        term.wait_for(lambda s: ", turning" not in s, what="the turning stopped")
        term.send("q")
        self.assertEqual(self.assertTerminalGivenBack(term), 1)


@support.skip_if_emulated("Wine's console parses no virtual-terminal sequences (see Wine below)")
class WaysOut(PickCase):
    def test_nothing_written_and_the_terminal_as_it_was(self):
        choice = "huevox2-map paint " + RED_AT_HUE_15 + " orange --coverage S"
        ways = (("Escape", 1, "Nothing written. Your choice was: " + choice),
                ("q", 1, "Nothing written. Your choice was: " + choice),
                ("C-c", 130, "interrupted; nothing written\nYour choice was: " + choice),
                (signal.SIGTERM, 128 + signal.SIGTERM, None),
                (signal.SIGHUP, 128 + signal.SIGHUP, None))
        for way, status, said in ways:
            with self.subTest(way=str(way)):
                modes_file = os.path.join(self.scratch.path, "modes-before")
                term = self.pick("red", before=f"stty -a > {shlex.quote(modes_file)};")
                self.wait_drawn(term)
                term.send("Right", "Tab")
                self.wait_drawn(term, "huevox2-map paint " + RED_AT_HUE_15 + " ")
                with open(modes_file) as f:
                    modes = f.read()
                if isinstance(way, str):
                    term.send(way)
                else:
                    os.kill(term.pid(), way)
                self.assertEqual(self.assertTerminalGivenBack(term), status)
                self.assertEqual(term.modes("-a"), modes, "stty -a differs after the run")
                self.assertEqual(self.scratch.read("doom2.wad"), self.original)
                self.assertNotIn("huevox2-map pick", term.screen())
                if said:
                    # A line longer than the terminal wraps, its blank at the
                    # edge not kept.
                    self.assertIn("".join(said.split()), "".join(term.history().split()))

    def test_enter_without_play_dat_names_it_and_prints_the_choice(self):
        term = self.pick("red")
        self.wait_drawn(term)
        os.remove(self.scratch.file("play.dat"))
        term.send("Enter")
        self.assertEqual(self.assertTerminalGivenBack(term), 1)
        said = "".join(term.history().split())
        self.assertIn("".join("play.dat is no longer here to paint through; nothing written".split()),
                      said)
        self.assertIn("".join("Your choice was: huevox2-map paint red --coverage S".split()), said)
        self.assertNotIn("File not found", term.history())
        self.assertEqual(self.scratch.read("doom2.wad"), self.original)

    def test_a_terminal_that_goes_away_writes_nothing(self):
        term = self.pick("red")
        self.wait_drawn(term)
        term.send("Right")
        self.wait_drawn(term, RED_AT_HUE_15)
        pid = term.pid()
        term._tmux("kill-server", check=False)
        self.wait_ended(pid, 10, "the picker outlived its terminal")
        self.assertEqual(self.scratch.read("doom2.wad"), self.original)

    def test_a_resize_draws_again(self):
        term = self.pick()
        self.wait_drawn(term)
        term._tmux("resize-window", "-t", term.name, "-x", "150", "-y", "40")
        # At 150 columns the panel starts at column 113 and the keys take two lines.
        term.wait_for(lambda s: s.split("\n")[0][150 - PANEL:].startswith("huevox2-map pick")
                      and s.split("\n")[38].startswith("\u2190\u2192 hue"),
                      what="the picker drawn at 150 x 40")
        term._tmux("resize-window", "-t", term.name, "-x", "50", "-y", "20")
        term.wait_for(lambda s: "pick needs" in s.replace("\n", " "),
                      what="the window called too small")
        term.send("Enter")  # nothing to write from a screen that shows no choice
        term._tmux("resize-window", "-t", term.name, "-x", "80", "-y", "25")
        self.wait_drawn(term)
        term.send("q")
        self.assertEqual(self.assertTerminalGivenBack(term), 1)
        self.assertEqual(self.scratch.read("doom2.wad"), self.original)

    def stopped(self, term):
        """Ctrl-Z, then waits until the terminal is the shell's again."""
        term.send("C-z")
        deadline = time.monotonic() + 10
        while " -icanon " in f" {term.modes('-a')} ".replace("\n", " ") or \
                "huevox2-map pick" in term.screen():
            self.assertLess(time.monotonic(), deadline, "the terminal was not given back")
            time.sleep(0.02)

    def test_a_stop_gives_the_terminal_back_and_a_continue_draws_again(self):
        term = self.pick("red", foreground=True)
        self.wait_drawn(term)
        term.send("Right")
        self.wait_drawn(term, RED_AT_HUE_15)
        pid = term.pid()
        self.stopped(term)
        os.killpg(pid, signal.SIGCONT)
        self.wait_drawn(term, RED_AT_HUE_15)
        term.send("q")
        self.assertEqual(self.assertTerminalGivenBack(term), 1)

    def test_a_resize_while_stopped_leaves_the_shells_screen_whole(self):
        # The first bytes after the continue enter the picture screen again,
        # so the shell's lines stay, and the line after the run starts a
        # line of its own.
        term = self.pick("red", foreground=True, before="echo the-shells-line;")
        self.wait_drawn(term)
        pid = term.pid()
        self.stopped(term)
        term._tmux("resize-window", "-t", term.name, "-x", "100", "-y", "30")
        os.killpg(pid, signal.SIGCONT)
        self.wait_drawn(term)
        term.send("q")
        self.assertEqual(self.assertTerminalGivenBack(term), 1)
        rows = term.rows()
        self.assertIn("the-shells-line", rows, term.screen())
        self.assertIn("Nothing written. Your choice was: huevox2-map paint red --coverage S",
                      rows, term.screen())

    def test_an_end_from_outside_ends_a_stopped_picker_at_once(self):
        # Under a shell with job control, which takes the terminal back at
        # the stop and, as a shell's kill of a stopped job does, continues
        # the job after the signal: the picker ends at once, in the
        # background, the terminal left as it was.
        for way in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(way=way.name):
                term = self.pick("red", before="set -m;")
                self.wait_drawn(term)
                pid = term.pid()
                term.send("C-z")
                self.assertEqual(term.wait_exit(), 128 + signal.SIGTSTP)
                self.assertEqual(term.modes_after(), term.modes_before())
                os.killpg(pid, way)
                os.killpg(pid, signal.SIGCONT)
                self.wait_ended(pid, 1.0, "the stopped picker outlived the signal")
                self.assertEqual(term.modes(), term.modes_before())
                self.assertEqual(self.scratch.read("doom2.wad"), self.original)


class Refusals(PickCase):
    def test_terminals_it_cannot_draw_on(self):
        cases = (("TERM=dumb", {"TERM": "dumb"}, "", 80, 25, "cannot place its cursor"),
                 ("redirected output", FULL, " > out.txt", 80, 25, "its output is not one"),
                 ("too small", FULL, "", 60, 15, "pick needs"))
        for label, env, redirect, width, height, said in cases:
            if EMULATED and label != "redirected output":
                continue  # a console takes no TERM, and Wine's keeps its own size
            with self.subTest(label):
                term = self.pick(env=env, redirect=redirect, width=width, height=height)
                self.assertEqual(self.assertTerminalGivenBack(term), 1)
                # The line as one, wherever the terminal wrapped it: in a word,
                # or at a blank, which the row's end loses.
                shown = re.sub(r"\s", "", term.history())
                self.assertIn(re.sub(r"\s", "", said), shown)
                self.assertIn("nothingwritten", shown)
                self.assertEqual(self.scratch.read("doom2.wad"), self.original)

    def test_paints_refusals_come_first(self):
        os.remove(self.scratch.file("play.dat"))
        term = self.pick()
        self.assertEqual(self.assertTerminalGivenBack(term), 1)
        self.assertIn("no play.dat here to paint through", term.history())
        self.assertEqual(self.scratch.read("doom2.wad"), self.original)
        bad = mapper(self.scratch, "pick", "--coverage", "X")
        self.assertEqual(bad.returncode, 2)
        self.assertIn(b"--coverage takes A (all), P (partial) or S (suit)", bad.stderr)


@unittest.skipUnless(EMULATED, "for the Windows build under Wine")
class Wine(PickCase):
    def test_a_console_without_sequences_is_refused(self):
        term = self.pick()
        self.assertEqual(self.assertTerminalGivenBack(term, timeout=30), 1)
        self.assertIn("virtual-terminal", term.history().replace("\n", ""))
        self.assertEqual(self.scratch.read("doom2.wad"), self.original)


if __name__ == "__main__":
    unittest.main()
