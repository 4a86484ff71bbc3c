"""huevox2-map show --in-game end to end: the marine as dsda-doom draws it
from the original, the recoloured and the restored archive, compared frame
by frame with nothing but the engine's own frames and the archive's
palette; and the refusals that need no engine."""

import os
import shutil
import signal
import struct
import subprocess
import time
import unittest

import compare
import support
from support import HUEVOX2, HUEVOX2_MAP, Scratch, directory, freedoom, mapper, run, wad

WIDTH, HEIGHT = 640, 480
FRAME = WIDTH * HEIGHT * 3
ROW = WIDTH * 3
TICS = 51


def engine_installed():
    places = os.environ.get("PATH", "").split(":") + ["/usr/games"]
    return any(os.access(os.path.join(p, "dsda-doom"), os.X_OK) for p in places if p)


def need_engine():
    if not engine_installed():
        raise unittest.SkipTest("dsda-doom is not installed (apt-get install dsda-doom); skipping")


# --- an independent reading of the archive --------------------------------

def lump(data, wanted):
    for name, offset, size in directory(data):
        if name == wanted:
            return data[offset:offset + size]
    raise AssertionError(f"no {wanted} lump")


def shown_colour(rgb):
    """The engine shows a palette colour through the first row of Doom's
    gamma table, which adds 1 to every level below 128."""
    return bytes(v + 1 if v < 128 else v for v in rgb)


