#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets into fuzz/corpus/<target>/:
small archives and maps built here (no archive from anywhere else), number
texts and key bytes. Run it again after changing a seed; the files are
committed."""

import hashlib
import os
import shutil
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
import support  # noqa: E402

REFERENCE = support.REFERENCE_ANCHOR


def sprite_archive():
    """An archive with two player sprites and a palette; returns the bytes
    and the 0-based offsets of the pixel bytes of PLAYA1."""
    columns = [[(0, [112, 113, 114])], [(1, [50, 120]), (5, [127])], [(0, [130])]]
    lumps = [("PLAYPAL", bytes(range(48))), ("PLAYA1", support.picture(columns)),
             ("PLAYB1", support.picture([[(0, [110, 111])]])), ("TROOA1", b"\0" * 12)]
    data, offsets = support.wad(lumps)
    return data, offsets, support.pixel_offsets(offsets["PLAYA1"], columns)


def numbers():
    texts = ["", "   ", "abc", "-", "E5", "12abc", " 1 2 3 ", "1,000", "1.2.3", "-3.7e1x",
             "1E", "255", "&HFF", "&hff", "&HFFFF", "&HFFFF&", "&O17", "&17", "&18", "&H",
             "& HF", "&H-1", "&HFFFFFFFFF", "1E308", "1E309", "1E-400", "1E-310", "12%",
             "1.5%", "40000%", "1E2&", "12 %", "2.5!", "3.5#", "32767.5", "-32768.5",
             "1E39", "255.5", "-0.5", "1234567890123456789012345", "0.000000000000000000001",
             "4.9406564584124654E-324", "1.7976931348623158E308", "2147483647.5&",
             "-2147483648&", "1D+5", "\t\n 7\r8"]
    raw = [struct.pack("<d", v) for v in (float("nan"), float("inf"), -float("inf"), 32767.5,
                                           -32768.5, 2.5, -0.0, 3.4028235677973366e38,
                                           3.402823669209385e38, 2147483647.5, 1e-310)]
    return [t.encode("latin-1") for t in texts] + raw


def probe():
    data, offsets, _ = sprite_archive()
    count, directory = struct.unpack("<ii", data[4:12])
    return [
        data,
        support.wad([("PLAYPAL", b"x" * 8)])[0],          # no PLAYA1
        data[:11],                                         # a short header
        support.raw_wad(3, 2147483647),                    # the directory offset wraps
        support.raw_wad(3, -16),
        support.raw_wad(1000, 12, b"\0" * 8 + b"PLAYA1\0\0"),
        support.raw_wad(2, 12, b"\1\0\0\0\0\0\0\0PLAYA1"),  # an entry cut short
        data[:directory + 20],                             # a directory cut short
    ]


def sprite_check():
    data, offsets, pixels = sprite_archive()
    delta = offsets["PLAYA1"] + 8 - REFERENCE  # records made for this archive

    def seed(flags, color, primary, secondary, records, archive=data, shift=0):
        head = struct.pack("<BhhhiH", flags, color, primary, secondary, shift, len(archive))
        return head + archive + support.pixel_map(records)

    on_pixels = [(p + 1, 113) for p in pixels]
    shifted = [(p + 1 - delta, c) for p, c in on_pixels]
    return [
        seed(0, 4, 0, 0, on_pixels),                       # all, one colour
        seed(4 | 1, 0, 10, 41, on_pixels),                 # camouflage, partial
        seed(4 | 2, 0, 511, 18, on_pixels),                # a colour of 255.5
        seed(8, 300, 0, 0, on_pixels),                     # reset, colour out of range
        seed(0, 4, 0, 0, on_pixels + [(1, 5)]),            # a misfit: the header
        seed(0, 4, 0, 0, [(pixels[0] + 1, 0)]),            # stored colour 0
        seed(0, 4, 0, 0, [(-5, 1), (0, 1)] + on_pixels),   # records that are skipped
        seed(0, 4, 0, 0, shifted, shift=delta),            # through the shift
        seed(0, 4, 0, 0, [(2147483647, 9)], shift=5),      # a target beyond 32 bits
        seed(0, 4, 0, 0, on_pixels[:2])[:-2],              # a record cut short
    ]


def key_decoder():
    keys = ["a", "\x1b", "\x1b[A", "\x1bOP", "\x1b[1;5C", "\x1b[15~", "\x1b[24;2~",
            "\x1b[[A", "\x1b[[Z", "\x1bx", "\x1b\x1b", "\x1b[Z", "\x7f", "\x00", "\x03",
            "\x1b[3;5~", "\x1b[200~text\x1b[201~", "\x1b[1;3P", "\x1bO", "\x1b[12;;;9X",
            "12\x1b[D\x1b[D3\r"]
    return [k.encode("latin-1") for k in keys]


def line_editor():
    keys = ["12\r", "abc\x08\x08d\r", "\x1b[D\x1b[Dx\x1b[2~y\r", "\x1b[H1\x1b[F2\r",
            "\x1b[3~\x1b[3~\r", "\x1b[1;5D\x1b[1;5C\x1b[1;5F\r", "x" * 300 + "\r",
            "\x03", "\t\t\r", "\x1b\r", "\x1b[2~" + "z" * 260 + "\r"]
    return [k.encode("latin-1") for k in keys]


def mapper_text():
    """The first byte picks the reader (mapper_text_fuzz.cc): 0 Steam's
    library list, 1 the picture mark, 2 the name filter, 3 paint's words,
    4 huevox2's words, 5 the positions file."""
    vdf = ('"libraryfolders"\n{\n\t"0"\n\t{\n\t\t"path"\t\t"/home/u/.local/share/Steam"\n'
           '\t\t"apps"\n\t\t{\n\t\t\t"2300"\t\t"123"\n\t\t}\n\t}\n'
           '\t"1"\n\t{\n\t\t"path"\t\t"D:\\\\Games\\\\Steam"\n\t}\n}\n')
    older = '"LibraryFolders"\n{\n\t"ContentStatsID"\t\t"-1"\n\t"1"\t\t"/mnt/games"\n}\n'
    chunk = struct.pack(">I", 9) + b"tEXt" + b"Software\0x" + b"\0\0\0\0"
    texts = [
        (0, vdf.encode()), (0, older.encode()), (0, b'"cut short'),
        (1, b""), (1, b"\x89PNG\r\n\x1a\n" + chunk), (1, b"\0\0\0\0IEND"),
        (2, "nl\nFAKE LINE.wad \u202edaw.2mood tab\t zero\u200bwidth".encode()),
        (2, b"\x1b[2J\xc2\x9b \xc3\xa9 \xed\xa0\x80 \xf4\x90\x80\x80 \xe2\x80"),
        (3, b"red"), (3, b"red blue|P"), (3, b"#00ff7F|a"), (3, b"300"), (3, b"#12345"),
        (3, b"mauve green|X"), (3, b"f" * 300),
        (4, b"C S 176 200"), (4, b"112 S"), (4, b"R"), (4, b"C S 176 " + b"9" * 300),
        (4, b"-1"), (4, b"/?"), (4, b"C,P,176,200"),
        (5, b"PLAYA1\0PLAYB1\0turn 1"), (5, "caf\u00e9\0\"q\"\\\0\t\n\x7f".encode()),
    ]
    return [bytes([kind]) + text for kind, text in texts]


