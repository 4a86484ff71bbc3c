"""Shared pieces of the end-to-end tests: small archives and maps built on
the spot, runs of the built programs in scratch folders, and a real terminal
(tmux) to drive them as a person would."""

import atexit
import math
import os
import shlex
import shutil
import struct
import subprocess
import tempfile
import time
import unittest

import compare

BUILD = os.environ.get("HUEVOX2_BUILD") or os.path.join(
    os.path.dirname(__file__), "..", "..", "build")
# A build for another system names a command that runs its programs
# (HUEVOX2_PROGRAM_PREFIX, e.g. scripts/wine-run) and their suffix (.exe).
# Each program then gets a small launcher, so a test runs it by one path,
# from a list of arguments and from a shell command line alike.
PROGRAM_PREFIX = os.environ.get("HUEVOX2_PROGRAM_PREFIX", "")
PROGRAM_SUFFIX = os.environ.get("HUEVOX2_PROGRAM_SUFFIX", "")
EMULATED = bool(PROGRAM_PREFIX)
# An emulated program starts and draws several times slower, the more so on
# a loaded machine: every wait on it gets a longer deadline.
WAIT_SCALE = 4.0 if EMULATED else 1.0


# --- colours: OKLab, the space that the programs match colours in

def oklab(rgb):
    """OKLab (lightness, a, b) of an sRGB colour."""
    def linear(c):
        c /= 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = map(linear, rgb)
    l = (0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b) ** (1 / 3)
    m = (0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b) ** (1 / 3)
    s = (0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b) ** (1 / 3)
    return (0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s)


def hue_and_chroma(rgb):
    _, a, b = oklab(rgb)
    return math.degrees(math.atan2(b, a)) % 360, math.hypot(a, b)



def _program(name):
    path = os.path.abspath(os.path.join(BUILD, name + PROGRAM_SUFFIX))
    if not EMULATED:
        return path
    launcher = os.path.join(_LAUNCHERS, name)
    prefix = shlex.quote(PROGRAM_PREFIX)
    with open(launcher, "w") as f:
        f.write("#!/bin/sh\n")
        # On a terminal the program gets a console; started alone it would
        # be that console's only process, as after a double-click, and wait
        # for a key at its end. A user starts it from a shell (cmd), which
        # the test shell stands in for.
        if os.path.exists(TEST_SHELL):
            f.write("if [ -t 0 ] || [ -t 1 ] || [ -t 2 ]; then\n"
                    f"  exec {prefix} {shlex.quote(TEST_SHELL)} run {shlex.quote(path)} \"$@\"\n"
                    "fi\n")
        f.write(f"exec {prefix} {shlex.quote(path)} \"$@\"\n")
    os.chmod(launcher, 0o755)
    return launcher


# The Windows build's stand-in for a shell (and holder of files), for tests.
TEST_SHELL = os.path.abspath(os.path.join(BUILD, "test_shell" + PROGRAM_SUFFIX))

if EMULATED:
    _LAUNCHERS = tempfile.mkdtemp(prefix="huevox2-launchers-")
    atexit.register(shutil.rmtree, _LAUNCHERS, True)


# A Windows build: its advice is in cmd's quotes, and init names places in
# Windows' form.
WINDOWS = PROGRAM_SUFFIX == ".exe"
QUOTE = '"' if WINDOWS else "'"


def typed(words):
    """Words to type as the programs quote them: in this system's quotes."""
    return QUOTE + words + QUOTE


def shown_name(path):
    """A name that a test gave the program as the program names it back in
    init's places: on Windows with every '/' a '\\'."""
    return path.replace("/", "\\") if WINDOWS else path


def place_label(variable):
    """init's label of a place that a variable names: $NAME, %NAME% on
    Windows."""
    return f"%{variable}%" if WINDOWS else f"${variable}"


def skip_if_emulated(reason):
    """Marks a case that cannot hold for a program run through the emulator
    (a Windows program under Wine), with the reason."""
    return unittest.skipIf(EMULATED, f"not under {os.path.basename(PROGRAM_PREFIX)}: {reason}")


HUEVOX2 = _program("huevox2")
HUEVOX2_MAP = _program("huevox2-map")
FREEDOOM_DIR = "/usr/share/games/doom"
REFERENCE_ANCHOR = 5699524


# The variables that name the places where huevox2-map init looks for game
# archives, besides HUEVOX2_FREEDOOM_DIR.
GAME_PLACE_VARIABLES = ("DOOMWADDIR", "DOOMWADPATH", "XDG_DATA_HOME", "XDG_DATA_DIRS")


