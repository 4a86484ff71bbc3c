"""What a Windows build gives a Windows user beyond the shared behaviour:
the executables' manifest, version information and system version, names
in any script and of any length, Windows' own forms of a path, a file that
another program holds for a moment, and the guide in the zip. Run only
against a Windows build (under Wine)."""

import os
import re
import shlex
import shutil
import subprocess
import tempfile
import unittest
import zipfile

import support
import test_dialogue
import test_typed_ahead

OBJDUMP = shutil.which("x86_64-w64-mingw32-objdump")
PROGRAMS = (support.HUEVOX2, support.HUEVOX2_MAP)


def setUpModule():
    if support.PROGRAM_SUFFIX != ".exe":
        raise unittest.SkipTest("SKIPPED-ALL: not a Windows build")


def executable(program):
    """The .exe file behind a program's launcher."""
    return os.path.join(support.BUILD, os.path.basename(program) + ".exe")


def project_version():
    with open(os.path.join(support.BUILD, "CMakeCache.txt")) as cache:
        return re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.*)$", cache.read(), re.M)[1]


def section_bytes(path, section):
    """The bytes of one section of a PE file, read back from objdump's dump."""
    dump = subprocess.run([OBJDUMP, "-s", "-j", section, path], check=True,
                          stdout=subprocess.PIPE, text=True).stdout
    data = bytearray()
    for line in dump.splitlines():
        fields = line.split()
        if len(fields) < 2 or not re.fullmatch(r"[0-9a-f]{8,16}", fields[0]):
            continue
        for word in fields[1:5]:
            if not re.fullmatch(r"[0-9a-f]{2,8}", word):
                break
            data += bytes.fromhex(word)
    return bytes(data)


def utf16(text):
    return text.encode("utf-16-le")


@unittest.skipUnless(OBJDUMP, "x86_64-w64-mingw32-objdump is not installed (binutils-mingw-w64)")
class Executables(unittest.TestCase):
    """The headers and resources that Windows and Explorer read."""

    def test_manifest_and_version_information(self):
        version = project_version()
        for program in PROGRAMS:
            name = os.path.basename(program)
            with self.subTest(name):
                resources = section_bytes(executable(program), ".rsrc")
                manifest = re.search(rb"<\?xml.*?</assembly>", resources, re.S)
                self.assertIsNotNone(manifest, "no manifest in the resources")
                manifest = manifest[0]
                self.assertRegex(manifest, rb"<longPathAware[^>]*>true</longPathAware>")
                self.assertRegex(manifest, rb"<activeCodePage[^>]*>UTF-8</activeCodePage>")
                self.assertRegex(manifest, rb'requestedExecutionLevel level="asInvoker"')
                # Windows 10's identifier, without which it reports itself
                # as 8 and keeps the long-path setting away.
                self.assertIn(b"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", manifest)
                for key, value in (("ProductName", "HUEVOX2"), ("ProductVersion", version),
                                   ("FileVersion", version), ("OriginalFilename", name + ".exe"),
                                   ("InternalName", name)):
                    self.assertRegex(resources, re.escape(utf16(key)) + rb"(\x00\x00)+" +
                                     re.escape(utf16(value)) + rb"\x00\x00")
                # A line of text, whatever it says.
                self.assertRegex(resources, re.escape(utf16("FileDescription")) +
                                 rb"(\x00\x00)+(?:[A-Za-z0-9' ]\x00){20,}\x00\x00")

    def test_system_version_is_that_of_the_imports(self):
        for program in PROGRAMS:
            with self.subTest(os.path.basename(program)):
                headers = subprocess.run([OBJDUMP, "-p", executable(program)], check=True,
                                         stdout=subprocess.PIPE, text=True).stdout
                fields = dict(re.findall(r"^(M(?:aj|in)or\w+Version)\s+(\d+)", headers, re.M))
                self.assertEqual(("6", "0"), (fields["MajorSubsystemVersion"],
                                              fields["MinorSubsystemVersion"]))
                self.assertEqual(("6", "0"), (fields["MajorOSystemVersion"],
                                              fields["MinorOSystemVersion"]))
                # Calls that came with Vista: the programs need no less than
                # 6.0 (and the headers they are built with offer nothing later).
                imported = set(re.findall(r"^\s+[0-9a-f]+\s+\d+\s+(\w+)$", headers, re.M))
                self.assertTrue({"GetTickCount64", "CompareStringOrdinal",
                                 "GetFinalPathNameByHandleW", "GetConsoleScreenBufferInfoEx"}
                                & imported, sorted(imported))


if __name__ == "__main__":
    unittest.main()


def drive_c():
    """The C: drive of the Wine prefix the programs run in."""
    prefix = os.environ.get("WINEPREFIX") or os.path.join(
        os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), "huevox2",
        "wine-prefix")
    return os.path.join(prefix, "drive_c")