def mapper_archive():
    """Whole archives for what huevox2-map builds from one: sprites and a
    palette, textures and flats for the room, a first level."""
    data, _, _ = sprite_archive()
    columns = [[(0, [112, 113, 114])], [(1, [50, 120]), (5, [127])], [(0, [130])]]
    palette = bytes(i * 7 % 256 for i in range(768))

    def textures(offsets, names):
        table = struct.pack("<i", len(offsets)) + b"".join(struct.pack("<I", o) for o in offsets)
        return table + b"".join(n.ljust(8, b"\0") for n in names)

    def archive(*extra, level="MAP01"):
        return support.wad([("PLAYPAL", palette), (level, b""), *extra,
                            ("S_START", b""), ("PLAYA1", support.picture(columns)),
                            ("PLAYB1", support.picture([[(0, [110, 111])]])),
                            ("S_END", b""), ("F_START", b""), ("GRASS", b"\1" * 4096),
                            ("F_END", b"")])[0]

    return [
        data,
        archive(("TEXTURE1", textures([12, 20], [b"AASHITTY", b"BRICK1"]))),
        archive(("TEXTURE1", textures([16, 0xFFFFFFF9, 24], [b"AASHITTY", b"BRICK1"]))),
        archive(("TEXTURE1", textures([12, 20], [b"STARTAN3", b"BRICK1"])), level="E1M1"),
        archive(("TEXTURE2", struct.pack("<i", 1000000))),
        support.wad([("PLAYA1", support.picture(columns)), ("PLAYA2A8", support.picture(columns)),
                     ("PLAYPAL", bytes(768))])[0],
    ]


def write(target, seeds):
    folder = os.path.join(HERE, "corpus", target)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for seed in seeds:
        name = hashlib.sha1(seed).hexdigest()[:16]
        with open(os.path.join(folder, name), "wb") as f:
            f.write(seed)


if __name__ == "__main__":
    write("numbers_fuzz", numbers())
    write("probe_fuzz", probe())
    write("sprite_check_fuzz", sprite_check())
    write("key_decoder_fuzz", key_decoder())
    write("line_editor_fuzz", line_editor())
    write("mapper_text_fuzz", mapper_text())
    write("mapper_archive_fuzz", mapper_archive())