def game_places(root, **places):
    """An environment in which every place where init looks for game
    archives lies in the folder `root` (home and data folders, none of them
    made), but for the variables given in `places`; an empty value is an
    unset one. /usr/share/games/doom is looked in only while
    HUEVOX2_FREEDOOM_DIR is unset, so give it to keep init away from there."""
    env = {"HOME": os.path.join(root, "home"),
           "XDG_DATA_HOME": os.path.join(root, "data-home"),
           "XDG_DATA_DIRS": os.path.join(root, "data-dirs"),
           "DOOMWADDIR": "", "DOOMWADPATH": ""}
    env.update(places)
    return env


def freedoom(name):
    """Path of an installed Freedoom archive, or skip the test."""
    path = os.path.join(FREEDOOM_DIR, name)
    if not os.path.exists(path):
        raise unittest.SkipTest(
            f"{path} is not installed (apt-get install freedoom); skipping")
    return path


# --- archives -------------------------------------------------------------

def picture(columns, height=None, left=0, top=0):
    """A Doom picture lump. `columns` is a list of columns, each a list of
    posts (top row, list of pixel indexes)."""
    width = len(columns)
    if height is None:
        height = max([t + len(p) for col in columns for t, p in col] + [1])
    header = struct.pack("<HHhh", width, height, left, top)
    offsets = []
    body = b""
    base = 8 + 4 * width
    for col in columns:
        offsets.append(base + len(body))
        for t, pixels in col:
            pad = pixels[0] if pixels else 0
            body += bytes([t, len(pixels), pad]) + bytes(pixels) + bytes([pixels[-1] if pixels else 0])
        body += b"\xff"
    return header + struct.pack("<%dI" % width, *offsets) + body


def wad(lumps, kind=b"IWAD", lead=b""):
    """An archive from (name, data) pairs; `lead` bytes stand between the
    header and the first lump, to move the lumps in the file. Returns
    (bytes, {name: data offset})."""
    data = b""
    entries = []
    offsets = {}
    start = 12 + len(lead)
    for name, content in lumps:
        offsets.setdefault(name, start + len(data))
        entries.append((start + len(data), len(content), name))
        data += content
    directory_offset = start + len(data)
    directory = b"".join(struct.pack("<ii8s", pos, size, name.encode())
                         for pos, size, name in entries)
    return (kind + struct.pack("<ii", len(entries), directory_offset) + lead + data
            + directory), offsets


def raw_wad(count, directory_offset, body=b""):
    """A header with any lump count and directory offset, then `body`."""
    return b"IWAD" + struct.pack("<ii", count, directory_offset) + body


def pixel_offsets(lump_offset, columns):
    """0-based file offsets of the pixel bytes of a picture made by
    picture(columns) at `lump_offset`, in file order."""
    width = len(columns)
    at = lump_offset + 8 + 4 * width
    result = []
    for col in columns:
        for _, pixels in col:
            result.extend(range(at + 3, at + 3 + len(pixels)))
            at += 4 + len(pixels)
        at += 1
    return result


def pixel_map(records):
    """play.dat bytes from (position, storedColor) pairs."""
    return b"".join(struct.pack("<iB", p, c) for p, c in records)


# --- the coverage rule ----------------------------------------------------

# Which base indexes take the new colour, by coverage (its letter; the
# names "All", "Partial" and "Suit" are taken by their first letter).
# Partial keeps the 21 indexes 110 to 130; Suit recolours only the 16
# indexes 112 to 127.
COVERAGES = {
    "A": lambda base: True,
    "P": lambda base: not 110 <= base <= 130,
    "S": lambda base: 112 <= base <= 127,
}


def takes_new_color(coverage, base):
    return COVERAGES[coverage[0].upper()](base)


def byte_written(coverage, base, new, reset=False):
    """The byte that a pixel of base index `base` gets, `new` being the
    colour of its turn; reset counts only under All."""
    if reset and coverage[0].upper() == "A":
        return base
    return new if takes_new_color(coverage, base) else base


# --- runs -----------------------------------------------------------------

