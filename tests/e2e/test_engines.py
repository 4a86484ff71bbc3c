"""The engines as they load what huevox2-map makes: each installed engine
plays a short co-op demo of Freedoom 2's MAP01 (the second player looking
round at the first) with the PWAD of pwad --paint, loaded by each switch
that pwad's hint names for that engine, and with the archive painted in
place; a run fails on any engine error, which ends the demo before its
end. Headless: SDL's dummy video driver, or a virtual X display (Xvfb)
for the engines that need one to draw."""

import os
import re
import shutil
import subprocess
import unittest

import compare
import support
from support import Scratch, freedoom, mapper

TICS = 70
# The engines that draw only on a display (chocolate-doom and crispy-doom
# need a renderer that SDL's dummy driver lacks; dsda-doom and woof draw
# without one).
NEEDS_DISPLAY = {"crispy-doom", "chocolate-doom"}


def hint_engines(hint):
    """The engines of pwad's hint, as (program, switches): each line of the
    hint names engines and the switches they take ("woof: -file marine.wad
    (it refuses -merge)"), and the first engine of a line is the program
    played (dsda-doom for "dsda-doom, PrBoom+ and the other Boom ports")."""
    text = hint.split(" and:\n", 1)[1].split("\n  the DOS engine", 1)[0]
    engines = []
    for entry in re.split(r"\n(?=  \S)", text):
        label, _, switches = entry.strip().partition(": ")
        program_name = re.match(r"[A-Za-z0-9-]+", label).group(0).lower()
        engines.append((program_name, re.findall(r"(-file|-merge) marine\.wad", switches)))
    return engines


def program(name):
    return shutil.which(name) or next(
        (p for p in (os.path.join("/usr/games", name),) if os.access(p, os.X_OK)), None)


def coop_demo():
    """Doom v1.9: two players on MAP01, the second watching (consoleplayer
    1) and turning round twice while the first turns the other way."""
    demo = bytes([109, 2, 1, 1, 0, 0, 0, 0, 1, 1, 1, 0, 0])
    for _ in range(TICS):
        demo += bytes([0, 0, 8, 0]) + bytes([0, 0, 256 - 8, 0])
    return demo + b"\x80"


class VirtualDisplay:
    """An Xvfb of our own, on the display it picks; None where there is none."""

    def __init__(self):
        self.process = None
        self.display = None
        if not shutil.which("Xvfb"):
            return
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "640x480x24", "-nolisten", "tcp"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        with os.fdopen(read, "rb") as answer:  # written once the display is ready
            number = answer.readline()
        if number.strip().isdigit():
            self.display = ":" + number.decode().strip()

    def close(self):
        if self.process:
            self.process.terminate()
            self.process.wait(timeout=10)


@support.skip_if_emulated('the game engines here are Linux programs, which a Windows program cannot start')
class Engines(compare.Case):
    @classmethod
    def setUpClass(cls):
        cls.x = VirtualDisplay()

    @classmethod
    def tearDownClass(cls):
        cls.x.close()

    def setUp(self):
        self.scratch = Scratch()
        self.addCleanup(self.scratch.close)
        shutil.copyfile(freedoom("freedoom2.wad"), self.scratch.file("doom2.wad"))
        self.scratch.write("demo.lmp", coop_demo())
        os.mkdir(self.scratch.file("home"))

    def play(self, engine, *args):
        """Plays the demo; (whether it ran to its end, the engine's output)."""
        env = {"PATH": "/usr/bin:/bin", "HOME": self.scratch.file("home"),
               "SDL_AUDIODRIVER": "dummy"}
        env.update({"DISPLAY": self.x.display} if self.x.display else {"SDL_VIDEODRIVER": "dummy"})
        result = subprocess.run([engine, "-iwad", "doom2.wad", *args, "-timedemo", "demo.lmp",
                                 "-nosound", "-nomusic", "-window"],
                                cwd=self.scratch.path, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        # Every engine ends a timed demo with this line (dsda-doom with
        # status 0, the others through their error exit); an engine error
        # ends it before, with its own words instead.
        ended = re.search(rb"(?i)\btimed %d gametics" % TICS, result.stdout) is not None
        return ended, result.stdout.decode(errors="replace")[-800:]

    def engine_or_skip(self, name, needs_display):
        found = program(name)
        if not found:
            self.skipTest(f"{name} is not installed (apt-get install {name}); skipping")
        if needs_display and not self.x.display:
            self.skipTest(f"{name} draws only on a display: needs Xvfb (apt-get install xvfb)")
        return found

    def test_each_engine_plays_the_pwad_with_each_switch_the_hint_names(self):
        hint = mapper(self.scratch, "pwad", "-o", "marine.wad", "--paint", "red")
        self.assertEqual(hint.returncode, 0, hint.stderr)
        lines = hint.stdout.decode().splitlines()
        # The DOS route: deutex by its full name (root's PATH lacks
        # /usr/games), after a copy of the archive it rewrites.
        said = " ".join(l.strip() for l in lines)
        self.assertIn("deutex rewrites the doom2.wad of the current folder: copy it first", said)
        self.assertIn(f"then type: {program('deutex') or 'deutex'} -merge marine.wad", said)
        engines = hint_engines(hint.stdout.decode())
        self.assertIn("dsda-doom", [name for name, _ in engines])
        for name, switches in engines:
            self.assertTrue(switches, f"pwad's hint names no switch for {name}")
            for switch in switches:
                with self.subTest(name, switch=switch):
                    engine = self.engine_or_skip(name, name in NEEDS_DISPLAY)
                    ended, output = self.play(engine, switch, "marine.wad")
                    self.assertTrue(ended, f"{name} {switch} marine.wad:\n{output}")

    def test_chocolate_doom_dies_with_file_as_the_hint_says(self):
        # The test's own check, shown to catch an engine error.
        engine = self.engine_or_skip("chocolate-doom", True)
        self.assertEqual(mapper(self.scratch, "pwad", "-o", "marine.wad", "--paint",
                                "red").returncode, 0)
        ended, output = self.play(engine, "-file", "marine.wad")
        self.assertFalse(ended, output)
        self.assertIn("R_ProjectSprite: invalid sprite frame", output)

    def test_each_engine_plays_the_archive_painted_in_place(self):
        self.assertEqual(mapper(self.scratch, "make").returncode, 0)
        painted = mapper(self.scratch, "paint", "red")
        self.assertEqual(painted.returncode, 0, painted.stderr)
        self.assertIn(b"-iwad doom2.wad", painted.stdout)
        hint = mapper(self.scratch, "pwad", "-o", "marine.wad")
        self.assertEqual(hint.returncode, 0, hint.stderr)
        for name, _ in hint_engines(hint.stdout.decode()):
            with self.subTest(name):
                engine = self.engine_or_skip(name, name in NEEDS_DISPLAY)
                ended, output = self.play(engine)
                self.assertTrue(ended, f"{name}:\n{output}")


if __name__ == "__main__":
    unittest.main()
