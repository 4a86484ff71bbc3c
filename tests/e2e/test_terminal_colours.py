"""huevox2-map's pictures in a real terminal (tmux): the palette chart and a
sprite show as text and colours, never as the bytes of colour sequences,
whichever way the system draws colours (24-bit sequences on a terminal
that takes them, the console's own 16 colours on a Windows console that
does not, as Wine's); and the progress line of long work is gone at its
end."""

import re
import shutil
import unittest

import support
from support import EMULATED, HUEVOX2_MAP, Scratch, TerminalRun, freedoom


def chart_rows():
    """The 16 rows of palette --terminal as text: each cell the coverage
    mark (S for 112-127, P for the rest of 110-130) and the number."""
    def mark(i):
        return "S" if 112 <= i <= 127 else "P" if 110 <= i <= 130 else " "
    return ["".join(f"{mark(i)}{i:3d}" for i in range(row * 16, row * 16 + 16)).rstrip()
            for row in range(16)]


class PicturesInATerminal(support.TerminalRunCase):
    def setUp(self):
        self.scratch = Scratch()
        shutil.copy(freedoom("freedoom2.wad"), self.scratch.file("doom2.wad"))

    def tearDown(self):
        self.scratch.close()

    def run_in_terminal(self, *args):
        term = TerminalRun(args, cwd=self.scratch.path, program=HUEVOX2_MAP)
        self.addCleanup(term.close)
        self.assertEqual(self.assertTerminalGivenBack(term, timeout=30), 0)
        return term

    def assertNoSequenceText(self, screen):
        for text in ("\x1b", "[38;2;", "[48;2;", "[0m"):
            self.assertNotIn(text, screen)

    def test_palette_shows_the_numbers_and_the_legend(self):
        term = self.run_in_terminal("palette", "--terminal")
        rows = term.rows()
        self.assertEqual(rows[:16], chart_rows())
        self.assertEqual(rows[16], "S: Suit recolours 112-127.  S and P: Partial keeps 110-130.")
        self.assertNoSequenceText(term.screen())
        coloured = term._tmux("capture-pane", "-p", "-e", "-t", term.name).stdout
        if not EMULATED:
            # The terminal keeps the 24-bit colours: 176 is Freedoom's pure
            # red, 112 the suit's lightest green, with its number in black.
            self.assertIn("\x1b[48;2;255;0;0m 176", coloured)
            self.assertIn("\x1b[38;2;0;0;0m\x1b[48;2;119;255;111mS112", coloured)
        else:
            # Wine's console shows the console's 16 colours to the terminal
            # as the 16 colours of its sequences: the cells take several.
            backgrounds = set(re.findall(r"\x1b\[(4[0-7]|10[0-7])m", coloured))
            self.assertGreaterEqual(len(backgrounds), 6, coloured)

    def test_a_sprite_shows_as_half_blocks(self):
        term = self.run_in_terminal("show", "--terminal")
        screen = term.screen()
        self.assertTrue("\u2580" in screen or "\u2584" in screen, screen)
        self.assertNoSequenceText(screen)

    def test_the_progress_line_is_cleared_at_the_end(self):
        term = self.run_in_terminal("show", "--sprite", "PLAYA1", "-o", "sheet.png")
        rows = term.rows()
        self.assertFalse([row for row in rows if "Drawing frame" in row], term.screen())
        # What follows starts on the line the progress took, at its start.
        self.assertTrue(rows[0].startswith("sheet.png: "), term.screen())


class PlainTextWhereNoColourIsShown(support.TerminalRunCase):
    """Colour sequences go to a terminal alone: a pipe and a file get the
    text, and so does a terminal where NO_COLOR is set or TERM is dumb."""
    PICTURES = [("paint", "--list"), ("palette", "--terminal"), ("show", "--terminal")]

    def setUp(self):
        self.scratch = Scratch()
        self.addCleanup(self.scratch.close)
        shutil.copy(freedoom("freedoom2.wad"), self.scratch.file("doom2.wad"))

    def coloured_cells(self, args, env=None):
        term = TerminalRun(args, cwd=self.scratch.path, program=HUEVOX2_MAP, env=env)
        self.addCleanup(term.close)
        self.assertEqual(self.assertTerminalGivenBack(term, timeout=30), 0)
        return term.screen(), [background for row in support.cell_backgrounds(
            term.coloured_screen()) for _, background in row if background is not None]

    def test_a_pipe_and_a_file_get_the_text_alone(self):
        for args in self.PICTURES:
            with self.subTest(args):
                piped = support.mapper(self.scratch, *args)
                self.assertEqual(piped.returncode, 0, piped.stderr)
                self.assertNotIn(b"\x1b", piped.stdout)
                self.assertTrue(piped.stdout.strip(), "no text")
                term = TerminalRun(args, cwd=self.scratch.path, program=HUEVOX2_MAP,
                                   redirect=" > out.txt")
                self.addCleanup(term.close)
                self.assertEqual(self.assertTerminalGivenBack(term, timeout=30), 0)
                self.assertEqual(self.scratch.read("out.txt"), piped.stdout)

    def test_no_color_and_a_dumb_terminal_get_the_text_alone(self):
        settings = [{"NO_COLOR": "1"}]
        if not EMULATED:  # TERM is no setting of a Windows console
            settings.append({"TERM": "dumb"})
        for args in self.PICTURES:
            screen, cells = self.coloured_cells(args)
            self.assertTrue(cells, f"{args}: no colour on a terminal")
            for env in settings:
                with self.subTest(args=args, env=env):
                    plain, cells = self.coloured_cells(args, env)
                    self.assertEqual(cells, [])
                    self.assertEqual(plain, screen)


if __name__ == "__main__":
    unittest.main()