def shades(data, indexes):
    """Every colour that the engine can draw a pixel of these palette
    indexes in: each light level of COLORMAP, through the first palette."""
    playpal, colormap = lump(data, "PLAYPAL"), lump(data, "COLORMAP")
    result = set()
    for index in indexes:
        for level in range(len(colormap) // 256):
            shade = colormap[256 * level + index]
            result.add(shown_colour(playpal[3 * shade:3 * shade + 3]))
    return result


def with_solid_sprites(data, index):
    """The archive with every player sprite replaced by a picture of the same
    size and offsets filled with one colour: where such a frame differs
    from the original's is where the marine is drawn."""
    data = bytearray(data)
    count, start = struct.unpack_from("<ii", data, 4)
    for i, (name, offset, size) in list(enumerate(directory(bytes(data)))):
        if not name.startswith("PLAY") or name == "PLAYPAL" or size < 8:
            continue
        width, height, left, top = struct.unpack_from("<HHhh", data, offset)
        picture = struct.pack("<HHhh", width, height, left, top)
        # All columns alike: one set of posts that every offset points at.
        posts = b"".join(bytes([row, min(128, height - row), index])
                         + bytes([index]) * min(128, height - row) + bytes([index])
                         for row in range(0, height, 128)) + b"\xff"
        base = 8 + 4 * width
        picture += struct.pack("<%dI" % width, *([base] * width)) + posts
        struct.pack_into("<ii", data, start + 16 * i, len(data), len(picture))
        data += picture
    return bytes(data)


def with_starts_moved(data, level):
    """The archive with the player starts of `level` (its THINGS) passed on
    round (player 1 to player 2's spot, ..., player 4 to player 1's) and
    turned a quarter more each: another first map's layout, as Doom II's,
    TNT's and Plutonia's differ from Freedoom's."""
    data = bytearray(data)
    names = [name for name, _, _ in directory(bytes(data))]
    things = [(offset, size) for i, (name, offset, size) in enumerate(directory(bytes(data)))
              if name == "THINGS" and level in names[max(0, i - 1):i]]
    assert things, f"no THINGS after {level}"
    offset, size = things[0]
    starts = {}
    for at in range(offset, offset + size, 10):
        x, y, angle, kind, _ = struct.unpack_from("<hhhhh", data, at)
        if 1 <= kind <= 4:
            starts[kind] = (at, x, y, angle)
    assert len(starts) == 4, starts
    for kind, (at, _, _, angle) in starts.items():
        _, x, y, _ = starts[kind % 4 + 1]
        struct.pack_into("<hhh", data, at, x, y, (angle + 90 * kind) % 360)
    return bytes(data)


def cell_pixels(frames, frame):
    """The rows of a frame that the sheet's cell shows."""
    left, top, width, height = 176, 136, 288, 264
    return [frames[frame * FRAME + y * ROW + 3 * left:frame * FRAME + y * ROW + 3 * (left + width)]
            for y in range(top, top + height)]


def differing(a, b, frame):
    """(x, y) of the pixels where two runs' frames differ."""
    result = []
    for y in range(HEIGHT):
        at = frame * FRAME + y * ROW
        if a[at:at + ROW] == b[at:at + ROW]:
            continue
        for x in range(WIDTH):
            p = at + 3 * x
            if a[p:p + 3] != b[p:p + 3]:
                result.append((x, y))
    return result


def box(points):
    xs, ys = [x for x, _ in points], [y for _, y in points]
    return min(xs), min(ys), max(xs), max(ys)


def stat_of(pid):
    """The fields of /proc/PID/stat after the program's name, or None."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()
    except (OSError, IndexError):
        return None


def living(pid):
    """Whether the process `pid` runs: there, and no zombie."""
    fields = stat_of(pid)
    return fields is not None and fields[0] != "Z"


def describe(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            return f"{pid}: " + f.read().replace(b"\0", b" ").decode(errors="replace")
    except OSError:
        return f"{pid}: gone"


class Play:
    """A run of show --in-game watched from outside: its scratch folder, the
    engines it started, the frames written, and its processes."""

    def __init__(self, scratch, env):
        self.tmp = scratch.file("tmp")
        self.process = subprocess.Popen([HUEVOX2_MAP, "show", "--in-game"], cwd=scratch.path,
                                        env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, start_new_session=True)
        self.seen_engines = set()

    def end(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    def folder(self):
        names = os.listdir(self.tmp)
        return os.path.join(self.tmp, names[0]) if names else None

    def frames(self):
        folder = self.folder()
        try:
            return os.path.getsize(os.path.join(folder, "frames.rgb")) if folder else 0
        except OSError:
            return 0

    def in_folder(self):
        """The processes that work in the scratch folder: the engine and
        its helpers."""
        folder = self.folder()
        found = set()
        for name in os.listdir("/proc") if folder else []:
            if name.isdigit():
                try:
                    if os.readlink(f"/proc/{name}/cwd") == folder:
                        found.add(int(name))
                except OSError:
                    pass
        return found

    def look(self):
        for pid in self.in_folder():
            try:
                with open(f"/proc/{pid}/comm") as f:
                    if f.read().strip() == "dsda-doom":
                        self.seen_engines.add(pid)
            except OSError:
                pass

    def engines(self):
        return len(self.seen_engines)

    def processes(self):
        """huevox2-map's descendants and the processes in its folder."""
        children = {}
        for name in os.listdir("/proc"):
            fields = stat_of(name) if name.isdigit() else None
            if fields is not None:
                children.setdefault(int(fields[1]), set()).add(int(name))
        found, todo = set(), [self.process.pid]
        while todo:
            for child in children.get(todo.pop(), ()):
                if child not in found:
                    found.add(child)
                    todo.append(child)
        return found | self.in_folder()


class InGame(compare.Case):
    def scratch(self):
        scratch = Scratch()
        self.addCleanup(scratch.close)
        return scratch

    def play(self, scratch, *args, archive=None, env=None):
        """Runs show --in-game and returns the raw frames it kept."""
        if scratch.exists("frames.raw"):
            os.remove(scratch.file("frames.raw"))
        result = mapper(scratch, "show", "--in-game", *([archive] if archive else []),
                        "--frames", "frames.raw", "-o", "in-game.png", "--force", *args,
                        env=env)
        self.assertEqual(result.returncode, 0, result.stderr)
        frames = scratch.read("frames.raw")
        self.assertEqual(len(frames), TICS * FRAME)
        return frames, result

    def keeping_engine(self, scratch):
        """Puts the engine, first on PATH, behind a script that keeps the
        archive it is given with -file as given.wad; returns the environment
        that finds it."""
        engine = shutil.which("dsda-doom") or "/usr/games/dsda-doom"
        os.mkdir(scratch.file("bin"))
        script = ("#!/bin/sh\nkeep=''\nfor a in \"$@\"; do\n"
                  f"  [ \"$keep\" = -file ] && cp -- \"$a\" '{scratch.file('given.wad')}'\n"
                  "  keep=$a\ndone\n"
                  f"exec '{engine}' \"$@\"\n")
        scratch.write("bin/dsda-doom", script.encode())
        os.chmod(scratch.file("bin/dsda-doom"), 0o755)
        return {"PATH": scratch.file("bin") + ":" + os.environ.get("PATH", "")}

    def recolour(self, scratch, *words):
        result = run(scratch, words, program=HUEVOX2)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    @support.skip_if_emulated('the game engine here is a Linux program, which a Windows program cannot start')
    def test_recoloured_frames_differ_only_in_the_marine_and_only_in_its_colours(self):
        need_engine()
        for name, level in (("freedoom2.wad", "MAP01"), ("freedoom1.wad", "E1M1")):
            with self.subTest(name):
                source = freedoom(name)
                scratch = self.scratch()
                shutil.copyfile(source, scratch.file("doom2.wad"))
                with open(source, "rb") as f:
                    original_bytes = f.read()

                original, result = self.play(scratch, "--positions", "cells.tsv")
                self.assertEqual(
                    result.stdout,
                    b"in-game.png: 2332 x 532 pixels, 14 frames of doom2.wad, played in a room "
                    b"of its own over " + level.encode()
                    + b" by dsda-doom in 8 columns; their places in cells.tsv\n"
                    b"frames.raw: 51 frames, raw RGB24 640 x 480\n")
                cells = scratch.read("cells.tsv").decode().splitlines()
                self.assertEqual(cells[0], "name\tframe\tx\ty\twidth\theight")
                self.assertEqual(len(cells), 15)
                self.assertIn("fire 2\t37\t1460\t268\t288\t264", cells)
                png = scratch.read("in-game.png")
                self.assertEqual(struct.unpack_from(">II", png, 16), (2332, 532))
                again, _ = self.play(scratch)
                self.assertSameBytes(again, original, "two runs of the same archive differ",
                                     what="frames", unit=(FRAME, "frame"))

                # Every pixel of every drawn frame is a colour of the palette.
                palette = {shown_colour(lump(original_bytes, "PLAYPAL")[3 * i:3 * i + 3])
                           for i in range(256)}
                for frame in (1, 25, 50):
                    colours = {original[p:p + 3]
                               for p in range(frame * FRAME, (frame + 1) * FRAME, 3)}
                    self.assertLessEqual(colours, palette, f"frame {frame}")

                solid = self.scratch()
                solid.write("doom2.wad", with_solid_sprites(original_bytes, 4))
                marine_free, _ = self.play(solid)

                self.assertEqual(mapper(scratch, "make").returncode, 0)
                self.recolour(scratch, "C", "S", "176", "200")
                recoloured, _ = self.play(scratch)
                allowed = shades(original_bytes, (176, 200))
                self.assertSameBytes(recoloured[:FRAME], original[:FRAME], "the first frame changed")
                for frame in range(1, TICS):
                    changed = differing(original, recoloured, frame)
                    self.assertTrue(changed, f"frame {frame} shows no recoloured pixel")
                    marine = differing(original, marine_free, frame)
                    left, top, right, bottom = box(marine)
                    self.assertLess((right - left + 1) * (bottom - top + 1), WIDTH * HEIGHT // 6)
                    for x, y in changed:
                        self.assertTrue(left <= x <= right and top <= y <= bottom,
                                        f"frame {frame}: ({x}, {y}) outside the marine")
                        p = frame * FRAME + y * ROW + 3 * x
                        self.assertTrue(recoloured[p:p + 3] in allowed,
                                        f"frame {frame}: ({x}, {y}) is "
                                        f"{recoloured[p:p + 3].hex()}, no shade of 176 or 200")

                self.recolour(scratch, "R")
                restored, _ = self.play(scratch)
                self.assertSameBytes(restored, original, "the restored archive plays differently",
                                     what="frames", unit=(FRAME, "frame"))
                self.assertSameBytes(scratch.read("doom2.wad"), original_bytes)

    @support.skip_if_emulated('the game engine here is a Linux program, which a Windows program cannot start')
    def test_every_archive_shows_the_marine_in_every_cell_whatever_its_first_map(self):
        need_engine()
        rows = (("freedoom1.wad", None, "E1M1"), ("freedoom2.wad", None, "MAP01"),
                ("freedm.wad", None, "MAP01"), ("freedoom2.wad", "MAP01", "MAP01"),
                ("freedoom1.wad", "E1M1", "E1M1"))
        for name, moved, level in rows:
            with self.subTest(name, starts_moved=bool(moved)):
                path = os.path.join(support.FREEDOOM_DIR, name)
                if not os.path.exists(path):
                    self.skipTest(f"{path} is not installed (apt-get install "
                                  f"{name.split('.')[0].rstrip('12')}); skipping")
                with open(path, "rb") as f:
                    data = f.read()
                scratch = self.scratch()
                scratch.write("doom2.wad", with_starts_moved(data, moved) if moved else data)
                plain, result = self.play(scratch, "--positions", "cells.tsv")
                self.assertIn(f"played in a room of its own over {level} by dsda-doom".encode(),
                              result.stdout)
                self.assertEqual(result.stderr, b"")
                cells = [line.split("\t") for line in scratch.read("cells.tsv").decode().splitlines()[1:]]
                self.assertEqual(len(cells), 14)
                painted, _ = self.play(scratch, "--as", "176 S")
                for label, frame, *_ in cells:
                    self.assertNotEqual(cell_pixels(plain, int(frame)), cell_pixels(painted, int(frame)),
                                        f"{name}: the cell '{label}' shows no marine")

    @support.skip_if_emulated('the game engine here is a Linux program, which a Windows program cannot start')
    def test_frames_that_do_not_show_the_marine_are_refused_and_nothing_is_written(self):
        # Stand-in engines, first on PATH: one that draws the same frames
        # whatever it is given, and the real one deaf to -file, which so
        # plays neither the room nor the sprites it is given.
        engine = shutil.which("dsda-doom") or "/usr/games/dsda-doom"
        blind = f"head -c {TICS * FRAME} /dev/zero > frames.rgb"
        deaf = ("skip=''\nfor a in \"$@\"; do\n  shift\n"
                "  case $a in -file) skip=1; continue;; -*) skip='';; esac\n"
                "  [ -n \"$skip\" ] || set -- \"$@\" \"$a\"\ndone\n"
                f"exec '{engine}' \"$@\"")
        for what, script, needs_engine in (("blind", blind, False), ("deaf to -file", deaf, True)):
            with self.subTest(what):
                if needs_engine:
                    need_engine()
                scratch = self.scratch()
                os.mkdir(scratch.file("bin"))
                scratch.write("bin/dsda-doom", b"#!/bin/sh\n" + script.encode() + b"\n")
                os.chmod(scratch.file("bin/dsda-doom"), 0o755)
                shutil.copyfile(freedoom("freedoom2.wad"), scratch.file("doom2.wad"))
                env = {"PATH": scratch.file("bin") + ":" + os.environ.get("PATH", "")}
                result = mapper(scratch, "show", "--in-game", "--frames", "frames.raw",
                                "--positions", "cells.tsv", env=env)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertEqual(result.stderr, b"huevox2-map: dsda-doom's frames do not show the "
                                 b"marine (none of him in 'turn 1'); nothing drawn\n")
                self.assertEqual(result.stdout, b"")
                for name in ("in-game.png", "frames.raw", "cells.tsv"):
                    self.assertFalse(scratch.exists(name), name)

    @support.skip_if_emulated('the game engine here is a Linux program, which a Windows program cannot start')
    def test_the_sprites_of_as_played_over_the_original_match_the_archive_recoloured(self):
        need_engine()
        source = freedoom("freedoom2.wad")
        scratch = self.scratch()
        shutil.copyfile(source, scratch.file("doom2.wad"))
        # The engine that keeps what it is given: the archive pwad --as writes.
        env = self.keeping_engine(scratch)
        over, result = self.play(scratch, "--as", "C S 176 200", env=env)
        # No map here: make's comes first.
        self.assertRegex(result.stdout, rb" frames of doom2.wad, played in a room of its own over "
                         rb"MAP01 by .*, as this run would leave them: huevox2-map make && "
                         rb"huevox2 C S 176 200\n")
        written = mapper(scratch, "pwad", "-o", "marine.wad", "--as", "C S 176 200")
        self.assertEqual(written.returncode, 0, written.stderr)
        self.assertTrue(scratch.read("given.wad") == scratch.read("marine.wad"),
                        "the engine was given other sprites than pwad --as writes")
        with open(source, "rb") as f:
            self.assertSameBytes(scratch.read("doom2.wad"), f.read(), "--as wrote to the archive")
        self.assertEqual(mapper(scratch, "make").returncode, 0)
        self.recolour(scratch, "C", "S", "176", "200")
        in_place, _ = self.play(scratch)
        self.assertSameBytes(over, in_place, what="frames", unit=(FRAME, "frame"))

    @support.skip_if_emulated('the game engine here is a Linux program, which a Windows program cannot start')
    def test_a_paint_differs_only_in_the_marine_and_its_pwad_plays_as_the_archive_painted(self):
        need_engine()
        source = freedoom("freedoom2.wad")
        scratch = self.scratch()
        shutil.copyfile(source, scratch.file("doom2.wad"))
        with open(source, "rb") as f:
            original_bytes = f.read()
        self.assertEqual(mapper(scratch, "make").returncode, 0)
        original, _ = self.play(scratch)
        solid = self.scratch()
        solid.write("doom2.wad", with_solid_sprites(original_bytes, 4))
        marine_free, _ = self.play(solid)

        env = self.keeping_engine(scratch)
        painted, result = self.play(scratch, "--paint", "red", env=env)
        self.assertIn(b"as this run would leave them: huevox2-map paint red", result.stdout)
        self.assertSameBytes(painted[:FRAME], original[:FRAME], "the first frame changed")
        for frame in range(1, TICS):
            changed = differing(original, painted, frame)
            self.assertTrue(changed, f"frame {frame} shows no painted pixel")
            left, top, right, bottom = box(differing(original, marine_free, frame))
            for x, y in changed:
                self.assertTrue(left <= x <= right and top <= y <= bottom,
                                f"frame {frame}: ({x}, {y}) outside the marine")

        written = mapper(scratch, "pwad", "-o", "marine.wad", "--paint", "red")
        self.assertEqual(written.returncode, 0, written.stderr)
        self.assertTrue(scratch.read("given.wad") == scratch.read("marine.wad"),
                        "the engine was given other sprites than pwad --paint writes")
        self.assertSameBytes(scratch.read("doom2.wad"), original_bytes, "--paint wrote")
        self.assertEqual(mapper(scratch, "paint", "red").returncode, 0)
        in_place, _ = self.play(scratch)
        self.assertSameBytes(painted, in_place, what="frames", unit=(FRAME, "frame"))
        self.recolour(scratch, "R")
        self.assertSameBytes(scratch.read("doom2.wad"), original_bytes)

    @support.skip_if_emulated('the game engine here is a Linux program, which a Windows program cannot start; nor can a Windows file name hold a quote')
    def test_odd_names_reach_the_engine_unchanged_and_run_nothing(self):
        need_engine()
        source = freedoom("freedoom2.wad")
        scratch = self.scratch()
        odd = "it's a \"$(touch pwned)\" `touch pwned`; wad.wad"
        shutil.copyfile(source, scratch.file(odd))
        tmp = scratch.file("tmp 'dir' $(touch pwned)")
        os.mkdir(tmp)
        frames, _ = self.play(scratch, archive=odd, env={"TMPDIR": tmp, "HOME": tmp})
        plain = self.scratch()
        shutil.copyfile(source, plain.file("doom2.wad"))
        expected, _ = self.play(plain)
        self.assertSameBytes(frames, expected, what="frames", unit=(FRAME, "frame"))
        self.assertEqual(os.listdir(tmp), [], "the scratch folder was left behind")
        for folder in (scratch.path, plain.path, tmp):
            self.assertNotIn("pwned", os.listdir(folder))

    @support.skip_if_emulated('the game engine here is a Linux program, which a Windows program cannot start')
    def test_an_interrupt_ends_the_engine_and_leaves_nothing_behind(self):
        # A stand-in engine that waits to be interrupted.
        scratch = self.scratch()
        process = self.start_waiting_engine(scratch)
        os.killpg(process.pid, signal.SIGINT)  # as a Ctrl-C at the terminal
        out, err = process.communicate(timeout=10)
        self.assertEqual(process.returncode, 2)
        self.assertEqual(err, b"huevox2-map: dsda-doom was ended by signal 2 (Interrupt); "
                         b"nothing drawn\n")
        self.assertEqual(out, b"")
        self.assertEqual(os.listdir(scratch.file("tmp")), [])
        self.assertFalse(scratch.exists("in-game.png"))

    def start_waiting_engine(self, scratch, engine=b"exec sleep 30"):
        """Starts show --in-game with a stand-in engine, first on PATH, that
        waits; returns the process once the engine has started in its
        scratch folder (under the scratch's tmp)."""
        os.makedirs(scratch.file("bin"), exist_ok=True)
        os.makedirs(scratch.file("tmp"), exist_ok=True)
        scratch.write("bin/dsda-doom", b"#!/bin/sh\ntouch started\n" + engine + b"\n")
        os.chmod(scratch.file("bin/dsda-doom"), 0o755)
        level, _ = wad([("MAP01", b"")])
        scratch.write("doom2.wad", level)
        self.engine_env = dict(os.environ, PATH=scratch.file("bin") + ":/usr/bin:/bin",
                               TMPDIR=scratch.file("tmp"))
        process = subprocess.Popen([HUEVOX2_MAP, "show", "--in-game"], cwd=scratch.path,
                                   env=self.engine_env, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, start_new_session=True)
        self.addCleanup(lambda: process.poll() is None and os.killpg(process.pid, signal.SIGKILL))

        def started():
            return any(os.path.exists(os.path.join(scratch.file("tmp"), folder, "started"))
                       for folder in os.listdir(scratch.file("tmp")))
        deadline = time.monotonic() + 10
        while not started() and time.monotonic() < deadline:
            time.sleep(0.02)
        self.assertTrue(started(), "the engine was not started in a scratch folder")
        return process

    @support.skip_if_emulated("a POSIX signal")
    def test_a_terminate_or_hang_up_ends_the_engine_and_leaves_nothing_behind(self):
        for ending in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=ending.name):
                scratch = self.scratch()
                process = self.start_waiting_engine(scratch)
                os.kill(process.pid, ending)  # to huevox2-map alone, as a kill(1) sends it
                out, err = process.communicate(timeout=10)
                self.assertEqual(process.returncode, -ending, err)  # ended by the signal
                self.assertEqual((out, err), (b"", b""))
                self.assertEqual(os.listdir(scratch.file("tmp")), [])
                self.assertFalse(scratch.exists("in-game.png"))
                # The engine had the signal passed on: its group is gone. A
                # process of the engine's own (its shell's last command, say)
                # may take a moment to end after huevox2-map has; one that
                # never got the signal would wait its 30 s.
                self.assertTrue(self.group_ends(process.pid, timeout=10),
                                "the engine's process group outlived huevox2-map")

    @support.skip_if_emulated("a POSIX signal")
    def test_sigkill_at_any_moment_of_the_play_leaves_no_process_behind(self):
        # dsda-doom itself, with its capture's sh and cat: killed with
        # huevox2-map alone, none of them may run on (writing frames into a
        # folder that no one will remove but the next run).
        need_engine()
        moments = [
            ("the scratch folder is made", lambda play: play.folder() is not None),
            ("the first play has begun", lambda play: play.engines() >= 1),
            ("the first play writes frames", lambda play: play.frames() >= FRAME),
            ("the second play has begun", lambda play: play.engines() >= 2),
            ("the second play writes frames", lambda play: play.engines() >= 2
             and play.frames() >= 10 * FRAME),
        ]
        for moment, reached in moments:
            with self.subTest(moment):
                scratch = self.scratch()
                shutil.copyfile(freedoom("freedoom2.wad"), scratch.file("doom2.wad"))
                os.mkdir(scratch.file("tmp"))
                play = Play(scratch, dict(os.environ, TMPDIR=scratch.file("tmp")))
                self.addCleanup(play.end)
                deadline = time.monotonic() + 20
                while not reached(play) and time.monotonic() < deadline:
                    play.look()
                self.assertTrue(reached(play), f"{moment}: not seen")
                ours = play.processes()
                os.kill(play.process.pid, signal.SIGKILL)
                play.process.wait(timeout=10)
                deadline = time.monotonic() + 0.15
                while True:
                    alive = [pid for pid in ours | play.in_folder() if living(pid)]
                    if not alive or time.monotonic() >= deadline:
                        break
                    time.sleep(0.005)
                self.assertEqual([describe(pid) for pid in alive], [],
                                 f"{moment}: alive 0.15 s after huevox2-map was killed")

    @staticmethod
    def group_ends(group, timeout):
        """Whether the process group ends within `timeout` seconds."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                os.killpg(group, 0)
            except ProcessLookupError:
                return True
            if time.monotonic() >= deadline:
                return False
            time.sleep(0.02)

    @support.skip_if_emulated("a POSIX signal")
    def test_a_later_run_removes_the_scratch_folder_of_a_killed_run_and_nothing_else(self):
        scratch = self.scratch()
        process = self.start_waiting_engine(scratch)
        os.killpg(process.pid, signal.SIGKILL)
        process.communicate(timeout=10)
        tmp = scratch.file("tmp")
        left = os.listdir(tmp)
        self.assertEqual(len(left), 1, "a killed run cannot remove its folder")
        self.assertTrue(left[0].startswith(f"huevox2-map-{process.pid}-"), left)
        # Folders that are not ours to remove: of a living run, of another
        # name, a file, and a link to a folder.
        kept = [f"huevox2-map-{os.getpid()}-abcdef", "huevox2-map-abcdef", "huevox2-map-x-abcdef",
                "other-999999999-abcdef", "huevox2-map-999999999-abcdef7"]
        for name in kept:
            os.mkdir(os.path.join(tmp, name))
        with open(os.path.join(tmp, "huevox2-map-999999998-file00"), "w"):
            pass
        os.symlink(os.path.join(tmp, kept[0]), os.path.join(tmp, "huevox2-map-999999997-link00"))
        kept += ["huevox2-map-999999998-file00", "huevox2-map-999999997-link00"]

        scratch.write("bin/dsda-doom", b"#!/bin/sh\nexit 3\n")
        again = subprocess.run([HUEVOX2_MAP, "show", "--in-game"], cwd=scratch.path,
                               env=self.engine_env, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, timeout=10)
        self.assertEqual(again.returncode, 2, again.stderr)
        self.assertIn(b"exited with status 3", again.stderr)
        self.assertEqual(sorted(os.listdir(tmp)), sorted(kept))

    @support.skip_if_emulated("a POSIX PID namespace")
    def test_a_run_in_another_pid_namespace_leaves_a_live_runs_scratch_folder(self):
        # As in a container or a sandbox that shares /tmp with the host: the
        # live run's process number is free in the other namespace, and only
        # the folder's lock can tell that the run lives.
        if shutil.which("unshare") is None:
            raise unittest.SkipTest("unshare is not installed (util-linux); skipping")
        probe = subprocess.run(["unshare", "--pid", "--fork", "true"], stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, timeout=10)
        if probe.returncode != 0:
            raise unittest.SkipTest("a PID namespace cannot be made here (it needs root or "
                                    "user namespaces): " + probe.stderr.decode().strip())
        scratch = self.scratch()
        living = self.start_waiting_engine(scratch)
        tmp = scratch.file("tmp")
        folders = os.listdir(tmp)
        self.assertEqual(len(folders), 1, folders)
        os.makedirs(scratch.file("other/bin"))
        scratch.write("other/bin/dsda-doom", b"#!/bin/sh\nexit 3\n")
        os.chmod(scratch.file("other/bin/dsda-doom"), 0o755)
        shutil.copyfile(scratch.file("doom2.wad"), scratch.file("other/doom2.wad"))
        env = dict(self.engine_env, PATH=scratch.file("other/bin") + ":/usr/bin:/bin")
        for _ in range(3):
            # The number of the live run is free in a new namespace (its
            # first processes have the smallest numbers).
            other = subprocess.run(
                ["unshare", "--pid", "--fork", "sh", "-c",
                 f'kill -0 {living.pid} 2>/dev/null && exit 99; exec "$0" show --in-game',
                 HUEVOX2_MAP], cwd=scratch.file("other"), env=env, stdout=subprocess.PIPE,
                stderr=subprocess.PIPE, timeout=20)
            self.assertEqual(other.returncode, 2, other.stderr)
            self.assertIn(b"exited with status 3", other.stderr)
            self.assertEqual(os.listdir(tmp), folders, "the live run's folder was removed")
        self.assertIsNone(living.poll())
        os.killpg(living.pid, signal.SIGKILL)
        living.communicate(timeout=10)
        # Killed, its lock is free: the next run, in either namespace, takes
        # the folder for a left one.
        other = subprocess.run(["unshare", "--pid", "--fork", HUEVOX2_MAP, "show", "--in-game"],
                               cwd=scratch.file("other"), env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, timeout=20)
        self.assertEqual(other.returncode, 2, other.stderr)
        self.assertEqual(os.listdir(tmp), [])

    @support.skip_if_emulated("show --in-game is not offered on Windows (test_windows.InGame "
                              "shows so)")
    def test_a_choice_that_huevox2_refuses_is_refused_before_the_engine_runs(self):
        scratch = self.scratch()
        shutil.copyfile(freedoom("freedoom2.wad"), scratch.file("doom2.wad"))
        for words in ("300", "C S 176 300", "-1"):
            with self.subTest(words):
                preview = mapper(scratch, "show", "--as", words, "-o", "preview.png")
                in_game = mapper(scratch, "show", "--in-game", "--as", words)
                self.assertNotEqual(preview.returncode, 0)
                self.assertEqual((in_game.returncode, in_game.stderr),
                                 (preview.returncode, preview.stderr))
                self.assertFalse(scratch.exists("in-game.png"))
        result = mapper(scratch, "show", "--in-game", "-o", "in-game.jpg")
        self.assertEqual(result.returncode, 2)
        self.assertIn(b"'in-game.jpg' does not end in .png", result.stderr)

    @support.skip_if_emulated("show --in-game is not offered on Windows (test_windows.InGame "
                              "shows so)")
    def test_refusals(self):
        scratch = self.scratch()
        figure, _ = wad([("PLAYPAL", bytes(768)), ("S_START", b""), ("S_END", b"")])
        scratch.write("doom2.wad", figure)
        result = mapper(scratch, "show", "--in-game")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, b"huevox2-map: doom2.wad has neither MAP01 nor E1M1, "
                         b"where the marine is shown\n")
        for args, words in ((("--terminal",), b"--in-game takes no --terminal"),
                            (("--sprite", "PLAYA1"), b"--in-game takes no --sprite")):
            result = mapper(scratch, "show", "--in-game", *args)
            self.assertEqual(result.returncode, 2)
            self.assertIn(words, result.stderr)
        result = mapper(scratch, "show", "--frames", "x.raw")
        self.assertEqual(result.returncode, 2)
        self.assertIn(b"only --in-game takes --frames", result.stderr)

        level, _ = wad([("MAP01", b"")])
        scratch.write("doom2.wad", level)
        scratch.write("in-game.png", b"mine")
        result = mapper(scratch, "show", "--in-game")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, b"huevox2-map: in-game.png exists; use --force to "
                         b"replace it (nothing written)\n")
        self.assertEqual(scratch.read("in-game.png"), b"mine")
        self.assertEqual(result.stdout, b"")


if __name__ == "__main__":
    unittest.main()
