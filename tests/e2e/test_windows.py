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


def launcher_without_shell(folder, program):
    """A launcher that starts `program` straight, with no shell before it
    on its console: the console is the program's own, as after a
    double-click."""
    path = os.path.join(folder, "alone-" + os.path.basename(program))
    with open(path, "w") as f:
        f.write(f"#!/bin/sh\nexec {shlex.quote(support.PROGRAM_PREFIX)} "
                f"{shlex.quote(executable(program))} \"$@\"\n")
    os.chmod(path, 0o755)
    return path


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

    def test_a_long_hold_is_reported_and_leaves_the_file(self):
        self.scratch.write("out.png", b"old")
        holder = self.hold("out.png", 8000)
        result = support.mapper(self.scratch, "palette", "-o", "out.png", "--force")
        self.assertIsNone(holder.poll())
        self.assertEqual(result.returncode, 2, result.stderr)
        self.assertIn(b"cannot write out.png: ", result.stderr)
        self.assertEqual(self.scratch.read("out.png"), b"old")
        self.assertEqual(sorted(os.listdir(self.scratch.path)), ["DOOM2.WAD", "out.png"])
        holder.kill()

    def test_an_archive_held_by_another_program_is_no_missing_one(self):
        holder = self.hold("DOOM2.WAD", 8000)
        result = support.mapper(self.scratch, "check")
        self.assertEqual(result.returncode, 2, result.stderr)
        self.assertIn(b"doom2.wad is open in another program", result.stderr.lower())
        holder.kill()
        # huevox2's own rule stays: an archive it cannot open is not there.


class OwnWindow(unittest.TestCase):
    """A console of the program's own waits for a key at the end; one shared
    with a shell does not."""

    def setUp(self):
        self.scratch = support.Scratch()
        self.addCleanup(self.scratch.close)

    def test_a_console_of_its_own_waits_for_a_key(self):
        cases = ((support.HUEVOX2_MAP, ["--version"], "huevox2-map ", 0),
                 (support.HUEVOX2, [], "Cannot find Doom.Wad or Doom2.Wad", 1))
        for program, args, last, status in cases:
            with self.subTest(os.path.basename(program)):
                alone = launcher_without_shell(self.scratch.path, program)
                t = support.TerminalRun(args, cwd=self.scratch.path, program=alone)
                try:
                    t.wait_text("Press any key to close this window.", timeout=20)
                    screen = t.screen()
                    self.assertLess(screen.index(last), screen.index("Press any key"))
                    self.assertIsNone(t.ended())
                    t.send("x")
                    self.assertEqual(t.wait_exit(), status)
                finally:
                    t.close()

    def test_from_a_shell_nothing_waits(self):
        for program, args, status in ((support.HUEVOX2_MAP, ["--version"], 0),
                                      (support.HUEVOX2, [], 1)):
            with self.subTest(os.path.basename(program)):
                t = support.TerminalRun(args, cwd=self.scratch.path, program=program)
                try:
                    self.assertEqual(t.wait_exit(), status)
                    self.assertNotIn("Press any key", t.screen())
                finally:
                    t.close()


def guide():
    """README.txt of the Windows zip, as bytes."""
    name = f"huevox2-{project_version()}-win64"
    with zipfile.ZipFile(os.path.join(support.BUILD, name + ".zip")) as archive:
        return archive.read(f"{name}/README.txt")


class Guide(unittest.TestCase):
    """The zip's README.txt, for a Windows user."""

    def test_a_text_for_windows(self):
        data = guide()
        self.assertTrue(data.endswith(b"\r\n"))
        self.assertNotIn(b"\n", data.replace(b"\r\n", b""), "a line ends without CR")
        text = data.decode("utf-8")
        for words in ("cmd", "PowerShell", "Windows Terminal", "double-click",
                      "Press any key to close this window.", "-file marine.wad", "-merge"):
            self.assertIn(words, text)
        for linux in ("/usr/", "Debian", "apt", "$HUEVOX2"):
            self.assertNotIn(linux, text)
        examples = [line for line in text.split("\r\n")
                    if re.match(r"  (huevox2|[\w-]+\.exe|cd |mkdir |set |[A-Z]:\\)", line)]
        self.assertTrue(examples)
        for line in examples:
            self.assertNotIn("'", line, "cmd knows no single quotes")

    def test_its_way_to_a_recoloured_marine_runs_as_written(self):
        text = guide().decode("utf-8").split("\r\n")
        start = text.index("From your game to a recoloured marine")
        steps = [line.strip() for line in text[start:text.index("Step by step:", start)]
                 if line.startswith("  huevox2")]
        steps += [line.strip() for line in text if line.startswith("  huevox2-map pwad")]
        self.assertEqual([s.split()[:2] for s in steps],
                         [["huevox2-map", "init"], ["huevox2-map", "palette"],
                          ["huevox2-map", "show"], ["huevox2", "C"], ["huevox2", "R"],
                          ["huevox2-map", "pwad"]])
        scratch = CScratch(archive=None)
        self.addCleanup(scratch.close)
        os.mkdir(scratch.file("freedoom"))
        os.mkdir(scratch.file("marine"))
        source = support.freedoom("freedoom2.wad")
        shutil.copyfile(source, scratch.file("freedoom/freedoom2.wad"))
        marine = support.Scratch.__new__(support.Scratch)
        marine.path = scratch.file("marine")
        with open(source, "rb") as f:
            original = f.read()
        for step in steps:
            step = step.replace("C:\\Games\\freedoom\\",
                                windows_name(scratch.file("freedoom")) + "\\")
            # cmd's double quotes, which shlex reads alike for these words.
            words = shlex.split(step.replace("\\", "\\\\"))
            program = support.HUEVOX2_MAP if words[0] == "huevox2-map" else support.HUEVOX2
            with self.subTest(step):
                result = support.run(marine, words[1:], program=program)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                if words[:2] == ["huevox2", "C"]:
                    self.assertNotEqual(marine.read("doom2.wad"), original)
        self.assertEqual(marine.read("doom2.wad"), original)
        for made in ("play.dat", "palette.png", "sprites.png", "marine.wad"):
            self.assertTrue(marine.exists(made), made)

    def test_the_manuals_speak_of_windows(self):
        name = f"huevox2-{project_version()}-win64"
        with zipfile.ZipFile(os.path.join(support.BUILD, name + ".zip")) as archive:
            manual = archive.read(f"{name}/huevox2-map.txt").decode("ascii")
            self.assertIn("huevox2 \"?\"", archive.read(f"{name}/huevox2.txt").decode("ascii"))
        self.assertIn('--as "C S 176 200"', manual)
        self.assertIn("dsda-doom.exe", manual)
        self.assertNotIn("/usr/games", manual)
        self.assertNotIn("'C S 176 200'", manual)
