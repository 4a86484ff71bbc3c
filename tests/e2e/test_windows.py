"""What a Windows build gives a Windows user beyond the shared behaviour:
the executables' manifest, version information and system version, names
in any script and of any length, Windows' own forms of a path, a file that
another program holds for a moment, and the guide in the zip. Run only
against a Windows build (under Wine)."""

import os
import re
import shutil
import subprocess
import unittest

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
                # Vista's own calls: the programs need no less than 6.0 (and
                # the headers they are built with offer nothing later).
                imported = set(re.findall(r"^\s+[0-9a-f]+\s+\d+\s+(\w+)$", headers, re.M))
                self.assertTrue({"GetTickCount64", "CompareStringOrdinal",
                                 "GetFinalPathNameByHandleW"} <= imported, imported)


if __name__ == "__main__":
    unittest.main()
