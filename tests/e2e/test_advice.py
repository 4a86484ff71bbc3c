"""The words that huevox2-map tells a user to type, typed: each piece of
advice is taken from the program's own text, in this system's quotes, run as
the system's shell takes a typed line (sh on POSIX systems, cmd on
Windows), and gives what the advice promises."""

import os
import re
import shutil
import subprocess
import unittest

import support
from support import Scratch

WINDOWS = support.PROGRAM_SUFFIX == ".exe"
QUOTE = '"' if WINDOWS else "'"
QUOTED = re.compile(re.escape(QUOTE) + "([^" + re.escape(QUOTE) + "]*)" + re.escape(QUOTE))


def windows_name(path):
    """A Linux name as a program under Wine names it (on Wine's Z: drive)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def shell(scratch, line, env=None):
    """Runs `line` in the scratch folder as the system's shell takes it
    typed, with the built programs first on the PATH; the CompletedProcess
    (output as text, standard error after standard output)."""
    full_env = dict(os.environ)
    full_env.update(env or {})
    build = os.path.abspath(support.BUILD)
    if WINDOWS:
        # cmd reading its input (not a batch file, where % has rules of its
        # own) takes each line as a typed one: quotes, carets, %NAME%. What
        # it runs reads no further lines; the status comes back in words.
        typed = scratch.file("typed.txt")
        with open(typed, "w", newline="") as f:
            f.write(f"@echo off\r\nset PATH={windows_name(build)};%PATH%\r\n"
                    + "".join(f"{part} <nul\r\n" for part in line.split("\n"))
                    + "echo advice-status=%errorlevel%\r\n")
        with open(typed, "rb") as stdin:
            result = subprocess.run([support.PROGRAM_PREFIX, "cmd", "/q"], cwd=scratch.path,
                                    env=full_env, stdin=stdin, stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT, timeout=120)
        os.remove(typed)
        output = result.stdout.decode("utf-8", "replace").replace("\r\n", "\n")
        status = re.search(r"^advice-status=(\d+)$", output, re.M)
        result.returncode = int(status[1]) if status else -1
        # Less cmd's own first line, its name and version.
        output = re.sub(r"\AMicrosoft Windows [\d.]+\n\n?", "", output)
        result.stdout = output.replace(status[0] + "\n", "") if status else output
        return result
    full_env["PATH"] = build + os.pathsep + full_env.get("PATH", "/usr/bin:/bin")
    result = subprocess.run(["sh", "-c", line], cwd=scratch.path, env=full_env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, timeout=120)
    result.stdout = result.stdout.decode("utf-8", "replace")
    return result


def advice(text, before):
    """The quoted words in `text` right after `before`."""
    found = re.search(re.escape(before) + QUOTED.pattern, text)
    if found is None:
        raise AssertionError(f"no advice after {before!r} in:\n{text}")
    return found[1]


def command_after(text, before):
    """The command in `text` after `before`, to the end of its line: the
    programs write a command to type last in its line, in no quotes of its
    own."""
    found = re.search(re.escape(before) + "(.+)$", text, re.M)
    if found is None:
        raise AssertionError(f"no command after {before!r} in:\n{text}")
    return found[1]


# Names that a shell would cut or change unquoted: blanks, its operators, its
# expansions (cmd's %NAME% even between quotes), quotes and what is not ASCII.
# Windows forbids a double quote, <, > and | in a name; the characters beyond ASCII come
# to Wine's cmd through a redirected input, which it reads in the console's
# code page, not as typed, so they are tried in sh only.
NAMES = ["my & marine.wad", "a|b c.wad", "up^.wad", "50% off.wad", "%PATH%.wad", "wow!.wad",
         "it's (1).wad", "semi;colon,=.wad", "a<b>.wad"] + ([] if WINDOWS else [
         'say "hi".wad', "\u0414\u0438\u043c\u0430 \u00c4rger \u7cbe\u7075.wad",
         "$HOME`x`.wad", "*.wad", "~x.wad", "#x.wad", "back\\slash.wad"])
if WINDOWS:
    # No name of Windows' holds <, > or |.
    NAMES = [name for name in NAMES if not set(name) & set("<>|")]


def play_advice(text):
    """The pieces of pwad's hint that name a file, each (words to type,
    whether it is a whole command): the -iwad of the archive, each engine's
    switches with the PWAD, and deutex's command."""
    lines = text.split("\n")
    pieces = [(re.search(r"To play with these sprites, (.*) and:$", text, re.M)[1], False)]
    for line in lines:
        found = re.match(r"  [^:]+: ((?:-file|-merge) .*)$", line)
        if found is None:
            continue
        switches = found[1]
        for note in (" (it refuses -merge)", " (with -file it dies:"):
            switches = switches.removesuffix(note)
        pieces += [(part, False) for part in switches.split(" or ")]
    deutex = lines.index(next(l for l in lines if l.endswith(", then type:")))
    pieces.append((lines[deutex + 1].strip(), True))
    return pieces