def windows_name(path):
    """A Linux name as a Windows program names it: C:\\... on the prefix's
    drive, Z:\\... elsewhere."""
    path = os.path.abspath(path)
    c = os.path.abspath(drive_c())
    if path == c or path.startswith(c + os.sep):
        return "C:\\" + os.path.relpath(path, c).replace("/", "\\").lstrip(".")
    return "Z:" + path.replace("/", "\\")


class CScratch(support.Scratch):
    """A scratch folder on the C: drive, with a copy of Freedoom 2 named as
    a Windows user's copy often is."""

    def __init__(self, archive="DOOM2.WAD"):
        self.path = tempfile.mkdtemp(prefix="huevox2-e2e-", dir=drive_c())
        if archive:
            shutil.copyfile(support.freedoom("freedoom2.wad"), self.file(archive))


def launcher(path, *words):
    """A script at `path` that runs `words` under the emulator with its own
    arguments after them; returns `path`."""
    with open(path, "w") as f:
        f.write(f"#!/bin/sh\nexec {shlex.join([support.PROGRAM_PREFIX, *words])} \"$@\"\n")
    os.chmod(path, 0o755)
    return path


def launcher_without_shell(folder, program):
    """A launcher that starts `program` straight from the terminal, with no
    shell before it on its console: the console is the program's own, but
    no Explorer made it."""
    return launcher(os.path.join(folder, "alone-" + os.path.basename(program)),
                    executable(program))


def double_click_launcher(folder, program):
    """A launcher that starts `program` as Explorer's double-click does:
    from a process named explorer.exe (a copy of the test shell), alone on
    its console."""
    explorer = os.path.join(folder, "explorer.exe")
    shutil.copyfile(support.TEST_SHELL, explorer)
    return launcher(os.path.join(folder, "double-click-" + os.path.basename(program)),
                    explorer, "alone", executable(program))


PNG = b"\x89PNG\r\n\x1a\n"


class Names(unittest.TestCase):
    """Names in any script, and in each of Windows' forms."""

    def setUp(self):
        self.scratch = CScratch()
        self.addCleanup(self.scratch.close)

    def palette(self, output, cwd=None):
        result = support.run(cwd or self.scratch, ["palette", "-o", output],
                             program=support.HUEVOX2_MAP)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result

    def test_names_in_latin_cyrillic_and_cjk_are_written_and_printed(self):
        for name in ("Ärger.png", "Дима.png", "精灵.png"):
            with self.subTest(name):
                result = self.palette(name)
                self.assertTrue(result.stdout.startswith(name.encode() + b": 640 x 502 pixels"),
                                result.stdout[:80])
                with open(self.scratch.file(name), "rb") as f:
                    self.assertEqual(f.read(8), PNG)

    def test_a_console_shows_the_names_as_they_are(self):
        for name in ("Ärger.png", "精灵.png"):
            with self.subTest(name):
                t = support.TerminalRun(["palette", "-o", name, "--force"],
                                        cwd=self.scratch.path, program=support.HUEVOX2_MAP,
                                        env={"LC_ALL": "C.UTF-8"})
                try:
                    self.assertEqual(t.wait_exit(), 0)
                    self.assertIn(name + ": 640 x 502 pixels", t.screen())
                finally:
                    t.close()

    def test_a_run_in_a_cyrillic_folder(self):
        folder = self.scratch.file("Дима")
        os.mkdir(folder)
        os.rename(self.scratch.file("DOOM2.WAD"), os.path.join(folder, "DOOM2.WAD"))
        here = support.Scratch.__new__(support.Scratch)
        here.path = folder
        made = support.mapper(here, "make")
        self.assertEqual(made.returncode, 0, made.stderr)
        self.assertIn(b"records written to play.dat", made.stdout)
        target = windows_name(os.path.join(folder, "Ärger.png"))
        result = self.palette(target, cwd=here)
        self.assertTrue(result.stdout.startswith(target.encode() + b": "), result.stdout[:120])
        self.assertTrue(os.path.exists(os.path.join(folder, "Ärger.png")))
        with open(os.path.join(folder, "DOOM2.WAD"), "rb") as f:
            before = f.read()
        run = support.run(here, ["C", "S", "176", "200"])
        self.assertEqual(run.returncode, 0, run.stdout)
        self.assertIn(b"Done!", run.stdout)
        with open(os.path.join(folder, "DOOM2.WAD"), "rb") as f:
            self.assertNotEqual(f.read(), before)

    def test_init_in_a_cyrillic_folder_below_the_archives_refuses(self):
        folder = self.scratch.file("Дима")
        os.makedirs(os.path.join(folder, "sub"))
        os.rename(self.scratch.file("DOOM2.WAD"), os.path.join(folder, "DOOM2.WAD"))
        here = support.Scratch.__new__(support.Scratch)
        here.path = os.path.join(folder, "sub")
        for source in ("..\\DOOM2.WAD", windows_name(os.path.join(folder, "DOOM2.WAD"))):
            with self.subTest(source):
                result = support.mapper(here, "init", source)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn("where the archive comes from".encode(), result.stderr)
                self.assertIn("Дима".encode(), result.stderr)
                self.assertEqual(os.listdir(here.path), [])

    def test_a_name_of_300_characters(self):
        folder = self.scratch.path
        while len(windows_name(folder)) < 290:
            folder = os.path.join(folder, "a-long-folder-name-" + "x" * 20)
        os.makedirs(folder)
        target = windows_name(os.path.join(folder, "palette-of-freedoom.png"))
        self.assertGreater(len(target), 300)
        self.palette(target)
        with open(os.path.join(folder, "palette-of-freedoom.png"), "rb") as f:
            self.assertEqual(f.read(8), PNG)
        # Replaced too: the temporary name is longer still.
        result = support.run(self.scratch, ["palette", "-o", target, "--force"],
                             program=support.HUEVOX2_MAP)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(sorted(os.listdir(folder)), ["palette-of-freedoom.png"])

    def test_windows_forms_of_a_name(self):
        scratch = windows_name(self.scratch.path)
        forms = (
            ("absolute", scratch + "\\absolute.png", "absolute.png"),
            ("drive-relative", "C:drive.png", "drive.png"),
            ("rooted on the current drive", scratch[2:] + "\\rooted.png", "rooted.png"),
            ("forward slashes", scratch.replace("\\", "/") + "/slashes.png", "slashes.png"),
            ("long form", "\\\\?\\" + scratch + "\\long.png", "long.png"),
        )
        for label, name, file in forms:
            with self.subTest(label):
                self.palette(name)
                self.assertTrue(self.scratch.exists(file))
        # The archive named in each form is read as well.
        for name in (scratch + "\\DOOM2.WAD", "C:DOOM2.WAD", "\\\\?\\" + scratch + "\\DOOM2.WAD"):
            with self.subTest(name):
                result = support.mapper(self.scratch, "check", name, "nothing.dat")
                self.assertIn(b"nothing.dat", result.stderr)
                self.assertNotIn(b"DOOM2.WAD", result.stderr)


