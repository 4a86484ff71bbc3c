"""The README's path for a player, run as it stands there: the commands are
read from the README itself, so that the test fails when the text and the
programs part ways. They run in a scratch folder whose home and data
folders are scratch folders too, with the built programs first on PATH."""

import hashlib
import os
import re
import shlex
import subprocess
import unittest

import support
from support import BUILD, Scratch, freedoom

README = os.path.join(os.path.dirname(__file__), "..", "..", "README.md")
PATH_HEADING = "## From your game to a recoloured marine"
ENGINE = "/usr/games/dsda-doom"


def readme():
    with open(README, encoding="utf-8") as f:
        return f.read()


def code_blocks(text):
    """The indented code blocks of a Markdown text, each a list of lines."""
    blocks, block = [], None
    previous_blank = True
    for line in text.split("\n"):
        if line.startswith("    ") and (block is not None or previous_blank):
            block = block if block is not None else []
            block.append(line[4:])
        elif block is not None and line.strip() == "":
            blocks.append(block)
            block = None
        previous_blank = line.strip() == ""
    if block is not None:
        blocks.append(block)
    return blocks


def commands(block):
    """The shell commands of a block, each without its comment."""
    result = []
    for line in block:
        command = re.split(r"\s{2,}#", line, maxsplit=1)[0].strip()
        if command:
            result.append(command)
    return result


def player_path():
    text = readme()
    start = text.index(PATH_HEADING)
    return commands(code_blocks(text[start:])[0])


def one_tic_demo():
    """A Doom v1.9 demo of one player standing still for a second, so that
    the engine plays the level and ends by itself."""
    header = bytes([109, 2, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0])
    return header + b"\0\0\0\0" * 35 + b"\x80"


class FirstCommands(unittest.TestCase):
    def test_the_two_set_up_commands_are_the_first(self):
        first = [commands(block) for block in code_blocks(readme())][0]
        self.assertEqual(first, ["./scripts/demo", "./scripts/test"])

    def test_the_path_names_the_engine_with_its_folder(self):
        # Root's PATH lacks /usr/games, where Debian installs the engine.
        engine_lines = [c for c in player_path() if "dsda-doom" in c]
        self.assertTrue(engine_lines)
        for line in engine_lines:
            self.assertTrue(line.startswith(ENGINE + " "), line)


@support.skip_if_emulated("the path ends in dsda-doom, a Linux program")
class PlayerPath(unittest.TestCase):
    def test_the_readme_path_recolours_shows_plays_and_restores(self):
        original = freedoom("freedoom2.wad")
        if not os.access(ENGINE, os.X_OK):
            self.skipTest(f"{ENGINE} is not installed (apt-get install dsda-doom); skipping")
        path = player_path()
        self.assertIn("huevox2 R", path)
        with Scratch() as scratch:
            home = scratch.file("home")
            os.mkdir(home)
            scratch.write("demo.lmp", one_tic_demo())
            lines = ["set -e"]
            for number, command in enumerate(path):
                if command.startswith(ENGINE + " "):
                    # The engine plays a demo without a window and ends.
                    command += (" -nosound -nomusic -nodraw -timedemo "
                                + shlex.quote(scratch.file("demo.lmp")))
                lines.append(f"echo '$ {number}'")
                lines.append(command)
                # What the folder's archive is after each command.
                lines.append(f"sha256sum doom2.wad doom.wad > {scratch.file(f'sums.{number}')}"
                             " 2>/dev/null || true")
            env = {
                "PATH": os.path.abspath(BUILD) + ":/usr/bin:/bin",
                "HOME": home,
                "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
                "SDL_VIDEODRIVER": "dummy",
                "SDL_AUDIODRIVER": "dummy",
            }
            result = subprocess.run(["bash", "-c", "\n".join(lines)], cwd=scratch.path, env=env,
                                    stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT, timeout=300)
            output = result.stdout.decode("utf-8", "replace")
            self.assertEqual(result.returncode, 0, output)

            init = next(i for i, c in enumerate(path) if c.startswith("huevox2-map init"))
            recolour = next(i for i, c in enumerate(path) if re.match(r"huevox2 [^R]", c))
            restore = path.index("huevox2 R")
            # init's "Next:" names the in-game picture.
            init_output = output.split(f"$ {init}\n", 1)[1].split(f"$ {init + 1}\n", 1)[0]
            self.assertIn("show --in-game", init_output)

            def sums(number):
                with open(scratch.file(f"sums.{number}")) as f:
                    return f.read()

            with open(original, "rb") as f:
                digest = hashlib.sha256(f.read()).hexdigest()
            self.assertIn(digest, sums(init))
            self.assertNotIn(digest, sums(recolour))
            self.assertEqual(sums(restore), sums(init))
            folder = os.path.join(scratch.path, "marine")
            for picture in ("palette.png", "sprites.png", "in-game.png"):
                self.assertTrue(os.path.exists(os.path.join(folder, picture)), picture)


if __name__ == "__main__":
    unittest.main()