class Advice(unittest.TestCase):
    def setUp(self):
        self.scratch = Scratch()
        self.addCleanup(self.scratch.close)
        self.original = support.freedoom("freedoom2.wad")
        with open(self.original, "rb") as f:
            self.original_bytes = f.read()

    def folder(self, name, archive=True, mapped=True):
        """A folder of the scratch, with a copy of Freedoom 2 and its map."""
        here = Scratch.__new__(Scratch)
        here.path = self.scratch.file(name)
        os.mkdir(here.path)
        if archive:
            shutil.copyfile(self.original, here.file("doom2.wad"))
        if mapped:
            made = support.mapper(here, "make")
            self.assertEqual(made.returncode, 0, made.stderr)
        return here

    def say(self, here, *args, env=None):
        result = support.mapper(here, *args, env=env)
        return (result.stdout + result.stderr).decode("utf-8").replace("\r\n", "\n")

    def assertRuns(self, here, line, env=None):
        result = shell(here, line, env)
        self.assertEqual(result.returncode, 0, f"{line}\n{result.stdout}")
        return result.stdout

    def test_words_for_huevox2_read_as_the_advice_says(self):
        here = self.folder("words", archive=False, mapped=False)
        cases = (
            (["C", "176", "200"], "; type ", "camouflage", "colour 176 and colour 200"),
            (["S", "176"], "the number comes first: type ", "one colour", "in colour 176"),
            (["red"], "takes colours by number (", "one colour", "in colour 176"),
            (["R", "S"], "for a reset ", "a reset", None),
        )
        for words, before, reading, colours in cases:
            with self.subTest(" ".join(words)):
                typed = advice(self.say(here, "explain", *words), before)
                read = self.assertRuns(here, f"huevox2-map explain {QUOTE}{typed}{QUOTE}")
                self.assertNotIn("Warning", read)
                self.assertIn(reading, read)
                if colours:
                    self.assertIn(colours, read)
                # The reading names the words as they are typed, too.
                header = read.split("\n")[0]
                self.assertEqual(header, f"huevox2 {QUOTE}{typed}{QUOTE} reads:")

    def test_commands_for_help_run_as_the_advice_says(self):
        here = self.folder("help")
        said = self.say(here, "explain", "--", "--hlep")
        self.assertIn("Command line parameters",
                      self.assertRuns(here, command_after(said, "For its help, type: ")))
        refused = self.say(here, "show", "--no-such-option")
        self.assertIn("Usage: huevox2-map",
                      self.assertRuns(here, command_after(refused, "For more information: ")))

    def test_the_help_quotes_its_words_to_type_by_the_systems_rule(self):
        here = self.folder("usage", archive=False, mapped=False)
        text = self.say(here, "--help")
        for form in ("--as QWORDSQ", "--paint QCOLOURSQ", "explain QWORDSQ", "QC S 176 200Q"):
            with self.subTest(form):
                self.assertIn(form.replace("Q", QUOTE), text)
        # A command is never set off in quotes: typed so, it is one word.
        self.assertNotRegex(text, re.escape(QUOTE) + r"(huevox2|paint) ")
        other = "'" if WINDOWS else '"'
        for line in text.split("\n"):
            self.assertNotRegex(line, r"(^|[^A-Za-z])" + re.escape(other) + r"[A-Za-z-]",
                                "a quote of the other system's")

    def test_a_run_left_as_shown_is_the_run_the_advice_names(self):
        here = self.folder("shown")
        said = self.say(here, "show", "--as", "C S 176 200")
        self.assertTrue(here.exists("sprites.png"), said)
        run = command_after(said, ", as this run would leave them: ")
        self.assertIn("Done!", self.assertRuns(here, run))
        after = support.mapper(here, "show", "-o", "after.png")
        self.assertEqual(after.returncode, 0, after.stderr)
        self.assertEqual(here.read("after.png"), here.read("sprites.png"))
        # pwad's note names the same run, and the DOS engine's way.
        pwad = self.say(here, "pwad", "-o", "m.wad", "--as", "C S 176 200", "--force")
        self.assertEqual(command_after(pwad, ", as this run would leave them: "), run)
        self.assertRegex(" ".join(line.strip() for line in pwad.splitlines()),
                         "deutex rewrites the doom2.wad of the current folder: copy it first "
                         "\\(to doom2.wad.orig, say\\), then type: \\S*deutex -merge m.wad$")

    def test_paint_names_its_undoing_and_what_it_needs(self):
        # The undoing.
        here = self.folder("painted")
        said = self.say(here, "paint", "red")
        self.assertNotEqual(here.read("doom2.wad"), self.original_bytes, said)
        self.assertRuns(here, command_after(said, "Undo it: "))
        self.assertEqual(here.read("doom2.wad"), self.original_bytes)
        # No map: make it.
        unmapped = self.folder("unmapped", mapped=False)
        self.assertRuns(unmapped, command_after(self.say(unmapped, "paint", "red"), "Make it: "))
        self.assertTrue(unmapped.exists("play.dat"))
        # No archive: init takes one.
        games = self.folder("games", mapped=False)
        empty = self.folder("empty", archive=False, mapped=False)
        env = support.game_places(self.scratch.file("places"), HUEVOX2_FREEDOOM_DIR=(
            windows_name(games.path) if WINDOWS else games.path))
        self.assertRuns(empty, command_after(self.say(empty, "paint", "red"), "make one here: "), env=env)
        self.assertEqual(empty.read("doom2.wad"), self.original_bytes)

    def test_init_names_how_to_take_another_archive(self):
        games = self.folder("games", mapped=False)
        shutil.copyfile(support.freedoom("freedoom1.wad"), games.file("freedoom1.wad"))
        env = support.game_places(self.scratch.file("places"), HUEVOX2_FREEDOOM_DIR=(
            windows_name(games.path) if WINDOWS else games.path))
        empty = self.folder("empty", archive=False, mapped=False)
        listed = self.say(empty, "init", "--list", env=env)
        second = re.search(r"^  2\. (.*)$", listed, re.M)[1]
        take = command_after(listed, "init takes the first; to take another: ")
        self.assertIn("ARCHIVE", take)
        self.assertRuns(empty, take.replace("ARCHIVE", second), env=env)
        self.assertTrue(empty.exists("doom.wad"))
        # init without a name says both ways.
        other = self.folder("other", archive=False, mapped=False)
        taken = self.say(other, "init", env=env)
        self.assertIn("Found 2 game archives", taken)
        self.assertIn(second, self.assertRuns(other, command_after(taken, "To list them: "),
                                              env=env))
        self.assertIn("ARCHIVE", command_after(taken, "To take another: "))

    def test_each_summarys_command_hands_its_words_over_as_they_were(self):
        """The command of a summary ("as this run would leave them: ..."),
        typed, gives its program the words of the choice: one by one, or as
        one where the blanks matter to huevox2, and a # that a shell would
        take for a comment quoted."""
        here = self.folder("summaries")
        echo = (f'"{windows_name(support.TEST_SHELL)}" words' if WINDOWS
                else "printf '[%s]\\n'")
        cases = (
            (["show", "--as", "C S 176 200"], ["C", "S", "176", "200"]),
            (["show", "--as", "176  S"], ["176  S"]),
            (["show", "--paint", "#FF0000 red"], ["paint", "#FF0000", "red"]),
            (["pwad", "-o", "m.wad", "--paint", "#102030", "--coverage", "A"],
             ["paint", "#102030", "--coverage", "A"]),
        )
        for args, words in cases:
            with self.subTest(" ".join(args)):
                said = self.say(here, *args, "--force")
                command = command_after(said, ", as this run would leave them: ")
                got = self.assertRuns(here, echo + " " + command.split(" ", 1)[1])
                self.assertEqual(re.findall(r"^\[(.*)\]$", got, re.M), words, command)

    def test_every_name_in_the_play_hints_arrives_as_one_argument(self):
        """pwad's hints with the PWAD and the archive named by each name:
        each piece, typed, hands its program the name as one argument."""
        here = self.folder("names", mapped=False)
        if WINDOWS:
            echo = f'"{windows_name(support.TEST_SHELL)}" words'
        else:
            echo = "printf '[%s]\\n'"
        for name in NAMES:
            with self.subTest(name):
                written = self.say(here, "pwad", "-o", name, "--paint", "red")
                self.assertTrue(here.exists(name), written)
                shutil.copyfile(here.file("doom2.wad"), here.file(name + ".iwad"))
                archive = self.say(here, "pwad", name + ".iwad", "-o", "other.wad", "--force")
                pieces = play_advice(written) + play_advice(archive)
                lines = []
                for words, whole in pieces:
                    lines.append(echo + " " + (words.split(" ", 1)[1] if whole else words))
                said = self.assertRuns(here, "\n".join(lines))
                got = re.findall(r"^\[(.*)\]$", said, re.M)
                engines = len(pieces) // 2 - 2
                expected = (["-iwad", "doom2.wad"] + [w for _ in range(engines) for w in
                                                      ("SWITCH", name)] + ["-merge", name])
                expected += ["-iwad", name + ".iwad"] + [w for _ in range(engines) for w in
                                                         ("SWITCH", "other.wad")]
                expected += ["-merge", "other.wad"]
                self.assertEqual(len(got), len(expected), said)
                for arrived, meant in zip(got, expected):
                    if meant == "SWITCH":
                        self.assertIn(arrived, ("-file", "-merge"))
                    else:
                        self.assertEqual(arrived, meant, said)


if __name__ == "__main__":
    unittest.main()