class HeldFiles(unittest.TestCase):
    """A file that another program holds open without sharing."""

    def setUp(self):
        self.scratch = CScratch()
        self.addCleanup(self.scratch.close)

    def hold(self, name, milliseconds):
        """Starts a program that holds `name` for that long; returns once it
        holds it."""
        holder = subprocess.Popen([support.PROGRAM_PREFIX, support.TEST_SHELL, "hold", name,
                                   str(milliseconds)], cwd=self.scratch.path,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(holder.stderr.close)
        self.addCleanup(holder.stdout.close)
        self.addCleanup(holder.wait)
        self.assertEqual(holder.stdout.readline().rstrip(), b"held")
        return holder

    def test_a_replace_waits_out_a_short_hold(self):
        self.scratch.write("out.png", b"old")
        holder = self.hold("out.png", 400)
        result = support.mapper(self.scratch, "palette", "-o", "out.png", "--force")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIsNotNone(holder.poll(), "the replace ended before the hold")
        self.assertEqual(self.scratch.read("out.png")[:8], PNG)
        self.assertEqual(sorted(os.listdir(self.scratch.path)), ["DOOM2.WAD", "out.png"])

    def test_a_long_hold_of_an_output_is_reported_as_a_hold_and_leaves_the_file(self):
        made = support.mapper(self.scratch, "make")
        self.assertEqual(made.returncode, 0, made.stderr)
        cases = (("out.png", ["palette", "-o", "out.png", "--force"]),
                 ("out.png", ["show", "-o", "out.png", "--force"]),
                 ("m.wad", ["pwad", "-o", "m.wad", "--paint", "red", "--force"]),
                 ("places.txt", ["show", "-o", "s.png", "--positions", "places.txt", "--force"]))
        for held, args in cases:
            with self.subTest(" ".join(args)):
                self.scratch.write(held, b"old")
                holder = self.hold(held, 8000)
                result = support.mapper(self.scratch, *args)
                self.assertIsNone(holder.poll())
                holder.kill()
                holder.wait()
                self.assertEqual(result.returncode, 2, result.stderr)
                # The guard of --force reads it first, or the replace meets the hold.
                self.assertRegex(result.stderr, re.escape(held.encode()) + rb" is open in another "
                                 rb"program, which lets no one (else read|replace) it.*; close it "
                                 rb"there and try again")
                self.assertNotIn(b"denied", result.stderr)
                self.assertEqual(self.scratch.read(held), b"old")
                os.remove(self.scratch.file(held))
        # make --force over a held map: held, and no advice to override.
        holder = self.hold("play.dat", 8000)
        result = support.mapper(self.scratch, "make", "--force")
        holder.kill()
        holder.wait()
        self.assertEqual(result.returncode, 2, result.stderr)
        self.assertIn(b"play.dat is open in another program, which lets no one else read it; "
                      b"close it there and try again", result.stderr)
        self.assertNotIn(b"--accept-recoloured", result.stderr)

    def test_a_held_archive_or_map_is_reported_as_held_and_nothing_written(self):
        made = support.mapper(self.scratch, "make")
        self.assertEqual(made.returncode, 0, made.stderr)
        files = sorted(os.listdir(self.scratch.path))
        before = {name: self.scratch.read(name) for name in files}
        permission_denied = b"Permission denied in module HUEVOX2X at address "
        cases = (
            # huevox2 finds the held archive and gives the DOS report of
            # the open that fails, as for a read-only hold.
            ("DOOM2.WAD", support.HUEVOX2, ["C", "S", "176", "200"], permission_denied),
            ("play.dat", support.HUEVOX2, ["C", "S", "176", "200"], permission_denied),
            ("DOOM2.WAD", support.HUEVOX2_MAP, ["check"], None),
            ("DOOM2.WAD", support.HUEVOX2_MAP, ["paint", "red"], None),
            ("play.dat", support.HUEVOX2_MAP, ["check"], None),
            ("play.dat", support.HUEVOX2_MAP, ["paint", "red"], None),
            ("play.dat", support.HUEVOX2_MAP, ["show", "--as", "C S 176 200"], None),
            ("play.dat", support.HUEVOX2_MAP, ["pwad", "-o", "m.wad", "--as", "C S 176 200"], None),
        )
        for held, program, args, report in cases:
            with self.subTest(held=held, args=" ".join(args)):
                holder = self.hold(held, 8000)
                result = support.run(self.scratch, args, program=program)
                holder.kill()
                holder.wait()
                self.assertEqual(result.returncode, 2, result.stdout + result.stderr)
                if report:
                    self.assertIn(report, result.stdout)
                    self.assertNotIn(b"Cannot find", result.stdout)
                else:
                    self.assertIn(held.lower().encode() + b" is open in another program, which "
                                  b"lets no one else read it; close it there and try again",
                                  result.stderr.lower())
                self.assertEqual(sorted(os.listdir(self.scratch.path)), files)
                for name in files:
                    self.assertEqual(self.scratch.read(name), before[name], name)

    def test_a_held_doom_wad_counts_as_absent_beside_doom2_wad(self):
        # The probe's rule: an archive that cannot be opened is absent, so
        # the second archive is taken; only where neither can be opened is
        # the hold reported (above).
        self.assertEqual(support.mapper(self.scratch, "make").returncode, 0)
        shutil.copyfile(support.freedoom("freedoom1.wad"), self.scratch.file("DOOM.WAD"))
        first = self.scratch.read("DOOM.WAD")
        second = self.scratch.read("DOOM2.WAD")
        holder = self.hold("DOOM.WAD", 8000)
        checked = support.mapper(self.scratch, "check")
        result = support.run(self.scratch, ["C", "S", "176", "200"])
        holder.kill()
        holder.wait()
        self.assertEqual(checked.returncode, 0, checked.stderr)
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertIn(b"Bitmap PLAYA1 found in Doom2.Wad", result.stdout)
        self.assertIn(b"Done!", result.stdout)
        self.assertNotEqual(self.scratch.read("DOOM2.WAD"), second, "doom2.wad was not patched")
        self.assertEqual(self.scratch.read("DOOM.WAD"), first)

class ChainedOnAPipe(unittest.TestCase):
    """Runs chained on one pipe of Windows' own (the test shell's chain, as
    Wine cannot look into a Unix pipe): each run takes its own lines, the
    line end after a one-key answer with it, so each archive is the one
    that the same runs give on the command line, and the rest is left."""

    def test_each_run_takes_its_own_lines(self):
        for label, runs in test_typed_ahead.CHAINS:
            with CScratch(archive=None) as scratch:
                expected = test_typed_ahead.chained_expected(self, scratch, runs)
            for end in (b"\n", b"\r\n"):
                data = test_typed_ahead.chained_input(runs, end)
                with self.subTest(label, line_end=end), CScratch(archive=None) as scratch:
                    test_dialogue.build_job(scratch)
                    scratch.write("in.txt", data)
                    result = subprocess.run(
                        [support.PROGRAM_PREFIX, support.TEST_SHELL, "chain", "in.txt",
                         str(len(runs)), windows_name(executable(support.HUEVOX2))],
                        cwd=scratch.path, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                        timeout=120)
                    self.assertEqual(result.stderr.split(), [b"0"] * len(runs), result.stderr)
                    self.assertEqual(scratch.read("doom.wad"), expected)
                    self.assertEqual(result.stdout, b"REST" + end + b"more")


class OwnWindow(unittest.TestCase):
    """A console of the program's own, that Explorer made for it, waits for
    a key at the end, once; one shared with a shell, or one that a terminal
    made, does not."""

    def setUp(self):
        self.scratch = support.Scratch()
        self.addCleanup(self.scratch.close)

    def test_a_double_clicked_program_waits_for_a_key(self):
        cases = ((support.HUEVOX2_MAP, ["--version"], "huevox2-map ", 0),
                 (support.HUEVOX2, [], "Cannot find Doom.Wad or Doom2.Wad", 1))
        for program, args, last, status in cases:
            with self.subTest(os.path.basename(program)):
                clicked = double_click_launcher(self.scratch.path, program)
                t = support.TerminalRun(args, cwd=self.scratch.path, program=clicked)
                try:
                    t.wait_text("Press any key to close this window.", timeout=20)
                    screen = t.screen()
                    self.assertLess(screen.index(last), screen.index("Press any key"))
                    self.assertIsNone(t.ended())
                    t.send("x")
                    self.assertEqual(t.wait_exit(), status)
                finally:
                    t.close()

    def test_huevox2_map_double_clicked_shows_its_help_and_waits_once(self):
        clicked = double_click_launcher(self.scratch.path, support.HUEVOX2_MAP)
        t = support.TerminalRun([], cwd=self.scratch.path, program=clicked)
        try:
            t.wait_text("Press any key to close this window.", timeout=20)
            shown = t.history()
            self.assertIn("Usage: huevox2-map COMMAND", shown)
            self.assertIn("Options:", shown)
            self.assertLess(shown.rindex("show the version and exit"),
                            shown.index("Press any key"))
            self.assertNotIn("no command given", shown)
            self.assertIsNone(t.ended())
            t.send("x")
            self.assertEqual(t.wait_exit(), 0)
            self.assertEqual(t.history().count("Press any key"), 1)
        finally:
            t.close()
        # From a shell it is a command line without a command, as anywhere.
        alone = support.mapper(self.scratch)
        self.assertEqual(alone.returncode, 2)
        self.assertIn(b"no command given", alone.stderr)

    def test_after_huevox2s_own_closing_key_the_window_does_not_wait_again(self):
        # No play.dat: the run ends in a fatal report and its closing key.
        shutil.copyfile(support.freedoom("freedoom2.wad"), self.scratch.file("doom2.wad"))
        clicked = double_click_launcher(self.scratch.path, support.HUEVOX2)
        t = support.TerminalRun(["R"], cwd=self.scratch.path, program=clicked)
        try:
            t.wait_text("Hit any key to return to system", timeout=20)
            self.assertIn("File not found in module HUEVOX2X", t.history())
            t.send("x")
            self.assertEqual(t.wait_exit(), 2)
            self.assertNotIn("Press any key", t.history())
        finally:
            t.close()

    def test_started_from_a_shell_or_alone_from_a_terminal_nothing_waits(self):
        for label, launcher in (("from a shell", lambda program: program),
                                ("alone from a terminal",
                                 lambda program: launcher_without_shell(self.scratch.path,
                                                                        program))):
            for program, args, status in ((support.HUEVOX2_MAP, ["--version"], 0),
                                          (support.HUEVOX2, [], 1)):
                with self.subTest(label, program=os.path.basename(program)):
                    t = support.TerminalRun(args, cwd=self.scratch.path,
                                            program=launcher(program))
                    try:
                        self.assertEqual(t.wait_exit(), status)
                        self.assertNotIn("Press any key", t.history())
                    finally:
                        t.close()


BOM = b"\xef\xbb\xbf"


def zipped(name):
    """A file of the Windows zip, as bytes."""
    path = os.path.join(support.BUILD, f"huevox2-{project_version()}-win64.zip")
    with zipfile.ZipFile(path) as archive:
        return archive.read(name)


def zip_names():
    path = os.path.join(support.BUILD, f"huevox2-{project_version()}-win64.zip")
    with zipfile.ZipFile(path) as archive:
        return archive.namelist()


def guide():
    """README.txt of the Windows zip, as bytes."""
    return zipped("README.txt")


def windows_text(data):
    """A text of the zip as Notepad reads it: UTF-8 after a byte-order mark,
    else ASCII (the system's code page would garble anything more)."""
    if data.startswith(BOM):
        return data[len(BOM):].decode("utf-8")
    return data.decode("ascii")


def examples(text):
    """The guide's examples, in order: its lines indented by two blanks that
    begin with a command (a program, cd, mkdir, set) and hold no column of
    blanks (a table's)."""
    found = []
    for line in text.split("\r\n"):
        if not line.startswith("  ") or line.startswith("   ") or "  " in line[2:]:
            continue
        if re.match(r"(huevox2(-map)?|[\w-]+\.exe|[A-Z]:\\\S+\.exe|cd|mkdir|set) ", line[2:]):
            found.append(line[2:])
    return found


class Guide(unittest.TestCase):
    """The zip's README.txt, for a Windows user."""

    def test_a_text_for_windows(self):
        data = guide()
        self.assertTrue(data.endswith(b"\r\n"))
        self.assertNotIn(b"\n", data.replace(b"\r\n", b""), "a line ends without CR")
        self.assertTrue(data.startswith(BOM), "UTF-8 without a byte-order mark")
        text = windows_text(data)
        for words in ("cmd", "PowerShell", "Windows Terminal", "double-click",
                      "Press any key to close this window.", "-file marine.wad", "-merge",
                      "Дима", "show --in-game (the marine as dsda-doom draws it) is not in the "
                      "Windows build"):
            self.assertIn(words, " ".join(text.split()))
        for linux in ("/usr/", "Debian", "$HUEVOX2"):
            self.assertNotIn(linux, text)
        self.assertNotRegex(text, r"\bapt\b")
        self.assertTrue(examples(text))
        for line in examples(text):
            self.assertNotIn("'", line, "cmd knows no single quotes")

    def test_the_zip_holds_at_its_top_what_the_guide_lists(self):
        text = windows_text(guide())
        listed = re.findall(r"^  (\S+) {2,}\S", text.split("Starting the programs")[0], re.M)
        self.assertEqual(sorted(zip_names()), sorted(listed))
        self.assertIn("C:\\Games\\huevox2", text.split("Starting the programs")[0])

    def test_the_texts_keep_every_character_and_name_windows_places(self):
        for name in ("README.txt", "huevox2.txt", "huevox2-map.txt"):
            with self.subTest(name):
                data = zipped(name)
                self.assertNotIn(b"\n", data.replace(b"\r\n", b""), "a line ends without CR")
                # More than ASCII only after a byte-order mark.
                self.assertEqual(data.startswith(BOM), not data.isascii())
                windows_text(data)
        self.assertIn("such as \u00e9, is one key",
                      " ".join(windows_text(zipped("huevox2.txt")).split()))
        manual = " ".join(windows_text(zipped("huevox2-map.txt")).split())
        # show --in-game only as what the Windows build has not.
        note = "show --in-game Not in the Windows build"
        self.assertEqual(manual.count("--in-game"), 1)
        self.assertIn(note, manual)
        for unix in ("~/", "/usr", "/tmp", "TMPDIR", "Debian", "XDG", "$", "--frames",
                     "COLORTERM", "TERM", "locale", "xterm"):
            self.assertNotIn(unix, manual)
        # The console window where a Unix text says terminal.
        self.assertIsNone(re.search(r"(?<![-\w])terminal", manual), "a terminal in the text")
        self.assertIn("console window", manual)
        self.assertNotIn("locale", windows_text(zipped("huevox2.txt")))
        for windows in ("%DOOMWADDIR%", "registry", "steamapps\\common\\Doom 2\\base"):
            self.assertIn(windows, manual)

    def test_the_manuals_quote_as_cmd_does(self):
        manual = windows_text(zipped("huevox2-map.txt"))
        self.assertIn("huevox2 \"?\"", windows_text(zipped("huevox2.txt")))
        self.assertIn('--as "C S 176 200"', manual)
        self.assertNotIn("'C S 176 200'", manual)

    def test_its_examples_run_in_order_in_a_fresh_folder_as_cmd_takes_them(self):
        text = windows_text(guide())
        steps = examples(text)
        self.assertEqual([s.split()[0] for s in steps[:3]],
                         ["C:\\Games\\huevox2\\huevox2-map.exe", "set", "huevox2-map"])
        for needed in ("huevox2-map init C:\\Games\\freedoom\\freedoom2.wad", "huevox2 R",
                       'huevox2-map pwad -o marine.wad --as "C S 176 200"',
                       "gzdoom.exe -iwad doom2.wad -file marine.wad"):
            self.assertIn(needed, steps)
        scratch = CScratch(archive=None)
        self.addCleanup(scratch.close)
        games = scratch.file("Games")
        os.mkdir(games)
        with zipfile.ZipFile(os.path.join(
                support.BUILD, f"huevox2-{project_version()}-win64.zip")) as archive:
            archive.extractall(os.path.join(games, "huevox2"))
        os.mkdir(os.path.join(games, "freedoom"))
        source = support.freedoom("freedoom2.wad")
        shutil.copyfile(source, os.path.join(games, "freedoom", "freedoom2.wad"))
        # The engines that the guide starts, each a stand-in that checks
        # the archives it is given.
        os.mkdir(scratch.file("engines"))
        engines = [re.match(r"([\w-]+\.exe) ", step)[1] for step in steps
                   if re.match(r"[\w-]+\.exe ", step)]
        self.assertEqual(len(engines), 3)
        for engine in engines:
            shutil.copyfile(support.TEST_SHELL, os.path.join(scratch.file("engines"), engine))
        lines = ["@echo off", f"set PATH={windows_name(scratch.file('engines'))};%PATH%",
                 f"cd /d {windows_name(scratch.path)}"]
        for number, step in enumerate(steps, 1):
            lines += [f"echo $ {number}", step.replace("C:\\Games", windows_name(games)),
                      f"if errorlevel 1 exit /b {100 + number}"]
        scratch.write("guide.bat", ("\r\n".join(lines) + "\r\n").encode("ascii"))
        result = subprocess.run([support.PROGRAM_PREFIX, "cmd", "/c",
                                 windows_name(scratch.file("guide.bat"))],
                                cwd=scratch.path, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
        output = result.stdout.decode("utf-8", "replace")
        self.assertEqual(result.returncode, 0, output)
        marine = os.path.join(games, "marine")
        with open(source, "rb") as f, open(os.path.join(marine, "doom2.wad"), "rb") as g:
            self.assertEqual(g.read(), f.read(), "huevox2 R put the original back")
        for made in ("play.dat", "palette.png", "sprites.png", "marine.wad"):
            self.assertTrue(os.path.exists(os.path.join(marine, made)), made)
        self.assertEqual(output.count("played"), 3, output)
        recolour = steps.index("huevox2 C S 176 200") + 1
        self.assertIn("Done!", output.split(f"$ {recolour}\r\n")[1].split("$ ")[0])


class WindowsPlaces(unittest.TestCase):
    """init on Windows: its own places in its own words, and no Unix one,
    even where Wine would reach Debian's folders."""

    def test_init_lists_only_windows_places_in_windows_words(self):
        scratch = CScratch(archive=None)
        self.addCleanup(scratch.close)
        os.mkdir(scratch.file("free doom"))
        shutil.copyfile(support.freedoom("freedoom2.wad"), scratch.file("free doom/freedoom2.wad"))
        # Unix places that hold archives, which a Windows program must not
        # look in.
        unix = scratch.file("unix")
        for folder in ("home/.local/share/games/doom", "data/games/doom",
                       "home/.steam/steam/steamapps/common/Doom 2/base"):
            os.makedirs(os.path.join(unix, folder))
            shutil.copyfile(support.freedoom("freedoom1.wad"),
                            os.path.join(unix, folder, "freedoom1.wad"))
        env = {"HOME": os.path.join(unix, "home"), "XDG_DATA_DIRS": os.path.join(unix, "data"),
               "XDG_DATA_HOME": "", "DOOMWADDIR": "", "DOOMWADPATH": "",
               "HUEVOX2_FREEDOOM_DIR": windows_name(scratch.file("free doom")).replace(
                   "\\", "/")}
        listed = support.mapper(scratch, "init", "--list", env=env)
        self.assertEqual(listed.returncode, 0, listed.stderr)
        out = listed.stdout.decode()
        wad = windows_name(scratch.file("free doom")) + "\\freedoom2.wad"
        self.assertIn(f"  1. {wad}\n", out)
        self.assertIn("from %HUEVOX2_FREEDOOM_DIR%", out)
        self.assertNotIn("  2. ", out)
        self.assertNotIn("/", out)
        self.assertNotIn("$", out)
        self.assertIn("to take another: huevox2-map init ARCHIVE", out)
        # With none of Windows' places set, init finds nothing, and says so.
        env["HUEVOX2_FREEDOOM_DIR"] = ""
        for args in (["init", "--list"], ["init"]):
            with self.subTest(" ".join(args)):
                result = support.mapper(scratch, *args, env=env)
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                said = (result.stdout + result.stderr).decode()
                self.assertIn("No game archive found" if "--list" in args
                              else "no game archive found", said)
                self.assertNotIn("/", said)
                self.assertNotIn("freedoom1.wad", said)
        self.assertEqual(sorted(os.listdir(scratch.path)), ["free doom", "unix"])


    def test_folders_set_in_double_quotes_as_cmd_keeps_them(self):
        # set X="C:\Games\freedoom", as a user writes a folder with blanks,
        # keeps the quotes in the value; each place is the folder in them,
        # and one that is no folder is named as it was written.
        scratch = CScratch(archive=None)
        self.addCleanup(scratch.close)
        games = {}
        for folder, wad in (("My Games", "freedoom2.wad"), ("freedoom", "freedoom1.wad"),
                            ("a;b", "freedm.wad")):
            os.mkdir(scratch.file(folder))
            shutil.copyfile(support.freedoom(wad), scratch.file(folder + "/" + wad))
            games[folder] = windows_name(scratch.file(folder))
        missing = windows_name(scratch.file("missing"))
        lines = ["@echo off", f'set HUEVOX2_FREEDOOM_DIR="{games["My Games"]}"',
                 f'set DOOMWADDIR="{games["freedoom"]}"',
                 f'set DOOMWADPATH="{missing}";"{games["a;b"]}"',
                 f"cd /d {windows_name(scratch.path)}",
                 f'"{windows_name(support.BUILD)}\\huevox2-map.exe" init --list']
        scratch.write("places.bat", ("\r\n".join(lines) + "\r\n").encode("ascii"))
        env = dict(os.environ)
        for name in ("HOME", "XDG_DATA_DIRS", "XDG_DATA_HOME"):
            env.pop(name, None)
        result = subprocess.run([support.PROGRAM_PREFIX, "cmd", "/c",
                                 windows_name(scratch.file("places.bat"))],
                                cwd=scratch.path, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        out = result.stdout.decode("utf-8", "replace").replace("\r\n", "\n")
        self.assertEqual(result.returncode, 0, out)
        for number, (folder, wad, place) in enumerate((
                ("My Games", "freedoom2.wad", "%HUEVOX2_FREEDOOM_DIR%"),
                ("freedoom", "freedoom1.wad", "%DOOMWADDIR%"),
                ("a;b", "freedm.wad", "%DOOMWADPATH%")), 1):
            self.assertRegex(out, f"(?m)^ +{number}\\. {re.escape(games[folder])}\\\\{wad}\\n.*"
                             f"from {re.escape(place)}$")
        self.assertIn(f'%DOOMWADPATH% names no folder: "{missing}"\n', out)

class WindowsWords(unittest.TestCase):
    """The programs say what Windows users know: the console window, and
    why a # needs quotes in PowerShell (cmd takes it as it stands)."""

    def test_the_console_window_and_the_shells_that_take_a_hash_for_a_comment(self):
        scratch = support.Scratch()
        self.addCleanup(scratch.close)
        text = support.mapper(scratch, "--help").stdout.decode()
        self.assertIsNone(re.search(r"(?<![-\w])terminal", text), text)
        self.assertIn("draw in the console window (palette, show)", text)
        self.assertTrue(all(len(line) <= 80 for line in text.splitlines()))
        refused = support.mapper(scratch, "paint")
        self.assertEqual(refused.returncode, 2)
        said = refused.stderr.decode()
        self.assertIn("PowerShell takes the # for a comment; cmd takes it as it stands", said)
        self.assertNotIn("a shell", said)
        shutil.copyfile(support.freedoom("freedoom2.wad"), scratch.file("doom2.wad"))
        self.assertEqual(support.mapper(scratch, "make").returncode, 0)
        pick = support.mapper(scratch, "pick")
        self.assertIn("console window", pick.stderr.decode())
        self.assertNotIn("terminal", pick.stderr.decode())

class InGame(unittest.TestCase):
    """show --in-game is not offered on Windows: neither the help nor init's
    "Next:" names it, and the option is unknown."""

    def test_show_in_game_is_not_offered(self):
        scratch = CScratch(archive=None)
        self.addCleanup(scratch.close)
        os.mkdir(scratch.file("game"))
        os.mkdir(scratch.file("here"))
        here = support.Scratch.__new__(support.Scratch)
        here.path = scratch.file("here")
        archive = scratch.file("game/DOOM2.WAD")
        shutil.copyfile(support.freedoom("freedoom2.wad"), archive)
        helped = support.mapper(scratch, "--help")
        self.assertEqual(helped.returncode, 0)
        for word in (b"--in-game", b"--frames", b"dsda-doom"):
            self.assertNotIn(word, helped.stdout)
        refused = support.mapper(scratch, "show", "--in-game", windows_name(archive))
        self.assertEqual(refused.returncode, 2)
        self.assertIn(b"unknown option '--in-game'", refused.stderr)
        self.assertEqual(sorted(os.listdir(scratch.path)), ["game", "here"])
        init = support.mapper(here, "init", windows_name(archive))
        self.assertEqual(init.returncode, 0, init.stderr)
        self.assertIn(b"Next:", init.stdout)
        self.assertNotIn(b"in-game", init.stdout)