class Scratch:
    """A scratch folder holding the files of one run."""

    def __init__(self):
        self.path = tempfile.mkdtemp(prefix="huevox2-e2e-")

    def close(self):
        shutil.rmtree(self.path, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def file(self, name):
        return os.path.join(self.path, name)

    def write(self, name, data):
        with open(self.file(name), "wb") as f:
            f.write(data)

    def read(self, name):
        with open(self.file(name), "rb") as f:
            return f.read()

    def exists(self, name):
        return os.path.exists(self.file(name))


def run(scratch, args=(), stdin=b"", program=None, timeout=60, env=None):
    """Runs a program in the scratch folder with piped standard input and
    output (no terminal). Returns the CompletedProcess (stdout as bytes)."""
    full_env = dict(os.environ)
    if env:
        full_env.update(env)
    return subprocess.run([program or HUEVOX2, *args], cwd=scratch.path, input=stdin,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout,
                          env=full_env, start_new_session=True)


def mapper(scratch, *args, **kwargs):
    """Runs huevox2-map with `args` as `run` runs a program."""
    return run(scratch, args, program=HUEVOX2_MAP, **kwargs)


def directory(data):
    """(name, offset, size) of each lump of an archive's bytes, in directory
    order: a reading of the archive independent of the programs'."""
    count, start = struct.unpack_from("<ii", data, 4)
    for i in range(count):
        offset, size, name = struct.unpack_from("<ii8s", data, start + 16 * i)
        yield name.split(b"\0")[0].decode("latin-1"), offset, size


def crlf(*lines):
    """Redirected output lines, each ended by CR LF."""
    return b"".join(line.encode() + b"\r\n" for line in lines)


# --- a real terminal ------------------------------------------------------

def cell_backgrounds(coloured):
    """[[(character, background or None), ...] for each row] of a screen
    captured with its colours (Terminal.coloured_screen): the background
    that the sequences before each character left set: (r, g, b), the
    number of one of the terminal's 16 colours, or None for its own."""
    rows = []
    for line in coloured.split("\n"):
        row, background, at = [], None, 0
        while at < len(line):
            if line.startswith("\x1b[", at):
                end = at + 2
                while end < len(line) and (line[end].isdigit() or line[end] == ";"):
                    end += 1
                params = [int(p) if p else 0 for p in line[at + 2:end].split(";")]
                i = 0
                while i < len(params):
                    if params[i] == 0 or params[i] == 49:
                        background = None
                    elif 40 <= params[i] <= 47 or 100 <= params[i] <= 107:
                        background = params[i]  # one of the terminal's 16
                    elif params[i] in (38, 48) and params[i + 1:i + 2] == [2]:
                        if params[i] == 48:
                            background = tuple(params[i + 2:i + 5])
                        i += 4
                    elif params[i] in (38, 48) and params[i + 1:i + 2] == [5]:
                        i += 2
                    i += 1
                at = end + 1
                continue
            row.append((line[at], background))
            at += 1
        rows.append(row)
    return rows


def have_tmux():
    return shutil.which("tmux") is not None


# Under Wine, tmux's Home and End (ESC [ 1 ~, ESC [ 4 ~) reach a Windows
# program as no key; the xterm forms that Wine reads are sent instead.
_EMULATED_KEYS = {"Home": "\x1b[H", "End": "\x1b[F"}


class Terminal:
    """A tmux session of 80 by 25 running a shell command in a folder. Use
    wait_for() to poll the screen; never sleep a fixed time. To run a
    program and learn how it ended, use TerminalRun: tmux's own exit status
    of a pane (exit_status here) is at times never filled in."""

    def __init__(self, command, cwd, width=80, height=25):
        if not have_tmux():
            raise unittest.SkipTest("tmux is not installed; skipping")
        folder = tempfile.mkdtemp(prefix="huevox2-tmux-")
        self.socket = os.path.join(folder, "sock")
        # The pane must outlive a command that ends at once, so the option
        # comes from the configuration, before the command starts.
        config = os.path.join(folder, "tmux.conf")
        with open(config, "w") as f:
            f.write("set -g remain-on-exit on\n")
            # Room for every row a long pass scrolls off.
            f.write("set -g history-limit 100000\n")
        self.config = config
        self.name = "t"
        self._tmux("new-session", "-d", "-x", str(width), "-y", str(height), "-s", self.name,
                   "-c", cwd, command)

    def _tmux(self, *args, check=True):
        return subprocess.run(["tmux", "-S", self.socket, "-f", self.config, *args],
                              stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, check=check, text=True)

    def send(self, *keys, literal=False):
        if EMULATED and not literal and any(k in _EMULATED_KEYS for k in keys):
            for key in keys:
                if key in _EMULATED_KEYS:
                    self._tmux("send-keys", "-t", self.name, "-l", _EMULATED_KEYS[key])
                else:
                    self._tmux("send-keys", "-t", self.name, key)
            return
        args = ["send-keys", "-t", self.name]
        if literal:
            args.append("-l")
        self._tmux(*args, *keys)

    def screen(self):
        """The rows shown now."""
        return self._tmux("capture-pane", "-p", "-t", self.name).stdout

    def coloured_screen(self):
        """The rows shown now, with their colours as the terminal's own
        sequences (tmux's capture-pane -e)."""
        return self._tmux("capture-pane", "-p", "-e", "-t", self.name).stdout

    def history(self):
        """All that the terminal has shown: the rows scrolled off its top,
        then the rows shown now. A test that asks whether a line was shown
        reads this; a line on the screen may scroll off before a look."""
        return self._tmux("capture-pane", "-p", "-S", "-", "-t", self.name).stdout

    def rows(self):
        """The 25 rows of the screen, trailing blanks removed."""
        lines = self.screen().split("\n")
        return [line.rstrip() for line in lines]

    def cursor(self):
        """(visible, row, column), 1-based."""
        out = self._tmux("display-message", "-p", "-t", self.name,
                         "#{cursor_flag} #{cursor_y} #{cursor_x}").stdout.split()
        return out[0] == "1", int(out[1]) + 1, int(out[2]) + 1

    def bell_rung(self):
        """Whether the terminal's bell has rung since the session began."""
        return self._tmux("display-message", "-p", "-t", self.name,
                          "#{window_bell_flag}").stdout.strip() == "1"

    def dead(self):
        out = self._tmux("display-message", "-p", "-t", self.name, "#{pane_dead}",
                         check=False).stdout.strip()
        return out == "1"

    def exit_status(self, timeout=10.0):
        """The dead pane's exit status; tmux may fill it in a moment late."""
        deadline = time.monotonic() + timeout * WAIT_SCALE
        while True:
            text = self._tmux("display-message", "-p", "-t", self.name,
                              "#{pane_dead_status}").stdout.strip()
            if text:
                return int(text)
            if time.monotonic() > deadline:
                raise AssertionError("tmux gave no exit status for the pane")
            time.sleep(0.02)

    def wait_for(self, predicate, timeout=10.0, what="the expected screen"):
        """Polls the screen until predicate(screen text) holds."""
        deadline = time.monotonic() + timeout * WAIT_SCALE
        while True:
            text = self.screen()
            if predicate(text):
                return text
            if time.monotonic() > deadline:
                raise AssertionError(f"timed out waiting for {what}; screen:\n{text}")
            time.sleep(0.02)

    def wait_text(self, text, timeout=10.0):
        return self.wait_for(lambda s: text in s, timeout, repr(text))

    def wait_exit(self, timeout=10.0):
        deadline = time.monotonic() + timeout * WAIT_SCALE
        while not self.dead():
            if time.monotonic() > deadline:
                raise AssertionError("timed out waiting for the program to end; screen:\n"
                                     + self.screen())
            time.sleep(0.02)
        return self.exit_status()

    def close(self):
        self._tmux("kill-server", check=False)
        shutil.rmtree(os.path.dirname(self.socket), ignore_errors=True)


# Puts the program in a process group of its own, in the terminal's
# foreground, as a shell with job control does, then becomes the program.
_FOREGROUND = ("import os, signal, sys; os.setpgid(0, 0); "
               "open(sys.argv[1], 'w').write(str(os.getpid())); "
               "signal.signal(signal.SIGTTOU, signal.SIG_IGN); "
               "os.tcsetpgrp(os.open('/dev/tty', os.O_RDWR), os.getpgrp()); "
               "signal.signal(signal.SIGTTOU, signal.SIG_DFL); "
               "os.execv(sys.argv[2], sys.argv[2:])")


# Sets the pane's title once the run is over: tmux has then taken in all
# that the program wrote, so the screen is final.
_END_TITLE = "huevox2-run-ended"
_TITLE_AT_END = r"printf '\033]2;%s\033\\' " + _END_TITLE


class TerminalRun(Terminal):
    """One run of a program on a tmux terminal (80 by 25, a private socket),
    in the folder `cwd`. A small shell around it writes down, in a folder of
    the run's own, the terminal modes (`stty -g`) before and after, the
    program's process id and its exit status, and then keeps the pane open,
    so nothing scrolls the program's last screen (tmux's own pane status is
    at times never filled in).

    `env` adds variables for the program alone; `redirect` is shell text
    after the program (such as " > out.txt"); `before` is shell text run
    first, on the terminal; `foreground` starts the program in a process
    group of its own in the foreground, as a job-control shell does (a
    program started straight from the pane's shell is in an orphaned group,
    which the kernel never stops). With `held`, `before` holds the program
    back until the test lets it go, so an emulated program's start is not
    waited for here."""

    def __init__(self, args=(), cwd=".", program=None, env=None, redirect="", before="",
                 foreground=False, width=80, height=25, held=False):
        if not have_tmux():
            raise unittest.SkipTest("tmux is not installed; skipping")
        self.records = tempfile.mkdtemp(prefix="huevox2-run-")
        # Wine leaves the terminal's ISIG on and takes a typed Ctrl-C as
        # SIGINT, which the terminal sends to its whole foreground group:
        # the program gets a group of its own, so the shell around it stays.
        foreground = foreground or EMULATED
        q = shlex.quote
        argv = ["env", *(f"{k}={v}" for k, v in (env or {}).items()), program or HUEVOX2, *args]
        if foreground:
            launch = " ".join(q(a) for a in ["python3", "-c", _FOREGROUND, self._record("pid"),
                                             "/usr/bin/env", *argv[1:]]) + redirect
        else:
            inner = f"echo $$ > {q(self._record('pid'))}; exec " + " ".join(map(q, argv)) + redirect
            launch = f"sh -c {q(inner)}"
        command = (f"ulimit -c 0; {before} stty -g > {q(self._record('before'))}; {launch}; "
                   f"s=$?; stty -g > {q(self._record('after'))}; "
                   f"echo $s > {q(self._record('status.part'))}; "
                   f"mv {q(self._record('status.part'))} {q(self._record('status'))}; "
                   + _TITLE_AT_END + "; exec sleep 600")
        try:
            super().__init__(f"sh -c {q(command)}", cwd, width, height)
        except BaseException:
            shutil.rmtree(self.records, ignore_errors=True)
            raise
        if EMULATED and not held:
            self._wait_for_emulator()

    def _wait_for_emulator(self, timeout=10.0):
        """Wine takes the terminal (echo off) only a while after the start;
        keys typed before would be echoed by the terminal itself. Waits
        until it has, or the program has ended."""
        deadline = time.monotonic() + timeout * WAIT_SCALE
        while time.monotonic() < deadline and self.ended() is None:
            try:
                if " -echo " in f" {self.modes('-a')} ".replace("\n", " "):
                    return
            except (OSError, subprocess.CalledProcessError):
                pass
            time.sleep(0.02)

    def _record(self, name):
        return os.path.join(self.records, name)

    def _read(self, name):
        try:
            with open(self._record(name)) as f:
                return f.read()
        except FileNotFoundError:
            return None

    def pid(self, timeout=10.0):
        """The program's process id, once it has started."""
        deadline = time.monotonic() + timeout * WAIT_SCALE
        while True:
            text = self._read("pid")
            if text and text.strip():
                return int(text)
            if time.monotonic() > deadline:
                raise AssertionError("the program's process id never showed; screen:\n"
                                     + self.screen())
            time.sleep(0.01)

    def ended(self):
        """The exit status once the program has ended (and the modes after
        it are written down), else None."""
        text = self._read("status")
        if text is None:
            return None
        title = self._tmux("display-message", "-p", "-t", self.name, "#{pane_title}").stdout
        return int(text) if title.strip() == _END_TITLE else None

    def dead(self):
        return self.ended() is not None

    def wait_exit(self, timeout=10.0):
        """Waits for the program to end; returns its exit status."""
        deadline = time.monotonic() + timeout * WAIT_SCALE
        while (status := self.ended()) is None:
            if time.monotonic() > deadline:
                raise AssertionError("timed out waiting for the program to end; screen:\n"
                                     + self.screen())
            time.sleep(0.02)
        return status

    def exit_status(self, timeout=10.0):
        return self.wait_exit(timeout)

    def modes_before(self):
        return self._read("before")

    def modes_after(self):
        return self._read("after")

    def tty(self):
        """The path of the pane's terminal."""
        return self._tmux("display-message", "-p", "-t", self.name, "#{pane_tty}").stdout.strip()

    def modes(self, flag="-g"):
        """The terminal's modes now (`stty -g`, or `stty -a` with flag "-a")."""
        with open(self.tty()) as terminal:
            return subprocess.run(["stty", flag], stdin=terminal, stdout=subprocess.PIPE,
                                  text=True, check=True).stdout

    def close(self):
        super().close()
        shutil.rmtree(self.records, ignore_errors=True)


class TerminalRunCase(compare.Case):
    """Checks for the tests that run a program with TerminalRun."""

    def assertTerminalGivenBack(self, term, timeout=10.0):
        """Waits for the end of the run; returns its exit status, having
        checked that the terminal's modes are as they were before it and the
        cursor is shown."""
        status = term.wait_exit(timeout)
        self.assertIsNotNone(term.modes_before())
        self.assertEqual(term.modes_after(), term.modes_before(), "stty -g differs after the run")
        self.assertTrue(term.cursor()[0], "the cursor is hidden after the run")
        return status
