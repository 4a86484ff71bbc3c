"""Archives and maps for the reliability tests: a large map over the player
sprites of an archive (Freedoom's when installed, else one built here), and
the check that only bytes a map targets have changed."""

import os
import shutil
import struct

import support

FREEDOOM2 = os.path.join(support.FREEDOOM_DIR, "freedoom2.wad")


def sprite_pixels(data):
    """0-based offsets of the pixel bytes of every player sprite picture in
    an archive, in file order, and the data offset of PLAYA1."""
    count, directory = struct.unpack_from("<ii", data, 4)
    pixels = set()
    playa1 = None
    for i in range(count):
        offset, size, raw = struct.unpack_from("<ii8s", data, directory + 16 * i)
        name = raw.rstrip(b"\0").decode("latin-1")
        if name == "PLAYA1" and playa1 is None:
            playa1 = offset
        if not name.startswith("PLAY") or name == "PLAYPAL" or size < 8:
            continue
        lump = data[offset:offset + size]
        width = struct.unpack_from("<H", lump, 0)[0]
        if 8 + 4 * width > size:
            continue
        for column in struct.unpack_from("<%dI" % width, lump, 8):
            at = column
            while at < size and lump[at] != 0xFF:
                length = lump[at + 1]
                pixels.update(range(offset + at + 3, offset + at + 3 + length))
                at += 4 + length
    return sorted(pixels), playa1


def generated_archive():
    """An archive of 40 player sprite frames of 30 by 40 pixels, with other
    lumps around them, for when Freedoom is not installed."""
    lumps = [("PLAYPAL", bytes(768)), ("COLORMAP", bytes(range(256)) * 4)]
    for frame in range(40):
        columns = [[(0, [(frame * 7 + c * 3 + r) % 250 for r in range(40)])]
                   for c in range(30)]
        name = "PLAY" + chr(ord("A") + frame // 8) + str(frame % 8 + 1)
        lumps.append((name, support.picture(columns)))
    lumps.append(("STBAR", b"\x11" * 4096))
    return support.wad(lumps, lead=b"\x22" * 1000)[0]


class LargeMap:
    """An archive in a scratch folder as "doom.wad" and a "play.dat" of
    `records` records that visit its player sprite pixels over and over,
    each with the pixel's own byte as base index, so a reset run gives the
    archive back byte for byte."""

    def __init__(self, scratch, records=5_000_000):
        if os.path.exists(FREEDOOM2):
            shutil.copyfile(FREEDOOM2, scratch.file("doom.wad"))
            self.source = FREEDOOM2
        else:
            scratch.write("doom.wad", generated_archive())
            self.source = "a generated archive (freedoom2.wad is not installed)"
        self.original = scratch.read("doom.wad")
        pixels, playa1 = sprite_pixels(self.original)
        # A base index is the stored colour less 1, so 255 cannot be one.
        pixels = [p for p in pixels if self.original[p] != 255]
        delta = playa1 - support.REFERENCE_ANCHOR
        cycle = b"".join(struct.pack("<iB", p + 1 - delta, self.original[p] + 1)
                         for p in pixels)
        whole, rest = divmod(records, len(pixels))
        scratch.write("play.dat", cycle * whole + cycle[:5 * rest])
        self.targets = set(pixels)
        self.records = records

    def changed_outside_targets(self, data):
        """Offsets where `data` differs from the original archive although
        the map does not target them (at most 10 of them), or its length
        when that differs."""
        if len(data) != len(self.original):
            return [f"length {len(data)} instead of {len(self.original)}"]
        bad = []
        # Compare in slices; only slices that differ are looked at byte by byte.
        step = 1 << 16
        for start in range(0, len(data), step):
            if data[start:start + step] == self.original[start:start + step]:
                continue
            for i in range(start, min(start + step, len(data))):
                if data[i] != self.original[i] and i not in self.targets:
                    bad.append(i)
                    if len(bad) >= 10:
                        return bad
        return bad

    def changed_targets(self, data):
        return sum(1 for i in self.targets if data[i] != self.original[i])
